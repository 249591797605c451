#include "controls/spread/spreadgrid.h"

#include "controls/spread/spreaddelegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

using namespace spread;

namespace {

// A shown, focused grid of 4 columns over the rows given (column 1 text,
// column 2 a number cell), beside a line edit that can take the focus.
class SpreadGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        grid = new SpreadGrid(window.get());
        other = new QLineEdit(window.get());
        layout->addWidget(grid);
        layout->addWidget(other);
        sheet = grid->sheet();
        sheet->setMaxCols(4);
        sheet->setCellType(2, All, CellType::Number);
        sheet->setTypeNumberDecPlaces(2, All, 0);
        window->resize(640, 480);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 20000));
        QApplication::setActiveWindow(window.get());
        grid->setFocus();
        QApplication::processEvents();
    }

    void fill(const QStringList &names)
    {
        sheet->setMaxRows(static_cast<int>(names.size()));
        for (int r = 0; r < names.size(); ++r)
            sheet->setText(1, r + 1, names[r]);
    }

    QStringList names() const
    {
        QStringList out;
        for (int r = 1; r <= sheet->maxRows(); ++r)
            out << sheet->text(1, r);
        return out;
    }

    QPoint cellCentre(int col, int row) const
    {
        return grid->visualRect(sheet->index(row - 1, col - 1)).center();
    }

    // The narrowest width in units whose column is px pixels.
    double unitsForPixels(int px) const
    {
        double u = grid->pixelsToColWidth(px);
        while (grid->colWidthToPixels(u) < px)
            u += 0.01;
        while (grid->colWidthToPixels(u - 0.01) >= px)
            u -= 0.01;
        return u;
    }

    // The cell of row 1 in the column as drawn.
    QImage rowOnePicture(int col) const
    {
        QApplication::processEvents();
        return grid->viewport()->grab(grid->visualRect(sheet->index(0, col - 1))).toImage();
    }

    QPoint headerPoint(int col) const
    {
        auto *h = grid->horizontalHeader();
        return {h->sectionViewportPosition(col - 1) + h->sectionSize(col - 1) / 2, 4};
    }

    std::unique_ptr<QWidget> window;
    SpreadGrid *grid = nullptr;
    QLineEdit *other = nullptr;
    SpreadModel *sheet = nullptr;
};

} // namespace

TEST_F(SpreadGridTest, KeyDownComesBeforeTheCursorMovesAndCanSwallowTheKey)
{
    fill({"a", "b", "c"});
    sheet->setColHidden(2, true);
    grid->setActiveCell(1, 1);
    std::vector<std::tuple<int, int, int, int>> seen; // key, shift, active col, active row
    QObject::connect(grid, &SpreadGrid::keyDown, grid, [&](SpreadKeyEvent *e) {
        if (e->keyCode == 17)
            return; // Ctrl on its own
        seen.emplace_back(e->keyCode, e->shift, grid->activeCol(), grid->activeRow());
        if (e->keyCode == 40 && e->shift == 2)
            e->keyCode = 0; // the window handles Ctrl+Down itself
    });

    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(grid->activeCol(), 3); // hidden column 2 is skipped
    QTest::keyClick(grid, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(grid->activeRow(), 1);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->activeRow(), 2);
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);

    const std::vector<std::tuple<int, int, int, int>> expected = {
        {9, 0, 1, 1}, {40, 2, 3, 1}, {40, 0, 3, 1}, {70, 2, 3, 2}};
    EXPECT_EQ(seen, expected);
}

