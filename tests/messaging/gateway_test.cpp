#include "gatewayfixture.h"

#include "messaging/accountqueries.h"
#include "messaging/loginsession.h"
#include "messaging/messagesender.h"
#include "messaging/modzintaro.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include <dlfcn.h>

#include <cstdio>
#include <thread>

namespace messaging::testing {
namespace {

using LoginResult = LoginSession::Result;

class GatewayLoadTest : public GatewayTest {};

TEST_F(GatewayLoadTest, MissingLibraryOrEntryPointIsNamedAndEndsTheProgram)
{
    // A library that is not there.
    GatewayLibrary::instance().setPath(m_dir.filePath(QStringLiteral("x_msggate_r.so")));
    EXPECT_FALSE(BindGateway());
    EXPECT_EQ(terminated, 1);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_TRUE(boxes->lastText().contains(m_dir.filePath(QStringLiteral("x_msggate_r.so"))));

    // A relative name is never looked up in the current folder.
    GatewayLibrary::instance().setPath(QStringLiteral("x_msggate_r.so"));
    EXPECT_FALSE(UnbindGateway());
    EXPECT_EQ(terminated, 2);

    // A library without the entry points: the C library itself.
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void *>(&std::printf), &info), 0);
    GatewayLibrary::instance().setPath(QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath());
    EXPECT_FALSE(zintaro_money_status_ex());
    EXPECT_EQ(terminated, 3);
    EXPECT_TRUE(boxes->lastText().contains(QStringLiteral("fn_x_money_status")));
}

TEST_F(GatewayLoadTest, DefaultPathIsBesideTheProgram)
{
    EXPECT_EQ(GatewayLibrary::defaultPath(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/x_msggate_r.so"));
}

class LoginSessionTest : public GatewayTest {};

TEST_F(LoginSessionTest, SuccessReadsStatusAndSenderAndUnbinds)
{
    g_nPartnerStatus = 3;
    LoginSession session;
    EXPECT_EQ(session.logIn(QStringLiteral("demo"), QStringLiteral("demo1234")), LoginResult::Accepted);
    EXPECT_TRUE(session.loginSucceeded());
    EXPECT_EQ(g_nPartnerStatus, 0);
    EXPECT_EQ(g_sUserInfo4, QStringLiteral("0212345678"));
    EXPECT_EQ(g_sAgentCode, QStringLiteral("51847zzzzzzz"));
    EXPECT_TRUE(boxes->shown.isEmpty());

    QStringList ops;
    for (const LoggedCall &c : calls())
        ops << c.operation;
    EXPECT_EQ(ops, (QStringList{QStringLiteral("fn_x_bind"), QStringLiteral("fn_x_money_status"),
                                QStringLiteral("fn_x_user_info"), QStringLiteral("fn_x_unbind")}));
    const LoggedCall status = calls(QStringLiteral("fn_x_money_status")).first();
    EXPECT_EQ(status.fields.value(QStringLiteral("agent")), QStringLiteral("51847zzzzzzz"));
    EXPECT_EQ(status.fields.value(QStringLiteral("client")), QStringLiteral("127.0.0.1"));
}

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
    EXPECT_EQ(session.logIn(QStringLiteral("demo"), QStringLiteral("bad")), LoginResult::Refused);
    EXPECT_EQ(session.logIn(QStringLiteral("demo"), QStringLiteral("demo1234")), LoginResult::Accepted);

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
    const QByteArray log = rawLog();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_FALSE(log.contains("demo1234"));
    EXPECT_FALSE(log.contains("s3cret-typo"));
}

// The callbacks reach the send state from any thread, and not after the
// sender (the send window) is gone.
class CallbackTest : public GatewayTest {};

TEST_F(CallbackTest, FromAnotherThreadSetsTheFlagAndPostsTheBox)
{
    auto sender = std::make_unique<MessageSender>();
    sender->m_bSubmitSucc = false;
    int results[2] = {};
    std::thread t([&] {
        results[0] = SubmitCallback(1, 1, 1, 0, 0, 0);
        results[1] = ReportCallback(1, 1, 1, 0, 0, 0, 9, 0, 0, 0, 0);
    });
    t.join();
    EXPECT_EQ(results[0], 1);
    EXPECT_EQ(results[1], 1);
    EXPECT_TRUE(sender->m_bSubmitSucc);
    // The box waits for the window thread.
    EXPECT_TRUE(boxes->shown.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("callbackrep err: 9")});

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
    writeConfig(QStringLiteral("callback_delay_ms=150\nreport_callback=never"));
    MessageSender sender;
    sender.m_bSubmitSucc = false;
    ASSERT_TRUE(BindGateway());
    ASSERT_TRUE(submitOne());
    EXPECT_TRUE(QTest::qWaitFor([] { return answerThreads() == 1; }, 20000));
    UnbindGateway();
    EXPECT_TRUE(QTest::qWaitFor([&] { return sender.m_bSubmitSucc.load(); }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([] { return answerThreads() == 0; }, 20000));

    writeConfig(QStringLiteral("callback_delay_ms=5000\nreport_callback=never"));
    sender.m_bSubmitSucc = false;
    ASSERT_TRUE(BindGateway());
    ASSERT_TRUE(submitOne());
    EXPECT_TRUE(QTest::qWaitFor([] { return answerThreads() == 1; }, 20000));
    GatewayLibrary::instance().setPath(QStringLiteral(MSGGATE_LIBRARY_PATH)); // unloads it
    EXPECT_EQ(answerThreads(), 0);
    EXPECT_FALSE(sender.m_bSubmitSucc);
}

} // namespace
} // namespace messaging::testing
