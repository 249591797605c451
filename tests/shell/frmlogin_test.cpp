/*
 * Drives the login window end to end against a demo database. Each test starts the program in
 * direct mode through Main(), then opens FrmLogin windows and feeds them key clicks, field edits
 * and DoLogin calls. Outcomes are read from ShellSession's counters (login windows shown, main
 * windows shown, program ended) and from its recorded message boxes. They are also read from the
 * login globals g_sLoginID and g_iUserCode and from the login settings store. A window counts as
 * closed only after deferred deletes are flushed and its QPointer is null. Within one test,
 * ShellSession::connect reopens the database before another login, because a close or a
 * main-window deletion ends it.
 */
#include "shellsession.h"

#include "platform/passworddigest.h"
#include "platform/secretstore.h"
#include "common/encodings.h"
#include "shell/ui/frmintromsg.h"
#include "shell/ui/frmlogin.h"
#include "shell/ui/frmmain.h"
#include "support/qtext.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {


// A login window over the demo database, after start-up in direct mode.
class LoginWindow : public ::testing::Test {
protected:
    // Writes the direct-mode connection settings and turns the start-up notice off, then runs
    // Main(), which must show the login window exactly once.
    void SetUp() override
    {
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        ShellSession::writeDirect(m_db, TestDatabase::password());
        loginsettings::set(loginsettings::kNoMsg, "1");
        ASSERT_TRUE(Main());
        ASSERT_EQ(m_session.loginShown, 1);
    }

    // Keeps the new window in m_window so that closed() can tell when it has been deleted.
    FrmLogin *open()
    {
        auto *w = new FrmLogin;
        m_window = w;
        return w;
    }
    // The window has gone: closed and deleted.
    bool closed()
    {
        // Deletion after a close is deferred, so flushing DeferredDelete events now is what makes
        // the QPointer go null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_window.isNull();
    }
    // Sends a synthetic focus event straight to the widget, so the field need not be shown or
    // active.
    static void focus(QWidget *w, QEvent::Type type)
    {
        QFocusEvent e(type);
        QCoreApplication::sendEvent(w, &e);
    }
    // The user edits a field: focus in, new text, focus out.
    static void edit(QLineEdit *field, const QString &text)
    {
        focus(field, QEvent::FocusIn);
        field->setText(text);
        focus(field, QEvent::FocusOut);
    }
    static void login(FrmLogin *w, const QString &id, const QString &password)
    {
        edit(w->txtUser(), id);
        edit(w->txtPass(), password);
        w->DoLogin();
    }
    // Returns the raw text of the settings file, or an empty string if it cannot be opened, so a
    // test can search it for a stored password.
    QString settingsFile() const
    {
        QFile f(platform::settings::filePath(loginsettings::kProgramTitle));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The demo data provides the accounts, user codes and offices that the tests log in with.
    TestDatabase m_db{TestDatabase::WithDemoData};
    ShellSession m_session;
    QPointer<FrmLogin> m_window;
};

} // namespace

TEST_F(LoginWindow, FirstStartOffersAdminWithTheHint)
{
    // With no remembered id, the window offers ADMIN and shows the hint as plain, unmasked text in
    // the password box.
    FrmLogin *w = open();
    EXPECT_EQ(w->windowTitle(), q("FennaroVadidezu 로그인"));
    EXPECT_EQ(w->txtUser()->text(), "ADMIN");
    EXPECT_EQ(w->txtPass()->text(), q("엔터를 치세요"));
    EXPECT_EQ(w->txtPass()->echoMode(), QLineEdit::Normal);
    EXPECT_FALSE(w->chkSavePwd()->isChecked());
    // No background picture beside the test program: the fields get captions.
    ASSERT_NE(w->findChild<QLabel *>("lblUser"), nullptr);
    EXPECT_EQ(w->findChild<QLabel *>("lblUser")->text(), q("사용자 ID"));
    EXPECT_FALSE(w->btnLogin()->icon().isNull());
    EXPECT_TRUE(w->btnLogin()->text().isEmpty());

    // Typing in the id box takes the hint away and masks the box again.
    w->show();
    // Nothing is selected, so the letter is appended to ADMIN in upper case. The first keystroke
    // also removes the hint from the password box.
    QTest::keyClicks(w->txtUser(), "x");
    EXPECT_EQ(w->txtUser()->text(), "ADMINX") << "typed letters become upper case";
    EXPECT_EQ(w->txtPass()->text(), "");
    EXPECT_EQ(w->txtPass()->echoMode(), QLineEdit::Password);
}