// Windows pick a row on Enter and close on Esc in their keyPress handlers, so
// those keys and Backspace come with their character codes like typed text,
// both on the grid and from an open editor; Ctrl and Alt combinations type
// nothing.
TEST_F(SpreadGridTest, KeyPressCarriesTypedCharactersEnterEscAndBackspace)
{
    fill({"a", "b", "c"});
    std::vector<int> pressed;
    QObject::connect(grid, &SpreadGrid::keyPress, grid, [&](SpreadKeyEvent *e) {
        pressed.push_back(e->keyCode);
        if (e->keyCode == 27)
            e->keyCode = 0; // the window closes instead
    });
    struct Case {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier, {13}},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, {13}},
        {"Esc", Qt::Key_Escape, Qt::NoModifier, {27}},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, {8}},
        {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier, {13}},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, {}},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, {}},
        {"arrow", Qt::Key_Down, Qt::NoModifier, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        grid->setEditMode(false);
        grid->setActiveCell(1, 1);
        grid->setFocus();
        pressed.clear();
        QTest::keyClick(grid, c.key, c.modifiers);
        EXPECT_EQ(pressed, c.expected);
    }

    // The letter that opens the editor is told once, though the grid hands it
    // on to the editor; then the editor's keys. A swallowed Esc leaves the
    // edit open.
    std::vector<int> down;
    QObject::connect(grid, &SpreadGrid::keyDown, grid, [&](SpreadKeyEvent *e) { down.push_back(e->keyCode); });
    grid->setActiveCell(1, 2);
    pressed.clear();
    QTest::keyClick(grid, Qt::Key_Q);
    ASSERT_TRUE(grid->isEditing());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(grid->isEditing());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !grid->isEditing(); }, 20000)); // the editor closes queued
    EXPECT_EQ(pressed, (std::vector<int>{'q', 27, 13}));
    EXPECT_EQ(down, (std::vector<int>{'Q', 27, 13}));
    EXPECT_EQ(sheet->text(1, 2), "bq");
}

TEST_F(SpreadGridTest, EditBeginAndEndCarryTheChangedFlag)
{
    fill({"old", "keep"});
    sheet->setText(2, 1, "5");
    grid->setEditModePermanent(true);
    grid->setEditModeReplace(true);
    std::vector<std::tuple<int, int, int, bool>> events;
    QObject::connect(grid, &SpreadGrid::editMode, grid,
                     [&](int c, int r, int mode, bool changed) { events.emplace_back(c, r, mode, changed); });
    std::vector<std::pair<int, int>> changes;
    QObject::connect(grid, &SpreadGrid::change, grid, [&](int c, int r) { changes.emplace_back(c, r); });

    grid->setActiveCell(1, 1); // a permanent editor opens on entering the cell
    ASSERT_TRUE(grid->isEditing());
    QTest::keyClicks(QApplication::focusWidget(), "new");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // ends the edit, moves to (2,1)
    EXPECT_EQ(sheet->text(1, 1), "new");
    ASSERT_TRUE(grid->isEditing());
    QTest::keyClicks(QApplication::focusWidget(), "abc"); // no number: refused
    grid->setEditMode(false);
    EXPECT_EQ(sheet->text(2, 1), "5");
    grid->setActiveCell(1, 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(sheet->text(1, 2), "keep");

    const std::vector<std::tuple<int, int, int, bool>> expected = {
        {1, 1, 1, false}, {1, 1, 0, true}, {2, 1, 1, false}, {2, 1, 0, false}, {1, 2, 1, false}, {1, 2, 0, false}};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{1, 1}}));
}

TEST_F(SpreadGridTest, AnEndHandlerThatPutsTheOldValueBackAndTakesTheFocusKeepsIt)
{
    fill({"old", "x"});
    // As a window does that asks before it accepts a change and is told No.
    QObject::connect(grid, &SpreadGrid::editMode, grid, [&](int c, int r, int mode, bool changed) {
        if (mode == 0 && changed) {
            sheet->setText(c, r, "old");
            other->setFocus(); // the question box takes the focus
            QApplication::processEvents();
        }
    });
    grid->setActiveCell(1, 1);
    QTest::keyClick(grid, Qt::Key_N);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(sheet->text(1, 1), "old");
    EXPECT_EQ(grid->activeCol(), 2); // the Tab still moved on
    EXPECT_TRUE(grid->isEditing()); // and keeps editing there
}

