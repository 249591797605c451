/*
 * Drives the login window against the test gateway. The tests cover automatic login from
 * remembered settings, counting refusals, cancelling, storing the password in protected form,
 * unusable key files, coming back from a service page, and the pointer shown during refusal boxes.
 * Each test starts with the Login settings group removed. open() creates the window and records
 * each value passed to its close callback in closedWith. It also processes events twice, so work
 * queued by showing the window, such as an automatic login, has run before the test looks. The
 * window is held in a QPointer, so deleting it when the window is already gone does nothing.
 */
#include "cursoratboxes.h"
#include "gatewayfixture.h"

#include "messaging/loginsettings.h"
#include "messaging/ui/frmlogin.h"
#include "messaging/ui/servicepageopener.h"
#include "platform/secretstore.h"
#include "platform/settingsstore.h"
#include "support/settingsfolder.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace messaging::testing {
namespace {

class LoginWindowTest : public GatewayTest {
protected:
    void SetUp() override
    {
        GatewayTest::SetUp();
        // Removing the group keeps an id, password or automatic login remembered by an earlier
        // test out of this one.
        platform::settings::remove(kAppTitle, QStringLiteral("Login"));
    }
    void TearDown() override
    {
        // After the window is deleted, the QPointer is null and this delete does nothing.
        delete window.data();
        GatewayTest::TearDown();
    }

    frmLogin *open()
    {
        window = new frmLogin;
        window->setOnClosed([this](bool ok) { closedWith.append(ok); });
        window->show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return window;
    }

    void remember(const QString &id, const QString &password, bool autoLogin)
    {
        LoginSettings::saveId(id);
        LoginSettings::savePassword(password);
        LoginSettings::setAutoLogin(autoLogin);
    }