TEST_F(LoginWindow, TypedAsAPersonDoes)
{
    FrmLogin *w = open();
    w->show();
    w->activateWindow();
    // Real key events need an active, focused window, so the test waits up to 20 seconds for each
    // before typing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, 20000));
    w->txtUser()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->txtUser()->hasFocus(); }, 20000));
    // Selecting the prefilled ADMIN lets the typed id replace it.
    w->txtUser()->selectAll();

    QTest::keyClicks(w->txtUser(), "seoul");
    EXPECT_EQ(w->txtUser()->text(), "SEOUL") << "typed letters become upper case";
    QTest::keyClick(w->txtUser(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->txtPass()->hasFocus(); }, 20000)) << "Enter moves to the password";
    QTest::keyClicks(w->txtPass(), "seoul1234");
    EXPECT_EQ(w->txtUser()->text(), "SEOUL") << "the password stays out of the id";
    EXPECT_EQ(w->txtPass()->displayText(), "*********") << "one star per character";
    QTest::keyClick(w->txtPass(), Qt::Key_Return);

    // The correct password closes the window and shows the main window once. SEOUL has user code 2
    // in the demo data.
    EXPECT_TRUE(closed());
    EXPECT_EQ(m_session.mainShown, 1);
    EXPECT_EQ(g_sLoginID, "SEOUL");
    EXPECT_EQ(g_iUserCode, 2);
}

TEST_F(LoginWindow, EnterWithTheHintLogsTheAdministratorIn)
{
    FrmLogin *w = open();
    w->show();
    // Return while the hint is still showing logs in ADMIN with an empty password, which the demo
    // account accepts.
    QTest::keyClick(w->txtPass(), Qt::Key_Return);
    EXPECT_TRUE(w->loginOK());
    EXPECT_TRUE(closed()) << "the window closed";
    EXPECT_EQ(m_session.mainShown, 1);
    EXPECT_EQ(m_session.ended, 0);
    EXPECT_EQ(g_sLoginID, "ADMIN");
    EXPECT_EQ(g_iUserCode, 1);
    // The prefilled id was not edited: nothing is remembered.
    EXPECT_FALSE(platform::settings::contains(loginsettings::kProgramTitle, "Config", "RecentID"));
}

TEST_F(LoginWindow, EachRoleGetsItsMainWindow)
{
    // Builds real main windows, so each case can check the user panel, one menu item hidden and
    // one shown for that role, and status panel 4 against g_sUserName.
    m_session.useRealWindows();
    const struct {
        const char *id;
        const char *password;
        int userCode;
        const char *panel;
        const char *hiddenItem;
        const char *shownItem;
    } cases[] = {
        {"ADMIN", "", 1, "관리자", "mnuTrade_Zip", "mnuBase_Office"},
        {"SEOUL", "seoul1234", 2, "서울지사(000001)", "mnuBase_Office", "mnuTrade_Zip"},
        {"HAEUNDAE", "haeundae1234", 6, "해운대점(020001)", "mnuTrade_Buy", "mnuTrade_Sale"},
    };
    for (const auto &c : cases) {
        FrmLogin *w = open();
        login(w, c.id, c.password);
        ASSERT_TRUE(closed()) << c.id;
        EXPECT_EQ(g_sLoginID, c.id);
        EXPECT_EQ(g_iUserCode, c.userCode);
        frmMain *main = frmMain::current();
        ASSERT_NE(main, nullptr) << c.id;
        EXPECT_EQ(main->pnlUserName()->text(), q(c.panel));
        EXPECT_FALSE(main->menuItem(c.hiddenItem)->isVisible()) << c.id;
        EXPECT_TRUE(main->menuItem(c.shownItem)->isVisible()) << c.id;
        EXPECT_EQ(main->statusPanel(4)->text(), g_sUserName);
        // Deletion on close is turned off so that this explicit delete is the only one, and the
        // next case starts with no main window.
        main->setAttribute(Qt::WA_DeleteOnClose, false);
        delete main; // the next case opens its own
        // Deleting the main window ended the database services, so each case reconnects before the
        // next login.
        ASSERT_TRUE(ShellSession::connect(m_db)) << "closing the window ended the services";
    }
    EXPECT_EQ(m_session.ended, 0);
    // None of the three logins showed a box; on failure the last box's text is printed.
    EXPECT_EQ(m_session.boxes->shown.size(), 0) << m_session.boxes->lastText().toStdString();
}

