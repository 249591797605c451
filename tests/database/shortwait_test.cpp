// A server whose usual wait for a lock is short from its start (the third
// test server: 2 s), as a chain may set it; nothing here changes a wait
// after connecting. The session is set up all the same, and the program
// goes by that wait: the tries of work held up, a lost commit's question.
#include "database/cmysql.h"
#include "database/dberror.h"
#include "database/dbtransaction.h"
#include "database/lockretry.h"
#include "dbtestsupport.h"
#include "support/commitcut.h"

#include <QElapsedTimer>

#include <optional>

namespace {

constexpr int kWait = TestDatabase::kShortWaitSeconds;
// An idle transaction ends 10 s before the wait, 10 s at least.
constexpr int kIdleTransactionFloor = 10;

} // namespace

class ShortWaitSession : public ConnectedTest {
protected:
    void SetUp() override
    {
        if (!TestDatabase::shortWaitServer())
            GTEST_SKIP() << "for the short-wait server (VDZ_TEST_SERVER=shortwait)";
        ConnectedTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(db.exec("CREATE TABLE t (code INT PRIMARY KEY, n INT NOT NULL) ENGINE=InnoDB"));
        ASSERT_TRUE(db.exec("INSERT INTO t VALUES (1, 0), (2, 0)"));
    }
    void expectSetUp()
    {
        cMySQL &c = *g_oMySQL[0];
        EXPECT_EQ(c.usualWaitSeconds(), kWait);
        // A table waited for as long as a row.
        EXPECT_EQ(sessionWaits(c), (SessionWaits{kWait, kWait, kIdleTransactionFloor}))
            << rec->lastText().toStdString();
    }
};

// At the connect, and at the connect made again after a loss.
TEST_F(ShortWaitSession, IsSetUpAndKnowsTheWait)
{
    {
        SCOPED_TRACE("the connect");
        expectSetUp();
    }
    {
        SCOPED_TRACE("connected again");
        killSession();
        expectSetUp();
    }
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}

// Work held up by a row another holds tries again for the usual wait and
// no longer; a commit whose answer was lost, the server out of reach, is
// asked after for as long and then told as not known.
TEST_F(ShortWaitSession, TheProgramGoesByTheWait)
{
    {
        SCOPED_TRACE("work held up");
        TestDatabase other(db, TestDatabase::Session{});
        ASSERT_TRUE(other.exec("START TRANSACTION"));
        ASSERT_TRUE(other.exec("SELECT n FROM t WHERE code = 2 FOR UPDATE"));
        QElapsedTimer t;
        t.start();
        const RetriedWork work = retryWhileHeld([](bool *conflict) {
            DbTransaction tx(DbTransaction::BackOffice);
            ExecSQL(QStringLiteral("UPDATE t SET n = n + 1 WHERE code IN (1, 2)"));
            const bool kept = tx.commit();
            *conflict = tx.lockConflict();
            return kept;
        });
        const qint64 waited = t.elapsed();
        ASSERT_TRUE(other.exec("ROLLBACK"));
        EXPECT_FALSE(work.kept);
        // Its own wait ran out, and that wait is the server's 2 s (above),
        // not the default 50 s.
        EXPECT_TRUE(work.expired);
        EXPECT_LT(waited, 20000) << "the server's wait, not the default 50 s";
    }
    {
        SCOPED_TRACE("a lost commit");
        CommitCutRelay relay(TestDatabase::port());
        ASSERT_NE(relay.port(), 0);
        DBClose();
        ASSERT_TRUE(connectTestDatabase(db, *rec, relay.port()));
        QElapsedTimer t;
        std::optional<LostCommit> told;
        {
            DbTransaction tx;
            ASSERT_EQ(ExecSQL(QStringLiteral("UPDATE t SET n = 7 WHERE code = 1")), 1);
            tx.keptIf(KeptIfRowHolds(QStringLiteral("t"), 1, {QStringLiteral("n")}, {QStringLiteral("7")}));
            relay.cutAtNextCommit(CommitCutRelay::Dropped);
            relay.refuseConnections(true);
            t.start();
            EXPECT_FALSE(tx.commit());
            told = tx.lostCommit();
        }
        const qint64 took = t.elapsed();
        relay.refuseConnections(false);
        EXPECT_EQ(told, std::optional<LostCommit>(LostCommit::Unknown));
        EXPECT_GT(relay.refused(), 0) << "asked after";
        EXPECT_LT(took, 20000) << "the server's wait, not the default 50 s";
    }
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}
