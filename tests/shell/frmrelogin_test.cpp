/*
 * Tests for the window that switches the logged-in user over a loaded main window. Each test
 * starts as branch user SEOUL with a live database and recorded message boxes, popup notes and
 * launches. The tests drive the window by direct calls, by real key presses, or from the main
 * window's user panel. They check what changes after a switch, what stays after a failure, and
 * what is cleared when the new user's state cannot be read.
 */
#include "shellsession.h"

#include "platform/passworddigest.h"
#include "platform/processlauncher.h"
#include "common/popupnote.h"
#include "shell/ui/frmmain.h"
#include "shell/ui/frmrelogin.h"
#include "support/qtext.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {


// A main window of a logged-in branch user, and the re-login window over it.
class ReLogin : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        ASSERT_TRUE(ShellSession::connect(m_db));
        InstallMainWindowHooks();
        ResetPopupNoteState();
        // Records the notice program as present, so a popup note after a successful switch shows
        // up as one recorded launch.
        m_launcher->present << NoticeProgramPath();
        logIn("SEOUL", "seoul1234");
    }
    void TearDown() override
    {
        delete m_main;
        ResetPopupNoteState();
    }

    void logIn(const QString &id, const QString &password)
    {
        if (m_main) {
            // Connecting again must come after the delete; the old window's teardown would
            // otherwise drop the new connection.
            delete m_main; // its end releases the services: connect again
            m_main = nullptr;
            ASSERT_TRUE(ShellSession::connect(m_db));
        }
        ASSERT_EQ(LogInAccount(id, password, LoginIdMatch::BothUpper), LoginOutcome::LoggedIn);
        g_sLoginID = id;
        m_main = new frmMain;
        // The fixture owns the window and deletes it in TearDown and logIn, so a close must not
        // free it as well.
        m_main->setAttribute(Qt::WA_DeleteOnClose, false);
        m_main->Load();
        // Drops the boxes shown while loading, so each test sees only the boxes its own steps
        // raise.
        m_session.boxes->shown.clear();
    }
    void attempt(FrmReLogin &w, const QString &id, const QString &password)
    {
        w.cmbUser()->setEditText(id);
        w.txtPass()->setText(password);
        // Calls the OK handler directly, so no focus or event loop is needed.
        w.btnOK_Click();
    }

    TestDatabase m_db{TestDatabase::WithDemoData};
    ShellSession m_session;
    platform::ScopedLaunchRecorder m_launcher;
    frmMain *m_main = nullptr;
};

} // namespace

TEST_F(ReLogin, ListsEveryLoginIdAndStartsWithTheCurrentOne)
{
    FrmReLogin w(m_main);
    EXPECT_EQ(w.windowTitle(), q("다른 ID로 로그인"));
    QStringList ids;
    for (int i = 0; i < w.cmbUser()->count(); ++i)
        ids << w.cmbUser()->itemText(i);
    // All six demo login ids appear, in alphabetical order, with the current user preselected.
    EXPECT_EQ(ids.join(','), "ADMIN,BUSAN,GANGNAM,HAEUNDAE,MAPO,SEOUL");
    EXPECT_EQ(w.cmbUser()->currentText(), "SEOUL");
}

