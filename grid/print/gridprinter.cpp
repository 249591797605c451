/*
 * Lays out a SpreadModel sheet on paper in points and paints its pages on any paint device.
 * layout() must run before any page query or painting. It picks the visible rows and columns,
 * within the optional range, and sizes the header and footer parsed from the settings. It then
 * sets margins, orientation and scale, and splits columns and rows into bands. Pages run through
 * the row bands inside each column band. paintPage scales the device to points and draws the
 * header, grid and footer; renderPage and print drive it for images and printers.
 */
#include "grid/print/gridprinter.h"

#include "controls/spread/cellstyle.h"
#include "controls/spread/spreadmodel.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <set>

namespace printing {

namespace {

// Margins never squeeze the printable part of a page below an inch.
constexpr double kMinContent = 72.0;
// Space between the header or footer and the grid.
constexpr double kHfGap = 4.0;
// Room the screen adds beside the characters of a column.
constexpr double kColPadding = 3.0;
// Room kept at each side of a cell's text.
constexpr double kTextPadding = 2.0;
// Fit to page never shrinks the sheet below 5%.
constexpr double kMinScale = 0.05;

// Text is measured on a 1200 dpi image so that layout does not depend on
// the screen or the printer.
constexpr double kRefDpi = 1200.0;
const QImage &referenceDevice()
{
    // The reference image is built once, on first use.
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        // Dots per meter is dpi / 0.0254, so 1200 dpi gives 47244.
        const int dpm = static_cast<int>(std::lround(kRefDpi / 0.0254));
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return device;
}

QFontMetricsF pointMetrics(const QFont &font)
{
    return QFontMetricsF(font, &referenceDevice());
}

// For example, 1200 reference pixels are 72 points.
double toPoints(double refPixels) { return refPixels * 72.0 / kRefDpi; }

// A font whose size, drawn through a painter scaled to points, comes out at
// its own size in points on the device.
QFont deviceFont(QFont font, double fontScale)
{
    // The painter is scaled by dpi / 72 and the font by 72 / dpi, so the two cancel. Fonts sized
    // in pixels (point size 0 or less) stay as they are.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * fontScale);
    return font;
}

std::vector<int> indexBandsToList(const std::vector<int> &items, int first, int last)
{
    std::vector<int> out;
    // Indexes past the list stop the copy; a band with first > last gives an empty list.
    for (int i = first; i <= last && i < static_cast<int>(items.size()); ++i)
        out.push_back(items[static_cast<std::size_t>(i)]);
    return out;
}

bool inBlock(int v, int a, int b)
{
    // All in either bound takes every position.
    if (a == spread::All || b == spread::All)
        return true;
    return v >= std::min(a, b) && v <= std::max(a, b);
}

} // namespace

QPageSize PaperOfPrinter(const QPrinterInfo &printer)
{
    // A null printer, or one with no valid default size, gives A4.
    if (printer.isNull())
        return QPageSize(QPageSize::A4);
    const QPageSize size = printer.defaultPageSize();
    return size.isValid() ? size : QPageSize(QPageSize::A4);
}

GridPrinter::GridPrinter(const spread::SpreadModel &sheet, const QPageSize &paper)
    : m_sheet(sheet), m_paper(paper.isValid() ? paper : QPageSize(QPageSize::A4))
{
}

void GridPrinter::setHeadersShown(bool colHeaders, bool rowHeaders)
{
    m_colHeadersShown = colHeaders;
    m_rowHeadersShown = rowHeaders;
}

void GridPrinter::setCellRange(const spread::CellBlock &block)
{
    // Once set, the range limits every later layout of this printer.
    m_hasRange = true;
    m_range = block;
}

double GridPrinter::colWidthPt(int col) const
{
    const double units = m_sheet.colWidth(col);
    // A column of zero width prints at 0 points, without padding.
    if (units <= 0)
        return 0;
    // Width units are advances of '0' in the sheet font. For example, 10 units with a 6-point '0'
    // give 63 points with the padding.
    return units * toPoints(pointMetrics(m_sheet.font()).horizontalAdvance(QLatin1Char('0'))) + kColPadding;
}

double GridPrinter::rowLabelWidthPt(int row) const
{
    const QString label = m_sheet.headerDisplayText(0, row);
    if (label.isEmpty())
        return 0;
    // The width comes from the widest-digit form of the label, plus padding on both sides.
    const QFontMetricsF fm = pointMetrics(m_sheet.cellFont(0, row));
    // A point to spare: a printer's glyphs may come out a little wider.
    return toPoints(fm.horizontalAdvance(spread::widestDigitsOf(label, fm))) + 2 * kTextPadding + 1.0;
}

QFont GridPrinter::hfFont(const HfFont &f) const
{
    // A run with no font name or no positive size keeps the sheet font's family or size.
    QFont font = m_sheet.font();
    if (!f.name.isEmpty())
        font.setFamily(f.name);
    if (f.size > 0)
        font.setPointSizeF(f.size);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    return font;
}

double GridPrinter::headerLinesHeight(const std::vector<HfLine> &lines) const
{
    double total = 0;
    for (const HfLine &line : lines) {
        double h = 0;
        for (const auto &part : line.parts)
            for (const HfRun &run : part)
                h = std::max(h, toPoints(pointMetrics(hfFont(run.font)).height()));
        // A line with no runs still takes the height of its end font, so blank lines keep their
        // space.
        if (line.isEmpty())
            h = toPoints(pointMetrics(hfFont(line.endFont)).height());
        total += h;
    }
    return total;
}

double GridPrinter::hfLinesWidth(const std::vector<HfLine> &lines) const
{
    // The centre text sits in the middle: the line needs room for it and,
    // on both sides, for the wider of the left and right texts.
    double widest = 0;
    for (const HfLine &line : lines) {
        double w[3] = {0, 0, 0};
        for (int pos = HfLeft; pos <= HfRight; ++pos)
            for (const HfRun &run : line.parts[static_cast<std::size_t>(pos)])
                w[pos] += toPoints(pointMetrics(hfFont(run.font)).horizontalAdvance(run.pageNumber ? QStringLiteral("999") : run.text));
        const double side = std::max(w[HfLeft], w[HfRight]);
        // For example, left 50, right 30 and centre 100 need 100 + 2 × 50 + 16 = 216 points.
        widest = std::max(widest, w[HfCenter] + 2 * side + (side > 0 && w[HfCenter] > 0 ? 4 * kHfGap : 0));
    }
    return widest;
}

void GridPrinter::layout()
{
    const spread::PrintSettings &ps = m_sheet.printSettings();
    QSizeF paper = m_paper.size(QPageSize::Point);
    // A paper with no size falls back to A4.
    if (paper.width() <= 0 || paper.height() <= 0)
        paper = QPageSize(QPageSize::A4).size(QPageSize::Point);

    // Headers print only when both the print settings and setHeadersShown allow them.
    m_printColHeaders = ps.colHeaders && m_colHeadersShown;
    m_printRowHeaders = ps.rowHeaders && m_rowHeadersShown;

    m_cols.clear();
    m_colW.clear();
    // m_cols holds sheet column numbers and m_colW their widths at the same index. Hidden columns
    // and those outside the range are left out.
    for (int c = 1; c <= m_sheet.maxCols(); ++c) {
        if (m_sheet.colHidden(c) || (m_hasRange && !inBlock(c, m_range.col, m_range.col2)))
            continue;
        m_cols.push_back(c);
        m_colW.push_back(colWidthPt(c));
    }
    m_rows.clear();
    m_rowH.clear();
    for (int r = 1; r <= m_sheet.maxRows(); ++r) {
        if (m_sheet.rowHidden(r) || (m_hasRange && !inBlock(r, m_range.row, m_range.row2)))
            continue;
        m_rows.push_back(r);
        m_rowH.push_back(std::max(0.0, m_sheet.rowHeight(r)));
    }
    m_headerRows.clear();
    m_colHeaderH = 0;
    if (m_printColHeaders) {
        // Column header rows are numbered from HeaderRowBase.
        for (int k = 0; k < m_sheet.colHeaderRows(); ++k) {
            m_headerRows.push_back(spread::HeaderRowBase + k);
            m_colHeaderH += std::max(0.0, m_sheet.rowHeight(spread::HeaderRowBase + k));
        }
    }
    // Column 0's width is the row-header width. It is widened to fit the label of the last printed
    // row.
    m_rowHeaderW = m_printRowHeaders ? colWidthPt(0) : 0;
    if (m_rowHeaderW > 0 && !m_rows.empty())
        m_rowHeaderW = std::max(m_rowHeaderW, rowLabelWidthPt(m_rows.back()));
    double gridW = m_rowHeaderW;
    for (double w : m_colW)
        gridW += w;

    m_header = ParseHeaderFooter(ps.header);
    m_footer = ParseHeaderFooter(ps.footer);
    m_headerHeight = headerLinesHeight(m_header);
    m_footerHeight = headerLinesHeight(m_footer);
    const double hfGaps = (m_header.empty() ? 0 : kHfGap) + (m_footer.empty() ? 0 : kHfGap);
    // Margins give way before the page loses its header, footer, column
    // headers and one row of the lowest kind, or the widest header line.
    double lowestRow = 0;
    for (double h : m_rowH)
        lowestRow = lowestRow > 0 && h > 0 ? std::min(lowestRow, h) : std::max(lowestRow, h);
    const double minHeight = std::max(kMinContent, m_headerHeight + m_footerHeight + hfGaps + m_colHeaderH + lowestRow);
    double narrowestCol = 0;
    for (double w : m_colW)
        narrowestCol = narrowestCol > 0 && w > 0 ? std::min(narrowestCol, w) : std::max(narrowestCol, w);
    const double minWidth = std::max({kMinContent, hfLinesWidth(m_header), hfLinesWidth(m_footer), m_rowHeaderW + narrowestCol});

    auto clampPair = [](double a, double b, double room, double minContent, double *outA, double *outB) {
        a = std::isfinite(a) ? std::max(0.0, a) : 0.0;
        b = std::isfinite(b) ? std::max(0.0, b) : 0.0;
        // The margins may take the room minus the minimum content, never less than 0. If they take
        // more, both shrink in proportion. For example, room 595 with 300 + 300 allows 523, so
        // each becomes about 261.5.
        const double allowed = std::max(0.0, room - std::min(room, minContent));
        if (a + b > allowed && a + b > 0) {
            const double f = allowed / (a + b);
            a *= f;
            b *= f;
        }
        *outA = a;
        *outB = b;
    };

    // Twips to points is /20, so 720 twips are 36 points.
    const double l0 = ps.marginLeft / 20.0, r0 = ps.marginRight / 20.0;
    const double t0 = ps.marginTop / 20.0, b0 = ps.marginBottom / 20.0;
    if (ps.smartPrint) {
        // Fit to page picks the orientation that gives the sheet more room.
        double l, r;
        clampPair(l0, r0, paper.width(), minWidth, &l, &r);
        // Landscape is chosen only when the grid is wider than a portrait content width and the
        // paper is taller than wide.
        m_landscape = gridW > paper.width() - l - r && paper.height() > paper.width();
    } else {
        m_landscape = ps.orientation == 2;
    }
    m_pageSize = m_landscape ? paper.transposed() : paper;
    double left, right, top, bottom;
    clampPair(l0, r0, m_pageSize.width(), minWidth, &left, &right);
    clampPair(t0, b0, m_pageSize.height(), minHeight, &top, &bottom);
    m_content = QRectF(left, top, m_pageSize.width() - left - right, m_pageSize.height() - top - bottom);

    // The grid sits between the header plus its gap and the footer plus its gap.
    const double gridTop = m_content.top() + m_headerHeight + (m_header.empty() ? 0 : kHfGap);
    const double gridBottom = m_content.bottom() - m_footerHeight - (m_footer.empty() ? 0 : kHfGap);
    m_gridArea = QRectF(m_content.left(), gridTop, m_content.width(), std::max(0.0, gridBottom - gridTop));

    m_scale = 1.0;
    // Only the width is fitted; height still breaks into pages. For example, an area 500 wide and
    // a grid 1000 wide give 0.5.
    if (ps.smartPrint && gridW > 0)
        m_scale = std::clamp(m_gridArea.width() / gridW, kMinScale, 1.0);

    // Greedy bands; each takes at least one item, so breaking always ends.
    auto bands = [](const std::vector<double> &sizes, double room) {
        std::vector<Band> out;
        const int n = static_cast<int>(sizes.size());
        int i = 0;
        while (i < n) {
            double used = sizes[static_cast<std::size_t>(i)];
            int j = i + 1;
            // The tolerance lets items that exactly fill the room stay in one band despite
            // rounding. An item larger than the room gets a band of its own.
            while (j < n && used + sizes[static_cast<std::size_t>(j)] <= room + 1e-6) {
                used += sizes[static_cast<std::size_t>(j)];
                ++j;
            }
            out.push_back({i, j - 1});
            i = j;
        }
        // No items still give one empty band, so there is a page.
        if (out.empty())
            out.push_back({0, -1});
        return out;
    };
    // Bands are measured unscaled, so the room is divided by the scale. The repeated row header
    // and column header are subtracted first.
    m_colBands = bands(m_colW, m_gridArea.width() / m_scale - m_rowHeaderW);
    m_rowBands = bands(m_rowH, m_gridArea.height() / m_scale - m_colHeaderH);

    m_pages.clear();
    // With 2 column bands and 3 row bands, pages 1–3 go down the first columns and pages 4–6 down
    // the next.
    for (int cb = 0; cb < static_cast<int>(m_colBands.size()); ++cb)
        for (int rb = 0; rb < static_cast<int>(m_rowBands.size()); ++rb)
            m_pages.push_back({rb, cb});
}

std::vector<int> GridPrinter::pageRows(int page) const
{
    // Pages are numbered from 1; others give no rows.
    if (page < 1 || page > pageCount())
        return {};
    const Band &b = m_rowBands[static_cast<std::size_t>(m_pages[static_cast<std::size_t>(page - 1)].rowBand)];
    return indexBandsToList(m_rows, b.first, b.last);
}

std::vector<int> GridPrinter::pageCols(int page) const
{
    if (page < 1 || page > pageCount())
        return {};
    const Band &b = m_colBands[static_cast<std::size_t>(m_pages[static_cast<std::size_t>(page - 1)].colBand)];
    return indexBandsToList(m_cols, b.first, b.last);
}

// This gives the first page holding the row, which is in the first column band. A row that is not
// printed gives 0.
int GridPrinter::pageOfRow(int row) const
{
    const auto it = std::find(m_rows.begin(), m_rows.end(), row);
    if (it == m_rows.end())
        return 0;
    const int index = static_cast<int>(it - m_rows.begin());
    for (int p = 0; p < pageCount(); ++p) {
        const Band &b = m_rowBands[static_cast<std::size_t>(m_pages[static_cast<std::size_t>(p)].rowBand)];
        if (index >= b.first && index <= b.last)
            return p + 1;
    }
    return 0;
}

std::vector<int> GridPrinter::mergeGroups(int page, int col) const
{
    const std::vector<int> rows = pageRows(page);
    const std::size_t n = rows.size();
    // The page itself is the outermost group: nothing merges across a break.
    std::vector<int> prev(n, 0);
    std::vector<int> groups(n, 0);
    // Every column up to col is walked so mode 2 can compare with the groups of the columns before
    // it. A mode-0 column gives every row its own group, so it splits any later mode-2 run.
    for (int c = 1; c <= col && c <= m_sheet.maxCols(); ++c) {
        const int mode = m_sheet.colMerge(c);
        int id = 0;
        QString last;
        for (std::size_t i = 0; i < n; ++i) {
            const QString text = mode ? m_sheet.text(c, rows[i]) : QString();
            // Only adjacent equal, non-empty texts merge. For example, with column 1 in mode 2
            // holding A, A, B, the groups are 0, 0, 1.
            bool same = i > 0 && mode != 0 && !text.isEmpty() && text == last;
            if (same && mode == 2)
                same = prev[i] == prev[i - 1];
            groups[i] = same ? groups[i - 1] : id++;
            last = text;
        }
        prev = groups;
    }
    return groups;
}

void GridPrinter::paintHf(QPainter &painter, const std::vector<HfLine> &lines, double top, int page) const
{
    // Fonts are scaled against the painter's points-to-pixels scale set in paintPage.
    const double fontScale = 72.0 / painter.device()->logicalDpiY();
    double y = top;
    painter.setPen(Qt::black);
    for (const HfLine &line : lines) {
        double h = 0, ascent = 0;
        for (const auto &part : line.parts)
            for (const HfRun &run : part) {
                const QFontMetricsF fm = pointMetrics(hfFont(run.font));
                h = std::max(h, toPoints(fm.height()));
                ascent = std::max(ascent, toPoints(fm.ascent()));
            }
        if (line.isEmpty()) {
            // The empty line advances by its end font's height, as headerLinesHeight counts it.
            y += toPoints(pointMetrics(hfFont(line.endFont)).height());
            continue;
        }
        for (int pos = HfLeft; pos <= HfRight; ++pos) {
            const auto &runs = line.parts[static_cast<std::size_t>(pos)];
            std::vector<double> widths;
            double total = 0;
            for (const HfRun &run : runs) {
                const QString text = run.pageNumber ? QString::number(page) : run.text;
                const QFont f = deviceFont(hfFont(run.font), fontScale);
                // Widths use the device's metrics at the drawn font, so the runs join where they
                // are drawn.
                widths.push_back(QFontMetricsF(f, painter.device()).horizontalAdvance(text));
                total += widths.back();
            }
            // Left text starts at the content's left edge, centre text is centred on it, and right
            // text ends at its right edge.
            double x = pos == HfLeft     ? m_content.left()
                       : pos == HfCenter ? m_content.center().x() - total / 2
                                         : m_content.right() - total;
            for (std::size_t k = 0; k < runs.size(); ++k) {
                const HfRun &run = runs[k];
                painter.setFont(deviceFont(hfFont(run.font), fontScale));
                // The baseline is the line top plus the line's largest ascent, so mixed fonts
                // share one baseline.
                painter.drawText(QPointF(x, y + ascent), run.pageNumber ? QString::number(page) : run.text);
                x += widths[k];
            }
        }
        y += h;
    }
}

void GridPrinter::paintGrid(QPainter &painter, int page) const
{
    const spread::PrintSettings &ps = m_sheet.printSettings();
    const double fontScale = 72.0 / painter.device()->logicalDpiY();
    const std::vector<int> rows = pageRows(page);
    const std::vector<int> cols = pageCols(page);

    painter.save();
    // Inside the grid, one unit is one unscaled point from the grid area's corner. The clip is
    // that area in the same units.
    painter.translate(m_gridArea.topLeft());
    painter.scale(m_scale, m_scale);
    painter.setClipRect(QRectF(0, 0, m_gridArea.width() / m_scale, m_gridArea.height() / m_scale));

    // Positions of the page's columns and rows.
    std::vector<double> x(cols.size() + 1), y(rows.size() + 1);
    // Cells start after the row-header width and below the column-header rows.
    x[0] = m_rowHeaderW;
    for (std::size_t i = 0; i < cols.size(); ++i)
        x[i + 1] = x[i] + colWidthPt(cols[i]);
    y[0] = m_colHeaderH;
    for (std::size_t i = 0; i < rows.size(); ++i)
        y[i + 1] = y[i] + std::max(0.0, m_sheet.rowHeight(rows[i]));
    std::vector<double> hy(m_headerRows.size() + 1);
    hy[0] = 0;
    for (std::size_t i = 0; i < m_headerRows.size(); ++i)
        hy[i + 1] = hy[i] + std::max(0.0, m_sheet.rowHeight(m_headerRows[i]));

    // Sheet colours are used only with the colour option on; otherwise lines are grey and text
    // black.
    const QColor lineColor = ps.color && m_sheet.gridColor().isValid() ? m_sheet.gridColor() : QColor(192, 192, 192);
    const QPen linePen(lineColor, 0.5);
    const QColor shadow = m_sheet.shadowColor().isValid() ? m_sheet.shadowColor() : QColor(192, 192, 192);
    const QColor headerBack = ps.shadows ? (ps.color ? shadow : QColor(220, 220, 220)) : QColor(Qt::white);
    const QColor headerText = ps.color && m_sheet.shadowText().isValid() ? m_sheet.shadowText() : QColor(Qt::black);

    auto drawBox = [&](const QRectF &rect, const QColor &back, const QColor &fore, const QFont &font, int flags,
                       const QString &text) {
        // White or invalid backgrounds are not filled; the page is white already.
        if (back.isValid() && back != Qt::white)
            painter.fillRect(rect, back);
        if (ps.gridLines) {
            painter.setPen(linePen);
            painter.drawRect(rect);
        }
        if (!text.isEmpty()) {
            painter.save();
            painter.setClipRect(rect, Qt::IntersectClip);
            painter.setPen(fore);
            painter.setFont(deviceFont(font, fontScale));
            painter.drawText(rect.adjusted(kTextPadding, 0, -kTextPadding, 0), flags | Qt::TextSingleLine, text);
            painter.restore();
        }
    };
    auto headerBox = [&](const QRectF &rect, int col, int row) {
        drawBox(rect, headerBack, headerText, m_sheet.cellFont(col, row), Qt::AlignCenter, m_sheet.headerDisplayText(col, row));
    };
    // As on screen, a number too wide for its cell prints as '#'s and a text
    // ends in '…': the printer's own metrics, in points as the painter draws.
    // Paper prints a cell on one line, its line breaks as blanks.
    auto fittedText = [&](const QRectF &rect, const spread::CellFormat &f, const QFont &font, QString text) {
        const QFontMetricsF fm(deviceFont(font, fontScale), painter.device());
        // Line breaks become blanks before fitting, so the cell prints on one line.
        text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return spread::fittedCellText(f, text, fm, QSizeF(rect.width() - 2 * kTextPadding, rect.height()), kTextPadding);
    };
    auto cellBox = [&](const QRectF &rect, int col, int row) {
        const spread::CellFormat f = m_sheet.cellFormat(col, row);
        QColor back, fore(Qt::black);
        if (ps.color) {
            // A cell with no colour of its own takes its row's back colour.
            back = f.backColor.isValid() ? f.backColor : m_sheet.rowBackColor(row);
            fore = m_sheet.cellForeColor(col, row, f);
            if (!fore.isValid())
                fore = Qt::black;
        }
        const QFont font = spread::cellFontFor(m_sheet.font(), f);
        // What fits may run into the padding; the cell's clip is the edge.
        drawBox(rect, back, fore, font, static_cast<int>(spread::cellAlignmentFor(f)) | Qt::TextDontClip,
                fittedText(rect, f, font, m_sheet.displayText(col, row)));
    };

    auto colIndex = [&](int col) -> int {
        const auto it = std::find(cols.begin(), cols.end(), col);
        return it == cols.end() ? -1 : static_cast<int>(it - cols.begin());
    };
    auto rowIndex = [&](int row) -> int {
        const auto it = std::find(rows.begin(), rows.end(), row);
        return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
    };
    // The printed part of a span on this page: first and last printed
    // column and row indexes; false when none of it is on the page.
    auto spanPart = [&](const spread::CellSpan &s, bool header, int *c1, int *c2, int *r1, int *r2) {
        *c1 = *c2 = *r1 = *r2 = -1;
        for (int c = s.col; c < s.col + s.numCols; ++c)
            if (int i = colIndex(c); i >= 0) {
                if (*c1 < 0)
                    *c1 = i;
                *c2 = i;
            }
        for (int r = s.row; r < s.row + s.numRows; ++r) {
            int i = -1;
            if (header) {
                const auto it = std::find(m_headerRows.begin(), m_headerRows.end(), r);
                i = it == m_headerRows.end() ? -1 : static_cast<int>(it - m_headerRows.begin());
            } else {
                i = rowIndex(r);
            }
            if (i >= 0) {
                if (*r1 < 0)
                    *r1 = i;
                *r2 = i;
            }
        }
        return *c1 >= 0 && *r1 >= 0;
    };

    std::set<std::pair<int, int>> covered; // (column index, row index) drawn by a span or merge
    std::set<std::pair<int, int>> headerCovered;

    // Column headers, repeated on every page.
    if (!m_headerRows.empty()) {
        for (const spread::CellSpan &s : m_sheet.spans()) {
            // Spans above row 1 belong to the column headers.
            if (s.row >= 1)
                continue;
            int c1, c2, r1, r2;
            if (!spanPart(s, true, &c1, &c2, &r1, &r2))
                continue;
            // The span prints with its first cell's header text, over the part of it on this page.
            headerBox(QRectF(QPointF(x[c1], hy[r1]), QPointF(x[c2 + 1], hy[r2 + 1])), s.col, s.row);
            for (int c = c1; c <= c2; ++c)
                for (int r = r1; r <= r2; ++r)
                    headerCovered.insert({c, r});
        }
        for (std::size_t h = 0; h < m_headerRows.size(); ++h) {
            if (m_rowHeaderW > 0)
                headerBox(QRectF(0, hy[h], m_rowHeaderW, hy[h + 1] - hy[h]), 0, m_headerRows[h]);
            // Header cells already drawn by a span are skipped.
            for (std::size_t i = 0; i < cols.size(); ++i)
                if (!headerCovered.count({static_cast<int>(i), static_cast<int>(h)}))
                    headerBox(QRectF(x[i], hy[h], x[i + 1] - x[i], hy[h + 1] - hy[h]), cols[i], m_headerRows[h]);
        }
    }
    // Row headers beside every page.
    if (m_rowHeaderW > 0)
        for (std::size_t j = 0; j < rows.size(); ++j)
            headerBox(QRectF(0, y[j], m_rowHeaderW, y[j + 1] - y[j]), 0, rows[j]);

    // Spans of data cells, cut at the page's edges.
    for (const spread::CellSpan &s : m_sheet.spans()) {
        if (s.row < 1)
            continue;
        int c1, c2, r1, r2;
        if (!spanPart(s, false, &c1, &c2, &r1, &r2))
            continue;
        // The span prints its first cell's format and text, even when that cell is on another
        // page.
        cellBox(QRectF(QPointF(x[c1], y[r1]), QPointF(x[c2 + 1], y[r2 + 1])), s.col, s.row);
        for (int c = c1; c <= c2; ++c)
            for (int r = r1; r <= r2; ++r)
                covered.insert({c, r});
    }
    // Merged equal cells, within the page only.
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (m_sheet.colMerge(cols[i]) == 0)
            continue;
        const std::vector<int> groups = mergeGroups(page, cols[i]);
        std::size_t j = 0;
        while (j < rows.size()) {
            std::size_t k = j + 1;
            while (k < rows.size() && groups[k] == groups[j])
                ++k;
            bool free = true;
            for (std::size_t t = j; t < k; ++t)
                free = free && !covered.count({static_cast<int>(i), static_cast<int>(t)});
            // A group is drawn merged only if none of its rows is under a span; single rows are
            // left for the plain pass.
            if (k - j > 1 && free) {
                cellBox(QRectF(x[i], y[j], x[i + 1] - x[i], y[k] - y[j]), cols[i], rows[j]);
                for (std::size_t t = j; t < k; ++t)
                    covered.insert({static_cast<int>(i), static_cast<int>(t)});
            }
            j = k;
        }
    }
    // Every cell not drawn by a span or a merge is drawn on its own.
    for (std::size_t j = 0; j < rows.size(); ++j)
        for (std::size_t i = 0; i < cols.size(); ++i)
            if (!covered.count({static_cast<int>(i), static_cast<int>(j)}))
                cellBox(QRectF(x[i], y[j], x[i + 1] - x[i], y[j + 1] - y[j]), cols[i], rows[j]);

