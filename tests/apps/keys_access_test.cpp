// The key sweep over the access keys (Alt and a button's marked letter) of
// the lists, the pickers and the record dialogs, and the record dialog's F2
// where the code is typed or nothing may be saved.
#include "keysweep.h"

#include <QCheckBox>

using namespace keysweep;

namespace {

class AccessKeys : public KeySweepTest {
protected:
    // A new record from the list's add button.
    std::function<void()> addFrom(const char *kind)
    {
        // The list is opened again on each run, and the add button click opens the new record's
        // dialog as the row's action.
        return [this, kind] {
            auto *list = qobject_cast<RecordListBase *>(open(kind));
            ASSERT_NE(list, nullptr);
            QTest::mouseClick(list->btnRecAdd(), Qt::LeftButton);
        };
    }
    // A step that checks, inside the open dialog, whether the named check box is ticked; used
    // before and after a key to see that it flipped.
    static modal::Step ticked(const char *box, bool on)
    {
        return modal::run([box, on](QWidget *w) {
            auto *check = w->findChild<QCheckBox *>(QString::fromLatin1(box));
            ASSERT_NE(check, nullptr) << box;
            EXPECT_EQ(check->isChecked(), on) << box;
        });
    }
};

TEST_F(AccessKeys, CustomerListAndPicker)
{
    auto *list = qobject_cast<RecordListBase *>(open("fBCust_Admin"));
    ASSERT_NE(list, nullptr);
    // A QPointer, so the Alt+C check can tell a deleted list from one that is only hidden.
    QPointer<QWidget> listWindow = list;
    const QString dialog = q("fBCust_Save: 고객관리 등록");
    runRows({
        {.name = "Alt+E in the grid: the active row's record once, closed with Esc",
         .at = [list] { return list->spList(); },
         .key = Qt::Key_E,
         .modifiers = Qt::AltModifier,
         .visits = {{expectFocus([](QWidget *w) { return w; }), modal::key(Qt::Key_Escape)}},
         .opened = {dialog + q(" - 『수정』")},
         .arrange = [list] { list->spList()->setActiveCell(1, 1); },
         .check = [list] { EXPECT_FALSE(list->dialog()->isVisible()); }},
        {.name = "Alt+S in the picker's grid: the active row picked, the picker gone, once",
         .act =
             [] {
                 // The out parameters are only needed by the call; the picked record is checked
                 // through g_iSelCode and g_sSelName.
                 int code = 0;
                 bool found = false;
                 SearchOrRegister(0, QString(), code, found);
             },
         .visits = {{modal::run([](QWidget *w) {
                         auto *g = w->findChild<spread::SpreadGrid *>(QStringLiteral("spList"));
                         ASSERT_NE(g, nullptr);
                         // A data row is made active in the picker's grid before Alt+S, so there
                         // is a row to pick.
                         g->setActiveCell(1, 2);
                     }),
                     pressOn("spList", Qt::Key_S, Qt::AltModifier), settled(), closedByNow()}},
         .opened = {q("fBCust_Search: 고객검색")},
         .check =
             [] {
                 EXPECT_FALSE(g_sSelName.isEmpty());
                 // Code 1 does not count as a pick; the picked row must be one with a higher code.
                 EXPECT_GT(g_iSelCode, 1);
             }},
        {.name = "Alt+N in the new record's name field: 계속 등록하기 unticked, once; Esc closes",
         .act = addFrom("fBCust_Admin"),
         .visits = {{ticked("chkCun", true), pressOn("htField_2", Qt::Key_N, Qt::AltModifier), settled(),
                     ticked("chkCun", false), modal::key(Qt::Key_Escape), closedByNow()}},
         .opened = {dialog + q(" - 『신규등록』")}},
        {.name = "Alt+C in the grid: the list closed, once; the program stays",
         .at = [list] { return list->spList(); },
         .key = Qt::Key_C,
         .modifiers = Qt::AltModifier,
         .check =
             [this, listWindow] {
                 // Closing the list must not close the main window along with it.
                 EXPECT_TRUE(listWindow.isNull() || !listWindow->isVisible());
                 EXPECT_TRUE(main->isVisible());
             }},
    });
}

// A branch's code typed by hand: Alt+A unticks 자동 and opens field 0; F2
// from a short code asks once whether to complete it, then saves once.
TEST_F(AccessKeys, BranchCodeByHand)
{
    const QString dialog = q("fBOffice_Save: 지사등록 - 『신규등록』");
    // Counts rows whose code is "12" followed by exactly four more characters, so only a code
    // completed to six places counts, and a row saved as plain "12" does not.
    const QByteArray completed = "SELECT COUNT(*) FROM local_office WHERE mcode LIKE '12____' AND mname = 'Key Branch'";
    // Shared, so the count taken in arrange is still there in check, even though each lambda holds
    // its own copy.
    auto before = std::make_shared<int>(0);
    // The save's question comes up as a second window, answered Yes after the F2 release.
    runRows({
        {.name = "Alt+A in the name field: 자동 unticked once, the focus in field 0",
         .act = addFrom("fBOffice_Admin"),
         .visits = {{ticked("chkAuto", true), pressOn("htField_1", Qt::Key_A, Qt::AltModifier), settled(),
                     ticked("chkAuto", false),
                     expectFocus([](QWidget *w) { return w->findChild<QWidget *>(QStringLiteral("htField_0")); }),
                     modal::key(Qt::Key_Escape), closedByNow()}},
         .opened = {dialog}},
        {.name = "F2 in field 0 with a short code: asked once to complete it, Yes: saved once with the code completed",
         .act = addFrom("fBOffice_Admin"),
         .visits = {{ticked("chkAuto", false), typeInto("htField_1", QStringLiteral("Key Branch")),
                     typeInto("htField_0", QStringLiteral("12")), pressOn("htField_0", Qt::Key_F2),
                     modal::key(Qt::Key_Escape)},
                    {modal::releaseKey(Qt::Key_F2), yes()[0]}},
         .opened = {dialog, q("box: 코드는 6자리를 사용하길 권장합니다. 나머지를 자동으로 채울까요?")},
         .arrange = [this, before, completed] { *before = count(completed); },
         .check = [this, before, completed] { EXPECT_EQ(count(completed), *before + 1); }},
    });
}

// A store's staff see their store and can change nothing: F2 saves nothing
// and asks nothing.
TEST_F(AccessKeys, StoreDialogOfAStoreLogin)
{
    // A store login, so the dialog opens for a store's staff rather than for the administrator.
    login("GANGNAM");
    auto *list = qobject_cast<RecordListBase *>(open("fBOffice2_Admin"));
    ASSERT_NE(list, nullptr);
    // The row count joined with the newest updatechk, so an insert, or a save that moves the
    // newest updatechk, changes the stamp.
    const QByteArray stamp = "SELECT CONCAT(COUNT(*), MAX(updatechk)) FROM office";
    const QByteArray stamped = db.value(stamp);
    runRows({
        {.name = "F2 in the store's dialog: nothing saved, nothing asked; Esc closes",
         .at = [list] { return list->spList(); },
         .key = Qt::Key_Return,
         .visits = {{pressHere(Qt::Key_F2), modal::run([](QWidget *w) { EXPECT_TRUE(w->isVisible()); }),
                     pressHere(Qt::Key_Escape), closedByNow()}},
         .opened = {q("fBOffice2_Save: 가맹점등록 - 『수정』")},
         .arrange = [list] { list->spList()->setActiveCell(1, 1); },
         .check = [this, stamp, stamped] { EXPECT_EQ(db.value(stamp), stamped); }},
    });
}

} // namespace