TEST_F(LoginWindow, ThreeFailuresEndTheProgram)
{
    FrmLogin *w = open();
    w->show();
    // The first window is used up by a successful login, and its user state and main-window count
    // are cleared, so the later checks see only the second window.
    w->DoLogin(); // with the hint: ADMIN has no password, so that works...
    ASSERT_TRUE(closed());
    ClearLoginUserState();
    m_session.mainShown = 0;

    w = open();
    w->show();
    // An id of blanks counts as empty: it shows the prompt and leaves the attempt count at 0.
    edit(w->txtUser(), "   ");
    w->DoLogin();
    EXPECT_EQ(m_session.boxes->lastText(), q("사용자 ID를 입력하세요."));
    EXPECT_EQ(w->tryCount(), 0) << "an empty id is no attempt";

    login(w, "SEOUL", "wrong");
    login(w, "SEOUL", "wrong again");
    // Two wrong passwords leave the window open.
    ASSERT_FALSE(closed());
    // The third wrong password ends the program. The window closes, no main window shows, and
    // DestroyApp has released g_oMySQL[0].
    login(w, "SEOUL", "still wrong");
    EXPECT_TRUE(closed());
    EXPECT_EQ(m_session.ended, 1);
    EXPECT_EQ(m_session.mainShown, 0);
    EXPECT_FALSE(g_oMySQL[0]) << "DestroyApp ran";
    const auto &shown = m_session.boxes->shown;
    // Four boxes in order: the empty-id prompt, two mismatch messages and the limit message.
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown.at(1).text, kMismatch);
    EXPECT_EQ(shown.at(2).text, kMismatch);
    EXPECT_EQ(shown.at(3).text, q("암호입력 제한 횟수를 초과하여, 프로그램이 종료됩니다."));
    // Boxes 1 to 3 share the title and the information icon; the empty-id box at index 0 is not
    // checked here.
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(shown.at(i).title, "Vadidezu");
        EXPECT_EQ(shown.at(i).icon, platform::MsgIcon::Information);
    }
}

TEST_F(LoginWindow, TwoFailuresThenSuccessAndALowerCaseId)
{
    FrmLogin *w = open();
    login(w, "GANGNAM", "x");
    login(w, "GANGNAM", "y");
    // Pasted in lower case: accepted, and kept as typed.
    login(w, "gangnam", "gangnam1234");
    EXPECT_TRUE(closed());
    EXPECT_EQ(m_session.mainShown, 1);
    EXPECT_EQ(g_sLoginID, "gangnam");
    EXPECT_EQ(g_iUserCode, 4);
    // User code 4 is not the administrator.
    EXPECT_FALSE(IsAdminLogin());
    EXPECT_EQ(loginsettings::get(loginsettings::kRecentID), "gangnam");
}

