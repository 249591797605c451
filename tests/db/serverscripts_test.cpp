// The scripts that start and stop the suite's throwaway MariaDB, on a
// server of their own in a folder of their own: a clone with a long path,
// a run whose ctest is killed, a port another program holds; and the test
// script stopped by Ctrl-C.
#include "support/freeport.h"
#include "support/socketfolder.h"
#include "support/testdb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

namespace {

constexpr int kScriptLimitMs = 180000;
constexpr int kStopLimitMs = 60000;
// The watcher looks once a second; the rest is the server's own shutdown.
constexpr int kOrphanStopLimitMs = 30000;
// A stop ends a server within seconds, one that does not end by itself
// too; widely bounded, where a stop used to wait a minute for one.
constexpr qint64 kQuickStopLimitMs = 30000;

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

void writeFile(const QString &path, const QByteArray &text, QFileDevice::Permissions extra = {})
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    f.setPermissions(f.permissions() | extra);
}

// The bytes of a socket path a server uses in place: past them the scripts
// choose a short one elsewhere (a socket path may have 107).
constexpr int kSocketPathBytes = 100;

// A folder of Korean letters in ROOT whose server's socket path stays within
// kSocketPathBytes characters (when ROOT leaves room) but passes 107 bytes,
// as under a Korean desktop's folder.
QString koreanFolderIn(const QString &root)
{
    const QString letters = QStringLiteral("바탕화면");
    QString folder;
    const auto socketPath = [&] { return root + u'/' + folder + QStringLiteral("/test-mariadb/mysqld.sock"); };
    while (socketPath().size() < kSocketPathBytes || socketPath().toUtf8().size() <= 107)
        folder += letters.at(folder.size() % letters.size());
    return folder;
}

// Server folders whose socket path in them would pass the 108 bytes a
// socket path may have, as in a clone of a long path; stopped and removed
// at the end whatever the test did.
class ServerScripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        useFolder(QString(90, QLatin1Char('x')));
    }
    void TearDown() override
    {
        for (const QString &dir : std::as_const(m_used))
            run(script("stop-server.sh"), {dir});
    }

    // The server's folder from now on: test-mariadb in FOLDER in the root.
    void useFolder(const QString &folder)
    {
        const QString in = m_root.filePath(folder);
        ASSERT_TRUE(QDir().mkpath(in));
        m_dir = in + QStringLiteral("/test-mariadb");
        m_used.append(m_dir);
        ASSERT_GT((m_dir + QStringLiteral("/mysqld.sock")).toUtf8().size(), 107);
    }

    QStringList startArgs(quint16 port) const
    {
        return {script("start-server.sh"), m_dir, QString::number(port), QStringLiteral("vdztest"),
                QStringLiteral("pw")};
    }
    pid_t serverPid() const { return fileText(m_dir + QStringLiteral("/server.pid")).toInt(); }

    // Short, so a Korean folder in it can stay within kSocketPathBytes
    // characters.
    QTemporaryDir m_root{QDir::tempPath() + QStringLiteral("/ss-XXXXXX")};
    QString m_dir;
    QStringList m_used;
};

