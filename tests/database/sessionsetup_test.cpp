// What a connect makes of the session before the program uses it: the
// wait for a table as long as for a row, an idle transaction ended before
// the other tills' wait is over, the usual wait known. At whatever wait
// the server has; a server that refuses that set-up is not taken for
// connected. And the connect as a whole is bounded, not each of its steps.
#include "database/cmysql.h"
#include "database/lockretry.h"
#include "dbtestsupport.h"
#include "support/limitedaccount.h"
#include "support/loopbackrelay.h"
#include "support/ownserver.h"
#include "support/serveradmin.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>

namespace {

// What lock_wait_timeout and idle_transaction_timeout may hold at most.
constexpr qint64 kYear = 31536000;

} // namespace

// A server's usual wait, from 1 s to the largest it takes, on a server
// that refuses a value out of a variable's range (strict mode) and on one
// that cuts it down: the session waits as long for a table (a year at
// most), ends an idle transaction 10 s before the wait (10 s at least, a
// year at most), and the program knows the wait. A server of the test's
// own, as the wait is a global setting.
TEST(SessionSetupTest, TheSessionIsSetUpAtEveryWaitAServerTakes)
{
    OwnServer own;
    ASSERT_TRUE(own.ok()) << own.error().toStdString();
    ServerAdmin admin(own.adminSocket());
    ASSERT_TRUE(admin.ok()) << admin.error().constData();
    // Its own setting cut down to the largest it takes, not refused.
    ASSERT_TRUE(admin.run("SET SESSION sql_mode = ''"));
    ASSERT_TRUE(admin.run("SET GLOBAL innodb_lock_wait_timeout = 1073741824"));
    QByteArray largest;
    ASSERT_TRUE(admin.run("SELECT @@GLOBAL.innodb_lock_wait_timeout", &largest));
    platform::ScopedMessageRecorder rec;
    for (const char *mode : {"TRADITIONAL", "STRICT_TRANS_TABLES"}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(admin.run(QByteArray("SET GLOBAL sql_mode = '") + mode + "'"));
        for (const qint64 wait : {qint64(1), qint64(2), qint64(9), qint64(10), qint64(19), qint64(20), qint64(21),
                                  qint64(50), kYear + 5, largest.toLongLong()}) {
            SCOPED_TRACE("innodb_lock_wait_timeout " + std::to_string(wait));
            ASSERT_TRUE(admin.run("SET GLOBAL innodb_lock_wait_timeout = " + QByteArray::number(wait)));
            rec->shown.clear();
            cMySQL conn;
            ASSERT_TRUE(conn.real_connect(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(),
                                          QString(), own.port()))
                << rec->lastText().toStdString();
            EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
            EXPECT_EQ(conn.usualWaitSeconds(), wait);
            EXPECT_EQ(sessionWaits(conn),
                      (SessionWaits{wait, std::min(wait, kYear), std::clamp(wait - 10, qint64(10), kYear)}))
                << rec->lastText().toStdString();
        }
    }
}

