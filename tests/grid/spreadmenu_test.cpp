/*
 * Tests the grid's popup menu and Ctrl keys on a shown list window whose grid forwards its keys to
 * SpreadKeyDown. The menu and the input box are replaced by answerers: the menu one records the
 * offered lines and returns menuAnswer, and the input box one records each request and pops the
 * next queued answer, or gives an empty text once the queue is empty. Changes the menu makes are
 * stored in the form's ini file under spList_General, read back through general(). The ini folder
 * is removed before and after each test, so no stored layout passes from one test to the next.
 */
#include "grid/formini.h"
#include "grid/inputbox.h"
#include "grid/privateprofile.h"
#include "grid/spreadmenu.h"
#include "gridtestsupport.h"

#include "platform/messagebox.h"
#include "common/ui/popupmenu.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

using namespace spread;

namespace {

// A shown list window whose grid hands its keys to SpreadKeyDown, as the
// list windows do; the menu and the input box are answered from queues.
class GridMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removed before filling, so values an earlier run stored cannot show up in general().
        QDir(FormIniFolder()).removeRecursively();
        f.fill({{"a"}, {"b"}, {"c"}, {"d"}, {"e"}}, 2);
        QObject::connect(f.grid, &SpreadGrid::keyDown,
                         [this](SpreadKeyEvent *e) { SpreadKeyDown(f.grid, e->keyCode, e->shift); });
        f.form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.form.get(), 20000));
        SetPopupMenuAnswerer([this](const QList<PopupLine> &lines) {
            offered = lines;
            return menuAnswer;
        });
        SetInputBoxAnswerer([this](const InputBoxRequest &r) {
            asked.push_back(r);
            if (inputAnswers.empty())
                return QString();
            const QString a = inputAnswers.front();
            inputAnswers.pop_front();
            return a;
        });
    }
    void TearDown() override
    {
        SetPopupMenuAnswerer({});
        SetInputBoxAnswerer({});
        QDir(FormIniFolder()).removeRecursively();
    }

    // Shows the menu without the report-column and shortcut-list items, so only ids 1, 2, 3, 0
    // and, with subtotals, 6 and 7 can be chosen.
    void choose(int id, bool subtotals = true)
    {
        menuAnswer = id;
        ShowSpreadPopupMenu(f.form.get(), f.grid, false, QString(), false, subtotals);
    }

    QString general(const QString &key) const
    {
        return privateprofile::getString(FormIniPath("fTest_Admin"), "spList_General", key, "<none>");
    }

    QList<int> hiddenRows() const
    {
        QList<int> rows;
        for (int r = 1; r <= f.grid->sheet()->maxRows(); ++r)
            if (f.grid->sheet()->rowHidden(r))
                rows << r;
        return rows;
    }

    platform::ScopedMessageRecorder boxes;
    TestListForm f;
    int menuAnswer = 0;
    QList<PopupLine> offered;
    std::deque<QString> inputAnswers;
    QList<InputBoxRequest> asked;
};

QStringList captions(const QList<PopupLine> &lines)
{
    QStringList out;
    for (const PopupLine &l : lines)
        out << (l.separator ? QStringLiteral("-") : QString::number(l.id));
    return out;
}

} // namespace

TEST_F(GridMenuTest, ItemsAreOfferedByTheCallersOptions)
{
    struct Case {
        bool reportCols, shortcutList, subtotals;
        QStringList ids;
    };
    const Case cases[] = {
        {false, false, true, {"1", "2", "-", "3", "-", "6", "7", "-", "0"}},
        {false, false, false, {"1", "2", "-", "3", "-", "0"}},
        {true, false, false, {"1", "2", "-", "3", "-", "4", "-", "0"}},
        {false, true, false, {"1", "2", "-", "3", "-", "0"}},
        {true, true, true, {"1", "2", "-", "3", "-", "4", "-", "5", "-", "6", "7", "-", "0"}},
    };
    for (const Case &c : cases) {
        ShowSpreadPopupMenu(f.form.get(), f.grid, c.reportCols, QString(), c.shortcutList, c.subtotals);
        EXPECT_EQ(captions(offered), c.ids) << c.reportCols << c.shortcutList << c.subtotals;
        for (const PopupLine &l : offered)
            EXPECT_TRUE(l.enabled);
    }
    EXPECT_EQ(SpreadPopupMenuItems(true, true, true),
              (QStringList{"01그리드 【줄높이】변경", "02【글자크기】       변경", "-", "03폼 및 그리드 설정【초기화】", "-",
                           "04【보고서】용 칼럼 설정", "-", "05시트내 【단축키】 목록", "-", "06【소계】숨김/보기",
                           "07【소계만】보기/해제", "-", "00메    뉴      닫    기"}));
}