TEST_F(SpreadGridTest, ArrowKeysWhileEditingAreToldOnceAndMoveOnWithTheEditKept)
{
    fill({"a", "b", "c"});
    grid->setEditModePermanent(true);
    grid->setEditModeReplace(true);
    std::vector<int> keys;
    QObject::connect(grid, &SpreadGrid::keyDown, grid, [&](SpreadKeyEvent *e) { keys.push_back(e->keyCode); });
    grid->setActiveCell(1, 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(sheet->text(1, 1), "z");
    EXPECT_EQ(grid->activeRow(), 2);
    EXPECT_TRUE(grid->isEditing());
    EXPECT_EQ(keys, (std::vector<int>{'Z', 40}));
}

TEST_F(SpreadGridTest, AKeyTheEditorKeptDoesNotHideTheNextPressOfThatKeyOnTheGrid)
{
    // Each press is told once, also when the one before it was typed into an
    // editor (told there, kept by it) and the next goes to the grid itself.
    fill({"a", "b"});
    grid->setEditModeReplace(true);
    std::vector<int> keys;
    QObject::connect(grid, &SpreadGrid::keyDown, grid, [&](SpreadKeyEvent *e) { keys.push_back(e->keyCode); });
    grid->setActiveCell(1, 1);
    QTest::keyClick(grid, Qt::Key_X); // opens the editor with it
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X); // typed into the editor
    grid->setEditMode(false);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_X);
    EXPECT_EQ(keys, (std::vector<int>{'X', 'X', 'X'}));
}

TEST_F(SpreadGridTest, TypingIntoACellReplacesOrAppendsByTheReplaceSetting)
{
    struct Case {
        bool replace;
        QString expected;
    };
    for (const Case &c : {Case{true, "x"}, Case{false, "oldx"}}) {
        fill({"old"});
        grid->setEditModeReplace(c.replace);
        grid->setActiveCell(1, 1);
        QTest::keyClick(grid, Qt::Key_X);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(sheet->text(1, 1), c.expected) << "replace " << c.replace;
        grid->setFocus();
    }
}

TEST_F(SpreadGridTest, HeaderClickSortsWithHooksThatMayRemoveTheEntryRow)
{
    fill({"b", "c", "a", ""}); // the last row is an entry row
    grid->setOperationMode(OperationMode::SingleSelect);
    grid->setUserColAction(1);
    std::vector<QString> hooks;
    QObject::connect(grid, &SpreadGrid::beforeSort, grid, [&](int col, Qt::SortOrder, bool *) {
        hooks.push_back(QStringLiteral("before %1").arg(col));
        sheet->setMaxRows(sheet->maxRows() - 1);
    });
    QObject::connect(grid, &SpreadGrid::afterSort, grid, [&](int col, Qt::SortOrder order) {
        hooks.push_back(QStringLiteral("after %1 %2").arg(col).arg(order == Qt::AscendingOrder ? "asc" : "desc"));
        sheet->setMaxRows(sheet->maxRows() + 1);
    });

    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, headerPoint(1));
    EXPECT_EQ(names(), QStringList({"a", "b", "c", ""}));
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, headerPoint(1));
    EXPECT_EQ(names(), QStringList({"c", "b", "a", ""}));
    EXPECT_EQ(hooks, (std::vector<QString>{"before 1", "after 1 asc", "before 1", "after 1 desc"}));
    EXPECT_LE(grid->selectedRows().size(), 1); // the click selected no column

    // Number cells sort by value, not by text.
    sheet->setText(2, 1, "9");
    sheet->setText(2, 2, "10");
    sheet->setText(2, 3, "-1");
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, headerPoint(2));
    EXPECT_EQ(sheet->text(2, 1), "-1");
    EXPECT_EQ(sheet->text(2, 3), "10");
}

