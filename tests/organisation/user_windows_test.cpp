/*
 * Drives the user list window and its add/edit dialog against the demo database, one login at a
 * time, and checks what each step leaves in the grid, the dialog's fields, the stored rows and the
 * recorded boxes and notices. Each test opens a list with open(), then takes the list's own dialog
 * through dialogFor, which sets its mode before showing it: mode 1 gives the new-account dialog,
 * mode 2 with a code loads that account for editing. Saves, queries and deletes are called
 * directly, while the focus tests wait on the event loop for focus to land. TearDown closes the
 * dialog before its list, then lets the base class close the database and clear the login.
 */
#include "user_testsupport.h"

#include "organisation/install.h"
#include "organisation/ui/fbuser_admin.h"
#include "common/ui/formregistry.h"
#include "shell/searchorregister.h"
#include "organisation/ui/fbuser_save.h"
#include "controls/spread/spreadgrid.h"
#include "controls/spread/spreadmodel.h"
#include "grid/spreadhelpers.h"
#include "platform/passworddigest.h"
#include "platform/settingsstore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

// Every item text of the combo in index order, so a test can compare a whole list at once; an
// empty combo gives an empty list.
QStringList userWindowItems(const QComboBox *cmb)
{
    QStringList out;
    for (int i = 0; i < cmb->count(); ++i)
        out << cmb->itemText(i);
    return out;
}

// The grid's login ids (column 5), top to bottom.
QStringList userGridIds(fBUser_Admin &w)
{
    // Rows are 1-based and run up to the sheet's maxRows, so every row gives one entry, an empty
    // cell included.
    QStringList out;
    for (int r = 1; r <= w.spList()->sheet()->maxRows(); ++r)
        out << GetSpreadText(w.spList(), 5, r);
    return out;
}

int userGridRowOf(fBUser_Admin &w, const QString &loginid)
{
    // indexOf gives -1 for an id the grid lacks, which turns into 0 here; otherwise the 0-based
    // index becomes the grid's 1-based row, so the third id gives row 3.
    return static_cast<int>(userGridIds(w).indexOf(loginid)) + 1;
}

} // namespace

// A list window of the login set up by logInAs, loaded as the main window
// would show it, with its dialog driven as the user would.
class UserWindowTest : public UserDbTest {
protected:
    void TearDown() override
    {
        // The dialog belongs to the list and may still be open when an assertion cut the test
        // short, so it is closed before the list; list is null when a test never opened one or
        // reset it itself.
        if (list) {
            if (list->userDialog())
                list->userDialog()->close();
            list->close();
            list.reset();
        }
        UserDbTest::TearDown();
    }

    fBUser_Admin &open()
    {
        // Each call builds a fresh list for whatever login logInAs left, replacing any earlier
        // one.
        list = std::make_unique<fBUser_Admin>();
        list->show();
        return *list;
    }
    // The dialog as Add or Edit leaves it before it goes modal.
    fBUser_Save &dialogFor(int mode, int code = 0)
    {
        // The list's own dialog is used, with the list passed as its owner; code is the account's
        // code column for edits, for example 4 for GANGNAM, and 0 for a new account.
        fBUser_Save *d = list->userDialog();
        d->SetFormMode(mode, list.get(), code);
        d->show();
        return *d;
    }
    void selectStore(fBUser_Save &d, const QString &name)
    {
        // findText gives -1 for a store the combo does not list, and the assertion then stops the
        // test naming that store instead of leaving nothing selected.
        const int i = d.cmbOffice2()->findText(name);
        ASSERT_GE(i, 0) << name.toStdString();
        d.cmbOffice2()->setCurrentIndex(i);
    }
    QByteArray column(const char *col, const QByteArray &loginid)
    {
        // Reads one column of one account by login id, for example column("branch", "NEWGUY")
        // gives that account's branch as text.
        return db.value(QByteArray("SELECT ") + col + " FROM local_user WHERE loginid = '" + loginid + "'");
    }

    // Null until open() and again after a test or loop iteration resets it.
    std::unique_ptr<fBUser_Admin> list;
};