TEST_F(GridMenuTest, CtrlKeysActOnlyWithCtrlAlone)
{
    f.grid->setActiveCell(1, 3);
    // No Ctrl, Ctrl with Shift and Ctrl with Alt must all be ignored: no hidden row, no message
    // box, no modal dialog.
    for (auto mods : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::ShiftModifier | Qt::ControlModifier,
                      Qt::AltModifier | Qt::ControlModifier}) {
        QTest::keyClick(f.grid, Qt::Key_E, mods);
        QTest::keyClick(f.grid, Qt::Key_H, mods);
        QTest::keyClick(f.grid, Qt::Key_F, mods);
    }
    EXPECT_TRUE(hiddenRows().isEmpty());
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    QTest::keyClick(f.grid, Qt::Key_E, Qt::ControlModifier);
    // Ctrl alone hides the active row.
    EXPECT_EQ(hiddenRows(), QList<int>{3});
}

TEST_F(GridMenuTest, CtrlWShowsTheRowsAroundTheActiveRowOnly)
{
    struct Case {
        int active;
        QList<int> stillHidden;
    };
    // After hiding every row and showing the active one, Ctrl+W shows only the row above and the
    // row below: active 3 shows 2 and 4, leaving 1 and 5; at either end only one neighbour exists.
    const Case cases[] = {{3, {1, 5}}, {1, {3, 4, 5}}, {5, {1, 2, 3}}};
    for (const Case &c : cases) {
        SpreadModel *m = f.grid->sheet();
        m->setRowHidden(-1, true);
        m->setRowHidden(c.active, false);
        f.grid->setActiveCell(1, c.active);
        QTest::keyClick(f.grid, Qt::Key_W, Qt::ControlModifier);
        QList<int> expected = c.stillHidden;
        EXPECT_EQ(hiddenRows(), expected) << "active " << c.active;
        m->setRowHidden(-1, false);
    }
}

TEST_F(GridMenuTest, CtrlEWithoutAnActiveRowDoesNothing)
{
    f.grid->sheet()->setMaxRows(0);
    // 69 is the code of the E key; with no rows there is no active row to hide.
    SpreadKeyDown(f.grid, 69, 2);
    f.grid->sheet()->setMaxRows(2);
    EXPECT_TRUE(hiddenRows().isEmpty());
}

TEST_F(GridMenuTest, CtrlHListsTheKeys)
{
    QTest::keyClick(f.grid, Qt::Key_H, Qt::ControlModifier);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].title, "시트내 단축키 목록");
    EXPECT_EQ(boxes->shown[0].icon, platform::MsgIcon::Information);
    EXPECT_EQ(boxes->shown[0].text, " - Ctrl + H : 단축키 목록보기\r\n\r\n - Ctrl + F : 찾기\r\n\r\n"
                                    " - Ctrl + E : 행숨김\r\n\r\n - Ctrl + W : 행숨김 취소(아래/위행)");
}

TEST(GridMenuAnswers, RowHeightAndFontSizeRanges)
{
    struct Case {
        const char *answer;
        bool rowHeight, fontSize;
    };
    // Row height takes 0 or 8 to 100 and font size 0 or 8 to 60; answers that are not whole
    // numbers ("", "abc", "9.5", "20px") pass this check.
    const Case cases[] = {{"7", false, false},  {"8", true, true},    {"60", true, true},   {"61", true, false},
                          {"100", true, false}, {"101", false, false}, {"250", false, false}, {"0", true, true},
                          {"", true, true},     {"abc", true, true},   {"9.5", true, true},   {"20px", true, true}};
    for (const Case &c : cases) {
        EXPECT_EQ(RowHeightAnswerTaken(c.answer), c.rowHeight) << c.answer;
        EXPECT_EQ(FontSizeAnswerTaken(c.answer), c.fontSize) << c.answer;
    }
}

TEST_F(GridMenuTest, RowHeightAsksAgainUntilInRangeThenAppliesAndStores)
{
    // 7 and 101 are refused and asked again, so three prompts are shown before 20 is taken.
    inputAnswers = {"7", "101", "20"};
    choose(1);
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].prompt, "변경할 그리드의 줄높이를 입력하세요.(입력범위: 8~100, 0:기본값)");
    EXPECT_EQ(asked[0].title, "그리드의 줄높이 변경");
    EXPECT_EQ(asked[0].defaultText, QString::number(int(SpreadModel::DefaultRowHeight)));
    EXPECT_EQ(f.grid->sheet()->rowHeight(4), 20);
    // Data rows get 20 and the header row 22, as the next test's 18 and 20 show again.
    EXPECT_EQ(f.grid->sheet()->rowHeight(0), 22);
    EXPECT_EQ(general("RowHeight"), "20");
}

