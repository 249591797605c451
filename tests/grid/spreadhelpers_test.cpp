/*
 * Tests the shared grid helpers on a TestListForm, whose grid is filled row by row with fill(rows,
 * column count). Reading goes through GetSpreadText, whose addresses can be kActiveCell or a
 * header row; design goes through CommonSpreadDesign and SetSpreadNumberCell, checked on the model
 * afterwards. DeleteSpreadRow's note is captured by a ScopedLaunchRecorder, and ReallyEdit's
 * question by a ScopedMessageRecorder or a substitute MessageBoxService. The totals tests pair the
 * list grid with a second SpreadGrid set up by SetupSumSpread and check, in window pixels, that
 * both grids keep their columns at the same places as rows, widths and scrolling change.
 * Process-wide state — g_bUseStyleColors and the popup note state — is reset or restored by the
 * tests that touch it.
 */
#include "grid/spreadhelpers.h"
#include "gridtestsupport.h"

#include "platform/messagebox.h"
#include "platform/processlauncher.h"
#include "common/appstate.h"
#include "common/popupnote.h"

#include <QApplication>
#include <QHeaderView>
#include <QPoint>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace spread;

namespace {

// Where a grid's column starts on its window: the totals' and the list's
// must agree to the pixel, whatever each one's header and scrolling.
int columnLeftOnWindow(SpreadGrid *grid, int col)
{
    // columnViewportPosition counts columns from 0, so grid column col is col - 1; mapping to the
    // window adds the row header width and the scroll offset, so two grids agree here only if both
    // match.
    return grid->viewport()->mapTo(grid->window(), QPoint(grid->columnViewportPosition(col - 1), 0)).x();
}

// Row r holds "rowr" and r * 10, so four rows sum to 100.
std::vector<QStringList> numberedRows(int n)
{
    std::vector<QStringList> rows;
    for (int r = 1; r <= n; ++r)
        rows.push_back({QStringLiteral("row%1").arg(r), QString::number(r * 10)});
    return rows;
}

} // namespace

TEST(GetSpreadText, ReadsTheActiveCellAndGivesEmptyForCellsOutsideTheSheet)
{
    TestListForm f;
    f.fill({{"a1", "b1"}, {"a2", "b2"}}, 2);
    f.grid->setActiveCell(2, 2);
    EXPECT_EQ(GetSpreadText(f.grid, kActiveCell, kActiveCell), "b2");
    EXPECT_EQ(GetSpreadText(f.grid, 1, kActiveCell), "a2");
    // Column 3 is past the two columns and row 9 past the two rows; both give an empty text, not a
    // failure.
    EXPECT_EQ(GetSpreadText(f.grid, 3, 1), "");
    EXPECT_EQ(GetSpreadText(f.grid, 1, 9), "");

    f.grid->sheet()->setText(1, 0, "title");
    f.grid->sheet()->setMaxRows(0);
    // With no rows there is no active row, and kActiveCell must not fall back to row 0, which now
    // holds "title".
    EXPECT_EQ(GetSpreadText(f.grid, 1, kActiveCell), "") << "no active row, not the header";
    EXPECT_EQ(GetSpreadText(f.grid, 1, 0), "title");
}

TEST(GetSpreadText, ReadsEachColumnHeaderRowByItsAddress)
{
    TestListForm f;
    f.fill({{"a1", "b1"}}, 2);
    SpreadModel *m = f.grid->sheet();
    m->setColHeaderRows(2);
    m->setText(2, HeaderRowBase, "top");
    m->setText(2, HeaderRowBase + 1, "bottom");
    struct Case {
        int row;
        const char *text;
    };
    // Row 0 reads the top header row, the same as HeaderRowBase; HeaderRowBase + 2 lies past the
    // two header rows and gives "".
    for (const Case &c : {Case{HeaderRowBase, "top"}, Case{0, "top"}, Case{HeaderRowBase + 1, "bottom"},
                          Case{HeaderRowBase + 2, ""}, Case{1, "b1"}}) {
        EXPECT_EQ(GetSpreadText(f.grid, 2, c.row), c.text) << c.row;
    }
}