TEST_F(LoginWindow, RememberedPasswordIsStoredProtected)
{
    // A remembered id prefills the id box. The password box then stays empty instead of showing
    // the hint.
    loginsettings::set(loginsettings::kRecentID, "SEOUL");
    FrmLogin *w = open();
    EXPECT_EQ(w->txtUser()->text(), "SEOUL");
    EXPECT_EQ(w->txtPass()->text(), "");
    w->show();
    w->txtPass()->setText("seoul1234");
    // Ticking the box with a typed password stores it at once. It is stored neither in plain text
    // nor as plain Base64 of the password.
    w->chkSavePwd()->click();
    EXPECT_EQ(loginsettings::get(loginsettings::kSavePwd), "1");
    const QString file = settingsFile();
    EXPECT_FALSE(file.contains("seoul1234"));
    EXPECT_FALSE(file.contains(*Base64Encode("seoul1234")));
    w->close();
    // The close was counted as ending the program. The counter is reset so that later checks start
    // from zero.
    m_session.ended = 0;

    // The next window fills the password in, and it logs in.
    ASSERT_TRUE(ShellSession::connect(m_db));
    w = open();
    // The next window ticks the box from the stored flag and fills in the recovered password,
    // which then logs in as SEOUL.
    EXPECT_TRUE(w->chkSavePwd()->isChecked());
    EXPECT_EQ(w->txtPass()->text(), "seoul1234");
    w->DoLogin();
    EXPECT_TRUE(closed());
    EXPECT_EQ(g_iUserCode, 2);

    // Clearing the box forgets the password.
    ASSERT_TRUE(ShellSession::connect(m_db));
    w = open();
    w->show();
    // Unticking sets the flag to 0 and empties the stored password.
    w->chkSavePwd()->click();
    EXPECT_EQ(loginsettings::get(loginsettings::kSavePwd), "0");
    EXPECT_EQ(loginsettings::get(loginsettings::kPasswd), "");
}

// A key that cannot be used: ticking the box stores nothing and says why;
// the box does not stay ticked over a password that was never kept.
TEST_F(LoginWindow, UnusableKeyKeepsNoPassword)
{
    // An earlier stored password, which the failed save must leave in place.
    loginsettings::set(loginsettings::kPasswd, "earlier");
    {
        // Overwrites the key file with a few bytes that the secret store cannot use as a key.
        QFile key(platform::secrets::keyFilePath());
        ASSERT_TRUE(key.open(QIODevice::WriteOnly));
        key.write("short");
    }
    FrmLogin *w = open();
    w->show();
    w->txtPass()->setText("seoul1234");
    w->chkSavePwd()->click();
    // The box unticks itself, the flag stays 0, the earlier password survives, and the store's own
    // explanation is the last box shown.
    EXPECT_FALSE(w->chkSavePwd()->isChecked());
    EXPECT_EQ(loginsettings::get(loginsettings::kSavePwd), "0");
    EXPECT_EQ(loginsettings::get(loginsettings::kPasswd), "earlier");
    EXPECT_EQ(m_session.boxes->lastText(), platform::secrets::unusableKeyText());
}

TEST_F(LoginWindow, OlderAndDamagedRememberedValues)
{
    loginsettings::set(loginsettings::kRecentID, "BUSAN");
    loginsettings::set(loginsettings::kSavePwd, "1");
    // A password stored as plain Base64 is still read back into the box.
    loginsettings::set(loginsettings::kPasswd, *Base64Encode("busan1234"));
    EXPECT_EQ(open()->txtPass()->text(), "busan1234");
    loginsettings::set(loginsettings::kPasswd, "not base64!");
    // A value that does not decode leaves the password box empty.
    EXPECT_EQ(open()->txtPass()->text(), "");
}

TEST_F(LoginWindow, HintTextSavedWithTheBoxStillCountsAsEmpty)
{
    FrmLogin *w = open();
    w->show();
    // Ticking the box while the hint is showing stores the hint text itself, protected like a
    // password.
    w->chkSavePwd()->click(); // stores the protected hint text
    w->close();
    m_session.ended = 0;
    ASSERT_TRUE(ShellSession::connect(m_db));

    // The stored value is the hint text; logging in from it is an empty password.
    EXPECT_EQ(loginsettings::ReadRememberedPassword(loginsettings::get(loginsettings::kPasswd)), q("엔터를 치세요"));
    w = open();
    // Masked echo marks the text as a real password rather than the hint. DoLogin still treats the
    // hint text as an empty password, so ADMIN (code 1) gets in.
    w->txtPass()->setEchoMode(QLineEdit::Password); // as if read back from the store
    w->txtPass()->setText(q("엔터를 치세요"));
    w->DoLogin();
    EXPECT_TRUE(closed());
    EXPECT_EQ(g_iUserCode, 1);
}

