// The scripts that start and stop the suite's throwaway MariaDB, on a
// server of their own in a folder of their own: a clone with a long path,
// a run whose ctest is killed, a port another program holds.
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

namespace {

constexpr int kScriptLimitMs = 180000;
constexpr int kStopLimitMs = 60000;
// The watcher looks once a second; the rest is the server's own shutdown.
constexpr int kOrphanStopLimitMs = 30000;

QString script(const char *name)
{
    return TestDatabase::sourceDir() + QStringLiteral("/tests/db/") + QString::fromLatin1(name);
}

struct ScriptRun {
    bool ok = false;
    QString output;
};

ScriptRun run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    ScriptRun r;
    if (!p.waitForFinished(kScriptLimitMs)) {
        p.kill();
        p.waitForFinished(kStopLimitMs);
        r.output = QStringLiteral("did not finish");
        return r;
    }
    r.output = QString::fromLocal8Bit(p.readAll());
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return r;
}

QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : QString();
}

bool processRuns(pid_t pid)
{
    return pid > 0 && ::kill(pid, 0) == 0 && !fileText(QStringLiteral("/proc/%1/stat").arg(pid)).contains(") Z ");
}

// A port nobody listens on now.
quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// A server folder whose socket path in it would pass the 108 bytes a
// socket path may have, as in a clone of a long path; stopped and removed
// at the end whatever the test did.
class ServerScripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        const QString deep = m_root.filePath(QString(90, QLatin1Char('x')));
        ASSERT_TRUE(QDir().mkpath(deep));
        m_dir = deep + QStringLiteral("/test-mariadb");
        ASSERT_GT((m_dir + QStringLiteral("/mysqld.sock")).toLocal8Bit().size(), 107);
    }
    void TearDown() override { run(script("stop-server.sh"), {m_dir}); }

    QStringList startArgs(quint16 port) const
    {
        return {script("start-server.sh"), m_dir, QString::number(port), QStringLiteral("vdztest"),
                QStringLiteral("pw")};
    }
    pid_t serverPid() const { return fileText(m_dir + QStringLiteral("/server.pid")).toInt(); }

    QTemporaryDir m_root;
    QString m_dir;
};

TEST_F(ServerScripts, ALongFolderPathGetsAShortSocketThatTheStopRemoves)
{
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    const ScriptRun start = run(QStringLiteral("bash"), startArgs(port));
    ASSERT_TRUE(start.ok) << start.output.toStdString();

    const QString socket = fileText(m_dir + QStringLiteral("/socket"));
    EXPECT_LE(socket.toLocal8Bit().size(), 107) << socket.toStdString();
    const ScriptRun ping = run(QStringLiteral("mariadb-admin"),
                               {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socket,
                                QStringLiteral("-u") + QString::fromLocal8Bit(getpwuid(getuid())->pw_name),
                                QStringLiteral("ping")});
    EXPECT_TRUE(ping.ok) << ping.output.toStdString();

    const pid_t pid = serverPid();
    ASSERT_TRUE(processRuns(pid));
    ASSERT_TRUE(run(script("stop-server.sh"), {m_dir}).ok);
    EXPECT_FALSE(processRuns(pid));
    EXPECT_FALSE(QFile::exists(socket));
}

// ctest killed (SIGKILL) cannot run the stop: the server goes when the
// process that started it is gone.
TEST_F(ServerScripts, TheServerStopsWhenTheProcessThatStartedItIsGone)
{
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    // A shell of its own runs the script and ends without stopping it.
    const QStringList starter = {QStringLiteral("-c"), QStringLiteral("bash \"$@\"; status=$?; exit $status"),
                                 QStringLiteral("starter")};
    const ScriptRun start = run(QStringLiteral("bash"), starter + startArgs(port));
    ASSERT_TRUE(start.ok) << start.output.toStdString();
    const pid_t pid = serverPid();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(QTest::qWaitFor([pid] { return !processRuns(pid); }, kOrphanStopLimitMs));
}

TEST_F(ServerScripts, APortAnotherProgramHoldsIsTheReasonKeptForTheEndOfTheRun)
{
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    const ScriptRun start = run(QStringLiteral("bash"), startArgs(other.serverPort()));
    EXPECT_FALSE(start.ok);

    const QString reason = fileText(m_dir + QStringLiteral(".start-failed"));
    EXPECT_TRUE(reason.contains(QStringLiteral("something already listens on 127.0.0.1:%1").arg(other.serverPort())))
        << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("VDZ_TEST_DB_PORT"))) << reason.toStdString();
}

} // namespace