TEST(CommonSpreadDesign, LockedRowSelectListClearsRowsAndWritesTheCornerText)
{
    TestListForm f;
    f.fill(numberedRows(3), 2);
    // All five options on: rows cleared, "No" in the corner cell (0, 0), single-row selection and
    // the list colours.
    CommonSpreadDesign(f.grid, true, true, true, true, true);
    SpreadModel *m = f.grid->sheet();
    EXPECT_EQ(m->maxRows(), 0);
    EXPECT_EQ(m->text(0, 0), "No");
    EXPECT_EQ(f.grid->operationMode(), OperationMode::SingleSelect);
    EXPECT_EQ(f.grid->selectBlockOptions(), 0);
    EXPECT_EQ(f.grid->userColAction(), 1);
    EXPECT_TRUE(f.grid->noBeep());
    EXPECT_EQ(m->selBackColor(), QColor(254, 254, 186));
    // Rows added after the design are locked and take alternating colours, white for row 1 and a
    // light tint for row 2.
    m->setMaxRows(2);
    EXPECT_TRUE(m->lock(1, 1));
    EXPECT_EQ(m->rowBackColor(1), QColor(255, 255, 255));
    EXPECT_EQ(m->rowBackColor(2), QColor(243, 249, 251));
}

TEST(CommonSpreadDesign, OptionsOffLeaveTheDesignAlone)
{
    struct Case {
        const char *name;
        bool locked, clearRows, rowSelect, rowHeaders;
    };
    const Case cases[] = {
        {"rows kept, no corner text", true, false, true, true},
        {"no row headers, no corner text", true, true, true, false},
        {"locked without row select keeps the mode", true, true, false, true},
        {"unlocked edits in place", false, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestListForm f;
        f.fill(numberedRows(3), 2);
        f.grid->setRowHeadersShow(c.rowHeaders);
        f.grid->setOperationMode(OperationMode::ReadOnly);
        // The third and fifth options stay off here; each case switches off one of the others, or
        // the row headers.
        CommonSpreadDesign(f.grid, c.locked, c.clearRows, false, c.rowSelect, false);
        SpreadModel *m = f.grid->sheet();
        EXPECT_EQ(m->maxRows(), c.clearRows ? 0 : 3);
        // The corner text needs both cleared rows and visible row headers.
        EXPECT_EQ(m->text(0, 0), c.clearRows && c.rowHeaders ? "No" : "");
        EXPECT_EQ(f.grid->operationMode(),
                  c.locked && c.rowSelect ? OperationMode::SingleSelect : OperationMode::ReadOnly);
        EXPECT_EQ(f.grid->editModePermanent(), !c.locked);
        // A locked grid allows no block selection (0); an unlocked one keeps 15 and edits in
        // place.
        EXPECT_EQ(f.grid->selectBlockOptions(), c.locked ? 0 : 15);
        m->setMaxRows(1);
        EXPECT_EQ(m->lock(1, 1), c.locked);
    }
}

TEST(CommonSpreadDesign, HeaderColoursOnlyWhileTheColourStyleIsOn)
{
    // g_bUseStyleColors is process-wide, so it is saved here and restored after the loop for the
    // tests that follow.
    const bool saved = g_bUseStyleColors;
    for (bool style : {true, false}) {
        SCOPED_TRACE(style);
        g_bUseStyleColors = style;
        TestListForm f;
        const QColor designed = f.grid->sheet()->shadowColor();
        CommonSpreadDesign(f.grid, true, true, true, true, true);
        // With the style off the header shadow keeps whatever the grid had before the design.
        EXPECT_EQ(f.grid->sheet()->shadowColor(), style ? QColor(185, 220, 185) : designed);
        if (style) {
            EXPECT_EQ(f.grid->sheet()->shadowText(), QColor(3, 55, 6));
        }
    }
    g_bUseStyleColors = saved;
}

TEST(SetSpreadNumberCell, MakesAColumnOfGroupedNumbersWithTheAskedAlignment)
{
    TestListForm f;
    f.fill({{"x", "-1234567"}}, 2);
    // Column 2 with row -1 addresses the whole column; negatives red, no horizontal centring.
    SetSpreadNumberCell(f.grid, 2, 0, true, -1, true, false);
    const CellFormat fmt = f.grid->sheet()->cellFormat(2, 1);
    EXPECT_EQ(fmt.type, CellType::Number);
    EXPECT_EQ(fmt.decPlaces, 0);
    EXPECT_TRUE(fmt.showSep);
    EXPECT_TRUE(fmt.negRed);
    EXPECT_EQ(fmt.vAlign, VAlign::Center);
    // The range is twelve nines either way, and the display groups thousands with no decimals, so
    // -1234567 shows as "-1,234,567".
    EXPECT_EQ(fmt.max, 999999999999.0);
    EXPECT_EQ(fmt.min, -999999999999.0);
    EXPECT_EQ(f.grid->sheet()->displayText(2, 1), "-1,234,567");
    // Without horizontal centring the number keeps its own alignment.
    EXPECT_NE(fmt.hAlign, HAlign::Center);
}

TEST(SetSpreadNumberCell, NegativesAreRedAndCentringAppliesOnlyWhereAskedAndAddressed)
{
    struct Case {
        const char *name;
        int col, row;
        bool negRed, hCenter;
        QList<QPoint> numberCells; // (col, row)
    };
    // Row -1 addresses a whole column, column -1 a whole row, and both set address a single cell;
    // every other cell stays an Edit cell.
    const Case cases[] = {
        {"a column, red", 2, -1, true, false, {{2, 1}, {2, 2}, {2, 3}}},
        {"a row, red and centred", -1, 2, true, true, {{1, 2}, {2, 2}, {3, 2}}},
        {"one cell, not red", 3, 3, false, false, {{3, 3}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestListForm f;
        // In the row case row 2 holds "-7", "-7", "7", so (3, 2) becomes a number but stays black
        // because it is not negative.
        f.fill({{"-7", "-7", "7"}, {"-7", "-7", "7"}, {"-7", "-7", "-7"}}, 3);
        SpreadModel *m = f.grid->sheet();
        SetSpreadNumberCell(f.grid, c.col, 0, true, c.row, c.negRed, c.hCenter);
        for (int col = 1; col <= 3; ++col) {
            for (int row = 1; row <= 3; ++row) {
                SCOPED_TRACE(QStringLiteral("cell %1,%2").arg(col).arg(row).toStdString());
                const bool number = c.numberCells.contains(QPoint(col, row));
                // The Qt index counts rows and columns from 0, while the model's own calls take
                // (col, row) from 1.
                const QModelIndex i = m->index(row - 1, col - 1);
                const bool negative = m->text(col, row).startsWith('-');
                const QColor fore = m->data(i, Qt::ForegroundRole).value<QColor>();
                EXPECT_EQ(m->cellType(col, row), number ? CellType::Number : CellType::Edit);
                EXPECT_EQ(fore == QColor(Qt::red), number && c.negRed && negative);
                const auto align = m->data(i, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
                const Qt::Alignment expected =
                    !number ? Qt::AlignLeft : c.hCenter ? Qt::AlignHCenter : Qt::AlignRight;
                EXPECT_EQ(align, expected);
            }
        }
    }
}

class DeleteSpreadRowTest : public ::testing::Test {
protected:
    // Popup note state is reset before and after each test so no test sees another's note.
    void SetUp() override
    {
        ResetPopupNoteState();
        // Marks the notice program as present, so the note DeleteSpreadRow shows is launched and
        // recorded in launcher->started.
        launcher->present.insert(NoticeProgramPath());
        f.fill(numberedRows(5), 2);
    }
    void TearDown() override { ResetPopupNoteState(); }

    platform::ScopedLaunchRecorder launcher;
    platform::ScopedMessageRecorder boxes;
    TestListForm f;
};

TEST_F(DeleteSpreadRowTest, ActiveRowIsDeletedAndItsNumberHandedBack)
{
    f.grid->setActiveCell(1, 3);
    // Passed as kActiveCell and handed back as the row actually deleted, here 3.
    int row = kActiveCell;
    DeleteSpreadRow(f.grid, row, true, true);
    EXPECT_EQ(row, 3);
    SpreadModel *m = f.grid->sheet();
    // With the fourth argument on, the count drops from 5 to 4 and row 4's text moves up to row 3.
    EXPECT_EQ(m->maxRows(), 4);
    EXPECT_EQ(m->text(1, 3), "row4");
    ASSERT_EQ(launcher->started.size(), 1);
    EXPECT_EQ(launcher->started[0].arguments, QStringList{"자료를 삭제하였습니다./T500"});
}

TEST_F(DeleteSpreadRowTest, ARowGivenAsAValueIsDeletedLikeAVariable)
{
    struct Case {
        int active, row;
        QStringList left;
    };
    const Case cases[] = {{2, kActiveCell, {"row1", "row3", "row4", "row5"}},
                          {2, 5, {"row1", "row2", "row3", "row4"}},
                          {4, 1, {"row2", "row3", "row4", "row5"}}};
    for (const Case &c : cases) {
        // Each case refills the five rows so every deletion starts from row1..row5.
        f.fill(numberedRows(5), 2);
        f.grid->setActiveCell(1, c.active);
        // int(c.row) is a temporary, so a row given as a value must be accepted; kActiveCell in
        // the first case still resolves to the active row 2.
        DeleteSpreadRow(f.grid, int(c.row), false, true);
        QStringList left;
        for (int r = 1; r <= f.grid->sheet()->maxRows(); ++r)
            left << f.grid->sheet()->text(1, r);
        EXPECT_EQ(left, c.left) << c.row;
    }
}

TEST_F(DeleteSpreadRowTest, WithoutFitTheRowCountStaysAndNoNoteIsShown)
{
    int row = 1;
    DeleteSpreadRow(f.grid, row, false, false);
    SpreadModel *m = f.grid->sheet();
    // Without fit the rows move up but the count stays 5, leaving row 5 blank.
    EXPECT_EQ(m->maxRows(), 5);
    EXPECT_EQ(m->text(1, 1), "row2");
    EXPECT_EQ(m->text(1, 5), "");
    EXPECT_TRUE(launcher->started.isEmpty());
}

TEST_F(DeleteSpreadRowTest, FitDropsTrailingBlankRowsAndAnEmptyGridIsLeftAlone)
{
    SpreadModel *m = f.grid->sheet();
    // Three blank rows below the five data rows.
    m->setMaxRows(8); // three blank rows below the data
    int row = 5;
    DeleteSpreadRow(f.grid, row, false, true);
    // Deleting row 5 with fit leaves 4 rows, so every trailing blank row goes, not just one.
    EXPECT_EQ(m->maxRows(), 4);

    m->setMaxRows(0);
    row = kActiveCell;
    DeleteSpreadRow(f.grid, row, false, true);
    // With no rows kActiveCell resolves to 0 and nothing is deleted.
    EXPECT_EQ(row, 0);
    EXPECT_EQ(m->maxRows(), 0);
}

TEST(SetColSumFormula, EmptiesTheDestinationColumnAndSumsOverThePresentRows)
{
    TestListForm f;
    std::vector<QStringList> rows;
    for (int r = 1; r <= 12; ++r)
        rows.push_back({"", "", "", "", QString::number(r), "", "", "", "", QStringLiteral("old%1").arg(r)});
    f.fill(rows, 10);
    SpreadModel *m = f.grid->sheet();
    // A stale formula further down column 10, which must be removed.
    m->setFormula(10, 5, "SUM(R1C1:R2C1)");
    // Sums column 5 into column 10: the formula goes in row 1 and spans every present row, 1 + 2 +
    // ... + 12 = 78.
    SetColSumFormula(f.grid, 5, 10);
    EXPECT_EQ(m->formula(10, 1), "SUM(R1C5:R12C5)");
    EXPECT_EQ(m->text(10, 1), "78");
    for (int r = 2; r <= 12; ++r) {
        EXPECT_EQ(m->text(10, r), "") << r;
        EXPECT_EQ(m->formula(10, r), "") << r;
    }
    EXPECT_EQ(ColSumFormulaText(5, 12), "SUM(R1C5:R12C5)");
}

TEST(SetupSumSpread, TakesTheListColumnsWidthsAndHiddenColumns)
{
    TestListForm f;
    f.fill(numberedRows(3), 4);
    SpreadModel *list = f.grid->sheet();
    list->setColWidth(1, 14);
    list->setColWidth(2, 21.5);
    list->setColWidth(3, 30);
    list->setColHidden(3, true);
    list->setColWidth(0, 5);
    // The totals grid is parented to the form, which deletes it.
    auto *sum = new SpreadGrid(f.form.get());
    sum->setObjectName("spSum");
    sum->sheet()->setMaxRows(1);
    sum->sheet()->setMaxCols(4);
    sum->sheet()->setColWidth(3, 4);

    // The third argument is the label column: here the label goes into column 1, in the test below
    // into column 2.
    SetupSumSpread(sum, f.grid, 1);
    SpreadModel *s = sum->sheet();
    EXPECT_EQ(s->maxCols(), 4);
    EXPECT_EQ(s->colWidth(1), 14);
    EXPECT_EQ(s->colWidth(2), 21.5);
    EXPECT_TRUE(s->colHidden(3));
    // A hidden list column does not copy its width of 30; the totals grid keeps its own 4.
    EXPECT_EQ(s->colWidth(3), 4) << "a hidden column takes no width";
    EXPECT_FALSE(s->colHidden(4));
    EXPECT_EQ(s->text(1, 1), "[합 계]");
    EXPECT_EQ(s->cellFormat(2, 1).backColor, QColor(224, 240, 224));
    EXPECT_EQ(s->grayAreaBackColor(), QColor(224, 240, 224));
    EXPECT_EQ(sum->operationMode(), OperationMode::Normal);
    EXPECT_EQ(s->maxRows(), 1);
    EXPECT_EQ(s->colWidth(0), 5);
    // The row header width of 5 is copied and its cell gets a blank static text.
    EXPECT_EQ(s->text(0, 1), " ");
    EXPECT_EQ(s->cellType(0, 1), CellType::StaticText);

    // After the user widens a list column, running it again follows the list.
    list->setColWidth(2, 9);
    list->setColHidden(3, false);
    SetupSumSpread(sum, f.grid, 1);
    // A second run takes the list's new width and shows column 3 again with its width of 30.
    EXPECT_EQ(s->colWidth(2), 9);
    EXPECT_FALSE(s->colHidden(3));
    EXPECT_EQ(s->colWidth(3), 30);
}

// The list's row header widens with its row numbers; the total grid's keeps
// its width, so each total stays under its column, also after a second
// set-up and when the list is emptied again.
TEST(SetupSumSpread, TheTotalsRowHeaderStaysAsWideAsTheLists)
{
    TestListForm f;
    f.form->resize(600, 440);
    f.fill(numberedRows(3), 4);
    auto *sum = new SpreadGrid(f.form.get());
    sum->setGeometry(0, 405, 600, 30);
    sum->sheet()->setMaxRows(1);
    SetupSumSpread(sum, f.grid, 1);
    f.form->show();
    // Pixel positions mean something only once the window is shown; the wait allows up to 20
    // seconds.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.form.get(), 20000));
    const int designed = f.grid->rowHeaderWidth();
    EXPECT_EQ(sum->rowHeaderWidth(), designed);
    SpreadModel *list = f.grid->sheet();
    const struct {
        const char *name;
        int rows;
        bool setUpAgain;
    } cases[] = {
        {"a year of sales", 450009, false},
        {"set up again after a column was widened", 450009, true},
        {"a short list: the header narrows", 3, false},
        {"a year again: it widens", 450009, false},
        {"emptied", 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Apart from the second case SetupSumSpread is not run again, so the totals grid has to
        // follow the list's row header by itself.
        list->setMaxRows(c.rows);
        if (c.setUpAgain)
            SetupSumSpread(sum, f.grid, 1);
        EXPECT_EQ(sum->rowHeaderWidth(), f.grid->rowHeaderWidth());
        EXPECT_EQ(sum->verticalHeader()->width(), f.grid->verticalHeader()->width());
        EXPECT_EQ(f.grid->rowHeaderWidth() > designed, c.rows > 3) << "six digits need more than the design";
        // Lets pending layout run before the pixel positions are compared.
        QApplication::processEvents();
        for (int col = 1; col <= 4; ++col)
            EXPECT_EQ(columnLeftOnWindow(sum, col), columnLeftOnWindow(f.grid, col)) << "column " << col;
    }
}

// A total wider than its column widens it and the list's column with it, so
// that it shows whole and stays under its column; a smaller total later
// leaves the width. The user's widths of the list's column reach the total.
TEST(SetupSumSpread, ATotalWiderThanItsColumnWidensItAndTheListsColumnTogether)
{
    TestListForm f;
    f.form->resize(600, 440);
    f.fill(numberedRows(3), 4);
    SpreadModel *list = f.grid->sheet();
    // A narrow column, so large totals no longer fit.
    list->setColWidth(2, 6.5);
    SetSpreadNumberCell(f.grid, 2, 0, true, -1, true, false);
    auto *sum = new SpreadGrid(f.form.get());
    sum->setGeometry(0, 405, 600, 30);
    sum->sheet()->setMaxRows(1);
    SetupSumSpread(sum, f.grid, 1);
    SetSpreadNumberCell(sum, 2, 0, true, -1, true, false);
    f.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.form.get(), 20000));
    // The width after both grids were shown and formatted, which later totals compare against.
    const double designed = list->colWidth(2);
    auto inStep = [&] {
        EXPECT_EQ(sum->sheet()->colWidth(2), list->colWidth(2));
        // The columns start at the same places in both grids.
        for (int c = 2; c <= 4; ++c)
            EXPECT_EQ(columnLeftOnWindow(sum, c), columnLeftOnWindow(f.grid, c)) << "column " << c;
    };
    const struct {
        const char *name;
        const char *total;
        bool widens;
    } cases[] = {
        {"a total that fits", "41000", false},
        {"a year's quantity", "450012", true},
        {"a million rows' amount", "19096113000", true},
        {"a smaller total again", "7", false},
    };
    double width = designed;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sum->sheet()->setText(2, 1, QString::fromLatin1(c.total));
        // columnWidth counts from 0, so index 1 is column 2; it must hold the whole text of the
        // total.
        EXPECT_GE(sum->columnWidth(1), sum->cellTextWidth(2, 1));
        // Each case compares against the width the case before left, so "7" after wider totals
        // must not narrow the column.
        EXPECT_EQ(list->colWidth(2) > width, c.widens);
        width = list->colWidth(2);
        inStep();
    }

    // The user drags the list column's edge, wider and then narrower.
    QHeaderView *header = f.grid->horizontalHeader();
    for (int dx : {40, -80}) {
        SCOPED_TRACE(dx);
        // The last pixel of column 2's header section, where a drag resizes the column.
        const int edge = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, 5));
        // Moves in four steps, as a user's drag would, then releases at the full distance.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(header->viewport(), QPoint(edge + dx * step / 4, 5));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + dx, 5));
        EXPECT_EQ(list->colWidth(2) > width, dx > 0);
        width = list->colWidth(2);
        inStep();
    }

    // A list wider than its window scrolls sideways as the user goes to its
    // last column, the totals with it: to the very end, where the totals,
    // wider without the list's vertical scroll bar, would stop a column short.
    list->setMaxRows(100);
    QApplication::processEvents();
    const int room = sum->viewport()->width();
    ASSERT_GT(room, f.grid->viewport()->width() + 8);
    list->setColWidth(1, 100);
    // Column 3 takes all the totals' room except about 104 pixels, so the last column overflows
    // the list but nearly fits the totals.
    list->setColWidth(3, f.grid->pixelsToColWidth(room - 104));
    list->setColWidth(4, f.grid->pixelsToColWidth(100));
    QApplication::processEvents();
    f.grid->setFocus();
    QTest::keyClick(f.grid, Qt::Key_End);
    EXPECT_EQ(f.grid->activeCol(), 4);
    // A scroll value of 3 means three columns scrolled past, and the totals must scroll the same
    // distance.
    EXPECT_EQ(f.grid->horizontalScrollBar()->value(), 3) << "column 4 first";
    inStep();
}

