// A commit whose answer the connection loses: the scope is told what the
// server kept, asked over a new connection once the lost session is gone.
#include "database/cmysql.h"
#include "database/dberror.h"
#include "database/dbtransaction.h"
#include "database/keptcheck.h"
#include "database/lockretry.h"
#include "dbtestsupport.h"
#include "support/commitcut.h"
#include "support/connecteddb.h"
#include "support/serveradmin.h"

#include <QElapsedTimer>

#include <errmsg.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

namespace {

// Counts the waits for the server, as the windows' view would show them.
class AwaitSeen : public LockRetryView {
public:
    AwaitSeen() { SetLockRetryView(this); }
    ~AwaitSeen() override { SetLockRetryView(nullptr); }
    void pause(int msecs) override
    {
        if (msecs > 0)
            QThread::msleep(static_cast<unsigned long>(msecs));
    }
    void ended() override { ++ends; }
    void awaitServer(int msecs) override
    {
        ++waits;
        pause(msecs);
    }
    int waits = 0;
    int ends = 0;
};

} // namespace

class LostCommitTest : public ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(db.exec("CREATE TABLE t (code INT AUTO_INCREMENT PRIMARY KEY, mcode VARCHAR(10) NOT NULL "
                            "DEFAULT '', n DOUBLE NOT NULL DEFAULT 0, rate DECIMAL(5,2) NOT NULL DEFAULT 0) "
                            "ENGINE=InnoDB DEFAULT CHARSET=euckr"));
        DBClose();
        ASSERT_TRUE(connectTestDatabase(db, *rec, relay.port()));
    }
    void TearDown() override
    {
        relay.refuseConnections(false);
        ConnectedTest::TearDown();
    }
    QByteArray rows() { return db.value("SELECT GROUP_CONCAT(mcode, ':', n ORDER BY code) FROM t"); }
    // Inside a scope, as the scopes that change a row do: its lock, which
    // brings what the row holds of columns before the change.
    static void lockRow(const QStringList &columns)
    {
        RecordsetPtr rs;
        ASSERT_EQ(OpenRecordset(rs, QStringLiteral("SELECT code") + BeforeColumns(columns)
                                        + QStringLiteral(" FROM t WHERE code = 1 FOR UPDATE")),
                  1);
        DbTransaction::rowReadInOpenScope(QStringLiteral("t"), 1, columns, *rs);
    }

    // A scope that adds a row, its commit dropped on the way and the
    // server out of reach after it: what the commit told, and when.
    struct CutOff {
        bool kept = true;
        std::optional<LostCommit> told;
        qint64 ms = 0;
    };
    CutOff commitCutOffFromTheServer()
    {
        CutOff cut;
        DbTransaction tx(DbTransaction::BackOffice);
        EXPECT_EQ(ExecSQL(QStringLiteral("INSERT INTO t (mcode) VALUES ('new')")), 1);
        tx.keptIf(KeptIfRowExists(QStringLiteral("t"), GetInsertID()));
        relay.cutAtNextCommit(CommitCutRelay::Dropped);
        relay.refuseConnections(true);
        QElapsedTimer t;
        t.start();
        cut.kept = tx.commit();
        cut.told = tx.lostCommit();
        cut.ms = t.elapsed();
        return cut;
    }

    CommitCutRelay relay{TestDatabase::port()};
};