TEST_F(SpreadGridTest, DoubleClickReportsHeaderRowZeroAndCells)
{
    fill({"a", "b"});
    std::vector<std::pair<int, int>> clicks;
    QObject::connect(grid, &SpreadGrid::dblClick, grid, [&](int c, int r) { clicks.emplace_back(c, r); });
    QTest::mouseDClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, headerPoint(3));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(1, 2));
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{3, 0}, {1, 2}}));
}

TEST_F(SpreadGridTest, RightButtonReportsPressAndReleaseAndKeepsTheActiveCell)
{
    fill({"a", "b", "c"});
    grid->setActiveCell(1, 1);
    std::vector<std::tuple<int, int, int>> clicks;
    QObject::connect(grid, &SpreadGrid::rightClick, grid,
                     [&](int type, int c, int r, int, int) { clicks.emplace_back(type, c, r); });
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cellCentre(2, 3));
    EXPECT_EQ(clicks, (std::vector<std::tuple<int, int, int>>{{1, 2, 3}, {2, 2, 3}}));
    EXPECT_EQ(grid->activeRow(), 1);
}

TEST_F(SpreadGridTest, ActiveCellMovesAreToldAlsoFromCodeAndWhenTheFocusLeaves)
{
    fill({"a", "b", "c"});
    grid->setActiveCell(1, 1);
    std::vector<std::tuple<int, int, int, int>> moves;
    QObject::connect(grid, &SpreadGrid::leaveCell, grid,
                     [&](int c, int r, int nc, int nr) { moves.emplace_back(c, r, nc, nr); });
    grid->setActiveCell(2, 3);
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(moves, (std::vector<std::tuple<int, int, int, int>>{{1, 1, 2, 3}, {2, 3, -1, -1}}));
    EXPECT_EQ(grid->activeCol(), 2);
    EXPECT_EQ(grid->activeRow(), 3);

    // Deleting rows under the active cell tells no move of the program's own.
    grid->setFocus();
    grid->setActiveCell(1, 2);
    moves.clear();
    sheet->deleteRows(2, 1);
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(grid->activeRow(), 2);
    EXPECT_EQ(sheet->text(1, 2), "c");
    sheet->insertRows(1, 1); // rows pushed down under it: still row 2
    EXPECT_EQ(grid->activeRow(), 2);
    EXPECT_TRUE(moves.empty());

    sheet->setMaxRows(0);
    EXPECT_EQ(grid->activeRow(), 0);
}

TEST_F(SpreadGridTest, ExtendedSelectionReportsSelectedRowsInRowOrder)
{
    fill({"a", "b", "c", "d", "e"});
    grid->setOperationMode(OperationMode::ExtendedSelect);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(1, 5));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(1, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(1, 4));
    EXPECT_EQ(grid->selectedRows(), QList<int>({2, 4, 5}));
    EXPECT_TRUE(grid->selModeSelected(4));
    EXPECT_FALSE(grid->selModeSelected(3));
    const CellBlock b = grid->selectedBlock();
    EXPECT_EQ(b.col, All); // whole rows
    EXPECT_EQ(b.row, 2);
    EXPECT_EQ(b.row2, 5);
}

TEST_F(SpreadGridTest, ButtonCellsClickOnlyWhileUnlocked)
{
    fill({"", ""});
    sheet->setCellType(3, 1, CellType::Button);
    sheet->setTypeButtonText(3, 1, "Next");
    sheet->setCellType(3, 2, CellType::Button);
    sheet->setLock(3, 2, true);
    std::vector<std::pair<int, int>> clicks;
    QObject::connect(grid, &SpreadGrid::buttonClicked, grid, [&](int c, int r, int) { clicks.emplace_back(c, r); });
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(3, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(3, 2));
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{3, 1}}));
    EXPECT_EQ(sheet->displayText(3, 1), "Next");
}