// A server that refuses a step of the session's set-up (here: the
// account's statements used up for the hour) is not taken for connected:
// one box gives its answer, the connect gives false and leaves no session
// on the server. Met when connecting again after a loss, the same box, and
// no box of the loss besides. The account given its statements back, the
// next statement connects.
TEST(SessionSetupTest, ASetUpTheServerRefusesIsToldInOneBoxAndLeavesNoConnection)
{
    TestDatabase db(TestDatabase::Empty);
    VDZ_REQUIRE_DB(db);
    ASSERT_TRUE(db.exec("CREATE TABLE t (code INT PRIMARY KEY) ENGINE=InnoDB"));
    platform::ScopedMessageRecorder rec;
    LimitedAccount account(db, "MAX_QUERIES_PER_HOUR 0");
    ASSERT_TRUE(account.ok()) << account.error().constData();
    const auto connect = [&] {
        return DBInit(TestDatabase::host(), account.name(), TestDatabase::password(), db.name(), QString(), false,
                      TestDatabase::port());
    };
    const QString refused = SessionSetupRefusedText(
        1226, QStringLiteral("User '%1' has exceeded the 'max_queries_per_hour' resource (current value: 1)")
                  .arg(account.name()));
    const struct {
        const char *name;
        bool connectedBefore; // the session lost, then the step
        std::function<bool()> step; // true when it went as it should
    } cases[] = {
        {"the login's connect", false, [&] { return !connect(); }},
        {"a read, its session lost", true,
         [] { return g_oMySQL[0]->query(QStringLiteral("SELECT COUNT(*) FROM t")) == nullptr; }},
        {"a change, its session lost", true,
         [] { return ExecSQL(QStringLiteral("INSERT INTO t VALUES (1)")) == 0; }},
        {"a scope, its session lost", true, [] {
             DbTransaction tx;
             ExecSQL(QStringLiteral("INSERT INTO t VALUES (2)"));
             return !tx.commit();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(account.limit("MAX_QUERIES_PER_HOUR 0"));
        if (c.connectedBefore) {
            ASSERT_TRUE(connect()) << rec->lastText().toStdString();
            const QByteArray lost = QByteArray::number(g_oMySQL[0]->thread_id());
            ASSERT_TRUE(account.runAs("KILL " + lost));
            ASSERT_TRUE(waitFor([&] { return account.sessions() == 0; }));
        }
        // The hour's one statement goes before the program's next.
        ASSERT_TRUE(account.limit("MAX_QUERIES_PER_HOUR 1"));
        ASSERT_TRUE(account.runAs("SELECT 1"));
        rec->shown.clear();

        EXPECT_TRUE(c.step());
        EXPECT_EQ(rec->texts(), QStringList{refused});
        EXPECT_FALSE(g_oMySQL[0]->isConnected());
        EXPECT_TRUE(waitFor([&] { return account.sessions() == 0; })) << "the refused session closed";
        if (c.connectedBefore) {
            EXPECT_TRUE(ConnectionLossTold()) << "no caller adds a box of its own";
        }

        rec->shown.clear();
        ASSERT_TRUE(account.limit("MAX_QUERIES_PER_HOUR 0"));
        if (!c.connectedBefore) {
            ASSERT_TRUE(connect()) << rec->lastText().toStdString();
        }
        EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("0"));
        EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
        DBClose();
    }
    EXPECT_EQ(SessionSetupRefusedText(1226, QStringLiteral("(text)")),
              QStringLiteral("데이터베이스 서버가 접속 설정을 거부하여 사용할 수 없습니다.\r\n\r\n"
                             "서버의 응답: Error 1226 ((text))\r\n\r\n서버 관리자에게 문의해 주세요."));
}

// Two steps of a connect held back 12 s each (the answer to its login,
// then the session's set-up), each well within the connect's 20 s: the
// connect gives up at 20 s as a whole, not after both steps. (The
// server's greeting is not held back: the server gives up on a login
// that has not come within its own 10 s.)
TEST(SessionSetupTest, AConnectGivesUpAtItsBoundAsAWholeNotStepByStep)
{
    TestDatabase db(TestDatabase::Empty);
    VDZ_REQUIRE_DB(db);
    platform::ScopedMessageRecorder rec;
    constexpr std::chrono::seconds kStep{12};
    std::atomic<bool> loginSent{false}, loginAnswered{false}, setUpSent{false};
    LoopbackRelay relay(TestDatabase::port(),
                        {.holdBack = [&](LoopbackRelay::Side from, int index, const QByteArray &bytes) {
                             bool held = false;
                             if (from == LoopbackRelay::Program) {
                                 loginSent = loginSent || index == 0;
                                 held = isQueryPacket(bytes) && bytes.contains("session_track_system_variables");
                                 setUpSent = setUpSent || held;
                             } else if (loginSent) {
                                 held = !loginAnswered.exchange(true);
                             }
                             return std::chrono::microseconds(held ? kStep : std::chrono::seconds(0));
                         }});
    ASSERT_NE(relay.port(), 0);
    cMySQL conn;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(conn.real_connect(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(),
                                   relay.port()));
    const qint64 gaveUpAfter = t.elapsed();
    EXPECT_TRUE(setUpSent) << "the second step was reached";
    EXPECT_LT(gaveUpAfter, 2 * 12000) << "the steps' bound, not the connect's";
    EXPECT_GE(gaveUpAfter, kConnectSeconds * 1000 - 500);
    EXPECT_FALSE(conn.isConnected());
    ASSERT_EQ(rec->shown.size(), 1);
    EXPECT_TRUE(rec->lastText().endsWith(kNoServer)) << rec->lastText().toStdString();
}
