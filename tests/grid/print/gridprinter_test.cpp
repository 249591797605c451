/*
 * Tests how GridPrinter lays a sheet out on pages and paints them. Each test fills a SpreadModel
 * and sets print settings or hidden rows and columns. It then builds a printer for an A4 page and
 * calls layout() before asking for the page count, the rows and columns of each page, merge groups
 * or a rendered image. The checks cover rows per page, header and footer room, orientation, hidden
 * parts, wide sheets split into column bands or scaled to fit, extreme margins and sizes, merged
 * cells at page breaks, a cell range, an empty sheet and the print options.
 */
#include "grid/print/gridprinter.h"

#include "controls/spread/spreadmodel.h"

#include <QFontMetricsF>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace printing;

namespace {

const QPageSize kA4(QPageSize::A4);

// A sheet of rows x cols cells "r<row>c<col>", no header or footer.
void fill(spread::SpreadModel &m, int rows, int cols)
{
    m.setMaxCols(cols);
    m.setMaxRows(rows);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c)
            m.setText(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
}

// Every printed row is on exactly one page of each column band, in order.
void expectRowsCoveredOnce(const GridPrinter &p, const std::vector<int> &expectedRows)
{
    // Gathers only pages of the first column band, found by matching page 1's column list. The
    // joined rows must equal the expected list, so a row that is missing, repeated or out of order
    // fails, and so does an empty page.
    std::vector<int> seen;
    for (int page = 1; page <= p.pageCount(); ++page)
        if (p.pageCols(page) == p.pageCols(1)) {
            const auto rows = p.pageRows(page);
            EXPECT_FALSE(rows.empty()) << "page " << page;
            seen.insert(seen.end(), rows.begin(), rows.end());
        }
    EXPECT_EQ(seen, expectedRows);
}

std::vector<int> range(int from, int to)
{
    // Holds to - from + 1 numbers counting up from from, so range(1, 3) is 1, 2, 3.
    std::vector<int> v(static_cast<std::size_t>(to - from + 1));
    std::iota(v.begin(), v.end(), from);
    return v;
}

} // namespace

TEST(GridPrinterPages, RowsPerPageFollowTheRoomLeft)
{
    spread::SpreadModel m;
    fill(m, 100, 3);
    GridPrinter p(m, kA4);
    p.layout();
    // Room for rows: the grid area less the repeated header row.
    const double room = p.gridArea().height() - m.rowHeight(0);
    // The small addition keeps a room that is an exact multiple of the row height from losing a
    // row to rounding. With 41 rows per page, for example, 100 rows need (100 + 40) / 41 = 3
    // pages.
    const int perPage = static_cast<int>(std::floor(room / spread::SpreadModel::DefaultRowHeight + 1e-9));
    ASSERT_GT(perPage, 10);
    EXPECT_EQ(p.pageCount(), (100 + perPage - 1) / perPage);
    EXPECT_EQ(p.pageRows(1), range(1, perPage));
    expectRowsCoveredOnce(p, range(1, 100));
    EXPECT_EQ(p.pageOfRow(perPage), 1);
    EXPECT_EQ(p.pageOfRow(perPage + 1), 2);

    // A header and a footer take room from every page.
    m.printSettings().header = BuildPrintHeader("제목", "왼쪽", "");
    m.printSettings().footer = BuildPrintFooter("", true, QDate(2026, 1, 1));
    GridPrinter withHf(m, kA4);
    withHf.layout();
    EXPECT_GT(withHf.headerHeight(), 16);
    EXPECT_GT(withHf.footerHeight(), 9);
    EXPECT_LT(withHf.pageRows(1).size(), static_cast<std::size_t>(perPage));
    expectRowsCoveredOnce(withHf, range(1, 100));

    // Landscape pages are lower: more pages.
    m.printSettings().orientation = 2;
    GridPrinter land(m, kA4);
    land.layout();
    EXPECT_TRUE(land.landscape());
    EXPECT_GT(land.pageCount(), withHf.pageCount());
}

