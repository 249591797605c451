#include "gatewayfixture.h"

#include "messaging/loginsettings.h"
#include "messaging/startup.h"
#include "messaging/ui/frmlogin.h"
#include "messaging/ui/frmmain.h"
#include "messaging/ui/textboxtext.h"
#include "platform/messagebox.h"
#include "platform/singleinstance.h"
#include "support/modalscript.h"
#include "support/namedfile.h"
#include "support/settingsfolder.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace messaging::testing {
namespace {

template <class W>
W *openWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<W *>(w); found && found->isVisible())
            return found;
    return nullptr;
}

class MainFlowTest : public GatewayTest {
protected:
    void TearDown() override
    {
        // What a start left open goes with the test.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<frmMain *>(w) || qobject_cast<frmLogin *>(w))
                delete w;
        GatewayTest::TearDown();
    }

    // The demo account remembered, logged in automatically.
    static void rememberDemoLogin()
    {
        LoginSettings::saveId(QStringLiteral("demo"));
        LoginSettings::savePassword(QStringLiteral("demo1234"));
        LoginSettings::setAutoLogin(true);
        g_sUserInfo4.clear();
    }

    // The login runs when its window is shown, the send window's first
    // activation after that: wait for the sender number it fills in.
    static frmMain *sendWindowReady()
    {
        frmMain *send = nullptr;
        const bool ready = QTest::qWaitFor(
            [&] {
                send = openWindow<frmMain>();
                return send && !send->txtCallback->text().isEmpty();
            },
            20000);
        return ready ? send : nullptr;
    }
};

// From the start procedure to a ready send window with the demo account of
// the stand-in, logged in automatically from the remembered values.
TEST_F(MainFlowTest, AutomaticLoginLeadsToTheSendWindow)
{
    rememberDemoLogin();
    ASSERT_TRUE(Main({}));
    frmMain *send = sendWindowReady();
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(openWindow<frmLogin>(), nullptr);
    EXPECT_EQ(send->txtCallback->text(), QStringLiteral("0212345678"));
    EXPECT_TRUE(send->cmdSubmit->isEnabled());
    EXPECT_TRUE(boxes->shown.isEmpty());
    send->close();
    QCoreApplication::processEvents();
}

// A second start while a copy runs (its lock held) says so in Pallux's own
// box and opens nothing; once that copy is gone, a start goes on.
TEST_F(MainFlowTest, ASecondCopyShowsItsBoxAndEndsAtOnce)
{
    ScopedSettingsFolder settings;
    platform::SingleInstance running(QStringLiteral("pallux"));
    ASSERT_TRUE(running.tryAcquire());
    modal::ScopedRealMessageBoxes realBoxes;
    modal::Script script;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    script.then({modal::run([&](QWidget *window) {
                     title = window->windowTitle();
                     if (auto *box = qobject_cast<QMessageBox *>(window))
                         icon = box->icon();
                 }),
                 modal::click(QStringLiteral("확인"))});
    EXPECT_FALSE(Main({}));
    EXPECT_EQ(script.opened(), QStringList{QStringLiteral("box: 이미 프로그램이 실행 중입니다.")});
    EXPECT_EQ(title, QStringLiteral("Pallux"));
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_EQ(openWindow<frmLogin>(), nullptr);
    EXPECT_TRUE(calls().isEmpty());

    running.release();
    modal::Script none;
    ASSERT_TRUE(Main({}));
    EXPECT_TRUE(none.opened().isEmpty());
    EXPECT_NE(openWindow<frmLogin>(), nullptr);
}

// A settings folder the lock cannot be made in is told in Pallux's own box
// with the folder and why, not as another copy running, and nothing opens.
TEST_F(MainFlowTest, ASettingsFolderItCannotWriteInIsToldNotAnotherCopy)
{
    ScopedSettingsFolder settings;
    const QString file = settings.emptyFile(QStringLiteral("file"));
    platform::settings::setRootFolder(file);
    platform::ScopedMessageRecorder boxes;
    EXPECT_FALSE(Main({}));
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("설정 폴더에 쓸 수 없어 프로그램을 시작할 수 없습니다.\r\n\r\n") + file
                                     + QStringLiteral(" is not a folder"));
    EXPECT_EQ(boxes->shown.last().title, QStringLiteral("Pallux"));
    EXPECT_EQ(boxes->shown.last().icon, platform::MsgIcon::Warning);
    EXPECT_EQ(openWindow<frmLogin>(), nullptr);
}

// Pallux's windows and its about box carry the program's icon.
TEST_F(MainFlowTest, WindowsAndTheAboutBoxShowTheProgramsIcon)
{
    ScopedSettingsFolder settings;
    rememberDemoLogin();
    ASSERT_TRUE(Main({}));
    frmMain *send = sendWindowReady();
    ASSERT_NE(send, nullptr);
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage expected = icon.pixmap(32, 32).toImage();
    EXPECT_EQ(send->windowIcon().pixmap(32, 32).toImage(), expected);

    modal::ScopedRealMessageBoxes realBoxes;
    modal::Script script;
    QImage shown, boxIcon;
    script.then({modal::run([&](QWidget *about) {
                     boxIcon = about->windowIcon().pixmap(32, 32).toImage();
                     const auto *picIcon = about->findChild<QLabel *>(QStringLiteral("picIcon"));
                     ASSERT_NE(picIcon, nullptr);
                     shown = picIcon->pixmap().toImage();
                 }),
                 modal::click(QStringLiteral("확인"))});
    send->runMenuCommand(frmMain::About);
    EXPECT_EQ(script.opened(), QStringList{QStringLiteral("frmAbout: Pallux 정보")});
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.convertToFormat(expected.format()), expected);
    EXPECT_EQ(boxIcon, expected);
}

// Files unpacked from an archive made on a Korean Windows keep names of
// CP949 bytes, which no text of the desktop's encoding (UTF-8) spells: the
// arguments' own bytes find them, a relative name in the current folder.
TEST_F(MainFlowTest, FilesNamedInCp949OnTheCommandLineAreRead)
{
    ScopedSettingsFolder settings;
    rememberDemoLogin();
    const QByteArray folder = QFile::encodeName(m_dir.path());
    const QByteArray recipients = platform::cp949::encode(QStringLiteral("받는사람.txt"));
    const QByteArray message = folder + '/' + platform::cp949::encode(QStringLiteral("전할 말.txt"));
    ASSERT_FALSE(QString::fromUtf8(recipients).toUtf8() == recipients); // no UTF-8 name
    ASSERT_TRUE(writeNamed(folder + '/' + recipients,
                           platform::cp949::encode(QStringLiteral("홍길동,02-555-0101\r\n김,031 333 4444\r\n"))));
    ASSERT_TRUE(writeNamed(message, platform::cp949::encode(QStringLiteral("내일 오전 회의"))));

    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    // The second name holds a blank: the shell hands it over as two words.
    const int blank = int(message.indexOf(' '));
    const bool started = Main({recipients, message.left(blank), message.mid(blank + 1)});
    QDir::setCurrent(previous);
    ASSERT_TRUE(started);
    EXPECT_EQ(g_sTelNoFile, folder + '/' + recipients);
    EXPECT_EQ(g_sMsgFile, message);

    frmMain *send = sendWindowReady();
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->recipients(), (QStringList{QStringLiteral("025550101"), QStringLiteral("0313334444")}));
    EXPECT_EQ(send->lblCountTelNo->text(), QStringLiteral("2명"));
    EXPECT_EQ(boxText(send->txtText), QStringLiteral("내일 오전 회의"));
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->texts().join(u'|').toStdString();
}

} // namespace
} // namespace messaging::testing