TEST_F(SpreadGridTest, HiddenColumnsRowsAndWidthsReachTheView)
{
    fill({"a", "b", "c"});
    sheet->setColHidden(2, true);
    sheet->setRowHidden(3, true);
    sheet->setColWidth(1, 20);
    EXPECT_TRUE(grid->isColumnHidden(1));
    EXPECT_TRUE(grid->isRowHidden(2));
    EXPECT_EQ(grid->columnWidth(0), grid->colWidthToPixels(20));
    sheet->sortRows(1, Qt::DescendingOrder); // hidden "c" moves to row 1
    EXPECT_TRUE(grid->isRowHidden(0));
    EXPECT_FALSE(grid->isRowHidden(2));

    std::vector<std::pair<int, int>> widths;
    QObject::connect(grid, &SpreadGrid::colWidthChange, grid, [&](int a, int b) { widths.emplace_back(a, b); });
    sheet->setColWidth(3, 12); // from code: no event
    EXPECT_TRUE(widths.empty());
    grid->setRowHeadersShow(false);
    EXPECT_FALSE(grid->verticalHeader()->isVisible());
}

// The row header is as wide as the largest row number needs in the
// header's font, measured as the header's style lays out its label: the
// last rows of a long list show their whole number (centred, a cut number
// shows its middle digits); a short list keeps the designed width.
TEST_F(SpreadGridTest, TheRowHeaderFitsTheLargestRowNumber)
{
    QHeaderView *header = grid->verticalHeader();
    const int designed = grid->colWidthToPixels(sheet->colWidth(0));
    const double designedFont = sheet->fontSize(0, 0);
    auto labelWidth = [&](int row) {
        QStyleOptionHeader opt;
        opt.initFrom(header);
        opt.rect = QRect(0, 0, header->width(), header->sectionSize(row - 1));
        opt.orientation = Qt::Vertical;
        opt.section = row - 1;
        opt.text = sheet->headerData(row - 1, Qt::Vertical, Qt::DisplayRole).toString();
        return header->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, header).width();
    };
    const struct {
        const char *name;
        int rows;
        double fontSize; // of the headers; 0: as designed
        bool designedWidth;
    } cases[] = {
        {"a year of the sales report", 450009, 0, false},
        {"the same with the headers' font enlarged", 450009, 20, false},
        {"a short list", 3, 0, true},
        {"a million rows", 1000000, 0, false},
        {"emptied", 0, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sheet->setFontSize(All, 0, c.fontSize > 0 ? c.fontSize : designedFont);
        // As the report fills: one block of rows.
        sheet->setMaxRows(0);
        RowBlock block(4);
        const int text = block.addText(QStringLiteral("x"));
        block.reserve(c.rows, 1);
        for (int r = 0; r < c.rows; ++r) {
            block.addRow();
            block.setText(1, text);
        }
        sheet->setMaxRows(c.rows);
        if (c.rows > 0)
            sheet->setRows(1, std::move(block));
        if (c.fontSize > 0) {
            ASSERT_EQ(header->font().pointSizeF(), c.fontSize);
        }
        if (c.designedWidth) {
            EXPECT_EQ(header->width(), designed);
        }
        if (c.rows == 0)
            continue;
        grid->setTopRow(c.rows);
        QApplication::processEvents();
        ASSERT_GE(grid->topRow(), c.rows - 30);
        for (int r = grid->topRow(); r <= c.rows; ++r) {
            const QString label = QString::number(r);
            ASSERT_EQ(sheet->headerData(r - 1, Qt::Vertical, Qt::DisplayRole).toString(), label);
            EXPECT_LE(header->fontMetrics().horizontalAdvance(label), labelWidth(r)) << "row " << r;
        }
    }
}

TEST_F(SpreadGridTest, TextTipsAskTheWindowForTheCellUnderTheMouse)
{
    fill({"a", "b"});
    std::vector<std::pair<int, int>> asked;
    QObject::connect(grid, &SpreadGrid::textTipFetch, grid, [&](TextTipRequest *req) {
        asked.emplace_back(req->col, req->row);
        req->show = true;
        req->text = QStringLiteral("tip");
    });
    const QPoint at = cellCentre(1, 2);
    QHelpEvent off(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &off);
    EXPECT_TRUE(asked.empty()); // tips are off until switched on
    grid->setTextTip(1);
    QHelpEvent on(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &on);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 2}}));
}

