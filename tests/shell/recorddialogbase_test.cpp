// The record-dialog contract on a small dialog of its own: modes and
// captions, the remembered boxes, the code field, F2 and Esc, the save
// sequence and the callback by the caller's name.
#include "recordbases_test.h"

#include "controls/spread/spreadgrid.h"
#include "common/appstate.h"
#include "platform/settingsstore.h"
#include "support/qtext.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace recordbases;

namespace {

// Each test builds its own WidgetDialog; the fixture keeps the one made by shown() so it outlives
// the helper call and is destroyed with the fixture.
class RecordDialogTest : public RecordBaseTest {
protected:
    // A dialog shown without a modal loop, active, so focus moves as a user's.
    WidgetDialog &shown(QWidget *caller, int mode = 1, int code = 0)
    {
        // Replacing dlg destroys the dialog of any earlier shown() call, so a reference taken from
        // that call must not be used after this line runs.
        dlg = std::make_unique<WidgetDialog>();
        // The mode is set before show(): the boxes, caption and fields are loaded here, and only
        // box changes made while the dialog is visible are written back.
        dlg->SetFormMode(mode, caller, code);
        dlg->show();
        dlg->activateWindow();
        // The focus assertions need an active window; a timeout is recorded as a failure, but the
        // dialog is still returned.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.get(), 20000));
        return *dlg;
    }
    // Stores 0 for the auto-code box, so a dialog loaded afterwards starts with it unchecked and
    // its code field editable, as the second half of the box test shows.
    void manualCodes() { platform::settings::set(g_sAppTitle, "Config", "FBWIDGET_SAVE_CHKAUTO", "0"); }