// Per login, which accounts the list shows and what the new-account dialog offers: ADMIN sees all
// six accounts and both branches with none shown and no stores, a branch login sees itself and its
// stores with its staff item first, and a store login sees only itself and its own store.
TEST_F(UserWindowTest, EachLoginsListAndNewAccountLists)
{
    const struct {
        const char *login;
        QStringList listed;
        QStringList branches;
        QString branchShown;
        QStringList stores;
        QString storeShown;
    } cases[] = {
        {"ADMIN",
         {"ADMIN", "SEOUL", "BUSAN", "GANGNAM", "MAPO", "HAEUNDAE"},
         {q("서울지사"), q("부산지사")},
         "",
         {},
         ""},
        {"SEOUL", {"SEOUL", "GANGNAM", "MAPO"}, {q("서울지사")}, q("서울지사"),
         {q("지사직원"), q("강남점"), q("마포점")}, q("지사직원")},
        {"BUSAN", {"BUSAN", "HAEUNDAE"}, {q("부산지사")}, q("부산지사"), {q("지사직원"), q("해운대점")}, q("지사직원")},
        {"MAPO", {"MAPO"}, {q("서울지사")}, q("서울지사"), {q("마포점")}, q("마포점")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.login);
        logInAs(c.login);
        fBUser_Admin &w = open();
        EXPECT_EQ(w.windowTitle(), q("사용자관리"));
        EXPECT_EQ(userGridIds(w), c.listed);
        fBUser_Save &d = dialogFor(1);
        EXPECT_EQ(d.windowTitle(), q("사용자등록 - 『신규등록』"));
        EXPECT_FALSE(d.chkCun()->isHidden());
        EXPECT_EQ(userWindowItems(d.cmbBranch()), (QStringList{q("지사사용자"), q("가맹점사용자")}));
        EXPECT_EQ(d.cmbBranch()->currentIndex(), 0);
        EXPECT_EQ(userWindowItems(d.cmbOffice()), c.branches);
        EXPECT_EQ(d.cmbOffice()->currentText(), c.branchShown);
        EXPECT_EQ(userWindowItems(d.cmbOffice2()), c.stores);
        EXPECT_EQ(d.cmbOffice2()->currentText(), c.storeShown);
        // Closing and resetting before the next logInAs makes the next open build its lists for
        // that login alone.
        d.close();
        list->close();
        list.reset();
    }
    // Across all four logins no message box may have appeared.
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

TEST_F(UserWindowTest, NewAccountSavedAndAppended)
{
    logInAs("SEOUL");
    fBUser_Admin &w = open();
    fBUser_Save &d = dialogFor(1);
    // Index 1 is the second kind in the branch combo, which the grid shows as the store-user kind
    // and the row stores as branch 1.
    d.cmbBranch()->setCurrentIndex(1);
    selectStore(d, q("마포점"));
    d.htField(1)->setText("NEWGUY");
    d.htField(2)->setText("pw1234");
    d.htField(3)->setText(q("신입"));
    d.htField(4)->setText("010-9999-0000");
    d.htField(5)->setText("02-111-2222");
    // The quote in the memo checks that a quote character reaches both the row and the grid
    // unchanged.
    d.htField(6)->setText(q("메모'"));
    d.btnSave_Click();
    ASSERT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(notices(), QStringList{q("자료가 저장되었습니다.")});

    // The code is read back rather than assumed; mcode is six digits wide, matching g_iCodeLen set
    // to 6 in SetUp.
    const int code = column("code", "NEWGUY").toInt();
    EXPECT_EQ(column("mcode", "NEWGUY"), "000006");
    EXPECT_EQ(column("branch", "NEWGUY"), "1");
    EXPECT_EQ(column("c_office", "NEWGUY"), "3");
    EXPECT_EQ(column("c_loffice", "NEWGUY"), "2");
    EXPECT_EQ(column("hp", "NEWGUY"), "010-9999-0000");
    EXPECT_EQ(column("tel", "NEWGUY"), "02-111-2222");
    // CheckAccount returns the new account's code for the typed password, so the password was
    // stored in a form the login check accepts.
    EXPECT_EQ(CheckAccount("NEWGUY", "pw1234", LoginIdMatch::BothUpper), code);

    // Kept adding: the row is appended, the fields are empty again.
    EXPECT_TRUE(d.isVisible());
    // After a new save the dialog stays open and empties its fields for the next entry.
    EXPECT_EQ(d.htField(1)->text(), "");
    EXPECT_EQ(d.htField(2)->text(), "");
    const int row = w.spList()->sheet()->maxRows();
    // SEOUL's list held three rows, so the appended one is row 4.
    EXPECT_EQ(row, 4);
    const QStringList expected{"000006", q("가맹점사용자"), q("서울지사"), q("마포점"), "NEWGUY",
                               q("신입"), "010-9999-0000", "02-111-2222", q("메모'"), QString::number(code)};
    // All ten columns are compared, the last holding the code the database gave the row.
    for (int c = 1; c <= 10; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(GetSpreadText(w.spList(), c, row), expected.at(c - 1));
    }
    // The appended row becomes the grid's active row.
    EXPECT_EQ(w.spList()->activeRow(), row);

    // The next query shows the same cells.
    w.QueryList();
    // QueryList reloads from the database, and the row is found again by id because the query's
    // order may place it elsewhere than the append did.
    const int queried = userGridRowOf(w, "NEWGUY");
    for (int c = 1; c <= 10; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(GetSpreadText(w.spList(), c, queried), expected.at(c - 1));
    }
}

TEST_F(UserWindowTest, TakenIdsRefusedOnSave)
{
    const struct {
        const char *name;
        const char *login;
        const char *id;
    } cases[] = {
        {"another account's id", "SEOUL", "MAPO"},
        {"in other letter case", "SEOUL", "mapo"},
        {"the administrator's id", "ADMIN", "ADMIN"},
        {"the administrator's id in lower case", "ADMIN", "admin"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        logInAs(c.login);
        open();
        fBUser_Save &d = dialogFor(1);
        d.cmbBranch()->setCurrentIndex(0);
        d.htField(1)->setText(QString::fromLatin1(c.id));
        // Cleared so that only the box raised by this save is compared.
        boxes->shown.clear();
        d.btnSave_Click();
        EXPECT_EQ(boxes->texts(), QStringList{QLatin1Char('[') + c.id + q("]는(은) 이미 사용중인 ID입니다.")});
        // A refused id is emptied, the dialog stays open and no row is added to the demo's six.
        EXPECT_EQ(d.htField(1)->text(), "");
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM local_user"), "6");
        d.close();
        list->close();
        list.reset();
    }
}

// An id saved moments earlier blocks a second one differing only in case, and after the
// administrator renames itself, "Admin" is still refused although no row holds ADMIN any more.
TEST_F(UserWindowTest, SameIdTwiceInOneSittingAndAfterTheAdministratorsRename)
{
    open();
    fBUser_Save &d = dialogFor(1);
    d.htField(1)->setText("TWICE");
    d.btnSave_Click();
    ASSERT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    ASSERT_TRUE(d.isVisible());
    d.htField(1)->setText("twice");
    d.btnSave_Click();
    EXPECT_EQ(boxes->texts(), QStringList{q("[twice]는(은) 이미 사용중인 ID입니다.")});

    // The administrator renames itself; ADMIN stays its own.
    d.close();
    // Code 1 is the administrator's account, as the later query on code = 1 confirms.
    fBUser_Save &edit = dialogFor(2, 1);
    EXPECT_EQ(edit.htField(1)->text(), "ADMIN");
    edit.htField(1)->setText("BOSS");
    boxes->shown.clear();
    edit.btnSave_Click();
    ASSERT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(db.value("SELECT loginid FROM local_user WHERE code = 1"), "BOSS");

    fBUser_Save &again = dialogFor(1);
    again.htField(1)->setText("Admin");
    again.btnSave_Click();
    EXPECT_EQ(boxes->texts(), QStringList{q("[Admin]는(은) 이미 사용중인 ID입니다.")});
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM local_user WHERE loginid = 'ADMIN'"), "0");
}

TEST_F(UserWindowTest, TakenIdShownOnLeavingTheField)
{
    logInAs("SEOUL");
    open();
    fBUser_Save &d = dialogFor(1);
    // Focus changes need an active window, so the dialog is made active and the test waits up to
    // 20 seconds for focus to reach the id field.
    QApplication::setActiveWindow(&d);
    d.htField(1)->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&d] { return d.htField(1)->hasFocus(); }, 20000));
    d.htField(1)->setText("gangnam");
    // Moving focus to another field runs the id check; a taken id is emptied and focus goes back
    // to the id field.
    d.htField(3)->setFocus();
    EXPECT_EQ(boxes->texts(), QStringList{q("[gangnam]는(은) 이미 사용중인 ID입니다.")});
    EXPECT_EQ(d.htField(1)->text(), "");
    EXPECT_TRUE(QTest::qWaitFor([&d] { return d.htField(1)->hasFocus(); }, 20000));

    // A free id leaves quietly.
    boxes->shown.clear();
    d.htField(1)->setText("FRESH");
    d.htField(3)->setFocus();
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(d.htField(1)->text(), "FRESH");
}

