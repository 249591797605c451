#include "common/msgbox.h"
#include "database/dberror.h"
#include "database/dbtransaction.h"
#include "database/lockretry.h"
#include "dbtestsupport.h"
#include "support/lockprobe.h"
#include "support/modalscript.h"

#include <QDialog>
#include <QElapsedTimer>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <gtest/gtest-spi.h>

class TransactionTest : public ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        ASSERT_TRUE(db.exec("CREATE TABLE t (code INT AUTO_INCREMENT PRIMARY KEY, mcode VARCHAR(10)) "
                            "ENGINE=InnoDB DEFAULT CHARSET=euckr"));
    }
    // Rows as another workstation sees them: committed ones only.
    QByteArray committedRows() { return db.value("SELECT COUNT(*) FROM t"); }
    static int insert(const char *mcode)
    {
        return ExecSQL(QStringLiteral("INSERT INTO t (mcode) VALUES ('%1')").arg(QLatin1String(mcode)));
    }
};

TEST_F(TransactionTest, CommitKeepsEveryRowAndReadsInsideSeeThem)
{
    // A second read connection: inside the scope reads still go to 0.
    DBClose();
    ASSERT_TRUE(DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(),
                       QStringLiteral("::ffff:127.0.0.1"), false, TestDatabase::port()));
    ASSERT_EQ(g_iDBIdx, 1);
    {
        DbTransaction tx;
        EXPECT_TRUE(tx.ok());
        EXPECT_EQ(insert("000001"), 1);
        EXPECT_EQ(GetNextCode(QStringLiteral("t"), QStringLiteral("mcode"), 6), QStringLiteral("000002"));
        EXPECT_EQ(insert("000002"), 1);
        EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT CONNECTION_ID()")).toInt(), g_oMySQL[0]->thread_id());
        EXPECT_EQ(committedRows(), QByteArray("0"));
        EXPECT_TRUE(tx.commit());
    }
    EXPECT_EQ(committedRows(), QByteArray("2"));
    // Outside, reads are back on the read connection.
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT CONNECTION_ID()")).toInt(), g_oMySQL[1]->thread_id());
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}