TEST_F(SpreadGridTest, TwoHeaderRowsMakeTheHeaderTwoRowsHighAndClicksStillFindTheColumn)
{
    fill({"a", "b"});
    const int oneRow = grid->horizontalHeader()->sizeHint().height();
    sheet->setColHeaderRows(2);
    sheet->setText(3, HeaderRowBase, "group");
    sheet->addCellSpan(3, HeaderRowBase, 2, 1);
    sheet->setText(3, -999, "left");
    sheet->setText(4, -999, "right");
    sheet->addCellSpan(1, HeaderRowBase, 1, 2);
    EXPECT_EQ(grid->horizontalHeader()->sizeHint().height(), 2 * oneRow);
    sheet->setRowHeight(0, 20);
    EXPECT_EQ(grid->horizontalHeader()->sizeHint().height(), 2 * grid->rowHeightToPixels(20));
    EXPECT_FALSE(grid->grab().isNull()); // paints spans without trouble

    std::vector<std::pair<int, int>> clicks;
    QObject::connect(grid, &SpreadGrid::dblClick, grid, [&](int c, int r) { clicks.emplace_back(c, r); });
    QPoint lower = headerPoint(4);
    lower.setY(grid->rowHeightToPixels(20) + 3);
    QTest::mouseDClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, lower);
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{4, 0}}));
}

TEST_F(SpreadGridTest, OperationModeSwitchesAtRunTimeAndSelectModesNeverEdit)
{
    fill({"a", "b", "c"});
    grid->setSelectBlockOptions(0);
    grid->setActiveCell(1, 2);
    EXPECT_TRUE(grid->selectedRows().isEmpty());
    grid->setOperationMode(OperationMode::SingleSelect); // the row shows as selected during a question
    EXPECT_EQ(grid->selectedRows(), QList<int>({2}));
    QTest::keyClick(grid, Qt::Key_X);
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(sheet->text(1, 2), "b");
    grid->setOperationMode(OperationMode::Normal);
    EXPECT_TRUE(grid->selectedRows().isEmpty());
    QTest::keyClick(grid, Qt::Key_X);
    EXPECT_TRUE(grid->isEditing());
    grid->setEditMode(false);
    EXPECT_EQ(sheet->text(1, 2), "bx");

    sheet->setLock(All, All, true); // locked cells refuse typing in any mode
    grid->setActiveCell(1, 3);
    QTest::keyClick(grid, Qt::Key_Y);
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(sheet->text(1, 3), "c");
}

TEST_F(SpreadGridTest, TopRowScrollsAFoundRowToTheTop)
{
    QStringList many;
    for (int i = 1; i <= 300; ++i)
        many << QString::number(i);
    fill(many);
    sheet->setRowHidden(10, true);
    grid->setTopRow(120);
    EXPECT_EQ(grid->topRow(), 120);
    grid->setTopRow(5);
    EXPECT_EQ(grid->topRow(), 5);
}

TEST_F(SpreadGridTest, DraggingAColumnEdgeStoresTheWidthAndTellsItOnce)
{
    fill({"a"});
    std::vector<std::pair<int, int>> widths;
    QObject::connect(grid, &SpreadGrid::colWidthChange, grid, [&](int a, int b) { widths.emplace_back(a, b); });
    auto *header = grid->horizontalHeader();
    const double before = sheet->colWidth(2);
    const int edge = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, 5));
    for (int dx = 5; dx <= 40; dx += 5)
        QTest::mouseMove(header->viewport(), QPoint(edge + dx, 5));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 40, 5));
    EXPECT_EQ(widths, (std::vector<std::pair<int, int>>{{2, 2}}));
    EXPECT_GT(sheet->colWidth(2), before);
    EXPECT_EQ(grid->columnWidth(1), grid->colWidthToPixels(sheet->colWidth(2)));
}