TEST(SetupSumSpread, ListWithoutRowHeadersLeavesTheTotalsRowHeadersAsDesigned)
{
    TestListForm f;
    f.fill(numberedRows(2), 2);
    f.grid->setRowHeadersShow(false);
    auto *sum = new SpreadGrid(f.form.get());
    sum->sheet()->setMaxRows(1);
    // The totals grid's own design hides its row headers, and the list shows none to copy.
    sum->setRowHeadersShow(false);
    SetupSumSpread(sum, f.grid, 2);
    EXPECT_FALSE(sum->rowHeadersShow());
    EXPECT_EQ(sum->sheet()->text(2, 1), "[합 계]");
    // Unlike the list with row headers, where the cell gets a blank " ", its row header cell stays
    // empty.
    EXPECT_EQ(sum->sheet()->text(0, 1), "");
}

TEST(SetupSumSpread, TotalsFollowUserEditsAndDeletedRows)
{
    // The list window's pattern: a total in a spare column, copied into the
    // total grid whenever the grid reports it changed.
    ResetPopupNoteState();
    TestListForm f;
    f.fill(numberedRows(4), 3);
    SetSpreadNumberCell(f.grid, 2, 0, true, -1, false, false);
    auto *sum = new SpreadGrid(f.form.get());
    sum->sheet()->setMaxRows(1);
    SetupSumSpread(sum, f.grid, 1);
    SpreadModel *list = f.grid->sheet();
    QObject::connect(list, &SpreadModel::cellChanged, [&](int col, int row) {
        if (col == 3 && row == 1)
            sum->sheet()->setText(2, 1, list->text(3, 1));
    });
    // Puts SUM of column 2 into the list's cell (3, 1), which the handler above copies into the
    // totals.
    SetColSumFormula(f.grid, 2, 3);
    sum->sheet()->setText(2, 1, list->text(3, 1));
    // 10 + 20 + 30 + 40 = 100.
    EXPECT_EQ(sum->sheet()->text(2, 1), "100");

    // The Qt index (1, 1) is row 2, column 2; the recalculated formula must signal cellChanged for
    // (3, 1).
    list->setData(list->index(1, 1), "25", Qt::EditRole); // row 2: 20 -> 25
    EXPECT_EQ(sum->sheet()->text(2, 1), "105");

    int row = 4;
    DeleteSpreadRow(f.grid, row, false, false);
    // Deleting row 4 removes its 40, so the formula follows the deletion: 100 + 5 - 40 = 65.
    EXPECT_EQ(sum->sheet()->text(2, 1), "65");
}