// Whatever a scope wrote, the server either kept all of it or none, and
// says which once the session that lost the answer is gone: a new row is
// there or not, a deleted one gone or not, a changed one holds what was
// written (letter case and a blank at the end count) or still what it held.
TEST_F(LostCommitTest, AWriteLostAtItsCommitIsToldAsTheServerKeptIt)
{
    struct Case {
        const char *name;
        CommitCutRelay::Commit how;
        std::function<void()> write; // inside the scope, naming its kept read
        bool kept;
        const char *after;
    };
    const auto insert = [] {
        ASSERT_EQ(ExecSQL(QStringLiteral("INSERT INTO t (mcode, n) VALUES ('new', 1.25)")), 1);
        DbTransaction::keptIfInOpenScope(KeptIfRowExists(QStringLiteral("t"), GetInsertID()));
    };
    const auto remove = [] {
        ASSERT_EQ(ExecSQL(QStringLiteral("DELETE FROM t WHERE code = 1")), 1);
        DbTransaction::keptIfInOpenScope(KeptIfRowGone(QStringLiteral("t"), 1));
    };
    const auto change = [](const char *mcode, double n) {
        return [mcode, n] {
            const QStringList columns{QStringLiteral("mcode"), QStringLiteral("n")};
            const QStringList values{SQLText(QString::fromLatin1(mcode)), SQLNumber(n)};
            lockRow(columns);
            ASSERT_EQ(ExecSQL(QStringLiteral("UPDATE t SET ") + SqlAssignments(columns, values)
                              + QStringLiteral(" WHERE code = 1")),
                      1);
            DbTransaction::keptIfInOpenScope(KeptIfRowHolds(QStringLiteral("t"), 1, columns, values));
        };
    };
    const Case cases[] = {
        {"new row, commit never reached the server", CommitCutRelay::Dropped, insert, false, "old:0.1"},
        {"new row, the server committed", CommitCutRelay::Forwarded, insert, true, "old:0.1,new:1.25"},
        {"deleted row, commit never reached the server", CommitCutRelay::Dropped, remove, false, "old:0.1"},
        {"deleted row, the server committed", CommitCutRelay::Forwarded, remove, true, nullptr},
        {"changed row, commit never reached the server", CommitCutRelay::Dropped, change("new", 2.5), false,
         "old:0.1"},
        {"changed row, the server committed", CommitCutRelay::Forwarded, change("new", 2.5), true, "new:2.5"},
        {"letter case only, never reached", CommitCutRelay::Dropped, change("OLD", 0.1), false, "old:0.1"},
        {"a blank at the end only, never reached", CommitCutRelay::Dropped, change("old ", 0.1), false, "old:0.1"},
        {"a fraction only, never reached", CommitCutRelay::Dropped, change("old", 0.1000001), false, "old:0.1"},
        {"letter case only, committed", CommitCutRelay::Forwarded, change("OLD", 0.1), true, "OLD:0.1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.exec("DELETE FROM t"));
        ASSERT_TRUE(db.exec("ALTER TABLE t AUTO_INCREMENT = 1"));
        ASSERT_TRUE(db.exec("INSERT INTO t (code, mcode, n) VALUES (1, 'old', 0.1)"));
        rec->shown.clear();
        const qulonglong lost = static_cast<qulonglong>(g_oMySQL[0]->thread_id());
        const int cuts = relay.cuts();
        std::optional<LostCommit> told;
        bool kept = false;
        {
            DbTransaction tx(DbTransaction::BackOffice);
            c.write();
            relay.cutAtNextCommit(c.how);
            kept = tx.commit();
            told = tx.lostCommit();
        }
        EXPECT_EQ(relay.cuts(), cuts + 1);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(told, c.kept ? std::optional<LostCommit>() : std::optional<LostCommit>(LostCommit::NotKept));
        EXPECT_EQ(rows(), QByteArray(c.after));
        // Ended before it was asked: it can commit nothing later.
        EXPECT_FALSE(sessionAlive(db, lost));
        EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
        // The connection is made again for the next statement.
        EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT COUNT(*) FROM t")).toInt() > 0, c.after != nullptr);
        EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
    }
}

// The answer lost while the server is still committing, past the point
// where a KILL could stop it: its place in the binary log's group commit,
// held here by the server waiting a second for more commits to join (the
// wait is back to the server's own once the answer is lost, so other
// tests' commits are not held and a commit of theirs may let it go
// earlier). The killed session goes on and commits; the server is asked
// only once that session is gone, so the scope is told what it kept.
TEST_F(LostCommitTest, ACommitStillUnderWayWhenItsAnswerIsLostIsToldAsKept)
{
    if (!TestDatabase::statementBinlogServer())
        GTEST_SKIP() << "the group commit of a server that writes a binary log";
    // For the server-wide wait.
    ServerAdmin admin;
    ASSERT_TRUE(admin.ok()) << admin.error().constData();
    const QList<QByteArray> was =
        db.rows("SELECT @@GLOBAL.binlog_commit_wait_count, @@GLOBAL.binlog_commit_wait_usec").value(0);
    ASSERT_EQ(was.size(), 2);
    const QByteArray serversOwn =
        "SET GLOBAL binlog_commit_wait_count = " + was[0] + ", binlog_commit_wait_usec = " + was[1];
    struct Restore {
        ServerAdmin &admin;
        QByteArray sql;
        ~Restore() { admin.run(sql); }
    } restore{admin, serversOwn};
    TestDatabase watcher(db, TestDatabase::Session{});
    ASSERT_TRUE(watcher.ok()) << watcher.error().toStdString();

    // Another test's commit on this server may let ours go before the cut
    // reaches it, or before the server is seen at it: the program then had
    // its answer, and its session lives on. Such a try proves nothing;
    // another is made.
    qulonglong lost = 0;
    bool kept = false;
    std::optional<LostCommit> told;
    for (int attempt = 0;; ++attempt) {
        ASSERT_LT(attempt, 10) << "the commit's answer always came before the cut";
        // A statement first: a connection the last try cut is made again.
        ASSERT_EQ(GetSQLValue(QStringLiteral("SELECT 1")), QStringLiteral("1"));
        lost = static_cast<qulonglong>(g_oMySQL[0]->thread_id());
        const QByteArray before = rows();
        std::atomic<bool> cut{false};
        {
            DbTransaction tx(DbTransaction::BackOffice);
            ASSERT_EQ(ExecSQL(QStringLiteral("INSERT INTO t (mcode) VALUES ('new')")), 1);
            tx.keptIf(KeptIfRowExists(QStringLiteral("t"), GetInsertID()));
            ASSERT_TRUE(admin.run("SET GLOBAL binlog_commit_wait_count = 1000000, binlog_commit_wait_usec = 1000000"))
                << admin.error().constData();
            // The program's end cut once the server is at the commit.
            std::atomic<bool> restored{false}, returned{false};
            std::thread cutter([&] {
                const QByteArray atCommit = "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = "
                                            + QByteArray::number(lost) + " AND STATE = 'Commit'";
                if (waitFor([&] { return returned || watcher.value(atCommit) == "1"; }) && !returned)
                    cut = relay.cutNow();
                restored = admin.run(serversOwn);
            });
            kept = tx.commit();
            returned = true;
            told = tx.lostCommit();
            cutter.join();
            EXPECT_TRUE(restored) << admin.error().constData();
        }
        if (!cut || (kept && sessionAlive(db, lost))) {
            ASSERT_TRUE(db.exec("DELETE FROM t WHERE mcode = 'new'"));
            ASSERT_EQ(rows(), before);
            continue;
        }
        break;
    }
    EXPECT_TRUE(kept);
    EXPECT_EQ(told, std::nullopt);
    EXPECT_EQ(rows(), QByteArray("new:0"));
    EXPECT_FALSE(sessionAlive(db, lost));
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}

// A changed row tells Kept only when it holds what this commit wrote, as
// its columns keep it (a DECIMAL(5,2) keeps 3.333 as 3.33), NotKept only
// when it still holds what it held before the scope; anything else is not
// known: a row written as it was, a scope that did not read the row before,
// a row another session changed between our commit and the question.
TEST_F(LostCommitTest, AChangedRowIsToldKeptOrNotOnlyWhenItShowsWhich)
{
    struct Case {
        const char *name;
        CommitCutRelay::Commit how;
        const char *mcode;
        const char *rate;
        bool lockFirst;          // the scope read the row under its lock
        const char *meanwhile;   // another session's change once ours is in, before the question
        std::optional<LostCommit> told;
        const char *after;       // mcode:rate
    };
    const Case cases[] = {
        {"a rate its column rounds, committed", CommitCutRelay::Forwarded, "old", "3.333", true, nullptr,
         std::nullopt, "old:3.33"},
        {"a rate its column rounds, never reached", CommitCutRelay::Dropped, "old", "3.333", true, nullptr,
         LostCommit::NotKept, "old:1.00"},
        {"written as it was, committed", CommitCutRelay::Forwarded, "old", "1", true, nullptr, LostCommit::Unknown,
         "old:1.00"},
        {"written as it was, never reached", CommitCutRelay::Dropped, "old", "1", true, nullptr, LostCommit::Unknown,
         "old:1.00"},
        {"not read before, never reached", CommitCutRelay::Dropped, "new", "2", false, nullptr, LostCommit::Unknown,
         "old:1.00"},
        {"not read before, committed", CommitCutRelay::Forwarded, "new", "2", false, nullptr, std::nullopt,
         "new:2.00"},
        {"changed by another after our commit", CommitCutRelay::Forwarded, "new", "2", true,
         "UPDATE t SET mcode = 'other' WHERE code = 1", LostCommit::Unknown, "other:2.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.exec("DELETE FROM t"));
        ASSERT_TRUE(db.exec("INSERT INTO t (code, mcode, rate) VALUES (1, 'old', 1)"));
        rec->shown.clear();
        // Once our commit is in, the server is out of reach until the other
        // session has changed the row.
        struct Meanwhile : LockRetryView {
            std::function<void()> run;
            void pause(int) override {}
            void ended() override {}
            void awaitServer(int) override
            {
                if (run)
                    std::exchange(run, nullptr)();
            }
        } view;
        SetLockRetryView(&view);
        if (c.meanwhile) {
            view.run = [&] {
                EXPECT_TRUE(db.exec(c.meanwhile)) << db.error().toStdString();
                relay.refuseConnections(false);
            };
        }
        bool kept = false;
        std::optional<LostCommit> told;
        {
            DbTransaction tx(DbTransaction::BackOffice);
            const QStringList columns{QStringLiteral("mcode"), QStringLiteral("rate")};
            if (c.lockFirst)
                lockRow(columns);
            const QStringList values{SQLText(QString::fromLatin1(c.mcode)), QString::fromLatin1(c.rate)};
            ASSERT_GE(ExecSQL(QStringLiteral("UPDATE t SET ") + SqlAssignments(columns, values)
                              + QStringLiteral(" WHERE code = 1")),
                      0);
            tx.keptIf(KeptIfRowHolds(QStringLiteral("t"), 1, columns, values));
            relay.cutAtNextCommit(c.how);
            relay.refuseConnections(c.meanwhile != nullptr);
            kept = tx.commit();
            told = tx.lostCommit();
        }
        SetLockRetryView(nullptr);
        relay.refuseConnections(false);
        EXPECT_FALSE(view.run) << "the other session's change was made";
        EXPECT_EQ(kept, !c.told.has_value());
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(db.value("SELECT CONCAT(mcode, ':', rate) FROM t"), QByteArray(c.after));
        EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
    }
}

// A scope that only read has nothing the server could have kept: what it
// read stands, and nothing is asked.
TEST_F(LostCommitTest, AScopeThatOnlyReadAsksNothing)
{
    AwaitSeen view;
    ASSERT_TRUE(db.exec("INSERT INTO t (mcode) VALUES ('a')"));
    {
        DbTransaction tx(DbTransaction::Contended);
        EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT mcode FROM t WHERE code = 1 FOR UPDATE")), QStringLiteral("a"));
        relay.cutAtNextCommit(CommitCutRelay::Dropped);
        EXPECT_TRUE(tx.commit());
        EXPECT_EQ(tx.lostCommit(), std::nullopt);
    }
    EXPECT_EQ(relay.cuts(), 1);
    EXPECT_EQ(view.waits, 0);
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT mcode FROM t")), QStringLiteral("a"));
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}

// The server out of reach for the session's usual wait (as it last said,
// here 2 s): the outcome is not known and the scope says so. Meanwhile
// the windows repaint, as while a lock is waited for.
TEST_F(LostCommitTest, AServerNotReachedWithinTheUsualWaitLeavesTheOutcomeUnknown)
{
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 2"));
    AwaitSeen view;
    const CutOff cut = commitCutOffFromTheServer();
    EXPECT_FALSE(cut.kept);
    EXPECT_EQ(cut.told, std::optional<LostCommit>(LostCommit::Unknown));
    EXPECT_GE(cut.ms, 1500) << "tried for the usual wait";
    EXPECT_LT(cut.ms, 30000) << "the session's 2 s, not the default 50 s";
    EXPECT_GT(relay.refused(), 0);
    EXPECT_GT(view.waits, 0);
    EXPECT_GT(view.ends, 0);
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();

    // Reached again, the next statement ends the lost session first.
    relay.refuseConnections(false);
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("0"));
    EXPECT_EQ(rows(), QByteArray());
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}

// A session whose usual wait is 0 (it waits for no lock) knows it as the
// server reports it, not as the wait it had before, and gives a lost
// commit no wait either: the outcome is not known, at once, with no look
// at the server.
TEST_F(LostCommitTest, AtAUsualWaitOf0ALostCommitIsUnknownWithoutALook)
{
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 7"));
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 0"));
    EXPECT_EQ(g_oMySQL[0]->usualWaitSeconds(), 0);
    const CutOff cut = commitCutOffFromTheServer();
    EXPECT_FALSE(cut.kept);
    EXPECT_EQ(cut.told, std::optional<LostCommit>(LostCommit::Unknown));
    EXPECT_EQ(relay.refused(), 0) << "no look";
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}

// The usual wait is what the server reports of the session, with no
// statement of its own: a bound on one statement is not the session's.
TEST_F(LostCommitTest, TheSessionsUsualWaitIsKnownWithoutAskingForIt)
{
    cMySQL &c = *g_oMySQL[0];
    EXPECT_EQ(QByteArray::number(c.usualWaitSeconds()),
              db.value("SELECT @@GLOBAL.innodb_lock_wait_timeout"));
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 7"));
    EXPECT_EQ(c.usualWaitSeconds(), 7);
    // The per-session question of the contended scopes asked beforehand.
    { DbTransaction warm(DbTransaction::Contended); }
    const int before = c.requestsSent();
    {
        DbTransaction tx(DbTransaction::BackOffice); // every statement bounded to a second
        ASSERT_EQ(ExecSQL(QStringLiteral("INSERT INTO t (mcode) VALUES ('a')")), 1);
        tx.keptIf(KeptIfRowExists(QStringLiteral("t"), GetInsertID()));
        EXPECT_TRUE(tx.commit());
    }
    EXPECT_EQ(c.usualWaitSeconds(), 7);
    // START, the insert and COMMIT: naming the kept read sends nothing.
    const int setLevel = TestDatabase::statementBinlogServer() ? 0 : 1;
    EXPECT_EQ(c.requestsSent() - before, 3 + setLevel);
    // A read's answer does not carry the report of the bounded commit before it.
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("1"));
    EXPECT_EQ(c.usualWaitSeconds(), 7);
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}