TEST_F(LoginWindow, EscapeAsksFirst)
{
    FrmLogin *w = open();
    w->show();
    // The next box is answered No. Escape asks before quitting, with button index 1 as the
    // default, and No leaves the window and the id unchanged.
    m_session.boxes->answerNext(platform::IdNo);
    QTest::keyClick(w->txtUser(), Qt::Key_Escape);
    ASSERT_FALSE(closed());
    EXPECT_EQ(m_session.boxes->lastText(), q("프로그램을 종료하시겠습니까?"));
    EXPECT_EQ(m_session.boxes->shown.last().defaultButton, 1);
    EXPECT_EQ(w->txtUser()->text(), "ADMIN");

    // Answered Yes, Escape closes the window and ends the program without showing a main window.
    m_session.boxes->answerNext(platform::IdYes);
    QTest::keyClick(w->txtUser(), Qt::Key_Escape);
    EXPECT_TRUE(closed());
    EXPECT_EQ(m_session.ended, 1);
    EXPECT_EQ(m_session.mainShown, 0);
}

TEST_F(LoginWindow, NoticeUntilTheUserTurnsItOff)
{
    // Turns the notice on for this test only, against the SetUp default.
    loginsettings::set(loginsettings::kNoMsg, "0");
    QString noticeTitle;
    // The notice is modal, so the checks run from a zero-delay timer that fires inside its event
    // loop.
    QTimer::singleShot(0, [&noticeTitle] {
        auto *notice = qobject_cast<frmIntroMsg *>(QApplication::activeModalWidget());
        ASSERT_NE(notice, nullptr);
        noticeTitle = notice->windowTitle();
        // The notice picture must not cover what the user clicks.
        for (QWidget *ctl : {static_cast<QWidget *>(notice->btnClose()), static_cast<QWidget *>(notice->chkNoMsg())})
            EXPECT_EQ(notice->childAt(ctl->geometry().center()), ctl) << ctl->objectName().toStdString();
        notice->chkNoMsg()->click();
    });
    open()->DoLogin();
    EXPECT_EQ(noticeTitle, q("안내 메시지"));
    EXPECT_EQ(m_session.mainShown, 1);
    // The ticked box was saved: the notice is now off for later starts.
    EXPECT_EQ(loginsettings::get(loginsettings::kNoMsg), "1");
}

TEST_F(LoginWindow, AccountWhoseStateCannotBeReadIsRefused)
{
    const QByteArray digest = platform::password::makeDigest("lost1234").toUtf8();
    // The inserted account has a valid digest for its password, so the refusal comes from the rest
    // of its row. It gets the same mismatch text as a wrong password and sets no user state.
    ASSERT_TRUE(m_db.exec("INSERT INTO local_user (code, c_office, c_loffice, loginid, loginpwd, local_name) "
                          "VALUES (7, 99, 2, 'LOST', '" + digest + "', 'x')"));
    FrmLogin *w = open();
    login(w, "LOST", "lost1234");
    EXPECT_FALSE(closed());
    EXPECT_EQ(m_session.boxes->lastText(), kMismatch);
    EXPECT_EQ(g_iUserCode, 0);
    EXPECT_EQ(m_session.mainShown, 0);
}

TEST_F(LoginWindow, KeepsItsSizeOnScreen)
{
    FrmLogin *w = open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 20000));
    // Minimum and maximum alike: the window manager offers no resizing.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_EQ(w->size(), w->minimumSize());
    // A programmatic resize is held to the same size.
    w->resize(w->width() * 2, w->height() * 2);
    EXPECT_EQ(w->size(), w->minimumSize());
}
