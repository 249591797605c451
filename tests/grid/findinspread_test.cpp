/*
 * Tests the find-next search over a grid sheet and the find dialog built on it. FindOrderTest
 * calls FindNextInSpread directly on a fixed 4-by-4 sheet to pin down the order of visits by rows
 * and by columns, the wrap-around, hidden columns, whole-cell matching and column bounds.
 * FindDialogTest drives the dialog's widgets on a small filled grid. It checks the active cell,
 * the top row, the message box shown when nothing else matches, and the entries the dialog
 * remembers between openings.
 */
#include "grid/findinspread.h"
#include "grid/spreadmenu.h"
#include "grid/ui/frmfindinspread.h"
#include "gridtestsupport.h"

#include "platform/messagebox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using namespace spread;

namespace {

// 4 columns by 4 rows:
//        c1      c2       c3      c4
//  r1    apple   x        pear    y
//  r2    x       apple    x       x
//  r3    x       x        x       applesauce
//  r4    apple   x        x       x
class FindOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.fill({{"apple", "x", "pear", "y"},
                {"x", "apple", "x", "x"},
                {"x", "x", "x", "applesauce"},
                {"apple", "x", "x", "x"}},
               4);
    }

    // Builds a request over all four columns, searching from the given active cell. startCol 0 and
    // endCol 4 act as an exclusive start and an inclusive end, as the bounds test below shows.
    // whole selects whole-cell matching.
    std::optional<FoundCell> next(const QString &text, bool byColumns, int col, int row, bool whole = false)
    {
        FindInSpreadRequest req;
        req.text = text;
        req.byColumns = byColumns;
        req.wholeCell = whole;
        req.startCol = 0;
        req.endCol = 4;
        req.activeCol = col;
        req.activeRow = row;
        return FindNextInSpread(*f.grid->sheet(), req);
    }

    TestListForm f;
};

} // namespace

TEST_F(FindOrderTest, AlongTheRowsEachPressMovesOnAndWrapsToTheTop)
{
    // Partial match: apple (1,1), apple (2,2), applesauce (4,3), apple (1,4), then round again.
    const FoundCell expected[] = {{2, 2}, {4, 3}, {1, 4}, {1, 1}, {2, 2}};
    // Each search starts from the previous hit and never returns the start cell first, so from
    // (1,1) the first hit is (2,2). After (1,4) the search wraps back to (1,1).
    FoundCell at{1, 1};
    for (const FoundCell &e : expected) {
        const auto found = next("apple", false, at.col, at.row);
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, e) << "from " << at.col << "," << at.row;
        at = *found;
    }
}

TEST_F(FindOrderTest, DownTheColumnsTheSameColumnComesBeforeAHigherMatchInTheNext)
{
    // Down the columns, column 1 is finished first, so its row-4 apple comes before the row-2
    // apple in column 2. Column 3 holds no match, and after column 4 the search wraps.
    const FoundCell expected[] = {{1, 4}, {2, 2}, {4, 3}, {1, 1}};
    FoundCell at{1, 1};
    for (const FoundCell &e : expected) {
        const auto found = next("apple", true, at.col, at.row);
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, e) << "from " << at.col << "," << at.row;
        at = *found;
    }
}

TEST_F(FindOrderTest, HiddenColumnsNeverMatchInEitherDirection)
{
    // Column 3 holds the only "pear", so hiding it leaves no match in either direction.
    f.grid->sheet()->setColHidden(3, true);
    for (bool byColumns : {false, true}) {
        SCOPED_TRACE(byColumns);
        EXPECT_FALSE(next("pear", byColumns, 1, 1));
    }
    // A row search that meets a hidden match goes on to a visible one in the same row.
    f.grid->sheet()->setText(3, 1, "apple");
    f.grid->sheet()->setText(4, 1, "apple");
    // Starting at (2,1), the row search passes the hidden (3,1) and finds the visible (4,1).
    const auto found = next("apple", false, 2, 1);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (FoundCell{4, 1}));
}

TEST_F(FindOrderTest, TheOnlyMatchInTheActiveCellComesBackToIt)
{
    // The active cell is checked last, after a full wrap, so a sole match in it is returned rather
    // than no result.
    const auto found = next("pear", false, 3, 1);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (FoundCell{3, 1}));
    EXPECT_FALSE(next("banana", false, 1, 1));
    EXPECT_FALSE(next("banana", true, 1, 1));
}

TEST_F(FindOrderTest, WholeCellSkipsCellsHoldingMore)
{
    const auto found = next("apple", false, 2, 2, true);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (FoundCell{1, 4})) << "applesauce at (4,3) is passed over";
    // Whole-cell matching needs the cell text to equal the search text, and "sauce" is only part
    // of applesauce, so nothing is found.
    EXPECT_FALSE(next("sauce", false, 1, 1, true));
}