TEST_F(ServerScripts, AFolderPathTooLongForASocketGetsAShortSocketThatTheStopRemoves)
{
    struct Case {
        const char *name;
        QString folder;
    };
    const Case cases[] = {
        {"a long folder path", QString(90, QLatin1Char('x'))},
        {"a folder of Korean letters, more bytes than characters", koreanFolderIn(m_root.path())},
        // Installed through a link, as its blanks and brackets would split
        // or match in the install script.
        {"folders named as a desktop names them, signs and all",
         QStringLiteral("새 폴더 (2)/최신 버전 [1] & 'q' $x {b} 100%/") + QString(40, QLatin1Char('x'))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        useFolder(c.folder);
        const quint16 port = freeLoopbackPort();
        ASSERT_NE(port, 0);
        const ScriptRun start = run(QStringLiteral("bash"), startArgs(port));
        ASSERT_TRUE(start.ok) << start.output.toStdString();

        const QString socket = fileText(m_dir + QStringLiteral("/socket"));
        EXPECT_LE(socket.toUtf8().size(), 107) << socket.toStdString();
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
}

// The rule itself, shared with scripts/run.sh, on paths that do not depend
// on where the clone is.
TEST(ServerSocketPath, IsMeasuredInBytes)
{
    const QString fallback = QStringLiteral("/tmp/short.sock");
    struct Case {
        const char *name;
        QString path;
        bool kept;
    };
    const Case cases[] = {
        {"a short path", QStringLiteral("/home/kim/vadidezu/build/sanitize/test-mariadb/mysqld.sock"), true},
        // 67 characters, 127 bytes
        {"Korean letters", QStringLiteral("/home/kim/") + QStringLiteral("바탕화면").repeated(7)
                               + QStringLiteral("바탕/vadidezu/build/mysqld.sock"),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ScriptRun r = run(QStringLiteral("bash"),
                                {QStringLiteral("-c"), QStringLiteral(". \"$1\"; socket_path_within_limit \"$2\" \"$3\""),
                                 QStringLiteral("rule"),
                                 TestDatabase::sourceDir() + QStringLiteral("/scripts/socket-path.sh"), c.path,
                                 fallback});
        ASSERT_TRUE(r.ok) << r.output.toStdString();
        EXPECT_EQ(r.output.trimmed().toStdString(), (c.kept ? c.path : fallback).toStdString());
    }
}

// ctest killed (SIGKILL) cannot run the stop: the server goes when the
// process that started it is gone.
TEST_F(ServerScripts, TheServerStopsWhenTheProcessThatStartedItIsGone)
{
    const quint16 port = freeLoopbackPort();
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

// A server stopped in the first moments of its start may take the signal
// and then never end by itself. The stop ends it within seconds all the
// same, and removes its socket: shown every time by a stand-in that
// ignores the stop, now and then by a real server stopped as it starts.
TEST_F(ServerScripts, AServerThatDoesNotEndAtTheStopIsEndedWithinSeconds)
{
    enum class Server { IgnoresTheStop, StoppedAsItStarts };
    const struct {
        const char *name;
        Server server;
    } cases[] = {
        {"a server that ignores the stop", Server::IgnoresTheStop},
        {"a real server stopped as it starts", Server::StoppedAsItStarts},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        useFolder(QStringLiteral("stop%1-").arg(++n) + QString(90, QLatin1Char('x')));
        QProcess server;
        if (c.server == Server::IgnoresTheStop) {
            // Its command line names the folder as a server's does; it reads
            // a pipe nobody writes.
            ASSERT_TRUE(QDir().mkpath(m_dir));
            const QString socket = m_root.filePath(QStringLiteral("stand-in.sock"));
            writeFile(socket, "");
            writeFile(m_dir + QStringLiteral("/socket"), socket.toLocal8Bit());
            server.setChildProcessModifier([] { ::signal(SIGTERM, SIG_IGN); });
            server.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("read -r _"),
                                                 QStringLiteral("mariadbd"), QStringLiteral("--datadir=") + m_dir
                                                     + QStringLiteral("/data")});
            ASSERT_TRUE(server.waitForStarted());
            writeFile(m_dir + QStringLiteral("/server.pid"), QByteArray::number(server.processId()));
        } else {
            const quint16 port = freeLoopbackPort();
            ASSERT_NE(port, 0);
            server.start(QStringLiteral("bash"), startArgs(port));
            // Once the server runs (its pid is written as it is started).
            const QByteArray folder = QFile::encodeName(QStringLiteral("--datadir=") + m_dir + QStringLiteral("/data"));
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(serverPid()));
                    return (serverPid() > 0 && cmdline.open(QIODevice::ReadOnly)
                            && cmdline.readAll().split('\0').contains(folder))
                           || server.state() == QProcess::NotRunning;
                },
                kScriptLimitMs));
        }
        const pid_t pid = serverPid();
        ASSERT_GT(pid, 0) << server.readAll().toStdString();
        const QString socket = fileText(m_dir + QStringLiteral("/socket"));
        ASSERT_FALSE(socket.isEmpty());

        QElapsedTimer t;
        t.start();
        EXPECT_TRUE(run(script("stop-server.sh"), {m_dir}).ok);
        EXPECT_LT(t.elapsed(), kQuickStopLimitMs);
        EXPECT_FALSE(processRuns(pid));
        EXPECT_FALSE(QFile::exists(socket)) << socket.toStdString();
        server.waitForFinished(kScriptLimitMs);
    }
}