// Keys go where Qt delivers a person's typing: to the combo box, which has
// the focus for its line edit.
TEST_F(ReLogin, TypedAsAPersonDoes)
{
    FrmReLogin w(m_main);
    w.show();
    w.activateWindow();
    // Typing only reaches the window once it is active; the generous timeout allows for a slow
    // desktop.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 20000));
    w.cmbUser()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.cmbUser()->hasFocus(); }, 20000));
    EXPECT_EQ(w.cmbUser()->lineEdit()->selectedText(), "SEOUL") << "the id is selected on entry";

    // Lower-case keys give "MAPO", so the combo box upper-cases typed letters; a paste does not go
    // through this path.
    QTest::keyClicks(w.cmbUser(), "mapo");
    EXPECT_EQ(w.cmbUser()->currentText(), "MAPO") << "typed letters become upper case";
    QTest::keyClick(w.cmbUser(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.txtPass()->hasFocus(); }, 20000)) << "Enter moves to the password";
    QTest::keyClicks(w.txtPass(), "mapo1234");
    EXPECT_EQ(w.cmbUser()->currentText(), "MAPO") << "the password stays out of the id";
    EXPECT_EQ(w.txtPass()->displayText(), "********") << "one star per character";
    QTest::keyClick(w.txtPass(), Qt::Key_Return);

    EXPECT_TRUE(w.loginOK());
    EXPECT_EQ(g_sLoginID, "MAPO");
    // A successful switch replaces the user code (2 for SEOUL) and the user panel text.
    EXPECT_EQ(g_iUserCode, 5);
    EXPECT_EQ(m_main->pnlUserName()->text(), q("마포점(010002)"));
}

TEST_F(ReLogin, PastedLowerCaseIdIsKeptAsPasted)
{
    FrmReLogin w(m_main);
    w.show();
    w.cmbUser()->lineEdit()->clear();
    // insert() skips key handling, so the id stays lower case and still logs in.
    w.cmbUser()->lineEdit()->insert("mapo");
    w.txtPass()->setText("mapo1234");
    w.btnOK_Click();
    EXPECT_TRUE(w.loginOK());
    EXPECT_EQ(g_sLoginID, "mapo");
    EXPECT_FALSE(IsAdminLogin());
}

TEST_F(ReLogin, SwitchToTheAdministratorAppliesTheNewRights)
{
    EXPECT_FALSE(m_main->menuItem("mnuBase_Office")->isVisible());
    FrmReLogin w(m_main);
    attempt(w, "ADMIN", "");
    EXPECT_TRUE(w.loginOK());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(g_sLoginID, "ADMIN");
    EXPECT_EQ(g_iUserCode, 1);
    EXPECT_TRUE(IsAdminLogin());
    EXPECT_EQ(m_main->pnlUserName()->text(), q("관리자"));
    EXPECT_TRUE(m_main->menuItem("mnuBase_Office")->isVisible());
    // Only some menus follow the new rights: the office menu becomes visible, the Zip trade item
    // stays hidden.
    EXPECT_FALSE(m_main->menuItem("mnuTrade_Zip")->isVisible());
    EXPECT_EQ(m_main->statusPanel(4)->text(), g_sUserName);
    ASSERT_EQ(m_launcher->started.size(), 1);
    EXPECT_EQ(m_launcher->started.first().arguments, QStringList(NoticeArgument(q("새사용자로 로그인하였습니다."), 500)));
    // The notice goes out through the launcher, not a message box, so no box is recorded.
    EXPECT_TRUE(m_session.boxes->shown.isEmpty());
    // The login window's remembered values are not touched.
    EXPECT_FALSE(platform::settings::contains(g_sAppTitle, "Config", "RecentID"));
}

TEST_F(ReLogin, SameIdIsNoAttemptButAnotherCaseIs)
{
    FrmReLogin w(m_main);
    // The id is trimmed before the comparison, so "  SEOUL " counts as the current user and uses
    // no try.
    attempt(w, "  SEOUL ", "seoul1234");
    EXPECT_EQ(m_session.boxes->lastText(), q("현재 로그인한 사용자ID와 동일합니다."));
    EXPECT_EQ(w.tryCount(), 0);
    attempt(w, "   ", "");
    EXPECT_EQ(m_session.boxes->lastText(), q("사용자 ID를 입력하세요."));
    EXPECT_EQ(w.tryCount(), 0);

    // The same-user check is case-sensitive, so "seoul" is a real attempt and a wrong password
    // counts one try.
    attempt(w, "seoul", "wrong");
    EXPECT_EQ(w.tryCount(), 1);
    EXPECT_EQ(m_session.boxes->lastText(), kMismatch);
    // The failure box's title and icon are checked exactly as the code sets them.
    EXPECT_EQ(m_session.boxes->shown.last().title, "Vadidezu");
    EXPECT_EQ(m_session.boxes->shown.last().icon, platform::MsgIcon::Information);
}