    if (ps.border) {
        painter.setPen(QPen(Qt::black, 1.0));
        painter.setBrush(Qt::NoBrush);
        // The border encloses the headers and the cells on this page.
        painter.drawRect(QRectF(0, 0, x.back(), y.back()));
    }
    painter.restore();
}

void GridPrinter::paintPage(QPainter &painter, int page) const
{
    if (page < 1 || page > pageCount())
        return;
    painter.save();
    // One painter unit becomes one point on the device.
    painter.scale(painter.device()->logicalDpiX() / 72.0, painter.device()->logicalDpiY() / 72.0);
    paintHf(painter, m_header, m_content.top(), page);
    paintGrid(painter, page);
    // The footer's top is its own height above the content's bottom.
    paintHf(painter, m_footer, m_content.bottom() - m_footerHeight, page);
    painter.restore();
}

QImage GridPrinter::renderPage(int page, double pxPerPt) const
{
    // The resolution is at least 9 dpi. For example, 2 px per point gives 144 dpi, so A4 (595.28 ×
    // 841.89 pt) renders at 1191 × 1684 pixels.
    const int dpi = std::max(9, static_cast<int>(std::lround(pxPerPt * 72.0)));
    const double k = dpi / 72.0;
    QImage img(std::max(1, static_cast<int>(std::ceil(m_pageSize.width() * k))),
               std::max(1, static_cast<int>(std::ceil(m_pageSize.height() * k))), QImage::Format_RGB32);
    const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    // The image is filled white because white cell backgrounds are not painted.
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintPage(painter, page);
    return img;
}

bool GridPrinter::print(QPrinter &printer, const std::vector<int> &pages) const
{
    std::vector<int> valid;
    // Pages outside 1..pageCount are dropped; order and repeats are kept.
    for (int p : pages)
        if (p >= 1 && p <= pageCount())
            valid.push_back(p);
    if (valid.empty())
        return false;
    // Full page: the origin is the paper's corner and the margins are ours,
    // whatever the printer's own minimum margins are.
    printer.setFullPage(true);
    printer.setPageSize(m_paper);
    // The orientation comes from the last layout.
    printer.setPageOrientation(m_landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    // If the painter cannot begin, nothing prints and the result is false.
    if (!painter.begin(&printer))
        return false;
    bool first = true;
    for (int p : valid) {
        // A new page starts before every page but the first; failing to start one ends the job.
        if (!first && !printer.newPage()) {
            painter.end();
            return false;
        }
        paintPage(painter, p);
        first = false;
    }
    // The result is whether the painter ended the job cleanly.
    return painter.end();
}

} // namespace printing
