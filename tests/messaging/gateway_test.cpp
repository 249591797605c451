/*
 * Runs the gateway code against the build's test gateway library. The fixture's configuration file
 * sets how that library behaves, and the library logs each call to a file the tests read back. The
 * tests cover four areas. The first is loading: a missing file, a missing entry point, relative
 * names and the default path. The second is login sessions: success, refusal counting, a failed
 * status query, and keeping passwords out of the log. The third is submit and report callbacks
 * that arrive on other threads, including after the send window is gone. The fourth is the
 * library's answer thread ending at unbind and at unload. The fixture counts the terminate
 * handler's calls and records message boxes in place of showing them.
 */
#include "gatewayfixture.h"

#include "messaging/accountqueries.h"
#include "messaging/loginsession.h"
#include "messaging/messagesender.h"
#include "messaging/modzintaro.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

#include <cstdio>
#include <thread>

namespace messaging::testing {
namespace {

using LoginResult = LoginSession::Result;

// An empty subclass only gives the loading tests a name of their own.
class GatewayLoadTest : public GatewayTest {};

// A missing file and a library without an entry point each call the terminate handler once. Each
// shows a box naming what was missing: the full path in the first case, the entry point's name in
// the second.
TEST_F(GatewayLoadTest, MissingLibraryOrEntryPointIsNamedAndEndsTheProgram)
{
    // A library that is not there.
    GatewayLibrary::instance().setPath(m_dir.filePath(QStringLiteral("x_msggate_r.so")));
    EXPECT_FALSE(BindGateway());
    EXPECT_EQ(terminated, 1);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_TRUE(boxes->lastText().contains(m_dir.filePath(QStringLiteral("x_msggate_r.so"))));

    // A library without the entry points: the C library itself.
    Dl_info info{};
    // dladdr reports the file that holds printf, which is the loaded C library; that library has
    // none of the gateway's entry points.
    ASSERT_NE(dladdr(reinterpret_cast<void *>(&std::printf), &info), 0);
    GatewayLibrary::instance().setPath(QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath());
    // The first gateway call after the new path needs fn_x_money_status, does not find it, and
    // ends the program a second time.
    EXPECT_FALSE(zintaro_money_status_ex());
    EXPECT_EQ(terminated, 2);
    EXPECT_TRUE(boxes->lastText().contains(QStringLiteral("fn_x_money_status")));
}

// What the absolute path keeps off: a library of the gateway's name planted
// in the current folder. A loader told to search there (LD_LIBRARY_PATH
// holding "." or that folder, as a careless set-up may have it) would load
// a relative name from it; the name is refused before the loader is asked.
// The probe runs in a process of its own, as the loader reads its search
// path when a process starts.
TEST_F(GatewayLoadTest, ARelativeNameIsNeverLoadedFromTheCurrentFolder)
{
    QTemporaryDir here;
    ASSERT_TRUE(here.isValid());
    const QString planted = here.filePath(QStringLiteral("x_msggate_r.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MSGGATE_LIBRARY_PATH), planted));
    // These are the probe's output lines when it refuses a relative name: the terminate handler's
    // "ended", then "bound 0", then the box naming the file.
    const QStringList refused{QStringLiteral("ended"), QStringLiteral("bound 0"),
                              QStringLiteral("box 파일을 찾을 수 없습니다: x_msggate_r.so")};
    const struct {
        const char *name;
        QString path;
        QString searched; // LD_LIBRARY_PATH's first entry
        QStringList out;
        int binds; // calls the stand-in logged
    } cases[] = {
        {"a relative name, \".\" searched", QStringLiteral("x_msggate_r.so"), QStringLiteral("."), refused, 0},
        {"a relative name, its folder searched", QStringLiteral("x_msggate_r.so"), here.path(), refused, 0},
        // The planted copy is a working library: named in full, it binds.
        {"the same copy by its absolute path", planted, QStringLiteral("."), {QStringLiteral("bound 1")}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The log is cleared for each case, so the bind count belongs to that case alone.
        QFile::remove(logPath());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString before = env.value(QStringLiteral("LD_LIBRARY_PATH"));
        // The case's folder goes before any inherited entries, so the loader would search it
        // first.
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), before.isEmpty() ? c.searched : c.searched + u':' + before);
        // The child reads the same configuration, so its library logs into this test's log file.
        env.insert(QStringLiteral("MSGGATE_CONFIG"), configPath());
        QProcess probe;
        probe.setProcessEnvironment(env);
        // The working directory is the folder holding the planted copy, so "." means that folder.
        probe.setWorkingDirectory(here.path());
        probe.start(QStringLiteral(GATEWAY_LOAD_PROBE), {c.path});
        ASSERT_TRUE(probe.waitForFinished(120000)) << probe.errorString().toStdString();
        ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
        const QStringList out =
            QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // Joining the lines with '|' compares the whole output at once and shows any mismatch in
        // one message, along with the probe's error output.
        EXPECT_EQ(out.join(u'|').toStdString(), c.out.join(u'|').toStdString())
            << probe.readAllStandardError().toStdString();
        EXPECT_EQ(calls(QStringLiteral("fn_x_bind")).size(), c.binds);
    }
}

// The default is the library's file name, placed beside the running executable.
TEST_F(GatewayLoadTest, DefaultPathIsBesideTheProgram)
{
    EXPECT_EQ(GatewayLibrary::defaultPath(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/x_msggate_r.so"));
}

class LoginSessionTest : public GatewayTest {};

TEST_F(LoginSessionTest, SuccessReadsStatusAndSenderAndUnbinds)
{
    // A nonzero starting value shows that the status query overwrites it with the account's
    // status=0.
    g_nPartnerStatus = 3;
    LoginSession session;
    EXPECT_EQ(session.logIn(QStringLiteral("demo"), QStringLiteral("demo1234")), LoginResult::Accepted);
    EXPECT_TRUE(session.loginSucceeded());
    EXPECT_EQ(g_nPartnerStatus, 0);
    // The sender number comes from the account's sender line in the fixture's configuration.
    EXPECT_EQ(g_sUserInfo4, QStringLiteral("0212345678"));
    EXPECT_EQ(g_sAgentCode, QStringLiteral("51847zzzzzzz"));
    EXPECT_TRUE(boxes->shown.isEmpty());

    QStringList ops;
    for (const LoggedCall &c : calls())
        ops << c.operation;
    // A successful login makes exactly these four calls in this order, so it unbinds once it has
    // read the status and the user's information.
    EXPECT_EQ(ops, (QStringList{QStringLiteral("fn_x_bind"), QStringLiteral("fn_x_money_status"),
                                QStringLiteral("fn_x_user_info"), QStringLiteral("fn_x_unbind")}));
    const LoggedCall status = calls(QStringLiteral("fn_x_money_status")).first();
    EXPECT_EQ(status.fields.value(QStringLiteral("agent")), QStringLiteral("51847zzzzzzz"));
    EXPECT_EQ(status.fields.value(QStringLiteral("client")), QStringLiteral("127.0.0.1"));
}

// The refusal counter spans calls on the same session, and a refusal for an unknown user also
// counts. The third refusal returns RefusedLast and adds a final box after its own refusal box.
TEST_F(LoginSessionTest, ThreeRefusalsEndTheLogin)
{
    LoginSession session;
    const QString refused = QStringLiteral("사용자 아이디와 암호가 일치하지 않습니다.");
    EXPECT_EQ(session.logIn(QStringLiteral("demo"), QStringLiteral("wrong")), LoginResult::Refused);
    EXPECT_EQ(session.logIn(QStringLiteral("nobody"), QStringLiteral("demo1234")), LoginResult::Refused);
    EXPECT_EQ(boxes->texts(), QStringList({refused, refused}));
    EXPECT_EQ(session.logIn(QStringLiteral("demo"), QStringLiteral("x")), LoginResult::RefusedLast);
    EXPECT_EQ(boxes->texts(),
              QStringList({refused, refused, refused, QStringLiteral("3회이상 일치하지 않아 프로그램이 종료됩니다.")}));
    EXPECT_EQ(boxes->shown.last().title, QStringLiteral("로그인"));
    EXPECT_FALSE(session.loginSucceeded());
    // Every attempt unbinds, refused or not.
    EXPECT_EQ(calls(QStringLiteral("fn_x_unbind")).size(), 3);
}

TEST_F(LoginSessionTest, SuccessAfterARefusalAndAFailedStatusQuery)
{
    LoginSession session;
    // An earlier refusal on the same session does not stop a later correct password from being
    // accepted.
    EXPECT_EQ(session.logIn(QStringLiteral("demo"), QStringLiteral("bad")), LoginResult::Refused);
    EXPECT_EQ(session.logIn(QStringLiteral("demo"), QStringLiteral("demo1234")), LoginResult::Accepted);

    // money_status=0 in the account section makes the status query fail. The login still counts as
    // succeeded, but the partner status keeps its earlier value of 3.
    writeConfig({}, QStringLiteral("money_status=0"));
    LoginSession second;
    g_nPartnerStatus = 3;
    EXPECT_EQ(second.logIn(QStringLiteral("demo"), QStringLiteral("demo1234")), LoginResult::StatusFailed);
    EXPECT_TRUE(second.loginSucceeded());
    EXPECT_NE(g_nPartnerStatus, 0);
}

TEST_F(LoginSessionTest, NoPasswordInTheCallLog)
{
    LoginSession session;
    session.logIn(QStringLiteral("demo"), QStringLiteral("demo1234"));
    session.logIn(QStringLiteral("demo"), QStringLiteral("s3cret-typo"));
    // The log is read as raw bytes, so the check covers every field and escape, not only the
    // parsed fields.
    const QByteArray log = rawLog();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_FALSE(log.contains("demo1234"));
    EXPECT_FALSE(log.contains("s3cret-typo"));
}

// The callbacks reach the send state from any thread, and not after the
// sender (the send window) is gone.
class CallbackTest : public GatewayTest {};

// The callbacks run on a thread of their own. Joining it before reading results makes the thread's
// writes visible here.
TEST_F(CallbackTest, FromAnotherThreadSetsTheFlagAndPostsTheBox)
{
    auto sender = std::make_unique<MessageSender>();
    sender->m_bSubmitSucc = false;
    int results[2] = {};
    std::thread t([&] {
        // A zero fourth argument makes the submit callback set the flag and return 1. The report
        // callback, given 9 as its seventh argument, also returns 1 but posts the box "callbackrep
        // err: 9".
        results[0] = SubmitCallback(1, 1, 1, 0, 0, 0);
        results[1] = ReportCallback(1, 1, 1, 0, 0, 0, 9, 0, 0, 0, 0);
    });
    t.join();
    EXPECT_EQ(results[0], 1);
    EXPECT_EQ(results[1], 1);
    EXPECT_TRUE(sender->m_bSubmitSucc);
    // The box waits for the window thread.
    EXPECT_TRUE(boxes->shown.isEmpty());
    // The boxes are posted to the main thread's event queue and appear only when events are
    // processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("callbackrep err: 9")});

    // A nonzero code (42) makes the callback return 0, clear the flag, and post "callback err:
    // 42".
    std::thread t2([&] { results[0] = SubmitCallback(1, 1, 1, 42, 0, 0); });
    t2.join();
    EXPECT_EQ(results[0], 0);
    EXPECT_FALSE(sender->m_bSubmitSucc);
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes->lastText(), QStringLiteral("callback err: 42"));
}

TEST_F(CallbackTest, AfterTheWindowClosedIsDropped)
{
    auto sender = std::make_unique<MessageSender>();
    std::thread t([] { SubmitCallback(1, 1, 1, 5, 0, 0); });
    t.join();
    // The sender is destroyed while the first callback's box is still queued. Processing events
    // afterwards shows nothing, and callbacks that arrive after that are dropped as well.
    sender.reset(); // closed before its box could be shown
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes->shown.isEmpty());

    std::thread late([] {
        SubmitCallback(1, 1, 1, 5, 0, 0);
        ReportCallback(1, 1, 1, 0, 0, 0, 3, 0, 0, 0, 0);
    });
    late.join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes->shown.isEmpty());
}

} // namespace
} // namespace messaging::testing