TEST_F(ReLogin, ThreeFailuresCloseAndThePreviousUserStays)
{
    FrmReLogin w(m_main);
    // Tries are counted across different ids; after the third failure the window closes with
    // Accepted, and the previous user's globals and panel stay.
    attempt(w, "GANGNAM", "a");
    attempt(w, "GANGNAM", "b");
    EXPECT_FALSE(w.loginOK());
    attempt(w, "ADMIN", "not empty");
    EXPECT_EQ(m_session.boxes->lastText(), q("암호입력 제한 횟수를 초과하여, 로그인 화면이 닫힙니다."));
    EXPECT_EQ(w.result(), QDialog::Accepted) << "the window closed";
    EXPECT_EQ(g_sLoginID, "SEOUL");
    EXPECT_EQ(g_iUserCode, 2);
    EXPECT_EQ(m_main->pnlUserName()->text(), q("서울지사(000001)"));
    EXPECT_TRUE(m_launcher->started.isEmpty());
}

TEST_F(ReLogin, UnreadableStateLeavesNobodysRights)
{
    // Starts as ADMIN, so the test can show that administrator rights are removed rather than
    // kept.
    logIn("ADMIN", "");
    const QByteArray digest = platform::password::makeDigest("lost1234").toUtf8();
    ASSERT_TRUE(m_db.exec("INSERT INTO local_user (code, c_office, c_loffice, loginid, loginpwd, local_name) "
                          "VALUES (7, 99, 2, 'LOST', '" + digest + "', 'x')"));
    // A staff record without a login id must not stand in for nobody.
    ASSERT_TRUE(m_db.exec("INSERT INTO local_user (code, c_office, c_loffice, loginid, loginpwd, local_name) "
                          "VALUES (8, 2, 2, '', '', 'staff')"));
    FrmReLogin w(m_main);
    attempt(w, "LOST", "lost1234");
    EXPECT_FALSE(w.loginOK());
    EXPECT_EQ(m_session.boxes->lastText(), kMismatch);
    // After this failure the session holds nobody: id, user code and office code are cleared, and
    // the menus and panels lose the previous rights.
    EXPECT_EQ(g_sLoginID, "");
    EXPECT_EQ(g_iUserCode, 0);
    EXPECT_EQ(g_iOfficeCode, 0);
    EXPECT_EQ(m_main->statusPanel(4)->text(), "");
    EXPECT_FALSE(IsAdminLogin());
    EXPECT_NE(m_main->pnlUserName()->text(), q("관리자"));
    EXPECT_FALSE(m_main->menuItem("mnuBase_Office")->isVisible());
    EXPECT_FALSE(m_main->menuItem("mnuBase_Customer")->isVisible());
}

TEST_F(ReLogin, TheUserPanelOpensIt)
{
    bool seen = false;
    // The zero-delay timer fires inside the modal loop that the panel click starts, so it can fill
    // in the window and press Return before the click returns.
    QTimer::singleShot(0, [&seen] {
        auto *w = qobject_cast<FrmReLogin *>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        seen = true;
        w->cmbUser()->setEditText("MAPO");
        w->txtPass()->setText("mapo1234");
        QTest::keyClick(w->txtPass(), Qt::Key_Return);
    });
    m_main->StatusBar1_PanelClick(4);
    EXPECT_TRUE(seen);
    EXPECT_EQ(g_iUserCode, 5);
    EXPECT_EQ(m_main->pnlUserName()->text(), q("마포점(010002)"));
    // After a switch from the panel, the User tool button is hidden.
    EXPECT_FALSE(m_main->toolButtonByKey("User")->isVisible());
}