TEST(GridPrinterPages, HiddenRowsAndColumnsAreLeftOut)
{
    spread::SpreadModel m;
    fill(m, 10, 5);
    m.setColHidden(2, true);
    m.setColHidden(4, true);
    m.setRowHidden(3, true);
    GridPrinter p(m, kA4);
    p.layout();
    ASSERT_EQ(p.pageCount(), 1);
    EXPECT_EQ(p.pageCols(1), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(p.pageRows(1), (std::vector<int>{1, 2, 4, 5, 6, 7, 8, 9, 10}));
    // A hidden row is on no page, and pageOfRow reports that as 0.
    EXPECT_EQ(p.pageOfRow(3), 0);
}

TEST(GridPrinterPages, BreakingAlwaysEnds)
{
    struct Case {
        const char *name;
        double margin; // inches, all four sides
        double tallRow; // points, row 5; 0 for none
        double colWidth; // characters of every column
    } cases[] = {
        {"largest margins the page setup allows", 9.99, 0, 8},
        {"a row taller than a page", 0.5, 2000, 8},
        {"a column wider than a page", 0.5, 0, 400},
        {"everything at once", 9.99, 5000, 900},
    };
    for (const Case &c : cases) {
        spread::SpreadModel m;
        fill(m, 30, 4);
        m.setColWidth(-1, c.colWidth);
        if (c.tallRow > 0)
            m.setRowHeight(5, c.tallRow);
        spread::PrintSettings &ps = m.printSettings();
        // Margins are given in inches and stored as twips, 1440 to the inch. 9.99 inches on every
        // side is more than an A4 page holds.
        ps.marginTop = ps.marginBottom = ps.marginLeft = ps.marginRight = c.margin * 1440;
        ps.header = BuildPrintHeader("제목", "왼쪽", "");
        ps.footer = BuildPrintFooter("한 줄\r\n두 줄", true, QDate(2026, 1, 1));
        GridPrinter p(m, kA4);
        p.layout();
        EXPECT_GE(p.pageCount(), 1) << c.name;
        // Layout must end with at least one page and at most one page per cell of the 30-by-4
        // sheet. The grid area must be at least 72 points wide, and every page must then render at
        // a quarter scale.
        EXPECT_LE(p.pageCount(), 30 * 4) << c.name;
        EXPECT_GE(p.gridArea().width(), 72 - 1e-9) << c.name;
        expectRowsCoveredOnce(p, range(1, 30));
        if (c.tallRow > 0) {
            const int page = p.pageOfRow(5);
            // A row taller than a page gets a page of its own.
            EXPECT_EQ(p.pageRows(page), std::vector<int>{5}) << c.name;
        }
        // Every page paints without trouble.
        for (int page = 1; page <= p.pageCount(); ++page)
            EXPECT_FALSE(p.renderPage(page, 0.25).isNull());
    }
}

TEST(GridPrinterPages, WideSheetGoesDownThenAcrossUnlessFitToPage)
{
    spread::SpreadModel m;
    fill(m, 100, 12);
    m.setColWidth(-1, 20);
    GridPrinter p(m, kA4);
    p.layout();
    const auto firstCols = p.pageCols(1);
    ASSERT_LT(firstCols.size(), 12u);
    // The wide sheet is printed down its first column band before moving across, so the page
    // holding row 100 is the last page of that band.
    const int down = p.pageOfRow(100); // last page of the first column band
    ASSERT_GT(down, 1);
    EXPECT_EQ(p.pageCols(down), firstCols);
    // The page after it starts the next band with the column after the band's last one, beginning
    // again at row 1.
    EXPECT_EQ(p.pageCols(down + 1).front(), firstCols.back() + 1);
    EXPECT_EQ(p.pageRows(down + 1).front(), 1);

    // smartPrint 1 shrinks the output so that all twelve columns fit on every page, with a scale
    // below 1.
    m.printSettings().smartPrint = 1;
    GridPrinter fit(m, kA4);
    fit.layout();
    EXPECT_LT(fit.scale(), 1.0);
    EXPECT_EQ(fit.pageCols(1).size(), 12u);
    for (int page = 1; page <= fit.pageCount(); ++page)
        EXPECT_EQ(fit.pageCols(page).size(), 12u);
}

TEST(GridPrinterPages, MergedCellsEndAtPageBreaks)
{
    spread::SpreadModel m;
    fill(m, 100, 3);
    for (int r = 1; r <= 100; ++r) {
        m.setText(1, r, "같은지점"); // one value over both pages
        m.setText(2, r, r <= 80 ? "A" : "B");
    }
    // Column 2 uses merge mode 2, which the comment below calls restricted.
    m.setColMerge(1, 1);
    m.setColMerge(2, 2);
    GridPrinter p(m, kA4);
    p.layout();
    ASSERT_GE(p.pageCount(), 2);
    for (int page = 1; page <= 2; ++page) {
        const auto g1 = p.mergeGroups(page, 1);
        // Group ids start again at 0 on each page, so the run of equal texts in column 1 is split
        // at the page break.
        EXPECT_TRUE(std::all_of(g1.begin(), g1.end(), [](int g) { return g == 0; })) << page;
    }
    // Column 2 merges within column 1's groups: "A" and "B" apart.
    const auto rows2 = p.pageRows(2);
    const auto g2 = p.mergeGroups(2, 2);
    // In column 2, two neighbouring rows share a group exactly when both lie on the same side of
    // row 80, where the text changes.
    for (std::size_t i = 1; i < rows2.size(); ++i)
        EXPECT_EQ(g2[i] == g2[i - 1], (rows2[i] <= 80) == (rows2[i - 1] <= 80));
    // Restricted after a column that does not merge: nothing merges.
    m.setColMerge(1, 0);
    // The printer is not laid out again, and mergeGroups picks up the changed setting. With column
    // 1 no longer merging, the restricted column 2 keeps its first two rows apart although both
    // hold "A".
    const auto g2none = p.mergeGroups(1, 2);
    EXPECT_NE(g2none[0], g2none[1]);
}

TEST(GridPrinterPages, CellRangeAndEmptySheet)
{
    spread::SpreadModel m;
    fill(m, 100, 6);
    GridPrinter p(m, kA4);
    // The range is first column, first row, last column, last row: columns 2 to 3 and rows 10 to
    // 20.
    p.setCellRange({2, 10, 3, 20});
    p.layout();
    ASSERT_EQ(p.pageCount(), 1);
    EXPECT_EQ(p.pageCols(1), (std::vector<int>{2, 3}));
    EXPECT_EQ(p.pageRows(1), range(10, 20));

    spread::SpreadModel empty;
    empty.setMaxCols(3);
    GridPrinter e(empty, kA4);
    e.layout();
    // An empty sheet still gives one page, with no rows on it.
    EXPECT_EQ(e.pageCount(), 1);
    EXPECT_TRUE(e.pageRows(1).empty());
}

TEST(GridPrinterPages, LargestMarginsStillLeaveHeaderFooterAndARowApart)
{
    spread::SpreadModel m;
    fill(m, 12, 5);
    m.setColWidth(-1, 12);
    spread::PrintSettings &ps = m.printSettings();
    ps.header = BuildPrintHeader("고객관리", "본사 관리자", "2026년 12월");
    ps.footer = BuildPrintFooter("비고\r\n둘째 줄", true, QDate(2026, 1, 1));
    for (int orientation : {1, 2}) {
        SCOPED_TRACE(orientation);
        ps.orientation = orientation;
        // Margins this large fit neither orientation, so layout has to shrink them. The checks
        // below show that room remains for the header row and one data row between the header and
        // the footer.
        ps.marginTop = ps.marginBottom = ps.marginLeft = ps.marginRight = 9.99 * 1440;
        GridPrinter p(m, kA4);
        p.layout();
        // The header ends above the grid and the footer starts below it.
        const QRectF g = p.gridArea();
        EXPECT_GE(g.height(), m.rowHeight(0) + spread::SpreadModel::DefaultRowHeight - 1e-6);
        EXPECT_GE(g.top(), p.headerHeight());
        EXPECT_LE(g.bottom() + p.footerHeight(), p.pageSize().height());
        expectRowsCoveredOnce(p, range(1, 12));
        // The third header line's left and centre texts do not meet: the
        // centre text starts right of the left one.
        QImage points(1, 1, QImage::Format_RGB32);
        // 2835 dots per metre is 72 dots per inch, so the font metrics below are in points.
        points.setDotsPerMeterX(2835); // 72 dpi: one pixel per point
        points.setDotsPerMeterY(2835);
        QFont bold("굴림체", 10);
        bold.setBold(true);
        const QFontMetricsF fm(bold, &points);
        // The centre text sits in the middle, so it clears the left text only if the grid width
        // allows the left text's width on each side of it.
        EXPECT_GE(g.width(), 2 * fm.horizontalAdvance("본사 관리자") + fm.horizontalAdvance("2026년 12월") - 1);
        // The same margins on a page that has the room keep their size.
        ps.marginTop = ps.marginBottom = ps.marginLeft = ps.marginRight = 1440;
        GridPrinter normal(m, kA4);
        normal.layout();
        // One-inch margins fit on A4 and are kept as given, so the grid starts 72 points from the
        // left.
        EXPECT_NEAR(normal.gridArea().left(), 72, 1e-6);
    }
}

TEST(GridPrinterPages, PrintOptionsShapeThePage)
{
    spread::SpreadModel m;
    fill(m, 200, 3);
    m.setShadowColor(QColor(185, 220, 185));
    GridPrinter all(m, kA4);
    all.layout();
    const int rowsWithHeaders = static_cast<int>(all.pageRows(1).size());
    // Where the first row's row header sits, a point inside it.
    const QPointF rowHeaderSpot(all.gridArea().left() + 2, all.gridArea().top() + m.rowHeight(0) + 2);
    const QImage withRowHeaders = all.renderPage(1, 1.0);
    // With default options the row header is painted in the sheet's shadow colour.
    EXPECT_EQ(withRowHeaders.pixelColor(rowHeaderSpot.toPoint()), QColor(185, 220, 185));

    struct Case {
        const char *name;
        void (*set)(spread::PrintSettings &);
        bool moreRows;
        bool rowHeaderShaded;
    } cases[] = {
        {"no column headers", [](spread::PrintSettings &ps) { ps.colHeaders = false; }, true, true},
        {"no row headers", [](spread::PrintSettings &ps) { ps.rowHeaders = false; }, false, false},
        {"no shadows", [](spread::PrintSettings &ps) { ps.shadows = false; }, false, false},
        {"no colour", [](spread::PrintSettings &ps) { ps.color = false; }, false, false},
    };
    for (const Case &c : cases) {
        // Each case builds a fresh sheet, so the option one case turns off does not carry into the
        // next.
        spread::SpreadModel copy;
        fill(copy, 200, 3);
        copy.setShadowColor(QColor(185, 220, 185));
        c.set(copy.printSettings());
        GridPrinter p(copy, kA4);
        p.layout();
        // Turning off column headers frees the header row's room, so more rows fit. The other
        // options keep the row count and are checked by the colour at the row-header spot.
        EXPECT_EQ(static_cast<int>(p.pageRows(1).size()) > rowsWithHeaders, c.moreRows) << c.name;
        if (!c.moreRows) {
            const QColor spot = p.renderPage(1, 1.0).pixelColor(rowHeaderSpot.toPoint());
            EXPECT_EQ(spot == QColor(185, 220, 185), c.rowHeaderShaded) << c.name;
        }
    }
    // Headers the grid window does not show are not printed either.
    GridPrinter hidden(m, kA4);
    // Hiding headers here lets more rows fit on page 1, as when the column-header option is off.
    hidden.setHeadersShown(false, true);
    hidden.layout();
    EXPECT_GT(hidden.pageRows(1).size(), static_cast<std::size_t>(rowsWithHeaders));
}
