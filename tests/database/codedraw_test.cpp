#include "database/codedraw.h"
#include "database/dberror.h"
#include "database/dbtransaction.h"
#include "database/guardeddelete.h"
#include "database/lockretry.h"
#include "dbtestsupport.h"
#include "support/commitcut.h"
#include "support/sessionlock.h"

#include <functional>

class CodeDrawTest : public ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        ASSERT_TRUE(db.exec("CREATE TABLE t (code INT AUTO_INCREMENT PRIMARY KEY, mcode VARCHAR(6)) "
                            "ENGINE=InnoDB DEFAULT CHARSET=euckr"));
    }
    QString nextCode() { return GetNextCode(QStringLiteral("t"), QStringLiteral("mcode"), 6); }
    static int insertCode(const QString &code)
    {
        return ExecSQL(QStringLiteral("INSERT INTO t (mcode) VALUES ('") + SQLEscape(code) + QStringLiteral("')"));
    }
    QByteArray lockFree()
    {
        return db.value("SELECT IS_FREE_LOCK(CONCAT('" + db.name().toUtf8() + "', '.code.t'))");
    }
};

TEST_F(CodeDrawTest, DrawsInsertsCommitsAndReleases)
{
    // The question a contended scope asks once a session, asked beforehand.
    { DbTransaction warm(DbTransaction::Contended); }
    const int before = g_oMySQL[0]->requestsSent();
    int id = 0;
    const int rows = InsertWithDrawnCode(QStringLiteral("t"), [&] { return nextCode(); },
                                         [&](const QString &code) {
                                             const int n = insertCode(code);
                                             id = GetInsertID();
                                             return n;
                                         });
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(db.value("SELECT mcode FROM t"), QByteArray("000001"));
    EXPECT_EQ(lockFree(), QByteArray("1"));
    // The level where the server allows it, the start, the lock, the draw,
    // the insert and the commit, which releases the lock as well.
    const int setLevel = TestDatabase::statementBinlogServer() ? 0 : 1;
    EXPECT_EQ(g_oMySQL[0]->requestsSent() - before, 5 + setLevel);
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}