// Tab out of an empty id field runs the same check on the empty id: refused when a row holds it,
// otherwise focus moves on to the password field. Each case sets up the table itself, the second
// deleting the row the first inserted.
TEST_F(UserWindowTest, EmptyIdTestedWhenTabLeavesTheField)
{
    const struct {
        const char *name;
        bool emptyIdHeld;
    } cases[] = {
        {"an account holds the empty id", true},
        {"no account does", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.emptyIdHeld)
            ASSERT_TRUE(db.exec("INSERT INTO local_user (mcode, loginid) VALUES ('900001', '')"));
        else
            ASSERT_TRUE(db.exec("DELETE FROM local_user WHERE loginid = ''"));
        open();
        fBUser_Save &d = dialogFor(1);
        QApplication::setActiveWindow(&d);
        d.htField(1)->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&d] { return d.htField(1)->hasFocus(); }, 20000));
        boxes->shown.clear();
        // The key goes to whichever widget has focus, which the wait just made the id field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (c.emptyIdHeld) {
            EXPECT_EQ(boxes->texts(), QStringList{q("[]는(은) 이미 사용중인 ID입니다.")});
            EXPECT_TRUE(QTest::qWaitFor([&d] { return d.htField(1)->hasFocus(); }, 20000));
        } else {
            EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
            EXPECT_TRUE(QTest::qWaitFor([&d] { return d.htField(2)->hasFocus(); }, 20000));
        }
        d.close();
        list->close();
        list.reset();
    }
}