TEST_F(TransactionTest, NothingIsKeptWithoutACleanCommit)
{
    struct {
        const char *name;
        void (*end)(DbTransaction &);
        int boxes;
    } cases[] = {
        {"left without commit", [](DbTransaction &) {}, 0},
        {"rolled back", [](DbTransaction &tx) { tx.rollback(); }, 0},
        {"a statement failed, then commit",
         [](DbTransaction &tx) {
             EXPECT_EQ(ExecSQL(QStringLiteral("UPDATE t SET nosuch = 1")), 0);
             EXPECT_FALSE(tx.ok());
             EXPECT_EQ(insert("after"), 0); // not sent
             EXPECT_FALSE(tx.commit());
         },
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rec->shown.clear();
        {
            DbTransaction tx;
            EXPECT_EQ(insert("000001"), 1);
            c.end(tx);
        }
        EXPECT_EQ(committedRows(), QByteArray("0"));
        EXPECT_EQ(rec->shown.size(), c.boxes) << rec->lastText().toStdString();
        // The connection goes on, one statement at a time again.
        EXPECT_EQ(insert("alone"), 1);
        EXPECT_EQ(committedRows(), QByteArray("1"));
        ASSERT_TRUE(db.exec("DELETE FROM t"));
    }
}

TEST_F(TransactionTest, ConnectionLostInsideFailsTheScopeAndNothingRunsTwice)
{
    const qulonglong before = static_cast<qulonglong>(g_oMySQL[0]->thread_id());
    const QString lock = QString::fromUtf8(lockName());
    {
        DbTransaction tx;
        EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT GET_LOCK('%1', 0)").arg(lock)), QStringLiteral("1"));
        EXPECT_EQ(insert("000001"), 1);
        killSession();
        // No silent new session: it would hold neither the first row nor the lock.
        EXPECT_EQ(insert("000002"), 0);
        EXPECT_TRUE(rec->shown.isEmpty()) << "the box waits for the scope's end";
        EXPECT_FALSE(tx.ok());
        // Later statements of the scope are not sent and add no box.
        RecordsetPtr rs;
        EXPECT_EQ(OpenRecordset(rs, QStringLiteral("SELECT COUNT(*) FROM t")), -1);
        EXPECT_FALSE(tx.commit());
        ASSERT_EQ(rec->shown.size(), 1);
        // In Korean, as the server keeps it: nothing, the COMMIT never went.
        EXPECT_EQ(rec->lastText(), LostConnectionNotSavedText());
    }
    EXPECT_EQ(committedRows(), QByteArray("0"));
    EXPECT_EQ(db.value("SELECT IS_FREE_LOCK('" + lockName() + "')"), QByteArray("1"));

    // The next statement outside a scope opens a new session as before.
    EXPECT_EQ(insert("000003"), 1);
    EXPECT_NE(static_cast<qulonglong>(g_oMySQL[0]->thread_id()), before);
    EXPECT_EQ(db.value("SELECT GROUP_CONCAT(mcode) FROM t"), QByteArray("000003"));
    EXPECT_EQ(rec->shown.size(), 1);
}

// No ping ahead of a scope: its first statement meets the lost session
// and goes again on a fresh one, whatever the mode.
TEST_F(TransactionTest, LostBeforeTheScopeBeginsIsRepairedFirst)
{
    const struct {
        const char *name;
        DbTransaction::Mode mode;
    } cases[] = {
        {"plain", DbTransaction::Plain},
        {"contended", DbTransaction::Contended},
        {"back office", DbTransaction::BackOffice},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.exec("DELETE FROM t"));
        killSession();
        const int before = g_oMySQL[0]->thread_id();
        DbTransaction tx(c.mode);
        EXPECT_TRUE(tx.ok());
        EXPECT_EQ(insert("000001"), 1);
        EXPECT_TRUE(tx.commit());
        EXPECT_NE(g_oMySQL[0]->thread_id(), before);
        EXPECT_EQ(committedRows(), QByteArray("1"));
        EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
    }
}

TEST_F(TransactionTest, ScopesDoNotNest)
{
    DbTransaction outer;
    try {
        DbTransaction inner;
        ADD_FAILURE() << "a second scope opened inside the first";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), DbError::InvalidCall);
    }
    // The refusal leaves the open scope as it was.
    EXPECT_TRUE(outer.ok());
    EXPECT_EQ(insert("000001"), 1);
    EXPECT_TRUE(outer.commit());
    EXPECT_EQ(committedRows(), QByteArray("1"));
}

// A read whose refusal the caller expects (a table another program
// dropped) shows nothing and leaves the scope open: the server ended that
// statement alone. Any other refusal is a failure as ever.
TEST_F(TransactionTest, ARefusalTheReaderExpectsIsQuietAndTheScopeGoesOn)
{
    {
        DbTransaction tx(DbTransaction::Contended);
        EXPECT_EQ(insert("000001"), 1);
        EXPECT_EQ(GetSQLValueUnlessRefused(QStringLiteral("SELECT COUNT(*) FROM nosuch"), 1146), std::nullopt);
        EXPECT_TRUE(tx.ok());
        EXPECT_EQ(GetSQLValueUnlessRefused(QStringLiteral("SELECT COUNT(*) FROM t"), 1146), QStringLiteral("1"));
        EXPECT_EQ(insert("000002"), 1);
        EXPECT_TRUE(tx.commit());
    }
    EXPECT_EQ(committedRows(), QByteArray("2"));
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();

    EXPECT_THROW(GetSQLValueUnlessRefused(QStringLiteral("SELECT nosuch FROM t"), 1146), DbError);
    EXPECT_EQ(rec->shown.size(), 1);
    EXPECT_TRUE(rec->lastText().startsWith(QStringLiteral("Error 1054 (")));
}

