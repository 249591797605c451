// Pallux started as a user starts it: the built program, its files named
// on its command line by a shell in their folder.
#include "messaging/gatewayfixture.h"

#include "messaging/loginsettings.h"
#include "support/namedfile.h"
#include "support/settingsfolder.h"

#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace messaging::testing {
namespace {

// Which of the watched files some process has read from since the watch
// began (the test itself reads none of them).
class ReadWatch {
public:
    ReadWatch() : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~ReadWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ReadWatch(const ReadWatch &) = delete;
    ReadWatch &operator=(const ReadWatch &) = delete;

    bool watch(const QByteArray &path)
    {
        const int wd = m_fd < 0 ? -1 : ::inotify_add_watch(m_fd, path.constData(), IN_ACCESS);
        if (wd >= 0)
            m_paths.insert(wd, path);
        return wd >= 0;
    }
    QSet<QByteArray> read()
    {
        alignas(inotify_event) char events[4096];
        for (ssize_t n; (n = ::read(m_fd, events, sizeof events)) > 0;) {
            for (const char *p = events; p < events + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(p);
                if (event->mask & IN_ACCESS)
                    m_read.insert(m_paths.value(event->wd));
                p += sizeof(inotify_event) + event->len;
            }
        }
        return m_read;
    }

private:
    int m_fd;
    QHash<int, QByteArray> m_paths;
    QSet<QByteArray> m_read;
};

class PalluxCommandLine : public GatewayTest {};

// Names unpacked from an archive made on a Korean Windows are CP949 bytes,
// which no text of the desktop's encoding (UTF-8) spells: the program
// hands the arguments' own bytes on, and once the demo account is logged
// in automatically the send window reads both files, the recipients' by a
// name relative to the folder it was started in. (Its clock sync asks a
// name under .example, which never resolves.)
TEST_F(PalluxCommandLine, FilesNamedInCp949OnTheRealCommandLineAreRead)
{
    ScopedSettingsFolder settings;
    LoginSettings::saveId(QStringLiteral("demo"));
    ASSERT_TRUE(LoginSettings::savePassword(QStringLiteral("demo1234")));
    LoginSettings::setAutoLogin(true);

    const QByteArray folder = QFile::encodeName(m_dir.path());
    const QByteArray recipients = platform::cp949::encode(QStringLiteral("받는사람.txt"));
    const QByteArray message = folder + '/' + platform::cp949::encode(QStringLiteral("전할 말.txt"));
    ASSERT_NE(QString::fromUtf8(recipients).toUtf8(), recipients) << "no UTF-8 name";
    ASSERT_TRUE(writeNamed(folder + '/' + recipients,
                           platform::cp949::encode(QStringLiteral("홍길동,02-555-0101\r\n"))));
    ASSERT_TRUE(writeNamed(message, platform::cp949::encode(QStringLiteral("내일 오전 회의"))));
    ReadWatch watch;
    ASSERT_TRUE(watch.watch(folder + '/' + recipients));
    ASSERT_TRUE(watch.watch(message));

    // The words as the shell hands them over (the second name holds a
    // blank: two words), each its bytes as they are.
    const qsizetype blank = message.indexOf(' ');
    ASSERT_TRUE(writeNamed(folder + "/words",
                           recipients + '\0' + message.left(blank) + '\0' + message.mid(blank + 1) + '\0'));
    QProcess pallux;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VDZ_SETTINGS_DIR"), settings.path());
    pallux.setProcessEnvironment(env);
    pallux.setWorkingDirectory(m_dir.path());
    const QString shell = QStringLiteral("mapfile -d '' -t words < words && exec \"$0\" \"${words[@]}\"");
    pallux.start(QStringLiteral("bash"), {QStringLiteral("-c"), shell, QStringLiteral(PALLUX_PATH)});
    ASSERT_TRUE(pallux.waitForStarted());

    const QSet<QByteArray> both{folder + '/' + recipients, message};
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch.read() == both || pallux.state() == QProcess::NotRunning; },
                                120000));
    EXPECT_TRUE(watch.read().contains(folder + '/' + recipients)) << "the recipients' file";
    EXPECT_TRUE(watch.read().contains(message)) << "the message file";
    EXPECT_EQ(pallux.state(), QProcess::Running) << pallux.readAllStandardError().constData();
    EXPECT_FALSE(calls(QStringLiteral("fn_x_bind")).isEmpty()) << rawLog().constData();

    pallux.terminate();
    if (!pallux.waitForFinished(30000)) {
        pallux.kill();
        pallux.waitForFinished(30000);
    }
}

} // namespace
} // namespace messaging::testing
