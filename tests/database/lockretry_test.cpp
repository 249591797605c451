#include "database/dberror.h"
#include "database/dbtransaction.h"
#include "database/lockretry.h"
#include "dbtestsupport.h"
#include "support/lockprobe.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <string>

namespace {

// Counts the pauses between tries and runs a step at the chosen one: the
// holder lets go once the work has tried and let go, with no clock.
class ScriptedView : public LockRetryView {
public:
    void pause(int) override
    {
        ++pauses;
        if (pauses == letGoAt && letGo)
            letGo();
    }
    void ended() override { ++ends; }

    int pauses = 0;
    int ends = 0;
    int letGoAt = 0;
    std::function<void()> letGo;
};

class LockRetryTest : public ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        ASSERT_TRUE(db.exec("CREATE TABLE t (code INT PRIMARY KEY, n INT) ENGINE=InnoDB"));
        ASSERT_TRUE(db.exec("INSERT INTO t VALUES (1, 0), (2, 0)"));
        SetLockRetryView(&view);
    }
    void TearDown() override
    {
        SetLockRetryView(nullptr);
        ConnectedTest::TearDown();
    }
    // Another program's transaction holding row `code`.
    void hold(int code)
    {
        ASSERT_TRUE(other.exec("START TRANSACTION"));
        ASSERT_TRUE(other.exec("SELECT n FROM t WHERE code = " + QByteArray::number(code) + " FOR UPDATE"));
    }
    // One try: row 1 then row 2 in a back-office scope; true when kept.
    static bool tryOnce(bool *conflict)
    {
        DbTransaction tx(DbTransaction::BackOffice);
        try {
            GetSQLValue(QStringLiteral("SELECT n FROM t WHERE code = 1 FOR UPDATE"));
            GetSQLValue(QStringLiteral("SELECT n FROM t WHERE code = 2 FOR UPDATE"));
            ExecSQL(QStringLiteral("UPDATE t SET n = n + 1 WHERE code IN (1, 2)"));
        } catch (const DbError &) {
        }
        const bool kept = tx.commit();
        *conflict = tx.lockConflict();
        return kept;
    }

    TestDatabase other{db, TestDatabase::Session{}};
    ScriptedView view;
};

} // namespace

// A holder that lets go within the usual wait is waited for: the work goes
// through, no box, and between tries it held nothing (another session
// takes the row it had locked first at once).
TEST_F(LockRetryTest, WorkHeldUpTriesAgainHoldingNothingUntilTheHolderLetsGo)
{
    hold(2);
    TestDatabase probe(db, TestDatabase::Session{});
    view.letGoAt = 3;
    bool freeBetweenTries = true;
    view.letGo = [&] {
        freeBetweenTries = bool(locksAtOnce(probe, "SELECT n FROM t WHERE code = 1 FOR UPDATE", 1));
        ASSERT_TRUE(other.exec("ROLLBACK"));
    };
    const RetriedWork work = retryWhileHeld(tryOnce);
    EXPECT_FALSE(work.expired);
    EXPECT_TRUE(work.kept);
    EXPECT_TRUE(freeBetweenTries);
    EXPECT_EQ(view.pauses, 3);
    EXPECT_EQ(view.ends, 1);
    EXPECT_EQ(db.value("SELECT SUM(n) FROM t"), QByteArray("2"));
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}

// A holder past the session's usual wait (3 s here) ends the work then,
// nothing kept and no box from below; the caller says it once.
TEST_F(LockRetryTest, AHolderPastTheUsualWaitEndsTheWorkThen)
{
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 3"));
    hold(2);
    QElapsedTimer t;
    t.start();
    const RetriedWork work = retryWhileHeld(tryOnce);
    const qint64 waited = t.elapsed();
    EXPECT_FALSE(work.kept);
    EXPECT_TRUE(work.expired);
    EXPECT_GE(waited, 2900);
    EXPECT_LT(waited, 20000) << "about the usual wait, not the server's";
    EXPECT_EQ(db.value("SELECT SUM(n) FROM t"), QByteArray("0"));
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT @@SESSION.innodb_lock_wait_timeout")), QStringLiteral("3"));
    ASSERT_TRUE(other.exec("ROLLBACK"));
}

// Waiting for a row of the work's own holds nothing else, comes back once
// the holder lets go, and runs out with the usual wait.
TEST_F(LockRetryTest, WaitingForItsOwnRowEndsWhenTheRowIsFreeOrTheUsualWaitIsOver)
{
    const QString row2 = QStringLiteral("SELECT n FROM t WHERE code = 2 FOR UPDATE");
    {
        SCOPED_TRACE("let go during the wait");
        hold(2);
        view.letGoAt = 2;
        view.letGo = [&] { ASSERT_TRUE(other.exec("ROLLBACK")); };
        LockRetry retry;
        EXPECT_TRUE(retry.waitFor(row2));
        EXPECT_FALSE(retry.expired());
        EXPECT_GE(view.pauses, 2);
        EXPECT_TRUE(locksAtOnce(other, "SELECT n FROM t WHERE code = 2 FOR UPDATE", 1)) << "let go at once";
    }
    {
        SCOPED_TRACE("held past the usual wait");
        ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 2"));
        hold(2);
        view.letGo = nullptr;
        LockRetry retry;
        EXPECT_FALSE(retry.waitFor(row2));
        EXPECT_TRUE(retry.expired());
        EXPECT_FALSE(retry.again());
        ASSERT_TRUE(other.exec("ROLLBACK"));
    }
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}

// Work that keeps several retries (the reclaim, one for each part it waits
// for) ends them in any order: the chain of retries alive never points at
// one that has ended. A row taken at once inside the last one alive marks
// it (its again() waits for that row instead of pausing), and one taken
// outside any marks none (the sanitizer build catches a write to an ended
// retry).
TEST_F(LockRetryTest, RetriesEndedInAnyOrderLeaveARowTakenAtOnceToTheOneAlive)
{
    const QString row2 = QStringLiteral("SELECT n FROM t WHERE code = 2 FOR UPDATE");
    const int orders[][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto &order : orders) {
        SCOPED_TRACE("ended " + std::to_string(order[0]) + ", " + std::to_string(order[1]) + ", then "
                     + std::to_string(order[2]));
        std::unique_ptr<LockRetry> retries[3];
        for (auto &retry : retries)
            retry = std::make_unique<LockRetry>();
        retries[order[0]].reset();
        retries[order[1]].reset();

        hold(2);
        bool conflict = false;
        {
            DbTransaction tx(DbTransaction::BackOffice);
            try {
                TakeRowAtOnce(row2);
            } catch (const DbError &) {
            }
            tx.rollback();
            conflict = tx.lockConflict();
        }
        EXPECT_TRUE(conflict) << "held elsewhere";
        ASSERT_TRUE(other.exec("ROLLBACK"));
        const int pauses = view.pauses;
        EXPECT_TRUE(retries[order[2]]->again());
        EXPECT_EQ(view.pauses, pauses) << "it waited for the row (free by now), no pause";
        retries[order[2]].reset();

        EXPECT_EQ(TakeRowAtOnce(QStringLiteral("SELECT n FROM t WHERE code = 1 FOR UPDATE")), QStringLiteral("0"))
            << "outside any retry";
    }
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}