TEST(TransactionOfflineTest, NeedsAConnection)
{
    ASSERT_EQ(g_oMySQL[0], nullptr);
    EXPECT_THROW(DbTransaction tx, DbError);
}

TEST_F(TransactionTest, AContendedScopeReadsWhatIsCommittedAndLeavesLockConflictsToItsCaller)
{
    ASSERT_TRUE(db.exec("INSERT INTO t (mcode) VALUES ('held')"));
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    const struct {
        const char *name;
        DbTransaction::Mode mode;
        QString countAfterAnotherCommit; // the first read fixes the snapshot unless each read sees the newest
        int boxesOnLockWait;
    } cases[] = {
        {"plain: one snapshot, the read's conflict box", DbTransaction::Plain, QStringLiteral("1"), 1},
        {"contended: the newest rows, no box", DbTransaction::Contended, QStringLiteral("2"), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rec->shown.clear();
        {
            DbTransaction tx(c.mode);
            EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("1"));
            ASSERT_TRUE(db.exec("INSERT INTO t (mcode) VALUES ('other')"));
            EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT COUNT(*) FROM t")), c.countAfterAnotherCommit);
            EXPECT_EQ(insert("mine"), 1);

            // Another workstation holds the row this scope wants.
            ASSERT_TRUE(db.exec("START TRANSACTION"));
            ASSERT_EQ(db.value("SELECT mcode FROM t WHERE code = 1 FOR UPDATE"), QByteArray("held"));
            EXPECT_THROW(GetSQLValue(QStringLiteral("SELECT mcode FROM t WHERE code = 1 FOR UPDATE")), DbError);
            ASSERT_TRUE(db.exec("COMMIT"));
            EXPECT_FALSE(tx.ok());
            EXPECT_EQ(tx.lockConflict(), c.mode == DbTransaction::Contended);
            EXPECT_TRUE(rec->shown.isEmpty()) << "a box waits for the scope's end";
            EXPECT_FALSE(tx.commit());
            EXPECT_EQ(rec->shown.size(), c.boxesOnLockWait) << rec->lastText().toStdString();
            if (c.boxesOnLockWait) {
                EXPECT_EQ(rec->lastText(), LockConflictReadText()) << "never the server's English";
            }
            EXPECT_EQ(tx.lockConflict(), c.mode == DbTransaction::Contended) << "still known after the end";
        }
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM t WHERE mcode = 'mine'"), QByteArray("0")) << "nothing kept";
        ASSERT_TRUE(db.exec("DELETE FROM t WHERE mcode <> 'held'"));
    }
    // The next plain scope keeps the server's isolation and shows its boxes.
    rec->shown.clear();
    DbTransaction tx;
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT @@tx_isolation")), QStringLiteral("REPEATABLE-READ"));
    EXPECT_EQ(insert("after"), 1);
    EXPECT_TRUE(tx.commit());
    EXPECT_FALSE(tx.lockConflict());
}

