// The picker base on a small picker of its own: picking by button, Enter
// and double click, the empty grid, the notice, and a record added from the
// picker becoming the search result.
#include "recordbases_test.h"

#include "controls/spread/spreadgrid.h"
#include "support/qtext.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace recordbases;

namespace {

// shownWith fills the grid through Refresh_sheet before showing and activating the picker, so
// filling happens while the picker is not yet visible.
class RecordPickerTest : public RecordBaseTest {
protected:
    WidgetPicker &shownWith(const QString &text)
    {
        picker = std::make_unique<WidgetPicker>();
        picker->Refresh_sheet(text, QString());
        picker->show();
        picker->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(picker.get(), 20000));
        return *picker;
    }

    std::unique_ptr<WidgetPicker> picker;
};

// After filling, row 1 is active and the select button takes it; Enter takes the active row 2, a
// double click takes its row, and a double click on header row 0 does nothing.
TEST_F(RecordPickerTest, PicksTheActiveOrClickedRowButNotTheHeader)
{
    const int first = addWidget("000001", "bolt", 10);
    const int second = addWidget("000002", "bolt", 20);
    struct Case {
        const char *name;
        std::function<void(WidgetPicker &)> act;
        bool closes;
        int code;
    } cases[] = {
        {"select button", [](WidgetPicker &p) { p.btnSel()->click(); }, true, first},
        {"Enter on the grid", [](WidgetPicker &p) {
             // Column 1, row 2.
             p.spList()->setActiveCell(1, 2);
             QTest::keyClick(p.spList(), Qt::Key_Return);
         }, true, second},
        {"double click on row 2", [](WidgetPicker &p) { emit p.spList()->dblClick(2, 2); }, true, second},
        {"double click on the header", [](WidgetPicker &p) { emit p.spList()->dblClick(2, 0); }, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_sSelName = "before";
        g_iSelCode = -1;
        WidgetPicker &p = shownWith("bolt");
        ASSERT_EQ(p.spList()->sheet()->maxRows(), 2);
        c.act(p);
        EXPECT_EQ(!p.isVisible(), c.closes);
        EXPECT_EQ(g_sSelName, c.closes ? q("bolt") : q("before"));
        EXPECT_EQ(g_iSelCode, c.closes ? c.code : -1);
        if (c.closes) {
            // Element 0 is unused; element 1 holds the picked row indexed by column, so value(3)
            // is the third column.
            ASSERT_EQ(g_vSelRow.size(), 2);
            EXPECT_EQ(g_vSelRow[1].value(3), c.code == first ? q("10") : q("20"));
        }
    }
    EXPECT_TRUE(notices().isEmpty());
}

// With no row to take, selecting still closes and hands back an empty name and key 0.
TEST_F(RecordPickerTest, AnEmptyGridPicksAnEmptyNameAndKeyZero)
{
    WidgetPicker &p = shownWith("nothing");
    g_sSelName = "before";
    g_iSelCode = -1;
    EXPECT_TRUE(notices().isEmpty()); // filled before it showed
    p.btnSel()->click();
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(g_sSelName, q(""));
    EXPECT_EQ(g_iSelCode, 0);
}

// While shown, the picker handles F5 and F2 from its input and refuses an edit on an empty grid.
TEST_F(RecordPickerTest, KeysQueryAddAndEditWhileShown)
{
    WidgetPicker &p = shownWith("");
    p.txtinput()->setText("none");
    QTest::keyClick(p.txtinput(), Qt::Key_F5);
    EXPECT_EQ(notices(), QStringList{q("검색된 결과가 없습니다.")});

    p.btnRecEdit()->click();
    EXPECT_EQ(boxes->lastText(), q("먼저 그리드에서 수정할 자료를 선택하세요."));

    QString caption;
    bool keepAdding = true;
    whenModal<WidgetDialog>([&](WidgetDialog *d) {
        caption = d->windowTitle();
        keepAdding = !d->chkCun()->isHidden();
    });
    QTest::keyClick(p.txtinput(), Qt::Key_F2);
    EXPECT_EQ(caption, q("위젯등록 - 『신규등록』"));
    // The keep-adding box is hidden when the picker is the caller.
    EXPECT_FALSE(keepAdding);
}

// A save in the dialog opened from the picker refreshes the grid to the new record; closing the
// picker then leaves that record as the search result without selecting it.
TEST_F(RecordPickerTest, ARecordAddedThenClosedIsTheSearchResult)
{
    WidgetPicker &p = shownWith("bolt");
    whenModal<WidgetDialog>([](WidgetDialog *d) {
        d->htField(1)->setText("spring");
        d->btnSave_Click();
    });
    p.btnRecAdd()->click();
    ASSERT_EQ(p.spList()->sheet()->maxRows(), 1);
    EXPECT_EQ(p.spList()->sheet()->text(2, 1), q("spring"));
    p.btnClose()->click();
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(g_sSelName, q("spring"));
    EXPECT_EQ(g_iSelCode, p.widgetDialog()->g_iCode);
    EXPECT_GT(g_iSelCode, 1);
}

} // namespace