TEST(ReallyEdit, NoPutsTheOldValueBackYesKeepsTheNewOne)
{
    platform::ScopedMessageRecorder boxes;
    TestListForm f;
    f.fill({{"new name"}}, 1);
    SpreadModel *m = f.grid->sheet();
    QColor during;
    struct Answer {
        int result;
        bool expected;
        const char *cellAfter;
    };
    for (const Answer &a : {Answer{platform::IdNo, false, "old name"}, Answer{platform::IdYes, true, "new name"}}) {
        m->setText(1, 1, "new name");
        boxes->answerNext(a.result);
        // An empty caller text gives the default question, followed by a line with the old value.
        EXPECT_EQ(ReallyEdit(f.grid, QStringLiteral("old name"), 1, 1, false, QString()), a.expected);
        EXPECT_EQ(m->text(1, 1), a.cellAfter);
        EXPECT_FALSE(m->cellFormat(1, 1).backColor.isValid()) << "the row colour is back";
    }
    ASSERT_EQ(boxes->shown.size(), 2);
    EXPECT_EQ(boxes->shown[0].text, "정말 수정하시겠습니까?\r\n이전 데이터: old name");
    // The second button is the default, so a bare Enter does not confirm the edit.
    EXPECT_EQ(boxes->shown[0].defaultButton, 2);
    EXPECT_EQ(boxes->shown[0].icon, platform::MsgIcon::Question);
}