TEST_F(GridMenuTest, AnAnswerKeptAsTypedComesBackAtTheNextOpening)
{
    // "18pt" is stored as typed and read back as 18 when the form next loads its layout.
    inputAnswers = {"18pt"};
    choose(1);
    inputAnswers = {"11 pt"};
    choose(2);
    EXPECT_EQ(general("RowHeight"), "18pt");
    TestListForm reopened;
    reopened.fill({{"a"}}, 1);
    LoadFormIni(reopened.form.get());
    EXPECT_EQ(reopened.grid->sheet()->rowHeight(1), 18);
    EXPECT_EQ(reopened.grid->sheet()->rowHeight(0), 20);
    EXPECT_EQ(reopened.grid->sheet()->fontSize(1, 1), 11);
}

TEST_F(GridMenuTest, RowHeightCancelOrSameChangesNothingAndZeroOnlyStores)
{
    const double designed = f.grid->sheet()->rowHeight(1);
    inputAnswers = {""};
    choose(1);
    inputAnswers = {QString::number(int(designed))};
    choose(1);
    // Neither a cancel (empty answer) nor the present height writes a value.
    EXPECT_EQ(general("RowHeight"), "<none>");
    inputAnswers = {"0"};
    choose(1);
    // 0 only stores, leaving the height as designed.
    EXPECT_EQ(f.grid->sheet()->rowHeight(1), designed);
    EXPECT_EQ(general("RowHeight"), "0");
}

TEST_F(GridMenuTest, FontSizeAppliesUnroundedAndStoresAsTyped)
{
    const double designed = f.grid->sheet()->fontSize(1, 1);
    inputAnswers = {QString::number(designed)};
    choose(2);
    EXPECT_EQ(general("FontSize"), "<none>") << "the present size stores nothing";
    // 7 and 61 are refused; 9.5 is applied without rounding to cells and header alike.
    inputAnswers = {"7", "61", "9.5"};
    choose(2);
    EXPECT_EQ(asked.last().prompt, "변경할 글자의 크기를 입력하세요.(입력범위: 8~60, 0:기본값)");
    EXPECT_EQ(asked.last().title, "그리드내 글자크기 변경");
    EXPECT_EQ(f.grid->sheet()->fontSize(2, 5), 9.5);
    EXPECT_EQ(f.grid->sheet()->fontSize(1, 0), 9.5);
    EXPECT_EQ(general("FontSize"), "9.5");
    inputAnswers = {""};
    choose(2);
    // Cancelling keeps the value stored before.
    EXPECT_EQ(general("FontSize"), "9.5");
}

TEST_F(GridMenuTest, ResetDeletesTheLayoutFileOnlyOnYes)
{
    SaveSpreadIni_Gn(f.form.get(), f.grid, "FontSize", "12");
    const QString file = FormIniPath("fTest_Admin");
    ASSERT_TRUE(QFile::exists(file));
    boxes->answerNext(platform::IdNo);
    choose(3);
    EXPECT_TRUE(QFile::exists(file));
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "해당폼의 폼의 위치 및 크기, 그리드의 각 칸의 넓이\r\n\r\n"
                                    ", 줄높이, 글자크기등이 모두 초기화 됩니다.\r\n\r\n초기화 하시겠습니까?");
    // The first button is the default here.
    EXPECT_EQ(boxes->shown[0].defaultButton, 1);

    boxes->answerNext(platform::IdYes);
    choose(3);
    // Yes deletes the whole layout file and shows a completion message.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(boxes->lastText(), "초기화를 완료하였습니다.\r\n\r\n"
                                 "현재창을 닫고 다시 열어 주셔야 초기화된 형태가 제대로 보여집니다.");

    // The still-open window writes a new file at its next save.
    EXPECT_TRUE(SaveFormIni(f.form.get()));
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(GridMenuTest, SubtotalItemsFlipTaggedOrOtherRows)
{
    // Item 6 flips rows tagged "subtot" in column 0; with none tagged it changes nothing, while
    // item 7 hides all five untagged rows.
    choose(6);
    EXPECT_TRUE(hiddenRows().isEmpty()) << "no subtotal rows: nothing changes";
    choose(7);
    EXPECT_EQ(hiddenRows().size(), 5);
    choose(7);
    EXPECT_TRUE(hiddenRows().isEmpty());

    f.grid->sheet()->setCellTag(0, 2, "subtot");
    f.grid->sheet()->setCellTag(0, 4, "subtot");
    choose(6);
    EXPECT_EQ(hiddenRows(), (QList<int>{2, 4}));
    // The second choose(6) shows the tagged rows again, so item 7 then hides only the untagged
    // rows 1, 3 and 5.
    choose(6);
    choose(7);
    EXPECT_EQ(hiddenRows(), (QList<int>{1, 3, 5}));
}

TEST_F(GridMenuTest, TheClosingItemDoesNothing)
{
    // Id 0 closes the menu without asking, showing or hiding anything.
    choose(0);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_TRUE(hiddenRows().isEmpty());
}
