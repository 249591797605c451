// A login whose account cannot be read is no wrong password. The reads of
// the login windows meet a path to the server that broke or went silent
// and stays down: the layer's one box says nothing was read, no box calls
// the id or the password wrong, no attempt is counted (three would end the
// program), and once the path is back the same password logs in.
#include "shellsession.h"

#include "database/lockretry.h"
#include "platform/processlauncher.h"
#include "common/popupnote.h"
#include "shell/ui/frmlogin.h"
#include "shell/ui/frmmain.h"
#include "shell/ui/frmrelogin.h"
#include "support/modalscript.h"
#include "support/noticetexts.h"
#include "support/qtext.h"
#include "support/qtprint.h"
#include "support/unreadablepath.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const UnreadablePath::How kWays[] = {UnreadablePath::Cut, UnreadablePath::Silent};

QString notRead()
{
    return QStringLiteral("box: ") + LostConnectionNotReadText();
}

// The account's row, and the user's state read by its code once the
// password is right.
const struct {
    const char *name;
    QByteArray statement;
} kReads[] = {
    {"the account", "SELECT code, loginpwd FROM local_user"},
    {"the user's state", "FROM local_user INNER JOIN office"},
};

class LoginNotRead : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        ASSERT_NE(path.port(), 0);
        ASSERT_TRUE(m_session.startDirect(m_db, path.port()));
    }

    TestDatabase m_db{TestDatabase::WithDemoData};
    UnreadablePath path{TestDatabase::port()};
    ShellSession m_session;
};

} // namespace

// The administrator's account has no password, so the window offers the
// hint ("엔터를 치세요") that logs in with Enter; when whether it has one
// cannot be read, the window offers nothing of the kind.
TEST_F(LoginNotRead, AnOpeningThatCannotReadThePasswordOffersNoHint)
{
    for (const UnreadablePath::How how : kWays) {
        SCOPED_TRACE(UnreadablePath::name(how));
        QPointer<FrmLogin> w;
        {
            modal::ScopedRealMessageBoxes real;
            modal::Script script;
            script.then({modal::click(q("확인"))});
            path.at(how, "SELECT loginpwd FROM local_user WHERE UPPER(loginid)");
            w = new FrmLogin;
            EXPECT_EQ(script.opened(), QStringList{notRead()}) << script.opened().join(QStringLiteral(" | ")).toStdString();
        }
        EXPECT_EQ(w->txtUser()->text(), "ADMIN");
        EXPECT_EQ(w->txtPass()->text(), "");
        EXPECT_EQ(w->txtPass()->echoMode(), QLineEdit::Password);
        delete w;

        path.passAgain();
        w = new FrmLogin;
        EXPECT_EQ(w->txtPass()->text(), q("엔터를 치세요"));
        EXPECT_TRUE(m_session.boxes->shown.isEmpty()) << m_session.boxes->lastText().toStdString();
        delete w;
    }
}

// Enter in the password box while the account or the user's state cannot
// be read: one box, the window stays with its entries and counts no
// attempt; the same Enter once the path is back logs in.
TEST_F(LoginNotRead, ALoginThatCannotReadTheAccountIsNoWrongPassword)
{
    int logins = 0;
    for (const auto &read : kReads) {
        SCOPED_TRACE(read.name);
        for (const UnreadablePath::How how : UnreadablePath::ways(&read == kReads)) {
            SCOPED_TRACE(UnreadablePath::name(how));
            QPointer<FrmLogin> w = new FrmLogin;
            ASSERT_TRUE(TypeLoginId(w, "mapo"));
            QTest::keyClicks(w->txtPass(), "mapo1234");
            {
                modal::ScopedRealMessageBoxes real;
                modal::Script script;
                script.then({modal::releaseKey(Qt::Key_Return), modal::click(q("확인"))});
                path.at(how, read.statement);
                modal::press(w->txtPass(), Qt::Key_Return);
                EXPECT_EQ(script.opened(), QStringList{notRead()}) << script.opened().join(QStringLiteral(" | ")).toStdString();
                EXPECT_EQ(script.unused(), 0);
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_FALSE(w.isNull()) << "the login window stays";
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->tryCount(), 0);
            EXPECT_EQ(w->txtPass()->text(), "mapo1234");
            EXPECT_EQ(m_session.mainShown, logins);
            EXPECT_EQ(m_session.ended, 0);

            path.passAgain();
            w->txtPass()->setFocus();
            QTest::keyClick(w->txtPass(), Qt::Key_Return);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(w.isNull()) << "logged in, the window has closed";
            EXPECT_EQ(m_session.mainShown, ++logins);
            EXPECT_EQ(g_iUserCode, 5);
            EXPECT_TRUE(m_session.boxes->shown.isEmpty()) << m_session.boxes->lastText().toStdString();
            delete w;
        }
    }
}