    QPointer<frmLogin> window;
    QList<bool> closedWith;
};

TEST_F(LoginWindowTest, AutomaticLoginOpensTheSendWindowWithoutAClick)
{
    // With a remembered working password, the window closes with true at once, and no box appears.
    remember(QStringLiteral("demo"), QStringLiteral("demo1234"), true);
    open();
    EXPECT_EQ(closedWith, QList<bool>{true});
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    EXPECT_TRUE(boxes->shown.isEmpty());
}

// A stale password is refused once. Activating the window five more times must not retry: one
// bind, one box, and the window stays open.
TEST_F(LoginWindowTest, RefusedAutomaticLoginRunsOnce)
{
    remember(QStringLiteral("demo"), QStringLiteral("stale-password"), true);
    frmLogin *w = open();
    for (int i = 0; i < 5; ++i) {
        QApplication::setActiveWindow(w);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(calls(QStringLiteral("fn_x_bind")).size(), 1);
    EXPECT_TRUE(closedWith.isEmpty());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(LoginWindowTest, ThreeRefusalsCloseWithoutLogin)
{
    frmLogin *w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Zintaro 로그인  v1.00.00"));
    w->txtUserName->setText(QStringLiteral("demo"));
    w->txtPassword->setText(QStringLiteral("nope"));
    // The first two refusals keep the window open. The third closes it with false, after four
    // boxes: three refusals and the final one.
    w->cmdOK->click();
    w->cmdOK->click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(closedWith.isEmpty());
    w->cmdOK->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(closedWith, QList<bool>{false});
    EXPECT_EQ(boxes->shown.size(), 4);
}

TEST_F(LoginWindowTest, CancelBeforeAnySuccessEndsTheProgram)
{
    frmLogin *w = open();
    // Escape before any login has succeeded reports false to the close callback.
    QTest::keyClick(w, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(closedWith, QList<bool>{false});
}

TEST_F(LoginWindowTest, RememberedPasswordIsNeverStoredReadable)
{
    frmLogin *w = open();
    w->txtUserName->setText(QStringLiteral("demo"));
    w->txtPassword->setText(QStringLiteral("pass-암호-1234"));
    // Checking the second box saves the password and shows a warning about stored passwords.
    w->chkSave[0]->click();
    w->chkSave[1]->click();
    EXPECT_EQ(boxes->lastText(), QStringLiteral("저장된 암호는 보안이 되지 않으므로 외부에 유출될 우려가 있습니다."));

    QFile ini(platform::settings::filePath(kAppTitle));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray stored = ini.readAll();
    // The settings file must hold neither the ASCII prefix nor the text's UTF-8 bytes. Even so,
    // the stored value is not empty and load() recovers the original.
    EXPECT_FALSE(stored.contains("pass-"));
    EXPECT_FALSE(stored.contains(QStringLiteral("pass-암호-1234").toUtf8()));
    const QString protectedValue = platform::settings::get(kAppTitle, QStringLiteral("Login"), QStringLiteral("LoginPW"));
    EXPECT_FALSE(protectedValue.isEmpty());
    EXPECT_EQ(LoginSettings::load().password, QStringLiteral("pass-암호-1234"));
    EXPECT_EQ(LoginSettings::load().id, QStringLiteral("demo"));

    // Clearing the box forgets it at once.
    w->chkSave[1]->click();
    EXPECT_TRUE(platform::settings::get(kAppTitle, QStringLiteral("Login"), QStringLiteral("LoginPW")).isEmpty());

    // A new window fills the masked field and the boxes from the settings.
    LoginSettings::savePassword(QStringLiteral("pass-암호-1234"));
    delete w;
    frmLogin *again = open();
    EXPECT_EQ(again->txtPassword->text(), QStringLiteral("pass-암호-1234"));
    EXPECT_EQ(again->txtPassword->echoMode(), QLineEdit::Password);
    // "pass-암호-1234" has 12 characters, so the masked field shows 12 asterisks.
    EXPECT_EQ(again->txtPassword->displayText(), QString(12, u'*'));
    EXPECT_TRUE(again->chkSave[0]->isChecked());
    EXPECT_TRUE(again->chkSave[1]->isChecked());
    EXPECT_FALSE(again->chkSave[2]->isChecked());
}

// A key file that cannot be used keeps nothing: the box says so and the
// earlier value stays.
TEST_F(LoginWindowTest, UnusableKeyStoresNoPasswordAndSaysSo)
{
    // The key path is made a folder, so it cannot be read as a file, or it holds 5 bytes where 32
    // are needed.
    const struct {
        const char *name;
        std::function<void(const QString &path)> spoil;
    } cases[] = {
        {"unreadable", [](const QString &path) { QDir().mkpath(path); }},
        {"not 32 bytes", [](const QString &path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("short");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedSettingsFolder folder;
        c.spoil(platform::secrets::keyFilePath());
        platform::settings::set(kAppTitle, QStringLiteral("Login"), QStringLiteral("LoginPW"), QStringLiteral("earlier"));
        EXPECT_FALSE(LoginSettings::savePassword(QStringLiteral("pw")));

        frmLogin *w = open();
        boxes->shown.clear();
        w->txtPassword->setText(QStringLiteral("pass-1234"));
        w->chkSave[1]->click();
        // Two boxes appear: the stored-password warning first, then the unusable-key warning. The
        // box ends unchecked and the earlier value stays.
        ASSERT_EQ(boxes->shown.size(), 2);
        EXPECT_EQ(boxes->shown[1].text, platform::secrets::unusableKeyText());
        EXPECT_EQ(boxes->shown[1].icon, platform::MsgIcon::Warning);
        EXPECT_FALSE(w->chkSave[1]->isChecked());
        EXPECT_EQ(platform::settings::get(kAppTitle, QStringLiteral("Login"), QStringLiteral("LoginPW")),
                  QStringLiteral("earlier"));
        // Forgetting needs no key.
        EXPECT_TRUE(LoginSettings::savePassword(QString()));
        // Each case opens a fresh window. The QPointer then turns null, so TearDown has nothing
        // left to delete.
        delete window.data();
    }
}

} // namespace
} // namespace messaging::testing

namespace messaging::testing {
namespace {

TEST_F(LoginWindowTest, ComingBackFromAPageLogsInAutomatically)
{
    // The stale password makes the first automatic login fail with one box. The typed correct
    // password is then used to log in automatically after the page is opened, closing with true.
    remember(QStringLiteral("demo"), QStringLiteral("stale"), true);
    frmLogin *w = open();
    ASSERT_EQ(boxes->shown.size(), 1); // the refusal of the first automatic login
    ScopedPageRecorder pages;
    w->txtPassword->setText(QStringLiteral("demo1234"));
    w->openPage(1);
    ASSERT_EQ(pages->shown.size(), 1);
    EXPECT_EQ(pages->shown[0].caption, QStringLiteral("Zintaro 신규 가입"));
    EXPECT_EQ(closedWith, QList<bool>{true});
}

} // namespace
} // namespace messaging::testing

namespace messaging::testing {
namespace {

// Two refusals keep the window, with the focus back in the password field.
TEST_F(LoginWindowTest, RefusalsAreToldWithTheNormalPointer)
{
    frmLogin *w = open();
    auto service = std::make_unique<CursorAtBoxes>();
    CursorAtBoxes *seen = service.get();
    // setMessageBoxes returns the service it replaces, and the test puts that service back after
    // the clicks.
    auto previous = platform::setMessageBoxes(std::move(service));
    w->txtUserName->setText(QStringLiteral("demo"));
    w->txtPassword->setText(QStringLiteral("nope"));
    QApplication::setActiveWindow(w);
    for (int i = 0; i < 2; ++i) {
        w->cmdOK->setFocus();
        w->cmdOK->click();
        // After each refusal the focus returns to the password field, even though it was on the OK
        // button before the click.
        EXPECT_TRUE(w->txtPassword->hasFocus()) << i;
    }
    w->cmdOK->click();
    const auto ours = platform::setMessageBoxes(std::move(previous));
    // Four boxes appear, three refusals and the final one, and none has an override cursor up. No
    // override cursor is left once the window is done.
    EXPECT_EQ(seen->hourglass(), (QList<bool>{false, false, false, false}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace messaging::testing