TEST_F(UserWindowTest, FailedReadShowsTheTrappedErrorBox)
{
    open();
    // The list is loaded; the dialog's read then fails at the server.
    ASSERT_TRUE(db.exec("ALTER TABLE local_user DROP COLUMN bigo"));
    boxes->shown.clear();
    fBUser_Save &d = dialogFor(2, 5);
    const QStringList shown = boxes->texts();
    ASSERT_EQ(shown.size(), 2) << shown.join(QLatin1Char('|')).toStdString(); // the database layer's, then ours
    EXPECT_EQ(shown.last(),
              "Error 91 (Object variable or With block variable not set) in procedure DispRec of Form fBUser_Save");
    EXPECT_EQ(d.htField(1)->text(), "");
}

// A branch login must type an id, but the administrator can save with no branch chosen and no id,
// and even with automatic codes off and no code typed.
TEST_F(UserWindowTest, RequiredChecksAndTheAdminLoginThatSkipsThem)
{
    logInAs("SEOUL");
    open();
    fBUser_Save &d = dialogFor(1);
    d.btnSave_Click();
    EXPECT_EQ(boxes->texts(), QStringList{q("[로그인ID]은(는) 필수 입력 사항입니다.")});
    d.close();
    list->close();

    // ADMIN's own branch is the placeholder: nothing is selected, no id typed.
    logInAs("ADMIN");
    open();
    fBUser_Save &a = dialogFor(1);
    // -1 means the branch combo has nothing selected.
    ASSERT_EQ(a.cmbOffice()->currentIndex(), -1);
    boxes->shown.clear();
    a.btnSave_Click();
    ASSERT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    // The row saved with nothing chosen stores 1 in both c_loffice and c_office.
    EXPECT_EQ(db.value("SELECT CONCAT(c_loffice, '/', c_office) FROM local_user WHERE loginid = ''"), "1/1");
    a.close();

    // Not even the code is required of ADMIN when codes are typed.
    fBUser_Save &typed = dialogFor(1);
    // Unchecking chkAuto means the code is typed, and clearing field 0 leaves it empty, so the
    // stored mcode is empty.
    typed.chkAuto()->setChecked(false);
    typed.htField(0)->clear();
    typed.htField(1)->setText(QStringLiteral("nocode"));
    boxes->shown.clear();
    typed.btnSave_Click();
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(db.value("SELECT mcode FROM local_user WHERE loginid = 'nocode'"), "");
}

