// A statement the server takes long over is asked after over a second
// connection; a busy server may refuse that look (its connections used
// up, or the account's) or the look's question. A refusal is the server's
// answer: it is there, and the statement it is still at is waited for,
// never cut. Each look holds its connection only while it asks.
//
// Every wait is bounded: the relay the program goes through cuts its path
// once the statement should long have been answered, so a program that
// waits wrongly fails instead of hanging, and one that cuts fails at once.
//
// Refusals are believed for a while only (kUnconfirmedSeconds): a session
// idle behind a path that swallowed its answer may be the account's only
// connection, which is why every look is refused. A look that reaches the
// session and finds it at work starts the count again.
#include "database/cmysql.h"
#include "database/dbtransaction.h"
#include "dbtestsupport.h"
#include "support/limitedaccount.h"
#include "support/loopbackrelay.h"
#include "support/ownserver.h"
#include "support/serveradmin.h"
#include "support/sessionlock.h"
#include "support/silentpath.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// How long the server takes over the statement, and what the program may
// take beyond it before the relay cuts its path.
constexpr int kStatementSeconds = 12;
constexpr std::chrono::seconds kCutAfter{kStatementSeconds + 18};

// The program's way to a server: counts the connections made over it and
// cuts every one once kCutAfter has passed since it was made.
class BoundedRelay {
public:
    explicit BoundedRelay(int serverPort)
        : m_relay(serverPort, {.filter = [this](LoopbackRelay::Side, int, QByteArray &) {
                                   int seen = m_links;
                                   while (seen < m_relay.currentLink()
                                          && !m_links.compare_exchange_weak(seen, m_relay.currentLink())) {
                                   }
                                   return true;
                               }})
    {
        m_watch = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_stopped.wait_for(lock, kCutAfter, [this] { return m_stop; })) {
                m_cut = true;
                m_relay.cutProgramEnds();
            }
        });
    }
    ~BoundedRelay()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_stopped.notify_all();
        m_watch.join();
    }
    BoundedRelay(const BoundedRelay &) = delete;
    BoundedRelay &operator=(const BoundedRelay &) = delete;

    int port() const { return m_relay.port(); }
    // Connections that passed anything, either way.
    int connections() const { return m_links; }
    // Whether the bound ran out.
    bool cut() const { return m_cut; }

private:
    std::atomic<int> m_links{0};
    std::atomic<bool> m_cut{false};
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stop = false;
    LoopbackRelay m_relay;
    std::thread m_watch; // last: it ends before the relay goes
};

// What the program runs for kStatementSeconds on the server.
struct Use {
    const char *name;
    // True when the work went through as the statement was sent.
    std::function<bool()> run;
};

const Use kAlone{"a statement alone", [] {
                     const RecordsetPtr rs =
                         g_oMySQL[0]->query(QStringLiteral("SELECT SLEEP(%1) AS s").arg(kStatementSeconds));
                     return rs && !rs->Eof() && rs->Fields(0) == QLatin1String("0");
                 }};
const Use kInScope{"a statement inside a scope", [] {
                       DbTransaction tx(DbTransaction::BackOffice);
                       const int changed = ExecSQL(
                           QStringLiteral("UPDATE t SET n = n + 1 + SLEEP(%1) WHERE code = 1").arg(kStatementSeconds));
                       return tx.commit() && changed == 1
                              && GetSQLValue(QStringLiteral("SELECT n FROM t WHERE code = 1")) == QLatin1String("1");
                   }};

// The statement ran its whole time and was answered, no box, and the
// program looked after it (more connections than its own) and waited no
// longer than the answer took.
void expectKept(const Use &use, BoundedRelay &relay, platform::RecordingMessageBoxService &boxes)
{
    SCOPED_TRACE(use.name);
    boxes.shown.clear();
    const int before = relay.connections();
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(use.run()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    const qint64 took = t.elapsed();
    EXPECT_FALSE(relay.cut()) << "the program kept waiting past the answer";
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
    EXPECT_GE(took, kStatementSeconds * 1000 - 500) << "cut before the server was done";
    EXPECT_LT(took, (kStatementSeconds + 10) * 1000) << "waited on past the answer";
    EXPECT_GE(relay.connections() - before, 2) << "looked after at 5 s and 10 s";
}

} // namespace

class LookRefusedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VDZ_REQUIRE_DB(db);
        ASSERT_TRUE(db.exec("CREATE TABLE t (code INT PRIMARY KEY, n INT NOT NULL) ENGINE=InnoDB"));
        ASSERT_TRUE(db.exec("INSERT INTO t VALUES (1, 0)"));
    }
    void TearDown() override { DBClose(); }
    // Connection 0 as the account, through a relay's port.
    ::testing::AssertionResult connectAs(const LimitedAccount &account, int port)
    {
        if (!DBInit(TestDatabase::host(), account.name(), TestDatabase::password(), db.name(), QString(), false,
                    port))
            return ::testing::AssertionFailure() << rec->lastText().toStdString();
        rec->shown.clear();
        return ::testing::AssertionSuccess();
    }

    // The statement's answer never comes back, though the server sent it,
    // and the account may hold one connection: the silent one. It is given
    // up with `box` once every look has been refused for the bound, not at
    // the server's wait_timeout; the session, which the server keeps idle,
    // is ended at the connect that the account's next connection allows.
    void expectSwallowedGivenUp(const QString &statement, const QByteArray &holding, const QString &box,
                                const QByteArray &stored)
    {
        LimitedAccount account(db, "MAX_USER_CONNECTIONS 1");
        ASSERT_TRUE(account.ok()) << account.error().constData();
        SilentPathRelay relay(TestDatabase::port());
        ASSERT_TRUE(connectAs(account, relay.port()));
        const QByteArray lost = g_oMySQL[0]->session().lock;
        relay.silence(SilentPathRelay::AfterStatement, holding,
                      std::chrono::seconds(kUnconfirmedSeconds) + SilentPathRelay::kLookAnswered);
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(g_oMySQL[0]->query(statement), nullptr);
        const qint64 took = t.elapsed();
        EXPECT_EQ(relay.silences(), 1);
        EXPECT_EQ(rec->texts(), QStringList{box});
        EXPECT_GE(took, kUnconfirmedSeconds * 1000) << "refused looks were not believed for the bound";
        EXPECT_EQ(db.value("SELECT n FROM t WHERE code = 1"), stored);
        EXPECT_TRUE(sessionHolds(db, lost)) << "kept by the server, out of the program's reach";

        rec->shown.clear();
        ASSERT_TRUE(account.limit("MAX_USER_CONNECTIONS 2")) << account.error().constData();
        const RecordsetPtr rs = g_oMySQL[0]->query(QStringLiteral("SELECT n FROM t WHERE code = 1"));
        ASSERT_NE(rs, nullptr) << rec->lastText().toStdString();
        EXPECT_EQ(rs->Fields(0).toUtf8(), stored);
        EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
        EXPECT_TRUE(sessionEnds(db, lost)) << "ended at the connect";
        // A look's or a refused connect's session is listed until the
        // server has finished with it; only the program's stays.
        EXPECT_TRUE(waitFor([&] { return account.sessions() == 1; })) << account.sessions() << " sessions";
    }

    TestDatabase db{TestDatabase::Empty};
    platform::ScopedMessageRecorder rec;
};

// The account may hold one connection: every look is refused (1226).
TEST_F(LookRefusedTest, AnAccountAtItsConnectionsKeepsAStatementTheServerIsAt)
{
    LimitedAccount account(db, "MAX_USER_CONNECTIONS 1");
    ASSERT_TRUE(account.ok()) << account.error().constData();
    for (const Use &use : {kAlone, kInScope}) {
        // The server lets go of the last use's session in its own time.
        ASSERT_TRUE(waitFor([&] { return account.sessions() == 0; }));
        BoundedRelay relay(TestDatabase::port());
        ASSERT_TRUE(connectAs(account, relay.port()));
        expectKept(use, relay, *rec);
        DBClose();
    }
}

// The account's statements run out while the statement runs: the look
// connects, and its question is refused (1226). (The session's own next
// statement would be refused as well: the statement alone.)
TEST_F(LookRefusedTest, AnAccountOutOfStatementsKeepsAStatementTheServerIsAt)
{
    LimitedAccount account(db, "MAX_QUERIES_PER_HOUR 100000");
    ASSERT_TRUE(account.ok()) << account.error().constData();
    BoundedRelay relay(TestDatabase::port());
    ASSERT_TRUE(connectAs(account, relay.port()));
    // Once the server is at the statement, the account has none left: its
    // one statement of the hour used up, a question of its own refused.
    std::atomic<bool> limited{false};
    std::atomic<int> looksBefore{0};
    std::thread limiter([&] {
        ServerAdmin admin;
        const QByteArray running = "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER = '"
                                   + account.name().toUtf8() + "' AND INFO = 'SELECT SLEEP("
                                   + QByteArray::number(kStatementSeconds) + ") AS s'";
        QByteArray n;
        if (!waitFor([&] { return admin.run(running, &n) && n == "1"; }))
            return;
        limited = account.limit("MAX_QUERIES_PER_HOUR 1") && waitFor([&] { return account.outOfStatements(); });
        looksBefore = relay.connections();
    });
    expectKept(kAlone, relay, *rec);
    limiter.join();
    EXPECT_TRUE(limited);
    EXPECT_GT(relay.connections(), looksBefore) << "a look met the account out of statements";
    EXPECT_TRUE(account.outOfStatements()) << "a question of the account's is refused meanwhile";
}