TEST_F(FindOrderTest, ColumnBoundsLimitTheRowSearches)
{
    FindInSpreadRequest req;
    req.text = "apple";
    req.startCol = 1; // columns 2..3
    req.endCol = 3;
    req.activeCol = 2;
    req.activeRow = 2;
    // Only columns 2 and 3 are searched. The apples in column 1 and the applesauce in column 4 lie
    // outside, so the search wraps round to the active cell itself.
    const auto found = FindNextInSpread(*f.grid->sheet(), req);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (FoundCell{2, 2})) << "only the active cell matches within the bounds";
}

class FindDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dialog keeps its entries across instances, so both SetUp and TearDown clear them;
        // otherwise one test would see another's text and options.
        FrmFindInSpread::ResetRemembered();
        f.fill({{"kim", "lee"}, {"park", "kim"}, {"choi", "jung"}}, 2);
        f.form->show();
    }
    void TearDown() override { FrmFindInSpread::ResetRemembered(); }

    // Records message boxes instead of showing them, so tests can check their text, title and
    // icon.
    platform::ScopedMessageRecorder boxes;
    TestListForm f;
};

TEST_F(FindDialogTest, NextMovesTheActiveCellAndReportsWhenNothingElseMatches)
{
    FrmFindInSpread dlg(f.form.get());
    dlg.SetFormInit(f.grid, -1, -1);
    dlg.txtFindWd->setText("kim");
    // "kim" is at (1,1) and (2,2), so starting at (1,1) the next one is (2,2).
    f.grid->setActiveCell(1, 1);
    dlg.cmdFind->click();
    EXPECT_EQ(f.grid->activeCol(), 2);
    EXPECT_EQ(f.grid->activeRow(), 2);
    EXPECT_TRUE(boxes->shown.isEmpty());

    dlg.txtFindWd->setText("jung");
    // "jung" exists only in the active cell. FindNextInSpread would return that cell, but the
    // dialog reports no match and leaves the active cell where it was.
    f.grid->setActiveCell(2, 3);
    dlg.cmdFind->click();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "일치하는 데이터가 없습니다.");
    EXPECT_EQ(boxes->shown[0].title, "검색실패");
    EXPECT_EQ(boxes->shown[0].icon, platform::MsgIcon::Information);
    EXPECT_EQ(f.grid->activeCol(), 2);
    EXPECT_EQ(f.grid->activeRow(), 3);
}

TEST_F(FindDialogTest, TheFoundRowBecomesTheTopRow)
{
    std::vector<QStringList> rows(200, QStringList{"x", "y"});
    // Index 59 of the vector fills sheet row 60, because fill writes from row 1.
    rows[59][1] = "needle";
    f.fill(rows, 2);
    FrmFindInSpread dlg(f.form.get());
    dlg.SetFormInit(f.grid, -1, -1);
    dlg.txtFindWd->setText("needle");
    f.grid->setActiveCell(1, 1);
    dlg.cmdFind->click();
    EXPECT_EQ(f.grid->activeRow(), 60);
    EXPECT_EQ(f.grid->topRow(), 60);
}

TEST_F(FindDialogTest, EntriesComeBackAtTheNextOpeningOnAnyGrid)
{
    {
        // The inner scope destroys this dialog before the second one is built, on another form and
        // grid. The restored values can therefore only come from what the dialog remembers, not
        // from a live object.
        FrmFindInSpread dlg(f.form.get());
        EXPECT_EQ(dlg.txtFindWd->text(), "");
        EXPECT_EQ(dlg.cboFindDir->currentIndex(), 0);
        EXPECT_FALSE(dlg.chkSameAll->isChecked());
        EXPECT_EQ(dlg.cboFindDir->itemText(0), "행(가로방향)");
        EXPECT_EQ(dlg.cboFindDir->itemText(1), "열(세로방향)");
        dlg.SetFormInit(f.grid);
        dlg.txtFindWd->setText("park");
        dlg.cboFindDir->setCurrentIndex(1);
        dlg.chkSameAll->setChecked(true);
        dlg.show();
        dlg.cmdClose->click();
    }
    TestListForm other(QStringLiteral("fOther"), QStringLiteral("spList"));
    FrmFindInSpread dlg(other.form.get());
    EXPECT_EQ(dlg.txtFindWd->text(), "park");
    EXPECT_EQ(dlg.cboFindDir->currentIndex(), 1);
    EXPECT_TRUE(dlg.chkSameAll->isChecked());
}

TEST_F(FindDialogTest, CtrlFOpensTheDialogOverTheWholeGridModally)
{
    f.grid->setActiveCell(1, 1);
    bool seen = false;
    // The key press opens the dialog modally and blocks until it closes, so the checks run from a
    // zero-delay timer that fires inside the dialog's event loop. A failing ASSERT_NE only leaves
    // the lambda, and seen then staying false fails the test below.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<FrmFindInSpread *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        seen = true;
        EXPECT_EQ(dlg->windowTitle(), "찾기");
        dlg->txtFindWd->setText("choi");
        dlg->cmdFind->click();
        dlg->cmdClose->click();
    });
    SpreadKeyDown(f.grid, 70, 2);
    EXPECT_TRUE(seen);
    // "choi" is at (1,3), which the row search reaches from (1,1).
    EXPECT_EQ(f.grid->activeRow(), 3);
    EXPECT_EQ(f.grid->activeCol(), 1);
}