// A number wider than its cell shows '#'s, as a spreadsheet does, never some
// of its digits. Column 2 (a number cell with separators) is compared with
// text cells drawing given texts: column 3 as wide and aligned alike (where
// a text is cut at the edge), column 4 wide and right-aligned (its right end
// shows a text whole). At the width cellTextWidth asks for the number is
// whole; a pixel less and it is hashes.
TEST_F(SpreadGridTest, ANumberWiderThanItsCellShowsHashesNeverPartOfItsDigits)
{
    fill({"a"});
    sheet->setTypeNumberShowSep(2, All, true);
    sheet->setTypeHAlign(4, All, HAlign::Right);
    sheet->setColWidth(4, 40);
    grid->setActiveCell(1, 1);
    const QString shown = QStringLiteral("19,096,113,000");
    sheet->setText(2, 1, QStringLiteral("19096113000"));
    ASSERT_EQ(sheet->displayText(2, 1), shown);
    const int need = grid->cellTextWidth(2, 1);
    ASSERT_GT(need, grid->fontMetrics().horizontalAdvance(shown));
    auto asTextCell = [&](const QString &text) {
        sheet->setText(3, 1, text);
        return rowOnePicture(3);
    };
    auto wholeAtTheRightOf = [&](const QString &text, const QImage &cell) {
        sheet->setText(4, 1, text);
        const QImage wide = rowOnePicture(4);
        return wide.copy(wide.width() - cell.width(), 0, cell.width(), cell.height()) == cell;
    };
    const struct {
        const char *name;
        int px; // column 2's width
        HAlign align;
        bool whole; // else hashes
    } cases[] = {
        {"as wide as it needs", need, HAlign::Right, true},
        {"a pixel short", need - 1, HAlign::Right, false},
        {"half as wide", need / 2, HAlign::Right, false},
        {"centred, a pixel short", need - 1, HAlign::Center, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sheet->setTypeHAlign(2, All, c.align);
        sheet->setTypeHAlign(3, All, c.align);
        sheet->setColWidth(2, unitsForPixels(c.px));
        sheet->setColWidth(3, sheet->colWidth(2));
        ASSERT_EQ(grid->columnWidth(1), c.px);
        const QImage cell = rowOnePicture(2);
        if (c.whole) {
            EXPECT_TRUE(wholeAtTheRightOf(shown, cell));
            continue;
        }
        EXPECT_FALSE(cell == asTextCell(shown)) << "the digits cut at the edge";
        int hashes = 0;
        for (int k = 1; k <= 30 && !hashes; ++k)
            if (asTextCell(QString(k, QLatin1Char('#'))) == cell)
                hashes = k;
        EXPECT_GE(hashes, 3);
    }
}

// A text wider than its cell ends in '…' (starts with it when right-aligned),
// so that it shows incomplete, never a character cut at the edge; one that
// runs into the margins but stays inside the cell shows whole. A text of
// several lines does so line by line, and lines lower than the cell are left
// out, the last shown ending in '…'. Column 2 (a text cell) is compared with
// column 3, as wide and aligned alike, drawing the texts a shortened one
// could be, and the one it draws is whole in column 4, 80 pixels wider.
TEST_F(SpreadGridTest, ATextWiderThanItsCellEndsInAnEllipsisNeverACutCharacter)
{
    fill({"a", "b"});
    grid->setActiveCell(1, 2);
    sheet->setCellType(2, All, CellType::Edit);
    const QString order = QStringLiteral("0000000000001");
    sheet->setText(2, 1, order);
    const int need = grid->cellTextWidth(2, 1);
    // A text, unlike a number, may run into the margins up to the cell's edge.
    const int margin = SpreadDelegate::kTextMargin;
    auto asTextCell = [&](const QString &text) {
        sheet->setText(3, 1, text);
        return rowOnePicture(3);
    };
    const QString ellipsis(QChar(0x2026));
    const QString twoOrders = order + QLatin1Char('\n') + QStringLiteral("0000000000002");
    enum Shown { Whole, EndElided, StartElided };
    const struct {
        const char *name;
        QString text;
        int px; // column 2's width
        HAlign align;
        double rowPoints;
        Shown shown;
        bool lineLeftOut; // the second line does not fit under the first
    } cases[] = {
        {"left, fits exactly", order, need, HAlign::Left, 12.75, Whole, false},
        {"left, up to the cell's edge", order, need - margin, HAlign::Left, 12.75, Whole, false},
        {"left, a pixel past the cell's edge", order, need - margin - 1, HAlign::Left, 12.75, StartElided, false},
        {"left, half as wide", order, need / 2, HAlign::Left, 12.75, StartElided, false},
        {"a name, left, half as wide", QStringLiteral("김민준 박지훈 최수아 강하은"), need / 2, HAlign::Left, 12.75, EndElided,
         false},
        {"right, up to the cell's edge", order, need - margin, HAlign::Right, 12.75, Whole, false},
        {"right, a pixel past the cell's edge", order, need - margin - 1, HAlign::Right, 12.75, StartElided, false},
        {"centred, up to both edges", order, need - 2 * margin, HAlign::Center, 12.75, Whole, false},
        {"centred, a pixel past the cell's edges", order, need - 2 * margin - 1, HAlign::Center, 12.75, StartElided,
         false},
        {"a phone, left, half as wide", QStringLiteral("010-4567-8901"), need / 2, HAlign::Left, 12.75, StartElided,
         false},
        {"two lines in a row of two, each shortened", twoOrders, need / 2, HAlign::Left, 30, StartElided, false},
        {"two lines in a row of two, both fit", twoOrders, need, HAlign::Left, 30, Whole, false},
        {"two lines in a row of one", twoOrders, need, HAlign::Left, 12.75, EndElided, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sheet->setRowHeight(1, c.rowPoints);
        for (int col = 2; col <= 4; ++col)
            sheet->setTypeHAlign(col, All, c.align);
        sheet->setColWidth(2, unitsForPixels(c.px));
        sheet->setColWidth(3, sheet->colWidth(2));
        sheet->setColWidth(4, unitsForPixels(c.px + 80));
        ASSERT_EQ(grid->columnWidth(1), c.px);
        ASSERT_EQ(grid->columnWidth(3), c.px + 80);
        sheet->setText(2, 1, c.text);
        const QImage cell = rowOnePicture(2);
        // The cell's part of column 4, where the same text stands as far from
        // the cell's edge on its side of alignment.
        auto wholeIn = [&](const QString &text) {
            sheet->setText(4, 1, text);
            const QImage wide = rowOnePicture(4);
            const int x = c.align == HAlign::Left ? 0 : c.align == HAlign::Right ? 80 : 40;
            return wide.copy(x, 0, cell.width(), cell.height()) == cell;
        };
        if (c.shown == Whole) {
            EXPECT_TRUE(wholeIn(c.text));
            continue;
        }
        QStringList lines = c.text.split(QLatin1Char('\n'));
        if (c.lineLeftOut)
            lines.resize(1);
        // Shortest first: column 3 would shorten a candidate too long itself.
        QString drawn;
        const int most = static_cast<int>(lines.first().size()) - (c.lineLeftOut ? 0 : 1);
        for (int k = 1; k <= most && drawn.isEmpty(); ++k) {
            QStringList shortened;
            for (const QString &line : lines)
                shortened << (c.shown == EndElided ? line.left(k) + ellipsis : ellipsis + line.right(k));
            const QString candidate = shortened.join(QLatin1Char('\n'));
            if (asTextCell(candidate) == cell)
                drawn = candidate;
        }
        ASSERT_FALSE(drawn.isEmpty()) << "no shortened text looks like the cell";
        EXPECT_TRUE(wholeIn(drawn)) << drawn.toStdString();
    }
}