TEST(ReallyEdit, TheCellIsHighlightedWhileAskingAndTheCallersTextIsUsed)
{
    TestListForm f;
    f.fill({{"x"}}, 1);
    f.grid->sheet()->setBackColor(1, 1, Qt::red);
    QColor back, fore;
    QString text;
    // Replaces the message box service to look at the cell while the question is up, and always
    // answers Yes.
    struct Peek : platform::MessageBoxService {
        std::function<int(const platform::MessageBoxRequest &)> fn;
        int show(const platform::MessageBoxRequest &r) override { return fn(r); }
    };
    auto peek = std::make_unique<Peek>();
    peek->fn = [&](const platform::MessageBoxRequest &r) {
        back = f.grid->sheet()->cellFormat(1, 1).backColor;
        fore = f.grid->sheet()->cellFormat(1, 1).foreColor;
        text = r.text;
        return int(platform::IdYes);
    };
    auto previous = platform::setMessageBoxes(std::move(peek));
    // The old value is an int here and appears as "42"; the caller's text replaces the default
    // question.
    EXPECT_TRUE(ReallyEdit(f.grid, 42, 1, 1, true, QStringLiteral("바꿀까요?")));
    // The previous service is put back before any expectation can stop the test.
    platform::setMessageBoxes(std::move(previous));
    EXPECT_EQ(back, QColor(0, 80, 250));
    EXPECT_EQ(fore, QColor(255, 255, 128));
    EXPECT_EQ(text, "바꿀까요?\r\n이전 데이터: 42");
    // The cell's own red background returns after the highlight.
    EXPECT_EQ(f.grid->sheet()->cellFormat(1, 1).backColor, QColor(Qt::red));
}

TEST(SetColHidden, HidesAndShowsOneColumn)
{
    TestListForm f;
    f.fill(numberedRows(1), 3);
    SetColHidden(f.grid, 2, true);
    EXPECT_TRUE(f.grid->sheet()->colHidden(2));
    EXPECT_FALSE(f.grid->sheet()->colHidden(1));
    SetColHidden(f.grid, 2, false);
    EXPECT_FALSE(f.grid->sheet()->colHidden(2));
}