// scripts/local-database.sh leaves its server running in a session of its
// own. Run for a test (tests/db/local-database.sh), the server goes with
// the test, also when the test goes while the script is still starting
// it: stopped by Ctrl-C together with the script (SIGINT to their group),
// or killed alone.
TEST_F(ServerScripts, ALocalDatabaseStartedForATestGoesWithTheTestAlsoWhileItStarts)
{
    const struct {
        const char *name;
        bool group;
        int signal;
    } stops[] = {
        {"Ctrl-C", true, SIGINT},
        {"the test killed alone", false, SIGKILL},
    };
    for (const auto &stop : stops) {
        SCOPED_TRACE(stop.name);
        const SocketFolder state(QByteArray("/mariadb/mysqld.sock").size());
        ASSERT_TRUE(state.isValid());
        const QString dir = state.path() + QStringLiteral("/mariadb");
        const auto servers = [&] {
            const ScriptRun r = run(QStringLiteral("bash"), {QStringLiteral("-c"),
                                                             QStringLiteral(". \"$1\"; servers_in_folder \"$2\""),
                                                             QStringLiteral("servers"), script("server-lib.sh"), dir});
            return r.output.split(u'\n', Qt::SkipEmptyParts);
        };
        const quint16 port = freeLoopbackPort();
        ASSERT_NE(port, 0);
        // A shell of its own, in a group of its own, stands in for the test.
        QProcess test;
        test.setProcessChannelMode(QProcess::MergedChannels);
        test.setChildProcessModifier([] { ::setpgid(0, 0); });
        test.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("bash \"$@\"; status=$?; exit $status"),
                                            QStringLiteral("test"), script("local-database.sh"), state.path(),
                                            QString::number(port)});
        ASSERT_TRUE(test.waitForStarted());
        // Stopped once its server runs, before the script has set it up.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !servers().isEmpty() || test.state() == QProcess::NotRunning; },
                                    kScriptLimitMs));
        const QStringList started = servers();
        ASSERT_EQ(started.size(), 1) << test.readAll().toStdString();
        const pid_t pid = started.value(0).toInt();
        const QString socket = dir + QStringLiteral("/mysqld.sock");

        ASSERT_EQ(::kill(stop.group ? -pid_t(test.processId()) : pid_t(test.processId()), stop.signal), 0);
        // Its socket goes once it has.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !processRuns(pid) && !QFile::exists(socket); }, kOrphanStopLimitMs))
            << "server running: " << processRuns(pid);
        test.waitForFinished(kScriptLimitMs);
        if (processRuns(pid))
            ::kill(pid, SIGKILL);
    }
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