TEST_F(TransactionTest, ADeadlockTheServerBreaksEndsAContendedScopeQuietly)
{
    ASSERT_TRUE(db.exec("INSERT INTO t (code, mcode) VALUES (1, 'one'), (2, 'two')"));
    // Another workstation holds row 1 and has written much: the server
    // breaks the deadlock by ending the smaller transaction, ours.
    ASSERT_TRUE(db.exec("START TRANSACTION"));
    ASSERT_EQ(db.value("SELECT mcode FROM t WHERE code = 1 FOR UPDATE"), QByteArray("one"));
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(db.exec("INSERT INTO t (mcode) VALUES ('theirs')"));
    const qulonglong theirs = mysql_thread_id(db.raw());
    {
        DbTransaction tx(DbTransaction::Contended);
        EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT mcode FROM t WHERE code = 2 FOR UPDATE")), QStringLiteral("two"));
        std::atomic<bool> theyGotIt{false};
        std::thread other([&] { theyGotIt = db.value("SELECT mcode FROM t WHERE code = 2 FOR UPDATE") == "two"; });
        // Once they wait for row 2, our asking for row 1 closes the circle.
        LockWaits watcher;
        const bool waiting = watcher.seenBySession(theirs, "%code = 2 FOR UPDATE");
        EXPECT_TRUE(waiting);
        EXPECT_THROW(GetSQLValue(QStringLiteral("SELECT mcode FROM t WHERE code = 1 FOR UPDATE")), DbError);
        other.join();
        EXPECT_TRUE(theyGotIt);
        EXPECT_TRUE(tx.lockConflict());
        EXPECT_FALSE(tx.commit());
        EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
    }
    ASSERT_TRUE(db.exec("ROLLBACK"));
}

