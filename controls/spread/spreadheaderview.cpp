/*
 * Paints the grid's column header as one or more horizontal bands, one per header row, instead of
 * the single row a plain QHeaderView draws. Each band's height comes from the sheet's height for
 * that header row, turned into pixels by the grid, so sizeHint, bandTop and headerRowAt all agree
 * on the same layout. paintEvent walks the visible sections from left to right and fills each
 * band's cell with the sheet's resolved header format and text. A span is drawn once, as one
 * rectangle over the visible sections and bands it covers.
 */
#include "controls/spread/spreadheaderview.h"

#include "controls/spread/spreadgrid.h"
#include "controls/spread/spreadmodel.h"

#include <QPaintEvent>
#include <QPainter>

#include <set>

namespace spread {

SpreadHeaderView::SpreadHeaderView(SpreadGrid *grid, SpreadModel *sheet)
    : QHeaderView(Qt::Horizontal, grid), m_grid(grid), m_sheet(sheet)
{
    // Header clicks must reach the grid (header sorts, click events), and a pressed section is not
    // highlighted because the sheet's colours paint it.
    setSectionsClickable(true);
    setHighlightSections(false);
    // A minimum of 1 pixel lets the sheet's width setting shrink a column almost to nothing.
    setMinimumSectionSize(1);
    setSectionResizeMode(QHeaderView::Interactive);
}

int SpreadHeaderView::bandHeight(int headerRow) const
{
    // HeaderRowBase + headerRow is the sheet's address of the band; its height is in points, so
    // the grid converts it for this screen.
    return m_grid->rowHeightToPixels(m_sheet->rowHeight(HeaderRowBase + headerRow));
}

int SpreadHeaderView::bandTop(int headerRow) const
{
    // Sums the bands above, so bandTop(colHeaderRows()) is the whole header's height.
    int y = 0;
    for (int i = 0; i < headerRow; ++i)
        y += bandHeight(i);
    return y;
}

int SpreadHeaderView::headerRowAt(int y) const
{
    const int rows = m_sheet->colHeaderRows();
    int top = 0;
    for (int i = 0; i < rows; ++i) {
        top += bandHeight(i);
        if (y < top)
            return i;
    }
    // A y below the last band counts as the last row; with no header rows this returns -1.
    return rows - 1;
}

QSize SpreadHeaderView::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // The width stays Qt's; the height becomes the sum of every band, however many header rows
    // there are.
    s.setHeight(bandTop(m_sheet->colHeaderRows()));
    return s;
}

void SpreadHeaderView::paintCell(QPainter &p, const QRect &rect, int col, int row) const
{
    const CellFormat f = m_sheet->cellFormat(col, row);
    // Order of colours: the cell's own back colour, then the sheet's shadow colour, then the
    // palette's button colour.
    QColor back = f.backColor.isValid() ? f.backColor : m_sheet->shadowColor();
    if (!back.isValid())
        back = palette().color(QPalette::Button);
    p.fillRect(rect, back);
    p.setPen(m_sheet->gridColor().isValid() ? m_sheet->gridColor() : palette().color(QPalette::Mid));
    // Shrunk by one pixel so the right and bottom border lines fall inside the cell.
    p.drawRect(rect.adjusted(0, 0, -1, -1));
    const QString text = m_sheet->headerDisplayText(col, row);
    // An empty header cell gets only its fill and border.
    if (text.isEmpty())
        return;
    QColor fore = f.foreColor.isValid() ? f.foreColor : m_sheet->shadowText();
    if (!fore.isValid())
        fore = palette().color(QPalette::ButtonText);
    p.setPen(fore);
    p.setFont(m_sheet->cellFont(col, row));
    Qt::Alignment a = f.hAlign == HAlign::Right ? Qt::AlignRight : f.hAlign == HAlign::Left ? Qt::AlignLeft : Qt::AlignHCenter;
    a |= Qt::AlignVCenter;
    // Two pixels of margin on each side keep the text off the grid lines.
    p.drawText(rect.adjusted(2, 0, -2, 0), static_cast<int>(a), text);
}

void SpreadHeaderView::paintEvent(QPaintEvent *event)
{
    const int rows = m_sheet->colHeaderRows();
    // With no header rows or no columns nothing is painted, not even the background.
    if (rows <= 0 || count() == 0)
        return;
    QPainter p(viewport());
    p.setClipRect(event->rect());
    // visualIndexAt gives -1 outside the sections, so the range is clamped to the first and last
    // section below.
    int first = visualIndexAt(event->rect().left());
    int last = visualIndexAt(event->rect().right());
    if (first < 0)
        first = 0;
    if (last < 0)
        last = count() - 1;
    // A span is keyed by its anchor (top-left) cell, so it is painted once even when several of
    // its visible sections or bands meet it in the loop.
    std::set<std::pair<int, int>> done;
    for (int v = first; v <= last; ++v) {
        const int logical = logicalIndex(v);
        if (logical < 0 || isSectionHidden(logical))
            continue;
        const int x = sectionViewportPosition(logical);
        const int w = sectionSize(logical);
        for (int h = 0; h < rows; ++h) {
            // Logical section k is sheet column k + 1, because the sheet's column 0 is the row
            // header.
            const int col = logical + 1, row = HeaderRowBase + h;
            CellSpan s;
            if (m_sheet->getCellSpan(col, row, &s)) {
                if (!done.insert({s.col, s.row}).second)
                    continue;
                // The span's horizontal extent is taken over all its columns, skipping hidden ones
                // and those past the last section, so a span scrolled half out of view still
                // paints whole. For example, a span anchored at column 2 with 3 columns covers
                // sections 1 to 3.
                int x1 = INT_MAX, x2 = INT_MIN;
                for (int c = s.col; c < s.col + s.numCols; ++c) {
                    if (c - 1 >= count() || isSectionHidden(c - 1))
                        continue;
                    x1 = std::min(x1, sectionViewportPosition(c - 1));
                    x2 = std::max(x2, sectionViewportPosition(c - 1) + sectionSize(c - 1));
                }
                // Every column of the span is hidden: nothing to paint.
                if (x1 >= x2)
                    continue;
                const int hr = s.row - HeaderRowBase;
                // The vertical extent runs from the top of the span's first band to the top of the
                // band just after its last.
                const int y1 = bandTop(hr);
                const int y2 = bandTop(hr + s.numRows);
                paintCell(p, QRect(x1, y1, x2 - x1, y2 - y1), s.col, s.row);
            } else {
                paintCell(p, QRect(x, bandTop(h), w, bandHeight(h)), col, row);
            }
        }
    }
}

} // namespace spread