TEST_F(CodeDrawTest, NothingStaysAndTheLockIsFreeWhenTheInsertFails)
{
    struct {
        const char *name;
        std::function<int(const QString &)> insert;
    } cases[] = {
        {"statement fails", [](const QString &) { return ExecSQL(QStringLiteral("INSERT INTO t (nosuch) VALUES (1)")); }},
        {"changes nothing", [](const QString &) { return 0; }},
        {"raises after a row", [](const QString &code) -> int {
             insertCode(code);
             throw DbError(DbError::TypeMismatch, QStringLiteral("x"), QStringLiteral("Type mismatch"));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int rows = -1;
        try {
            rows = InsertWithDrawnCode(QStringLiteral("t"), [&] { return nextCode(); }, c.insert);
        } catch (const DbError &) {
            rows = 0;
        }
        EXPECT_EQ(rows, 0);
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM t"), QByteArray("0"));
        EXPECT_EQ(lockFree(), QByteArray("1"));
    }
}

// Another workstation holds the lock while it stores its code: ours waits
// and draws the next one instead of the same.
TEST_F(CodeDrawTest, ASecondWorkstationWaitsAndDrawsTheNextCode)
{
    ASSERT_TRUE(db.exec("SELECT GET_LOCK(CONCAT(DATABASE(), '.code.t'), 10)"));
    const qulonglong ours = static_cast<qulonglong>(g_oMySQL[0]->thread_id());
    std::atomic<bool> otherDone{false};
    std::thread other([&] {
        // Waits until our session blocks on the lock, then stores its own code.
        LockWaits waits;
        const bool waiting = waits.seenBySession(ours, "SELECT GET\\_LOCK(%");
        EXPECT_TRUE(waiting);
        db.exec("INSERT INTO t (mcode) VALUES ('000001')");
        db.exec("SELECT RELEASE_LOCK(CONCAT(DATABASE(), '.code.t'))");
        otherDone = true;
    });
    const int rows = InsertWithDrawnCode(QStringLiteral("t"), [&] { return nextCode(); },
                                         [&](const QString &code) { return insertCode(code); });
    other.join();
    EXPECT_TRUE(otherDone);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(db.rows("SELECT mcode FROM t ORDER BY code").size(), 2);
    EXPECT_EQ(db.value("SELECT MAX(mcode) FROM t"), QByteArray("000002"));
}

// With a second host for reads, the helpers read there once the scope is
// over; the lock is connection 0's and must be released there, or every
// other workstation's draw would wait for it in vain.
TEST_F(CodeDrawTest, WithTwoHostsTheLockIsReleasedWhereItWasTaken)
{
    DBClose();
    ASSERT_TRUE(DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(),
                       QStringLiteral("::ffff:127.0.0.1"), false, TestDatabase::port()));
    ASSERT_EQ(g_iDBIdx, 1);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(InsertWithDrawnCode(QStringLiteral("t"), [&] { return nextCode(); },
                                      [&](const QString &code) { return insertCode(code); }),
                  1);
    EXPECT_EQ(db.value("SELECT GROUP_CONCAT(mcode ORDER BY code) FROM t"), QByteArray("000001,000002"));
    // Another workstation draws next.
    EXPECT_EQ(db.value("SELECT GET_LOCK(CONCAT(DATABASE(), '.code.t'), 1)"), QByteArray("1"));
    ASSERT_TRUE(db.exec("SELECT RELEASE_LOCK(CONCAT(DATABASE(), '.code.t'))"));
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}

namespace {

// Runs a step at each pause between tries: what the draw holds then, and a
// holder that lets go once the draw has tried and let go, with no clock.
class PausesSeen : public LockRetryView {
public:
    PausesSeen() { SetLockRetryView(this); }
    ~PausesSeen() override { SetLockRetryView(nullptr); }
    void pause(int) override
    {
        ++pauses;
        if (onPause)
            onPause(pauses);
    }
    void ended() override {}
    int pauses = 0;
    std::function<void(int)> onPause;
};

} // namespace

// The insert meets a row another workstation holds (here a row of another
// table the insert locks first): each try waits about a second, then lets
// go of everything, the code lock too, and draws afresh. A holder that lets
// go within the session's usual wait lets the row in; one past it ends the
// draw with HeldElsewhere once everything is let go of: nothing stored, the
// lock free, no box (never the server's own).
TEST_F(CodeDrawTest, AnInsertHeldUpElsewhereTriesAgainUntilTheUsualWaitIsOver)
{
    ASSERT_TRUE(db.exec("CREATE TABLE u (code INT PRIMARY KEY) ENGINE=InnoDB"));
    ASSERT_TRUE(db.exec("INSERT INTO u VALUES (1)"));
    // The usual wait holds several tries of about a second, also on a
    // busy machine where a try takes longer.
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 5"));
    TestDatabase holder(db, TestDatabase::Session{});
    TestDatabase drawer(db, TestDatabase::Session{});
    const struct {
        const char *name;
        bool letGo; // after the first try
        int rows;
        const char *stored;
    } cases[] = {
        {"the holder lets go", true, 1, "1"},
        {"held past the usual wait", false, 0, "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.exec("DELETE FROM t"));
        ASSERT_TRUE(holder.exec("START TRANSACTION"));
        ASSERT_TRUE(holder.exec("SELECT code FROM u WHERE code = 1 FOR UPDATE"));
        PausesSeen view;
        bool codeLockFreeBetweenTries = true;
        view.onPause = [&](int n) {
            codeLockFreeBetweenTries = codeLockFreeBetweenTries
                                       && drawer.value("SELECT IS_FREE_LOCK(CONCAT(DATABASE(), '.code.t'))") == "1";
            if (c.letGo && n == 1) {
                ASSERT_TRUE(holder.exec("ROLLBACK"));
            }
        };
        int draws = 0;
        int rows = -1;
        bool heldElsewhere = false;
        QElapsedTimer t;
        t.start();
        try {
            rows = InsertWithDrawnCode(QStringLiteral("t"),
                                       [&] {
                                           ++draws;
                                           return nextCode();
                                       },
                                       [&](const QString &code) {
                                           GetSQLValue(QStringLiteral("SELECT code FROM u WHERE code = 1 FOR UPDATE"));
                                           return insertCode(code);
                                       });
        } catch (const HeldElsewhere &held) {
            heldElsewhere = true;
            EXPECT_EQ(held.text(), LockConflictText());
        }
        const qint64 took = t.elapsed();
        holder.exec("ROLLBACK");
        EXPECT_EQ(heldElsewhere, !c.letGo);
        EXPECT_EQ(rows, c.letGo ? 1 : -1);
        EXPECT_GE(view.pauses, 1) << "tried again";
        EXPECT_EQ(draws, view.pauses + 1) << "each try draws afresh";
        EXPECT_TRUE(codeLockFreeBetweenTries);
        if (!c.letGo) {
            EXPECT_GE(took, 4900);
            EXPECT_LT(took, 20000) << "the usual wait, not the server's";
        }
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM t"), QByteArray(c.stored));
        EXPECT_EQ(lockFree(), QByteArray("1"));
        EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
    }
}

// A draw whose path is cut at the end of its scope, the statement that ends
// it passed to the server and the answer lost, and every later connection
// turned away: the program cannot end its old session, which the server
// keeps. The end released the code lock in the same statement, so another
// workstation draws at once, while that session is still there.
class CodeDrawCutTest : public CodeDrawTest {
protected:
    void SetUp() override
    {
        CodeDrawTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(relay.port(), 0);
        DBClose();
        ASSERT_TRUE(connectTestDatabase(db, *rec, relay.port()));
    }
    void TearDown() override
    {
        relay.refuseConnections(false);
        CodeDrawTest::TearDown();
    }

    CommitCutRelay relay{TestDatabase::port()};
};

TEST_F(CodeDrawCutTest, AScopeEndWhoseAnswerIsLostLeavesTheCodeLockFree)
{
    const struct {
        const char *name;
        QByteArray end; // cut after this statement reaches the server
        std::function<int(const QString &)> insert;
        const char *stored;
    } cases[] = {
        {"the commit", QByteArray(), [this](const QString &code) {
             const int n = insertCode(code);
             DbTransaction::keptIfInOpenScope(KeptIfRowExists(QStringLiteral("t"), GetInsertID()));
             return n;
         }, "1"},
        {"the rollback of an insert that changed nothing", "ROLLBACK", [](const QString &) { return 0; }, "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.exec("DELETE FROM t"));
        // The lost commit's question gives up after the session's wait.
        ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 2"));
        const QByteArray lost = g_oMySQL[0]->session().lock;
        rec->shown.clear();
        if (c.end.isEmpty())
            relay.cutAtNextCommit(CommitCutRelay::Forwarded);
        else
            relay.cutAtNextStatement(c.end, CommitCutRelay::Forwarded);
        relay.refuseConnections(true);
        bool unknown = false;
        try {
            InsertWithDrawnCode(QStringLiteral("t"), [&] { return nextCode(); }, c.insert);
        } catch (const CommitAnswerLost &e) {
            unknown = e.outcome() == LostCommit::Unknown;
        }
        EXPECT_EQ(unknown, c.end.isEmpty());
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM t"), QByteArray(c.stored));
        EXPECT_TRUE(sessionHolds(db, lost)) << "the server keeps the lost session";
        EXPECT_EQ(lockFree(), QByteArray("1"));
        EXPECT_EQ(db.value("SELECT GET_LOCK(CONCAT(DATABASE(), '.code.t'), 0)"), QByteArray("1"));
        ASSERT_TRUE(db.exec("SELECT RELEASE_LOCK(CONCAT(DATABASE(), '.code.t'))"));
        // Reached again, the next statement ends the lost session.
        relay.refuseConnections(false);
        EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT 1")), QStringLiteral("1"));
        EXPECT_TRUE(sessionEnds(db, lost));
    }
}