// A back-office scope holds rows a till waits on: whatever another session
// holds, none of its waits lasts longer than about a second, and the
// session's own waits (here an hour for rows and for tables) are back once
// it has ended, however it ends. The holder lets go only once the read has
// given up, so a read that gives up at all gave up on the scope's bound (a
// safety net lets go after two minutes, which only a read waiting out the
// session's own hour would meet).
TEST_F(TransactionTest, ABackOfficeScopeWaitsASecondAtMostAndGivesTheSessionItsOwnWaitsBack)
{
    ASSERT_TRUE(db.exec("INSERT INTO t (code, mcode) VALUES (1, 'one')"));
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 3600, SESSION lock_wait_timeout = 3601"));
    const QString waits = QStringLiteral("SELECT CONCAT(@@SESSION.innodb_lock_wait_timeout, '/', "
                                         "@@SESSION.lock_wait_timeout)");
    const QString own = QStringLiteral("3600/3601");
    const struct {
        const char *name;
        DbTransaction::Mode mode;
        bool boundOnTheWay; // a scope that takes a store's row on its way
        QList<QByteArray> held; // by another session meanwhile
        QString read;
        bool conflict;
        int boxes; // a plain scope shows the read's conflict box
    } cases[] = {
        {"a row held elsewhere", DbTransaction::BackOffice, false,
         {"START TRANSACTION", "SELECT code FROM t WHERE code = 1 FOR UPDATE"},
         QStringLiteral("SELECT mcode FROM t WHERE code = 1 FOR UPDATE"), true, 0},
        {"a table held elsewhere", DbTransaction::BackOffice, false, {"LOCK TABLES t WRITE"},
         QStringLiteral("SELECT COUNT(*) FROM t"), true, 0},
        {"nothing held: committed", DbTransaction::BackOffice, false, {}, QStringLiteral("SELECT COUNT(*) FROM t"),
         false, 0},
        {"a plain scope bound on its way", DbTransaction::Plain, true,
         {"START TRANSACTION", "SELECT code FROM t WHERE code = 1 FOR UPDATE"},
         QStringLiteral("SELECT mcode FROM t WHERE code = 1 FOR UPDATE"), false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rec->shown.clear();
        for (const QByteArray &sql : c.held)
            ASSERT_TRUE(db.exec(sql)) << db.error().toStdString();
        const QByteArray release = c.held.value(0) == "LOCK TABLES t WRITE" ? "UNLOCK TABLES" : "ROLLBACK";
        std::mutex m;
        std::condition_variable readEnded;
        bool ended = false;
        bool letGoByTheNet = false;
        std::thread safetyNet;
        if (!c.held.isEmpty()) {
            safetyNet = std::thread([&] {
                std::unique_lock<std::mutex> lock(m);
                if (!readEnded.wait_for(lock, std::chrono::minutes(2), [&] { return ended; })) {
                    letGoByTheNet = true;
                    db.exec(release);
                }
            });
        }
        {
            DbTransaction tx(c.mode);
            if (c.boundOnTheWay) {
                EXPECT_EQ(GetSQLValue(waits), own);
                DbTransaction::boundWaitsOfOpenScope();
            }
            EXPECT_EQ(GetSQLValue(waits), QStringLiteral("1/1"));
            bool failed = false;
            try {
                GetSQLValue(c.read);
            } catch (const DbError &) {
                failed = true;
            }
            {
                std::lock_guard<std::mutex> lock(m);
                ended = true;
            }
            readEnded.notify_all();
            if (safetyNet.joinable())
                safetyNet.join();
            EXPECT_FALSE(letGoByTheNet) << "the read waited for the holder past the scope's bound";
            EXPECT_EQ(failed, !c.held.isEmpty());
            EXPECT_EQ(tx.lockConflict(), c.conflict);
            EXPECT_EQ(tx.commit(), c.held.isEmpty());
        }
        EXPECT_EQ(rec->shown.size(), c.boxes) << rec->lastText().toStdString();
        if (c.boxes) {
            EXPECT_EQ(rec->lastText(), LockConflictReadText());
        }
        ASSERT_TRUE(db.exec(release));
        EXPECT_EQ(GetSQLValue(waits), own);
    }
    // A contended scope keeps the session's waits.
    DbTransaction tx(DbTransaction::Contended);
    EXPECT_EQ(GetSQLValue(waits), own);
}

// Each statement is a round trip for a chain's stores: a scope sends its
// start, its own statements and its commit, no ping, and a back-office
// scope's bound rides on its statements, the writes of a table's triggers
// and the commit included, never as statements of its own.
TEST_F(TransactionTest, ABackOfficeScopeSendsNoStatementOfItsOwnAndBoundsItsTriggersWrites)
{
    // SET TRANSACTION, where the server allows READ COMMITTED
    const int setLevel = TestDatabase::statementBinlogServer() ? 0 : 1;
    const struct {
        const char *name;
        DbTransaction::Mode mode;
        int requests; // the insert and the read between START and COMMIT
    } cases[] = {
        {"plain", DbTransaction::Plain, 4},
        {"contended", DbTransaction::Contended, 4 + setLevel},
        {"back office", DbTransaction::BackOffice, 4 + setLevel},
    };
    // The per-session question of the contended scopes asked beforehand.
    { DbTransaction warm(DbTransaction::Contended); }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = g_oMySQL[0]->requestsSent();
        DbTransaction tx(c.mode);
        EXPECT_EQ(insert("000001"), 1);
        EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("1"));
        EXPECT_TRUE(tx.commit());
        EXPECT_EQ(g_oMySQL[0]->requestsSent() - before, c.requests);
        ASSERT_TRUE(db.exec("DELETE FROM t"));
    }

    // A row the trigger writes, held elsewhere past the scope's bound but
    // well within the session's wait.
    ASSERT_TRUE(db.exec("CREATE TABLE tally (code INT PRIMARY KEY, n INT) ENGINE=InnoDB"));
    ASSERT_TRUE(db.exec("INSERT INTO tally VALUES (1, 0)"));
    ASSERT_TRUE(db.exec("CREATE TRIGGER t_tally AFTER INSERT ON t FOR EACH ROW UPDATE tally SET n = n + 1 WHERE code = 1"));
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 20"));
    TestDatabase other(db, TestDatabase::Session{});
    ASSERT_TRUE(other.exec("START TRANSACTION"));
    ASSERT_FALSE(other.rows("SELECT n FROM tally WHERE code = 1 FOR UPDATE").isEmpty());
    QElapsedTimer t;
    t.start();
    {
        DbTransaction tx(DbTransaction::BackOffice);
        EXPECT_EQ(insert("000002"), 0);
        EXPECT_TRUE(tx.lockConflict());
        EXPECT_FALSE(tx.commit());
    }
    EXPECT_LT(t.elapsed(), 10000) << "the bound, not the session's 20 s";
    ASSERT_TRUE(other.exec("ROLLBACK"));
    EXPECT_EQ(committedRows(), QByteArray("0"));
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}