// A server at its limit of connections refuses every look (1040): a
// server of the test's own, whose global limit no other test meets.
TEST_F(LookRefusedTest, AServerAtItsConnectionsLimitKeepsAStatementItIsAt)
{
    OwnServer own;
    ASSERT_TRUE(own.ok()) << own.error().toStdString();
    ServerAdmin admin(own.adminSocket());
    ASSERT_TRUE(admin.ok()) << admin.error().constData();
    const QByteArray name = db.name().toUtf8();
    ASSERT_TRUE(admin.run("CREATE DATABASE `" + name + "`"));
    ASSERT_TRUE(admin.run("CREATE TABLE `" + name + "`.t (code INT PRIMARY KEY, n INT NOT NULL) ENGINE=InnoDB"));
    ASSERT_TRUE(admin.run("INSERT INTO `" + name + "`.t VALUES (1, 0)"));
    // The server's least limit; its administrator may always come in.
    ASSERT_TRUE(admin.run("SET GLOBAL max_connections = 10"));
    const QByteArray user = TestDatabase::user().toUtf8(), pw = TestDatabase::password().toUtf8();
    std::vector<MYSQL *> fillers;
    const auto fill = [&] {
        for (;;) {
            MYSQL *m = mysql_init(nullptr);
            if (!mysql_real_connect(m, "127.0.0.1", user.constData(), pw.constData(), nullptr,
                                    static_cast<unsigned>(own.port()), nullptr, 0)) {
                const unsigned err = mysql_errno(m);
                mysql_close(m);
                return err;
            }
            fillers.push_back(m);
            if (fillers.size() > 20)
                return 0u;
        }
    };
    const QByteArray sessions =
        "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER = '" + user + "' AND COMMAND <> 'Killed'";
    for (const Use &use : {kAlone, kInScope}) {
        // The server lets go of the last use's sessions in its own time;
        // until then they count against its limit.
        QByteArray n;
        ASSERT_TRUE(waitFor([&] { return admin.run(sessions, &n) && n == "0"; }));
        BoundedRelay relay(own.port());
        ASSERT_TRUE(DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(), QString(),
                           false, relay.port()))
            << rec->lastText().toStdString();
        rec->shown.clear();
        ASSERT_EQ(fill(), 1040u) << "the server's connections used up";
        expectKept(use, relay, *rec);
        DBClose();
        for (MYSQL *m : fillers)
            mysql_close(m);
        fillers.clear();
    }
}

// Refusals are believed for the bound (here shortened for the test), from
// the last look that reached the session: a statement that looks find at
// work is kept past it; one that no look reaches is given up after it,
// though the server is still at it, and the read, which the account cannot
// make again meanwhile, is told as not made.
TEST_F(LookRefusedTest, AStatementIsKeptPastTheBoundOnlyWhileLooksReachIt)
{
    // Between the looks at 5 s and 10 s; the refused statement runs on
    // well after that, within the relay's bound.
    constexpr int kBoundSeconds = 6;
    constexpr int kRefusedSeconds = 24;
    static_assert(kRefusedSeconds < kCutAfter.count());
    const struct {
        const char *name;
        const char *limits;
        bool kept;
    } cases[] = {
        {"every look reaches the session", "MAX_USER_CONNECTIONS 2", true},
        {"every look refused", "MAX_USER_CONNECTIONS 1", false},
    };
    LimitedAccount account(db, "MAX_USER_CONNECTIONS 1");
    ASSERT_TRUE(account.ok()) << account.error().constData();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(account.limit(c.limits)) << account.error().constData();
        BoundedRelay relay(TestDatabase::port());
        ASSERT_TRUE(connectAs(account, relay.port()));
        g_oMySQL[0]->setUnconfirmedSeconds(kBoundSeconds);
        if (c.kept) {
            expectKept(kAlone, relay, *rec);
        } else {
            QElapsedTimer t;
            t.start();
            EXPECT_EQ(g_oMySQL[0]->query(QStringLiteral("SELECT SLEEP(%1) AS s").arg(kRefusedSeconds)), nullptr);
            const qint64 took = t.elapsed();
            EXPECT_EQ(rec->texts(), QStringList{LostConnectionNotReadText()});
            EXPECT_GE(took, kBoundSeconds * 1000);
            EXPECT_LT(took, kRefusedSeconds * 1000) << "waited for the answer after all";
            EXPECT_FALSE(relay.cut());
        }
        DBClose();
    }
}

// A customer search, say, whose answer a hung proxy swallowed.
TEST_F(LookRefusedTest, AReadWhoseAnswerIsSwallowedWhileEveryLookIsRefusedIsGivenUpAfterTheBound)
{
    expectSwallowedGivenUp(QStringLiteral("SELECT n FROM t WHERE code = 1 AND 'swallowed' <> ''"), "'swallowed'",
                           LostConnectionNotReadText(), "0");
}

// A change alone, kept by the server: whether it was is not known.
TEST_F(LookRefusedTest, AChangeWhoseAnswerIsSwallowedWhileEveryLookIsRefusedIsGivenUpAfterTheBound)
{
    expectSwallowedGivenUp(QStringLiteral("UPDATE t SET n = 7 WHERE code = 1"), "SET n = 7",
                           LostConnectionUnknownText(), "7");
}