TEST_F(UserWindowTest, EditKeepsPasswordAndStoreUnlessChanged)
{
    // An administrator's edit of a store user whose store the list of its
    // branch cannot show: the store stays.
    ASSERT_TRUE(db.exec("UPDATE local_user SET c_loffice = 3 WHERE loginid = 'GANGNAM'"));
    // Read before the edit so it can be compared after a save that leaves the password blank.
    const QByteArray gangnamPwd = storedPassword("GANGNAM");
    open();
    // An edit shows a read-only code, disabled automatic codes and an empty masked password field.
    fBUser_Save &d = dialogFor(2, 4);
    EXPECT_EQ(d.windowTitle(), q("사용자등록 - 『수정』"));
    EXPECT_FALSE(d.chkAuto()->isEnabled());
    EXPECT_TRUE(d.htField(0)->isReadOnly());
    EXPECT_EQ(d.htField(2)->text(), "");
    EXPECT_EQ(d.htField(2)->echoMode(), QLineEdit::Password);
    // With c_loffice set to 3 the branch combo shows the other branch, and its store list cannot
    // find GANGNAM's store, so no store is selected.
    EXPECT_EQ(d.cmbOffice()->currentText(), q("부산지사"));
    EXPECT_EQ(d.cmbOffice2()->currentIndex(), -1);
    d.htField(3)->setText(q("최지은2"));
    d.btnSave_Click();
    ASSERT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_FALSE(d.isVisible());
    // Saving with no store selected keeps the stored c_office 2, and the blank password keeps the
    // stored digest.
    EXPECT_EQ(column("c_office", "GANGNAM"), "2");
    EXPECT_EQ(storedPassword("GANGNAM"), gangnamPwd);
    EXPECT_EQ(CheckAccount("GANGNAM", "gangnam1234", LoginIdMatch::BothUpper), 4);

    // Each field back where the edit found it; a typed password replaces the old.
    fBUser_Save &m = dialogFor(2, 5);
    EXPECT_EQ(m.htField(0)->text(), "000004");
    EXPECT_EQ(m.cmbBranch()->currentText(), q("가맹점사용자"));
    EXPECT_EQ(m.cmbOffice()->currentText(), q("서울지사"));
    EXPECT_EQ(m.cmbOffice2()->currentText(), q("마포점"));
    EXPECT_EQ(m.htField(1)->text(), "MAPO");
    EXPECT_EQ(m.htField(4)->text(), "010-2400-3400");
    EXPECT_EQ(m.htField(5)->text(), "02-332-4455");
    // A typed password replaces the old one and CheckAccount then accepts the new one, while the
    // store stays at 3.
    m.htField(2)->setText("mapo-new");
    m.btnSave_Click();
    ASSERT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(CheckAccount("MAPO", "mapo-new", LoginIdMatch::BothUpper), 5);
    EXPECT_EQ(column("c_office", "MAPO"), "3");
}

// An account of the branch itself shows the staff item as its store, keeps c_office 1 after
// saving, and its grid row is updated: the mobile number changed, the phone kept.
TEST_F(UserWindowTest, BranchStaffEditedByItsBranchShowsBranchStaff)
{
    logInAs("SEOUL");
    fBUser_Admin &w = open();
    w.spList()->setActiveCell(1, userGridRowOf(w, "SEOUL"));
    fBUser_Save &d = dialogFor(2, 2);
    EXPECT_EQ(d.cmbOffice2()->currentText(), q("지사직원"));
    d.htField(4)->setText("010-0000-1111");
    d.btnSave_Click();
    ASSERT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(column("c_office", "SEOUL"), "1");
    // Found again by id after the save, rather than reusing the row set before it.
    const int row = userGridRowOf(w, "SEOUL");
    EXPECT_EQ(GetSpreadText(w.spList(), 7, row), "010-0000-1111");
    EXPECT_EQ(GetSpreadText(w.spList(), 8, row), "02-555-1234");
}