// A box asked for while a scope holds row locks would keep every other
// workstation waiting on them for as long as it stays open: it waits, and
// opens once the scope has ended, however it ends.
TEST_F(TransactionTest, ABoxInsideAScopeOpensAfterItsEndWithTheRowsFree)
{
    ASSERT_TRUE(db.exec("INSERT INTO t (code, mcode) VALUES (1, 'one')"));
    TestDatabase other(db, TestDatabase::Session{});
    ASSERT_TRUE(other.ok()) << other.error().toStdString();
    const QByteArray lockRow = "SELECT mcode FROM t WHERE code = 1 FOR UPDATE";
    const struct {
        const char *name;
        void (*end)(std::optional<DbTransaction> &);
    } cases[] = {
        {"committed", [](std::optional<DbTransaction> &tx) { EXPECT_TRUE(tx->commit()); }},
        {"rolled back", [](std::optional<DbTransaction> &tx) { tx->rollback(); }},
        {"left", [](std::optional<DbTransaction> &tx) { tx.reset(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        modal::ScopedRealMessageBoxes real;
        modal::Script script;
        bool lockedMeanwhile = false;
        script.then({modal::run([&](QWidget *) {
                         const auto locked = locksAtOnce(other, lockRow);
                         EXPECT_TRUE(locked);
                         lockedMeanwhile = locked;
                     }),
                     modal::click(QStringLiteral("확인"))})
            .then({modal::click(QStringLiteral("확인"))});
        std::optional<DbTransaction> tx(std::in_place, DbTransaction::Contended);
        EXPECT_EQ(GetSQLValue(QString::fromLatin1(lockRow)), QStringLiteral("one"));
        EXPECT_EQ(ExecSQL(QStringLiteral("UPDATE t SET mcode = 'mine' WHERE code = 1")), 1);
        MsgInfo(QStringLiteral("first"));
        MsgPlain(QStringLiteral("second"));
        EXPECT_TRUE(script.opened().isEmpty()) << script.opened().join('|').toStdString();
        c.end(tx);
        EXPECT_EQ(script.opened(), (QStringList{QStringLiteral("box: first"), QStringLiteral("box: second")}));
        EXPECT_TRUE(lockedMeanwhile);
        ASSERT_TRUE(db.exec("UPDATE t SET mcode = 'one'"));
    }
}

// What needs an answer cannot wait for the scope's end: asking it inside
// is the caller's fault, and a test that does it fails.
TEST_F(TransactionTest, AQuestionOrAModalWindowInsideAScopeFailsTheTest)
{
    const struct {
        const char *name;
        std::function<void()> ask;
        const char *fault;
    } cases[] = {
        {"a question", [] { EXPECT_EQ(MsgQuestion(QStringLiteral("sure?")), vbYes); }, "box: sure?"},
        {"a box with OK and Cancel",
         [] { MsgPlain(QStringLiteral("go on?"), platform::MsgIcon::None, platform::MsgButtons::OkCancel); },
         "box: go on?"},
        {"a modal window",
         [] {
             modal::Script script;
             QDialog picker;
             picker.setWindowTitle(QStringLiteral("picker"));
             picker.exec();
         },
         "QDialog: picker"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::TestPartResultArray faults;
        {
            ::testing::ScopedFakeTestPartResultReporter intercept(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &faults);
            DbTransaction tx;
            c.ask();
        }
        ASSERT_EQ(faults.size(), 1);
        EXPECT_NE(std::string(faults.GetTestPartResult(0).message()).find(c.fault), std::string::npos)
            << faults.GetTestPartResult(0).message();
    }
    // Outside a scope the same question is no fault.
    EXPECT_EQ(MsgQuestion(QStringLiteral("sure?")), vbYes);
}