// What a check selects is named column by column: two columns alike (a row
// written as it was: what was written and what it held before), or alike
// in their first 255 characters, and a read that selects one expression
// twice all make a table. A check the server refuses tells nothing and
// the next check is asked; a failure of the connection goes to the caller,
// who connects again.
class KeptCheckTest : public ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(db.exec("CREATE TABLE t (code INT PRIMARY KEY, mcode VARCHAR(300) NOT NULL DEFAULT '') "
                            "ENGINE=InnoDB DEFAULT CHARSET=euckr"));
    }
};

TEST_F(KeptCheckTest, EveryColumnHasItsOwnNameAndARefusedCheckLeavesItToTheNext)
{
    const QString common(280, QLatin1Char('x'));
    const QString longA = common + QLatin1Char('a'), longB = common + QLatin1Char('b');
    const auto holds = [](const QString &written, const QString &before) {
        return KeptIfRowHolds(QStringLiteral("t"), 1, {QStringLiteral("mcode")}, {SQLText(written)},
                              QStringLiteral("code"), {SQLText(before)});
    };
    const KeptCheck refused = KeptIfRead(QStringLiteral("SELECT nosuch FROM t"));
    const struct {
        const char *name;
        QString stored; // mcode of row 1
        std::vector<KeptCheck> checks;
        LostCommit told;
    } cases[] = {
        {"written as it was, alone", QStringLiteral("old"), {holds(QStringLiteral("old"), QStringLiteral("old"))},
         LostCommit::Unknown},
        {"written as it was, then a new row that is there", QStringLiteral("old"),
         {holds(QStringLiteral("old"), QStringLiteral("old")), KeptIfRowExists(QStringLiteral("t"), 1)},
         LostCommit::Kept},
        {"written as it was, then a new row that is not", QStringLiteral("old"),
         {holds(QStringLiteral("old"), QStringLiteral("old")), KeptIfRowExists(QStringLiteral("t"), 2)},
         LostCommit::NotKept},
        {"alike in the first 255 characters, holds what was written", longA, {holds(longA, longB)}, LostCommit::Kept},
        {"alike in the first 255 characters, holds what it held", longB, {holds(longA, longB)}, LostCommit::NotKept},
        {"a read selecting one column twice, a row", QStringLiteral("old"),
         {KeptIfRead(QStringLiteral("SELECT code, code FROM t WHERE code = 1"))}, LostCommit::Kept},
        {"a read selecting one column twice, none", QStringLiteral("old"),
         {KeptIfRead(QStringLiteral("SELECT code, code FROM t WHERE code = 2"))}, LostCommit::NotKept},
        {"refused, then a row gone", QStringLiteral("old"), {refused, KeptIfRowGone(QStringLiteral("t"), 2)},
         LostCommit::Kept},
        {"refused, alone", QStringLiteral("old"), {refused}, LostCommit::Unknown},
    };
    cMySQL &c = *g_oMySQL[0];
    const auto read = [&c](const QString &sql) { return c.real_query(sql, -1); };
    for (const auto &cs : cases) {
        SCOPED_TRACE(cs.name);
        ASSERT_TRUE(db.exec("DELETE FROM t"));
        ASSERT_TRUE(db.exec("INSERT INTO t (code, mcode) VALUES (1, '" + cs.stored.toLatin1() + "')"));
        KeptChecks checks;
        for (const KeptCheck &k : cs.checks)
            checks.add(k);
        EXPECT_EQ(checks.judge(read), cs.told);
    }
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();

    KeptChecks lost;
    lost.add(KeptIfRowExists(QStringLiteral("t"), 1));
    EXPECT_THROW(lost.judge([](const QString &) -> RecordsetPtr {
        throw DbError(CR_SERVER_LOST, QStringLiteral("cMysql::real_query"), QStringLiteral("Lost connection"));
    }),
                 DbError);
}