    std::unique_ptr<WidgetDialog> dlg;
};

// Mode 1 adds a record and mode 2 edits the one whose key is passed; the table lists what each
// mode must show right after SetFormMode, before anything is shown.
TEST_F(RecordDialogTest, CaptionsBoxesAndCodeFieldFollowTheMode)
{
    // The returned key is what mode 2 loads; 1200 is the value the third field must show when
    // editing.
    const int code = addWidget("000005", "bolt", 1200);
    struct Case {
        const char *name;
        int mode;
        QString caption;
        bool autoEnabled;
        bool codeLocked;
        QString nameText;
    } cases[] = {
        {"new record", 1, "위젯등록 - 『신규등록』", true, true, ""},
        {"edit", 2, "위젯등록 - 『수정』", false, true, "bolt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WidgetDialog d;
        // Before a mode is set the caption is the bare title; SetFormMode appends the mode's
        // suffix.
        EXPECT_EQ(d.windowTitle(), q("위젯등록"));
        d.SetFormMode(c.mode, nullptr, code);
        EXPECT_EQ(d.windowTitle(), c.caption);
        EXPECT_EQ(d.chkAuto()->isEnabled(), c.autoEnabled);
        // With no stored setting the auto box starts checked, which locks the code field when
        // adding; when editing the box is disabled and the field stays locked as well.
        EXPECT_EQ(d.htField(0)->isReadOnly(), c.codeLocked);
        EXPECT_EQ(d.htField(1)->text(), c.nameText);
        // A new record starts its third field at 0 rather than empty, while an edit shows the
        // stored 1200.
        EXPECT_EQ(d.htField(2)->text(), c.mode == 1 ? q("0") : q("1200"));
        // g_iCode stays 0 for a new record until a save, and holds the loaded key while editing.
        EXPECT_EQ(d.g_iCode, c.mode == 1 ? 0 : code);
        // The dialog has three fields, indices 0 to 2; asking for index 3 gives nullptr.
        EXPECT_EQ(d.htField(3), nullptr);
        EXPECT_EQ(d.btnSave()->text(), q("저장 F2"));
        EXPECT_EQ(d.btnClose()->text(), q("닫기 &C"));
    }
}

// The first block uses a dialog that is never shown, so setting a box there writes nothing; the
// rest uses a shown dialog, where each toggle is stored at once.
TEST_F(RecordDialogTest, BoxesAreReadAtLoadAndWrittenOnlyOnChangesWhileShown)
{
    {
        WidgetDialog d;
        d.SetFormMode(1, nullptr);
        EXPECT_TRUE(d.chkAuto()->isChecked());
        EXPECT_TRUE(d.chkCun()->isChecked());
        EXPECT_EQ(d.chkAuto()->text(), q("자동(&A)"));
        EXPECT_EQ(d.chkCun()->text(), q("계속 등록하기(&N)"));
        // Loading wrote nothing.
        EXPECT_EQ(setting("FBWIDGET_SAVE_CHKAUTO"), q("(none)"));
        EXPECT_EQ(setting("FBWIDGET_SAVE_CHKCUNTINUE"), q("(none)"));
        d.chkCun()->setChecked(false); // hidden: no user's change
        EXPECT_EQ(setting("FBWIDGET_SAVE_CHKCUNTINUE"), q("(none)"));
    }
    WidgetDialog &d = shown(nullptr);
    // Unchecking auto while shown stores 0, unlocks the code field and moves focus into it for
    // typing.
    d.chkAuto()->setChecked(false);
    EXPECT_EQ(setting("FBWIDGET_SAVE_CHKAUTO"), q("0"));
    EXPECT_FALSE(d.htField(0)->isReadOnly());
    EXPECT_TRUE(d.htField(0)->hasFocus());
    d.chkCun()->setChecked(false);
    EXPECT_EQ(setting("FBWIDGET_SAVE_CHKCUNTINUE"), q("0"));
    // Checking it again stores 1, locks the field and sends focus on to the name field.
    d.chkAuto()->setChecked(true);
    EXPECT_EQ(setting("FBWIDGET_SAVE_CHKAUTO"), q("1"));
    EXPECT_TRUE(d.htField(0)->isReadOnly());
    EXPECT_TRUE(d.htField(1)->hasFocus());
    // Leaves auto stored as 0, so both settings read 0 for the next dialog.
    d.chkAuto()->setChecked(false);

    // A fresh dialog reads the stored values at load, so both boxes start unchecked and the code
    // field is editable.
    WidgetDialog next;
    next.SetFormMode(1, nullptr);
    EXPECT_FALSE(next.chkAuto()->isChecked());
    EXPECT_FALSE(next.chkCun()->isChecked());
    EXPECT_FALSE(next.htField(0)->isReadOnly());
}

// The keep-adding box stays visible only when the caller's object name matches the list window's,
// whatever the letter case, and the mode is 1.
TEST_F(RecordDialogTest, KeepAddingIsOfferedOnlyToTheOwnListAddingARecord)
{
    struct Case {
        const char *name;
        const char *caller; // nullptr: none
        int mode;
        bool offered;
    } cases[] = {
        {"own list", "fBWidget_Admin", 1, true},
        {"own list in other case", "FBWIDGET_ADMIN", 1, true},
        {"own list editing", "fBWidget_Admin", 2, false},
        {"picker", "fBWidget_Search", 1, false},
        {"no caller", nullptr, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty unique_ptr passes nullptr as the caller for the no-caller case.
        std::unique_ptr<CallerWindow> caller(c.caller ? new CallerWindow(c.caller) : nullptr);
        WidgetDialog d;
        d.SetFormMode(c.mode, caller.get(), 0);
        // isHidden is checked rather than isVisible because the dialog is never shown, so
        // isVisible would be false in every case.
        EXPECT_EQ(!d.chkCun()->isHidden(), c.offered);
    }
}

// Each save runs on a new dialog for a different caller: known caller names are called back with
// the dialog's mode, and only the picker also receives the saved name and key as the search
// result.
TEST_F(RecordDialogTest, ASaveCallsTheCallerBackByItsNameAndAPickerGetsTheSearchResult)
{
    struct Case {
        const char *name;
        const char *caller;
        bool calledBack;
        bool searchResult;
    } cases[] = {
        {"list window", "fBWidget_Admin", true, false},
        {"another known window", "FSWIDGETUSER", true, false},
        {"picker, any case", "fbwidget_search", true, true},
        {"unknown window", "fSOther", false, false},
    };
    // Every case saves, the unknown caller included, so the four cases leave four new records.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // These starting values show whether the save wrote a search result.
        g_sSelName = "before";
        g_iSelCode = -1;
        CallerWindow caller(c.caller);
        WidgetDialog d;
        d.SetFormMode(1, &caller, 0);
        d.chkCun()->setVisible(false); // the list's keep-adding box would hold the dialog
        d.htField(1)->setText(c.name);
        // Calling the slot directly saves without a modal loop or a key press.
        d.btnSave_Click();
        // The saved key lies above 1, the same range the final query counts.
        ASSERT_GT(d.g_iCode, 1);
        // A called-back window records the mode it was called with, so one save in mode 1 gives
        // exactly {1}; an unknown name gets no call.
        EXPECT_EQ(caller.modes, c.calledBack ? QList<int>{1} : QList<int>{});
        EXPECT_EQ(g_sSelName, c.searchResult ? QString::fromUtf8(c.name) : q("before"));
        EXPECT_EQ(g_iSelCode, c.searchResult ? d.g_iCode : -1);
        // The saved notice follows every save, whether or not a caller was called back.
        EXPECT_EQ(notices().last(), q("자료가 저장되었습니다."));
    }
    // Automatic codes run on through the saves.
    EXPECT_EQ(db.value("SELECT GROUP_CONCAT(mcode ORDER BY code) FROM t_widget WHERE code > 1"),
              QByteArray("000001,000002,000003,000004"));
}

TEST_F(RecordDialogTest, TheCallbackSeesTheSavedFieldsAndCode)
{
    // A real list window is the caller here, so the callback's effect shows up in its grid rather
    // than in a recorded mode.
    WidgetList list;
    list.show();
    ASSERT_TRUE(list.isLoaded());
    WidgetDialog *d = list.widgetDialog();
    d->SetFormMode(1, &list, 0);
    d->htField(1)->setText("너트");
    d->htField(2)->setText("300");
    d->btnSave_Click();
    ASSERT_EQ(list.spList()->sheet()->maxRows(), 1);
    // Column 1 holds the code and column 2 the name of the row the callback appended.
    EXPECT_EQ(list.spList()->sheet()->text(1, 1), q("000001"));
    EXPECT_EQ(list.spList()->sheet()->text(2, 1), q("너트"));
    // Row 1's hidden key must be the key the dialog just saved.
    EXPECT_EQ(list.GetSelCode(1), d->g_iCode);
}

// Only codes of the full six characters count when finding the highest under a prefix: AB0007
// leads to AB0008 while AB12 is ignored, and a prefix with no such code starts at 00001.
TEST_F(RecordDialogTest, AShortTypedCodeIsUpperCasedAndCompletedOnYes)
{
    addWidget("AB0007", "a");
    addWidget("AB12", "b"); // not of the code's length
    // Manual codes keep the code field editable so keys can be typed into it.
    manualCodes();
    struct Case {
        const char *name;
        const char *typed;
        int answer; // 0: no question expected
        const char *result;
    } cases[] = {
        {"yes completes after the highest", "ab", vbYes, "AB0008"},
        {"no keeps the typed text", "ab", vbNo, "AB"},
        {"a fresh prefix starts at 1", "x", vbYes, "X00001"},
        {"a full-length code asks nothing", "abcdef", 0, "ABCDEF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WidgetDialog &d = shown(nullptr);
        d.htField(0)->setFocus();
        QTest::keyClicks(d.htField(0), c.typed);
        // Counting boxes from here isolates the one raised by leaving the field.
        const qsizetype before = boxes->shown.size();
        // The answer is queued before focus leaves the field, because leaving it is what asks the
        // question.
        if (c.answer)
            boxes->answerNext(c.answer);
        d.htField(1)->setFocus();
        EXPECT_EQ(d.htField(0)->text(), q(c.result));
        // Asserted so that lastText below cannot read a box left by an earlier case.
        ASSERT_EQ(boxes->shown.size() - before, c.answer ? 1 : 0);
        if (c.answer) {
            EXPECT_EQ(boxes->lastText(), q("코드는 6자리를 사용하길 권장합니다. 나머지를 자동으로 채울까요?"));
            EXPECT_EQ(boxes->shown.last().defaultButton, 1);
        }
    }
}

// Moving focus to the close button skips the completion question, but the typed code is still
// upper-cased.
TEST_F(RecordDialogTest, LeavingTheCodeForCloseAsksNothing)
{
    manualCodes();
    WidgetDialog &d = shown(nullptr);
    d.htField(0)->setFocus();
    QTest::keyClicks(d.htField(0), "ab");
    d.btnClose()->setFocus();
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join('|').toStdString();
    EXPECT_EQ(d.htField(0)->text(), q("AB"));
}

// F2 checks the code first, then the name, moving focus to the first empty required field, and
// saves once both are filled.
TEST_F(RecordDialogTest, F2ChecksRequiredFieldsAndSavesEscClosesWithoutSaving)
{
    manualCodes();
    WidgetDialog &d = shown(nullptr);
    d.htField(0)->setFocus();
    QTest::keyClick(d.htField(0), Qt::Key_F2);
    EXPECT_EQ(boxes->lastText(), q("[관리번호]은(는) 필수 입력 사항입니다."));
    QTest::keyClicks(d.htField(0), "w00001");
    QTest::keyClick(d.htField(0), Qt::Key_F2);
    EXPECT_EQ(boxes->lastText(), q("[품명]은(는) 필수 입력 사항입니다."));
    EXPECT_TRUE(d.htField(1)->hasFocus());
    EXPECT_TRUE(d.isVisible());
    QTest::keyClicks(d.htField(1), "washer");
    QTest::keyClick(d.htField(1), Qt::Key_F2);
    EXPECT_FALSE(d.isVisible()); // no list behind it: closes after the save
    // The stored code is the upper-cased form of what was typed.
    EXPECT_EQ(db.value("SELECT mcode FROM t_widget WHERE mname = 'washer'"), QByteArray("W00001"));

    WidgetDialog &again = shown(nullptr);
    QTest::keyClicks(again.htField(0), "w00002");
    QTest::keyClicks(again.htField(1), "x");
    const qsizetype boxesBefore = boxes->shown.size();
    // Esc closes without a box and without saving, even with both required fields filled.
    QTest::keyClick(again.htField(1), Qt::Key_Escape);
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(boxes->shown.size(), boxesBefore);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_widget WHERE mcode = 'W00002'"), QByteArray("0"));
}

// With the list window as caller and keep-adding checked, a save in mode 1 resets the form for the
// next record; an edit closes after its save whatever the box says.
TEST_F(RecordDialogTest, KeepAddingClearsAndStaysWhileAnEditAlwaysCloses)
{
    const int code = addWidget("000009", "old");
    CallerWindow list("fBWidget_Admin");
    WidgetDialog &d = shown(&list, 1);
    QTest::keyClicks(d.htField(1), "first");
    d.htField(2)->setText("50");
    // F2 from the name field saves: the list is called back with mode 1, the name clears, the
    // third field returns to 0 and focus goes back to the name.
    QTest::keyClick(d.htField(1), Qt::Key_F2);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.htField(1)->text(), q(""));
    EXPECT_EQ(d.htField(2)->text(), q("0"));
    EXPECT_EQ(d.mode(), 1);
    EXPECT_EQ(d.windowTitle(), q("위젯등록 - 『신규등록』"));
    EXPECT_TRUE(d.htField(1)->hasFocus());
    EXPECT_EQ(list.modes, QList<int>{1});

    // Replaces the adding dialog; keep-adding is still checked, yet the edit closes after saving.
    WidgetDialog &edit = shown(&list, 2, code);
    EXPECT_TRUE(edit.chkCun()->isChecked());
    edit.htField(1)->setText("renamed");
    edit.btnSave_Click();
    EXPECT_FALSE(edit.isVisible());
    // The list's second callback carries mode 2.
    EXPECT_EQ(list.modes, (QList<int>{1, 2}));
    EXPECT_EQ(db.value("SELECT mname FROM t_widget WHERE code = " + QByteArray::number(code)), QByteArray("renamed"));
}

// Deleting the row behind an open edit makes the save update nothing.
TEST_F(RecordDialogTest, ASaveThatChangesNoRowSaysSoAndKeepsTheDialogOpen)
{
    const int code = addWidget("000003", "gone");
    CallerWindow list("fBWidget_Admin");
    WidgetDialog &d = shown(&list, 2, code);
    ASSERT_TRUE(db.exec("DELETE FROM t_widget WHERE code = " + QByteArray::number(code)));
    d.btnSave_Click();
    EXPECT_EQ(boxes->lastText(), q("수정된 내용이 없거나, 자료저장을 실패하였습니다."));
    // The failure box carries the application title.
    EXPECT_EQ(boxes->shown.last().title, q("FennaroVadidezu"));
    EXPECT_TRUE(d.isVisible());
    // A failed save calls nobody back and posts no notice.
    EXPECT_TRUE(list.modes.isEmpty());
    EXPECT_TRUE(notices().isEmpty());
}

// whenModal fills the fields while ShowModal runs; calling SetFormMode again must discard them and
// show the keep-adding box again for the list caller.
TEST_F(RecordDialogTest, EveryOpeningLoadsAfresh)
{
    CallerWindow list("fBWidget_Admin");
    WidgetDialog d;
    d.SetFormMode(1, &list, 0);
    whenModal<WidgetDialog>([](WidgetDialog *open) {
        open->htField(1)->setText("typed");
        open->htField(2)->setText("7");
    });
    d.ShowModal();
    d.SetFormMode(1, &list, 0);
    EXPECT_EQ(d.htField(1)->text(), q(""));
    EXPECT_EQ(d.htField(2)->text(), q("0"));
    EXPECT_FALSE(d.chkCun()->isHidden());
}

} // namespace