// scripts/test.sh stopped part way, in a clone of its own: the scripts it
// runs copied there, installing and building stood in for by commands that
// do nothing (or, the one STOP_IN names, say so and wait to be stopped), and
// the real ctest running one test that waits to be stopped.
class TestScriptStop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(m_runtime.isValid());
        const QString src = TestDatabase::sourceDir();
        for (const char *file :
             {"scripts/test.sh", "scripts/install-deps.sh", "scripts/socket-path.sh", "scripts/cmake-root.sh",
              "tests/db/start-server.sh", "tests/db/stop-server.sh", "tests/db/server-lib.sh", "tests/db/stop-run.sh"}) {
            const QString to = clone() + u'/' + QString::fromLatin1(file);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(to).path()));
            ASSERT_TRUE(QFile::copy(src + u'/' + QString::fromLatin1(file), to)) << file;
        }
        // Its ctest's pid, then the test folder the script clears: the test
        // runs.
        ASSERT_TRUE(QDir().mkpath(build()));
        writeFile(build() + QStringLiteral("/CTestTestfile.cmake"),
                  "add_test(waits sh -c \"echo $PPID >ctest.pid && mkdir test-tmp && exec sleep 120\")\n");
        // The install of a test server is the real one unless it is to wait.
        // (dpkg-query knows no package here, so the install goes on to apt-get.)
        const QString install = QStandardPaths::findExecutable(QStringLiteral("mariadb-install-db"));
        for (const char *name : {"dpkg-query", "apt-get", "cmake", "mariadb-install-db"})
            writeProgram(bin() + u'/' + QString::fromLatin1(name),
                         "#!/bin/sh\n"
                         "if [ \"${STOP_IN:-}\" = \"${0##*/}\" ]; then\n"
                         "  : >\"$STOP_IN_MARK\"\n"
                         "  exec sleep 120\n"
                         "fi\n"
                         + (qstrcmp(name, "mariadb-install-db") == 0 && !install.isEmpty()
                                ? "exec \"" + QFile::encodeName(install) + "\" \"$@\"\n"
                                : QByteArray("exit 0\n")));
        writeProgram(bin() + QStringLiteral("/sudo"), "#!/bin/sh\nexec \"$@\"\n");
    }
    void TearDown() override
    {
        // Whatever the script left in its group (a test whose ctest was
        // stopped alone).
        if (m_group > 0)
            ::kill(-m_group, SIGKILL);
    }

    // Runs the script in a group of its own, as a terminal runs a command;
    // the stand-in named stopIn waits to be stopped.
    void start(QProcess &p, const char *stopIn, bool ignoreSigint = false)
    {
        p.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), bin() + u':' + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("STOP_IN"), QString::fromLatin1(stopIn ? stopIn : ""));
        env.insert(QStringLiteral("STOP_IN_MARK"), stepWaits());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        p.setProcessEnvironment(env);
        p.setChildProcessModifier([ignoreSigint] {
            ::setpgid(0, 0);
            ::signal(SIGINT, ignoreSigint ? SIG_IGN : SIG_DFL);
        });
        p.start(QStringLiteral("bash"), {clone() + QStringLiteral("/scripts/test.sh")});
        if (p.waitForStarted(kStopLimitMs))
            m_group = static_cast<pid_t>(p.processId());
    }
    // Until `reached` exists or the run has ended.
    static bool reaches(QProcess &p, const QString &reached, int limitMs = kStopLimitMs)
    {
        return QTest::qWaitFor([&] { return QFile::exists(reached) || p.state() == QProcess::NotRunning; }, limitMs)
               && QFile::exists(reached);
    }
    // The blank-free links of server installs in the run's folder.
    QStringList installLinks() const
    {
        QStringList links =
            QDir(runtimeDir()).entryList({QStringLiteral("vdz-install-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
        links.sort();
        return links;
    }

    QString clone() const { return m_root.filePath(QStringLiteral("clone")); }
    // Short and plain, as a desktop's /run/user/UID is, whatever the
    // clone's path: the run's servers fall back to it for their sockets and
    // their installs' links.
    QString runtimeDir() const { return m_runtime.path(); }
    QString build() const { return clone() + QStringLiteral("/build/sanitize"); }
    QString bin() const { return m_root.filePath(QStringLiteral("bin")); }
    QString stepWaits() const { return m_root.filePath(QStringLiteral("step-waits")); }
    static void writeProgram(const QString &path, const QByteArray &text)
    {
        writeFile(path, text, QFileDevice::ExeOwner);
    }

    QTemporaryDir m_root;
    SocketFolder m_runtime{QByteArray("/vdz-test-4294967295-65535.sock").size(), true};
    pid_t m_group = 0;
};

TEST_F(TestScriptStop, ACtrlCSaysTheRunWasStoppedEndsWith130AndClearsUp)
{
    enum class To { Group, CtestAlone };
    struct Case {
        const char *name;
        bool startedIgnoringSigint;
        To to;
        const char *stopIn; // the stand-in that waits; none: the tests
    };
    const Case cases[] = {
        {"Ctrl-C in a terminal", false, To::Group, nullptr},
        // A shell without job control starts a background job so.
        {"a run started with SIGINT ignored", true, To::Group, nullptr},
        {"SIGINT to ctest alone", false, To::CtestAlone, nullptr},
        {"Ctrl-C during the install", false, To::Group, "apt-get"},
        {"Ctrl-C during the build", false, To::Group, "cmake"},
        {"Ctrl-C during the build of a run started with SIGINT ignored", true, To::Group, "cmake"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess p;
        start(p, c.stopIn, c.startedIgnoringSigint);
        ASSERT_GT(m_group, 0);
        const QString running = build() + QStringLiteral("/test-tmp");
        const QString reached = c.stopIn ? stepWaits() : running;
        ASSERT_TRUE(reaches(p, reached)) << p.readAll().toStdString();

        pid_t ctest = 0;
        if (c.to == To::CtestAlone) {
            ctest = fileText(build() + QStringLiteral("/ctest.pid")).toInt();
            ASSERT_GT(ctest, 0);
        }
        ASSERT_EQ(::kill(c.to == To::Group ? -m_group : ctest, SIGINT), 0);
        ASSERT_TRUE(p.waitForFinished(kStopLimitMs));
        const QString output = QString::fromLocal8Bit(p.readAll());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(p.exitCode(), 130) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("== stopped =="))) << output.toStdString();
        EXPECT_FALSE(QFile::exists(running));
        if (c.stopIn) {
            EXPECT_FALSE(output.contains(QStringLiteral("== tests"))) << "the run went on: " << output.toStdString();
        }
        ::kill(-m_group, SIGKILL);
        m_group = 0;
        QFile::remove(build() + QStringLiteral("/ctest.pid"));
        QFile::remove(stepWaits());
    }
}

// What a run's tests started goes with a stop, wherever it went: a test's
// own server (its socket outside the build, where a long path puts it), a
// process in a session of its own (as scripts/local-database.sh starts its
// server), one stopped (as a frozen till stops itself), one that ignores
// SIGINT and SIGTERM; and the link to a folder of the tests that a killed
// test leaves (tests/support/socketfolder.h). Within seconds, where a stop
// once waited a minute for a server that had just started.
TEST_F(TestScriptStop, AStopEndsEveryProcessOfTheRunAndLeavesNothingOutsideTheBuild)
{
    const quint16 port = freeLoopbackPort();
    ASSERT_NE(port, 0);
    writeFile(build() + QStringLiteral("/CTestTestfile.cmake"), "add_test(leaves bash leaves.sh)\n");
    writeFile(build() + QStringLiteral("/leaves.sh"),
              "set -e\n"
              "echo $PPID >ctest.pid\n"
              "clone=$(cd ../.. && pwd)\n"
              "server=$PWD/test-tmp/" + QByteArray(90, 'x') + "/server\n"
              "mkdir -p test-tmp\n"
              "bash \"$clone/tests/db/start-server.sh\" \"$server\" " + QByteArray::number(port) + " vdztest pw >/dev/null\n"
              "echo \"$server\" >server\n"
              "setsid sleep 300 </dev/null >/dev/null 2>&1 &\n"
              "echo $! >leftovers\n"
              "sh -c 'kill -STOP $$; exec sleep 300' &\n"
              "echo $! >>leftovers\n"
              "(trap '' INT TERM; exec sleep 300) &\n"
              "echo $! >>leftovers\n"
              "mkdir test-tmp/linked\n"
              "ln -s \"$PWD/test-tmp/linked\" \"$XDG_RUNTIME_DIR/vdz-link-stopped\"\n"
              ": >ready\n"
              "exec sleep 300\n");
    const QString link = runtimeDir() + QStringLiteral("/vdz-link-stopped");
    ASSERT_TRUE(QDir().mkpath(runtimeDir()));
    const struct {
        const char *name;
        bool toCtestAlone;
    } stops[] = {
        {"Ctrl-C in a terminal", false},
        {"SIGINT to ctest alone", true},
    };
    for (const auto &stop : stops) {
        SCOPED_TRACE(stop.name);
        QProcess p;
        start(p, nullptr);
        ASSERT_GT(m_group, 0);
        ASSERT_TRUE(reaches(p, build() + QStringLiteral("/ready"), kScriptLimitMs)) << p.readAll().toStdString();
        QList<pid_t> left;
        for (const QString &pid : fileText(build() + QStringLiteral("/leftovers")).split(u'\n'))
            left << pid.toInt();
        const QString server = fileText(build() + QStringLiteral("/server"));
        left << fileText(server + QStringLiteral("/server.pid")).toInt();
        ASSERT_EQ(left.size(), 4);
        for (const pid_t pid : left)
            ASSERT_TRUE(processRuns(pid)) << pid;
        const QString socket = fileText(server + QStringLiteral("/socket"));
        ASSERT_TRUE(QFile::exists(socket)) << socket.toStdString();
        ASSERT_FALSE(socket.startsWith(build())) << socket.toStdString();
        ASSERT_TRUE(QFileInfo(link).isSymLink());

        QElapsedTimer t;
        t.start();
        const pid_t to = stop.toCtestAlone ? fileText(build() + QStringLiteral("/ctest.pid")).toInt() : -m_group;
        ASSERT_EQ(::kill(to, SIGINT), 0);
        ASSERT_TRUE(p.waitForFinished(kStopLimitMs));
        EXPECT_LT(t.elapsed(), kQuickStopLimitMs);
        const QString output = QString::fromLocal8Bit(p.readAll());
        EXPECT_EQ(p.exitCode(), 130) << output.toStdString();
        for (const pid_t pid : left) {
            EXPECT_FALSE(processRuns(pid)) << pid << " " << fileText(QStringLiteral("/proc/%1/cmdline").arg(pid)).toStdString();
            if (processRuns(pid))
                ::kill(pid, SIGKILL);
        }
        EXPECT_FALSE(QFile::exists(socket));
        EXPECT_FALSE(QFileInfo(link).isSymLink());
        EXPECT_FALSE(QFile::exists(build() + QStringLiteral("/test-tmp")));
        ::kill(-m_group, SIGKILL);
        m_group = 0;
        for (const char *file : {"ready", "ctest.pid", "leftovers", "server"})
            QFile::remove(build() + u'/' + QString::fromLatin1(file));
    }
}

// Stopped while the test server is installed for a clone whose path has a
// blank (the install goes through a link without blanks, made for the
// script's run): the link goes with the run. A run killed outright runs no
// clean-up of its own; the next run removes what it left, and only that.
TEST_F(TestScriptStop, AStopDuringAServersInstallLeavesNoLinkBehind)
{
    const quint16 port = freeLoopbackPort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(QDir().mkpath(runtimeDir()));
    const QString server = build() + QStringLiteral("/test-mariadb 1");
    writeFile(build() + QStringLiteral("/CTestTestfile.cmake"),
              QStringLiteral("add_test(server bash \"%1/tests/db/start-server.sh\" \"%2\" %3 vdztest pw)\n")
                  .arg(clone(), server)
                  .arg(port)
                  .toLocal8Bit()
                  .constData());
    // Stopped at the install, the link to the server's folder is there.
    const auto runToTheInstall = [&](QProcess &p) {
        start(p, "mariadb-install-db");
        ASSERT_GT(m_group, 0);
        ASSERT_TRUE(reaches(p, stepWaits())) << p.readAll().toStdString();
        QFile::remove(stepWaits());
    };
    const auto linkOf = [&](const QString &name) {
        return QFileInfo(runtimeDir() + u'/' + name + QStringLiteral("/d")).symLinkTarget();
    };
    const struct {
        const char *name;
        int signal;
        int exitCode;
    } stops[] = {
        {"Ctrl-C during the install", SIGINT, 130},
        {"a kill (SIGTERM) during the install", SIGTERM, 143},
        {"the terminal closed during the install", SIGHUP, 143},
    };
    for (const auto &stop : stops) {
        SCOPED_TRACE(stop.name);
        QProcess p;
        runToTheInstall(p);
        ASSERT_EQ(installLinks().size(), 1);
        EXPECT_EQ(linkOf(installLinks().value(0)), server);
        ASSERT_EQ(::kill(-m_group, stop.signal), 0);
        ASSERT_TRUE(p.waitForFinished(kStopLimitMs));
        const QString output = QString::fromLocal8Bit(p.readAll());
        EXPECT_EQ(p.exitCode(), stop.exitCode) << output.toStdString();
        EXPECT_EQ(installLinks(), QStringList());
        ::kill(-m_group, SIGKILL);
        m_group = 0;
    }

    QString killed;
    {
        SCOPED_TRACE("killed outright during the install");
        QProcess p;
        runToTheInstall(p);
        ASSERT_EQ(::kill(-m_group, SIGKILL), 0);
        ASSERT_TRUE(p.waitForFinished(kStopLimitMs));
        m_group = 0;
        ASSERT_EQ(installLinks().size(), 1) << "nothing of the run could clean up";
        killed = installLinks().value(0);
    }

    // Beside it: links of an older script, whose names tell no owner (one
    // over an hour old, one fresh), and one whose script still runs.
    const QString olderStale = QStringLiteral("vdz-install-AbCdEf");
    const QString olderFresh = QStringLiteral("vdz-install-GhIjKl");
    const QStringList stat = fileText(QStringLiteral("/proc/self/stat")).section(QStringLiteral(") "), -1).split(u' ');
    ASSERT_GT(stat.size(), 20);
    const QString running = QStringLiteral("vdz-install-%1-%2-MnOpQr").arg(::getpid()).arg(stat.at(19));
    for (const QString &name : {olderStale, olderFresh, running})
        ASSERT_TRUE(QDir(runtimeDir()).mkdir(name));
    const timespec hoursAgo[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(runtimeDir() + u'/' + olderStale).constData(), hoursAgo, 0), 0);
    {
        SCOPED_TRACE("the next run");
        QProcess p;
        runToTheInstall(p);
        QStringList links = installLinks();
        EXPECT_FALSE(links.contains(killed)) << links.join(u' ').toStdString();
        EXPECT_FALSE(links.contains(olderStale)) << links.join(u' ').toStdString();
        for (const QString &name : {olderFresh, running})
            links.removeOne(name);
        EXPECT_EQ(links.size(), 1) << "its own: " << links.join(u' ').toStdString();
        ASSERT_EQ(::kill(-m_group, SIGINT), 0);
        ASSERT_TRUE(p.waitForFinished(kStopLimitMs));
        EXPECT_EQ(p.exitCode(), 130);
        QStringList kept{olderFresh, running};
        kept.sort();
        EXPECT_EQ(installLinks(), kept);
        ::kill(-m_group, SIGKILL);
        m_group = 0;
    }
}

} // namespace