namespace {

// A main window of a logged-in branch user, and the re-login window over it.
class ReLoginNotRead : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        ASSERT_NE(path.port(), 0);
        ASSERT_TRUE(DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), m_db.name(), QString(),
                           false, path.port()));
        InstallMainWindowHooks();
        ResetPopupNoteState();
        m_launcher->present << NoticeProgramPath();
        ASSERT_EQ(LogInAccount("SEOUL", "seoul1234", LoginIdMatch::BothUpper), LoginOutcome::LoggedIn);
        g_sLoginID = QStringLiteral("SEOUL");
        m_main = new frmMain;
        m_main->setAttribute(Qt::WA_DeleteOnClose, false);
        m_main->Load();
        m_session.boxes->shown.clear();
    }
    void TearDown() override
    {
        delete m_main;
        ResetPopupNoteState();
    }

    TestDatabase m_db{TestDatabase::WithDemoData};
    UnreadablePath path{TestDatabase::port()};
    ShellSession m_session;
    platform::ScopedLaunchRecorder m_launcher;
    frmMain *m_main = nullptr;
};

} // namespace

// The same in the re-login window: one box, no attempt counted, the window
// stays; a right password whose user could not be read leaves nobody's
// rights (the main window says so without reading further) until the same
// password, once the path is back, switches the user.
TEST_F(ReLoginNotRead, ASwitchThatCannotReadTheAccountIsNoWrongPassword)
{
    for (const auto &read : kReads) {
        SCOPED_TRACE(read.name);
        for (const UnreadablePath::How how : UnreadablePath::ways(&read == kReads)) {
            SCOPED_TRACE(UnreadablePath::name(how));
            FrmReLogin w(m_main);
            w.show();
            w.cmbUser()->setEditText("MAPO");
            w.txtPass()->setText("mapo1234");
            {
                modal::ScopedRealMessageBoxes real;
                modal::Script script;
                script.then({modal::click(q("확인"))});
                path.at(how, read.statement);
                w.btnOK_Click();
                EXPECT_EQ(script.opened(), QStringList{notRead()}) << script.opened().join(QStringLiteral(" | ")).toStdString();
                EXPECT_EQ(script.unused(), 0);
            }
            EXPECT_FALSE(w.loginOK());
            EXPECT_EQ(w.tryCount(), 0);
            EXPECT_TRUE(w.isVisible()) << "the window stays";
            if (read.statement.contains("INNER JOIN")) {
                EXPECT_EQ(g_iUserCode, 0) << "the password was right: nobody's rights remain";
                EXPECT_FALSE(m_main->menuItem("mnuBase_Customer")->isVisible());
            } else {
                EXPECT_EQ(g_iUserCode, 2) << "the user stays";
                EXPECT_EQ(g_sLoginID, "SEOUL");
            }

            path.passAgain();
            w.btnOK_Click();
            EXPECT_TRUE(w.loginOK());
            EXPECT_EQ(g_iUserCode, 5);
            EXPECT_EQ(m_main->pnlUserName()->text(), q("마포점(010002)"));
            EXPECT_EQ(startedNoticeTexts(*m_launcher), QStringList{q("새사용자로 로그인하였습니다.")});
            EXPECT_TRUE(m_session.boxes->shown.isEmpty()) << m_session.boxes->lastText().toStdString();

            // Back to the branch user for the next case.
            m_launcher->started.clear();
            ResetPopupNoteState();
            ASSERT_EQ(LogInAccount("SEOUL", "seoul1234", LoginIdMatch::BothUpper), LoginOutcome::LoggedIn);
            g_sLoginID = QStringLiteral("SEOUL");
            m_main->DispLUserInfo();
        }
    }
}