namespace messaging::testing {
namespace {

// Threads of this process that the stand-in started for its answers.
int answerThreads()
{
    // Counts this process's threads whose /proc/self/task/<id>/comm entry holds the name
    // "msggate-answers".
    int n = 0;
    for (const QFileInfo &task : QDir(QStringLiteral("/proc/self/task")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(task.filePath() + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "msggate-answers")
            ++n;
    }
    return n;
}

class StandInTest : public GatewayTest {
protected:
    // Submits one message for one recipient straight through the library, without the send window.
    // It returns true only if the library returns 1.
    bool submitOne()
    {
        SubmitValues v;
        v.typeCode = 1;
        v.userId = g_sUserID;
        v.sequence = 1;
        v.recipientCount = 1;
        v.recipients = QStringLiteral("unknown:01012345678;");
        v.message = QStringLiteral("문자");
        return GatewayLibrary::instance().submit(v) == 1;
    }
};

// The answers owed at the unbind still come, from the stand-in's own
// thread, which then ends; unloading the library ends it at once.
TEST_F(StandInTest, AnswerThreadEndsAtUnbindAndAtUnload)
{
    // The submit answer comes 150 ms after the submit and reports never come, so the only answer
    // pending is the submit callback's.
    writeConfig(QStringLiteral("callback_delay_ms=150\nreport_callback=never"));
    MessageSender sender;
    sender.m_bSubmitSucc = false;
    ASSERT_TRUE(BindGateway());
    ASSERT_TRUE(submitOne());
    EXPECT_TRUE(QTest::qWaitFor([] { return answerThreads() == 1; }, 20000));
    // The library is unbound while that answer is still owed. The answer still arrives and sets
    // the flag, and only then does the thread end.
    UnbindGateway();
    EXPECT_TRUE(QTest::qWaitFor([&] { return sender.m_bSubmitSucc.load(); }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([] { return answerThreads() == 0; }, 20000));

    // A 5-second delay keeps the answer pending. Setting the path unloads the library, so the
    // thread is gone and the answer never comes.
    writeConfig(QStringLiteral("callback_delay_ms=5000\nreport_callback=never"));
    sender.m_bSubmitSucc = false;
    ASSERT_TRUE(BindGateway());
    ASSERT_TRUE(submitOne());
    EXPECT_TRUE(QTest::qWaitFor([] { return answerThreads() == 1; }, 20000));
    GatewayLibrary::instance().setPath(QStringLiteral(MSGGATE_LIBRARY_PATH)); // unloads it
    // This is checked without waiting: the thread must already be gone when setPath returns.
    EXPECT_EQ(answerThreads(), 0);
    EXPECT_FALSE(sender.m_bSubmitSucc);
}

} // namespace
} // namespace messaging::testing