// An empty password is stored as a digest like any other, which CheckAccount accepts with an empty
// password; the second branch with kind index 0 stores c_loffice 3 and c_office 1.
TEST_F(UserWindowTest, NewAccountWithoutPasswordStoresTheDigestOfEmpty)
{
    open();
    fBUser_Save &d = dialogFor(1);
    d.cmbOffice()->setCurrentIndex(1);
    d.htField(1)->setText("NOPASS");
    d.btnSave_Click();
    ASSERT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_TRUE(platform::password::isDigest(QString::fromLatin1(storedPassword("NOPASS"))));
    EXPECT_EQ(CheckAccount("NOPASS", QString(), LoginIdMatch::BothUpper), column("code", "NOPASS").toInt());
    EXPECT_EQ(column("c_loffice", "NOPASS"), "3");
    EXPECT_EQ(column("c_office", "NOPASS"), "1");
}

TEST_F(UserWindowTest, Deletes)
{
    // A repair row with c_client 5 refers to MAPO, whose code is 5, and dropping tbl_as checks
    // that a missing table counts as no references.
    ASSERT_TRUE(db.exec("INSERT INTO tbl_repair (c_client) VALUES (5)"));
    ASSERT_TRUE(db.exec("DROP TABLE tbl_as"));
    const struct {
        const char *name;
        const char *loginid;
        QStringList boxes;
        bool deleted;
    } cases[] = {
        {"referenced in tbl_repair", "MAPO", {q("해당자료가 다른곳에 사용되고 있어 삭제할 수 없습니다.")}, false},
        {"the administrator", "ADMIN",
         {q("시스템의 기본자료이므로 삭제할 수 없습니다.\r\n현재자료를 수정후 사용하세요.")}, false},
        {"tbl_as missing counts none", "HAEUNDAE", {q("선택된 자료를 정말로 삭제 하시겠습니까?")}, true},
    };
    // The cases run in order on one list, so each compares the row count with the count before its
    // own delete.
    fBUser_Admin &w = open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes->shown.clear();
        const int before = w.spList()->sheet()->maxRows();
        w.spList()->setActiveCell(1, userGridRowOf(w, c.loginid));
        // RecDelete acts on the active row; the recorder answers the confirmation with its default
        // button, which lets the delete go ahead.
        w.RecDelete();
        EXPECT_EQ(boxes->texts(), c.boxes);
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM local_user WHERE loginid = '" + QByteArray(c.loginid) + "'"),
                  c.deleted ? "0" : "1");
        EXPECT_EQ(w.spList()->sheet()->maxRows(), c.deleted ? before - 1 : before);
    }
}

TEST_F(UserWindowTest, InstalledAsAWindowKind)
{
    const QStringList before = FormRegistry::instance().kinds();
    // install registers the list under its class name, and load then builds one through the
    // registry.
    organisation::install();
    QWidget *w = FormRegistry::instance().load(QStringLiteral("fBUser_Admin"));
    ASSERT_NE(w, nullptr);
    EXPECT_NE(qobject_cast<fBUser_Admin *>(w), nullptr);
    EXPECT_EQ(w->objectName(), "fBUser_Admin");
    w->close();
    // Deferred deletes are delivered now so a window deleted on close is gone before its kind is
    // unregistered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The books as they were: install() also registers the branch and store kinds.
    for (const QString &kind : FormRegistry::instance().kinds()) {
        if (!before.contains(kind))
            FormRegistry::instance().unregisterKind(kind);
    }
    RegisterSearchKind(2, {});
    RegisterSearchKind(3, {});
}

TEST_F(UserWindowTest, TypedCodeCompletedFromTheAccountsCodes)
{
    // With this setting stored as "0" the dialog opens with automatic codes off.
    platform::settings::set(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("FBUSER_SAVE_CHKAUTO"),
                            QStringLiteral("0"));
    ASSERT_TRUE(db.exec("INSERT INTO local_user (mcode, loginid) VALUES ('300004', 'THREE')"));
    open();
    fBUser_Save &d = dialogFor(1);
    ASSERT_FALSE(d.chkAuto()->isChecked());
    QApplication::setActiveWindow(&d);
    d.htField(0)->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&d] { return d.htField(0)->hasFocus(); }, 20000));
    d.htField(0)->setText("3");
    d.htField(1)->setFocus();
    // Leaving the code field with "3" asks to fill the rest, and the recorder's default answer
    // fills it to 300005, one past the 300004 inserted above.
    EXPECT_EQ(boxes->texts(), QStringList{q("코드는 6자리를 사용하길 권장합니다. 나머지를 자동으로 채울까요?")});
    EXPECT_EQ(d.htField(0)->text(), "300005");
}
