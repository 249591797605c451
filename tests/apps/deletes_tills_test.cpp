// A delete guarded by a reference count meets another workstation: while
// its question is open (a real box), a second session writes a row that
// refers to the record, or a till pays the customer at the very moment of
// the delete. Whatever the order, no record is deleted that something
// refers to, and every box comes after the delete's lock is gone.
#include "common/appstate.h"
#include "common/popupnote.h"
#include "controls/spread/spreadgrid.h"
#include "controls/spread/spreadmodel.h"
#include "database/dbtransaction.h"
#include "database/guardeddelete.h"
#include "database/moddbmscomn.h"
#include "database/modmysqlfunc.h"
#include "grid/commedit/commcodetable.h"
#include "grid/commedit/frmcommspredit.h"
#include "organisation/ui/fboffice2_admin.h"
#include "organisation/ui/fboffice_admin.h"
#include "organisation/storerecord.h"
#include "organisation/ui/fbuser_admin.h"
#include "organisation/usertable.h"
#include "platform/messagebox.h"
#include "platform/processlauncher.h"
#include "records/ui/fbcust_admin.h"
#include "records/producttable.h"
#include "recordkinds.h"
#include "records/ui/fbprod_admin.h"
#include "sales/saletable.h"
#include "support/lockretrywatch.h"
#include "support/lockwaits.h"
#include "support/modalscript.h"
#include "support/noticetexts.h"
#include "support/qtext.h"
#include "support/settingsfolder.h"
#include "support/testdb.h"
#include "zipcode/specialzipstore.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <thread>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Seconds any session of these tests waits for a row lock: every planned
// wait ends in a moment, when the orchestrating thread lets it go.
constexpr int kLockWait = 10;
// How long a thread waits to see a session waiting before it gives up.
constexpr int kSeenWithinMs = 20000;

// A session of its own on the test database, as another workstation's.
class Session {
public:
    explicit Session(const QString &dbName)
    {
        m_mysql = mysql_init(nullptr);
        const QByteArray user = TestDatabase::user().toUtf8();
        const QByteArray pw = TestDatabase::password().toUtf8();
        const QByteArray db = dbName.toUtf8();
        if (!mysql_real_connect(m_mysql, "127.0.0.1", user.constData(), pw.constData(), db.constData(),
                                static_cast<unsigned>(TestDatabase::port()), nullptr, 0)) {
            m_error = mysql_error(m_mysql);
            mysql_close(m_mysql);
            m_mysql = nullptr;
        } else {
            // A wait the test did not plan for ends in seconds, not at the
            // server's default.
            exec("SET SESSION innodb_lock_wait_timeout = " + QByteArray::number(kLockWait));
        }
    }
    ~Session()
    {
        if (m_mysql)
            mysql_close(m_mysql);
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    bool ok() const { return m_mysql != nullptr; }
    const std::string &error() const { return m_error; }
    bool exec(const QByteArray &sql) { return query(sql, nullptr); }
    // The number of rows the statement gave, -1 when it failed.
    int rows(const QByteArray &sql)
    {
        int n = -1;
        return query(sql, &n) ? n : -1;
    }
    QByteArray value(const QByteArray &sql)
    {
        QByteArray out;
        if (!m_mysql || mysql_real_query(m_mysql, sql.constData(), static_cast<unsigned long>(sql.size())))
            return out;
        if (MYSQL_RES *r = mysql_store_result(m_mysql)) {
            if (MYSQL_ROW row = mysql_fetch_row(r); row && row[0])
                out = row[0];
            mysql_free_result(r);
        }
        return out;
    }
    qulonglong id() const { return m_mysql ? mysql_thread_id(m_mysql) : 0; }

private:
    bool query(const QByteArray &sql, int *rowCount)
    {
        if (!m_mysql || mysql_real_query(m_mysql, sql.constData(), static_cast<unsigned long>(sql.size()))) {
            m_error = m_mysql ? mysql_error(m_mysql) : "no session";
            return false;
        }
        MYSQL_RES *r = mysql_store_result(m_mysql);
        if (rowCount)
            *rowCount = r ? static_cast<int>(mysql_num_rows(r)) : 0;
        if (r)
            mysql_free_result(r);
        return mysql_errno(m_mysql) == 0;
    }

    MYSQL *m_mysql = nullptr;
    std::string m_error;
};

// Until the server shows `sessions` other sessions of the database waiting
// for a lock (a row, or a table another holds) in a statement that matches
// pattern. False once over() says the wait can no longer come (the session
// it is about went past that statement or finished without waiting: a
// broken lock fails the test at once), or after a generous limit.
bool sessionWaits(LockWaits &watcher, const QString &dbName, const QByteArray &pattern,
                  const std::function<bool()> &over = {}, int sessions = 1)
{
    return watcher.seenInDatabase(dbName, pattern, sessions, over, kSeenWithinMs);
}

// The record kinds' windows as the main window opens them.
struct Kind {
    const char *name;
    std::function<QWidget *()> open;
    QByteArray table;
    int code;
    QByteArray reference; // the row another workstation writes meanwhile
    QString inUse;        // the box that refuses
};

class GuardedDeleteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VDZ_REQUIRE_DB(db);
        LogInAsAdministrator();
        ASSERT_TRUE(DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(),
                           QString(), false, TestDatabase::port()));
        g_oMySQL[0]->query(QStringLiteral("SET SESSION innodb_lock_wait_timeout = ") + QString::number(kLockWait));
        // The writers these tests hold on purpose let go once seen waiting,
        // which a busy machine may take over a second to do; the tests of
        // the bound itself set it back.
        SetBackOfficeLockWaitSeconds(kLockWait);
        ResetPopupNoteState();
        launches->present.insert(NoticeProgramPath());
        fill();
    }
    void TearDown() override
    {
        window.reset();
        DBClose();
        ResetPopupNoteState();
        SetBackOfficeLockWaitSeconds(1);
    }

    void exec(const QByteArray &sql) { ASSERT_TRUE(db.exec(sql)) << sql.constData() << db.error().toStdString(); }

    // The records to delete (code 3 of each kind) are free of references.
    void fill() { InsertRecordKinds(db, 2); }

    // The records of fill() again, and nothing that refers to them.
    void refill()
    {
        for (const char *sql : {"DELETE FROM t_saledetail", "DELETE FROM specialzip", "DELETE FROM t_customer",
                                "DELETE FROM t_product", "DELETE FROM t_prodclass WHERE code > 1",
                                "DELETE FROM local_user WHERE code > 1", "DELETE FROM office WHERE code > 1",
                                "DELETE FROM local_office WHERE code > 1"})
            exec(sql);
        fill();
    }

    static std::vector<Kind> kinds()
    {
        const QString inUse = q("해당자료가 다른곳에 사용되고 있어 삭제할 수 없습니다.");
        return {
            {"customer, a paid sale", [] { return new fBCust_Admin; }, "t_customer", 3,
             "INSERT INTO t_sale (c_office, c_customer, mcash) VALUES (2, 3, 10000)", inUse},
            {"product, a sale line", [] { return new fBProd_Admin; }, "t_product", 3,
             "INSERT INTO t_saledetail (c_sale, c_product, qnt) VALUES (1, 3, 1)", inUse},
            {"branch, a store", [] { return new fBOffice_Admin; }, "local_office", 3,
             "INSERT INTO office (code, mcode, c_loffice, mname) VALUES (9, '030001', 3, 'new')", inUse},
            {"store, a point purchase", [] { return new fBOffice2_Admin; }, "office", 3,
             "INSERT INTO t_point (mdate, mtime, c_office, spoint) VALUES ('2009-03-12', '10:00:00', 3, 100)", inUse},
            {"user, a repair", [] { return new fBUser_Admin; }, "local_user", 3,
             "INSERT INTO tbl_repair (c_client) VALUES (3)", inUse},
            {"product class, a product",
             [] {
                 auto *w = new frmCommSprEdit;
                 w->SetFormMode(q("상품분류 관리"), QStringLiteral("t_prodclass"), QStringLiteral("code"),
                                QStringLiteral("mname"), QStringLiteral("code > 1 AND c_office = 1"));
                 return w;
             },
             "t_prodclass", 3,
             "INSERT INTO t_product (code, mcode, c_office, c_prodclass, mname) VALUES (9, '000009', 2, 3, 'new')",
             DataInUseText(q("상품관리"))},
        };
    }

    // Opens the kind's window and makes the record's row the active one.
    spread::SpreadGrid *openOn(const Kind &kind)
    {
        window.reset(kind.open());
        window->show();
        auto *grid = window->findChild<spread::SpreadGrid *>(QStringLiteral("spList"));
        if (!grid)
            return nullptr;
        spread::SpreadModel *m = grid->sheet();
        // The code/name editor loads when it becomes active.
        if (!QTest::qWaitFor([m] { return m->maxRows() > 0; }, 20000))
            return nullptr;
        for (int r = 1; r <= m->maxRows(); ++r) {
            if (m->text(m->maxCols(), r).toInt() == kind.code) {
                grid->setActiveCell(1, r);
                grid->setFocus();
                return grid;
            }
        }
        return nullptr;
    }

    QByteArray stored(const Kind &kind)
    {
        return db.value("SELECT COUNT(*) FROM " + kind.table + " WHERE code = " + QByteArray::number(kind.code));
    }

    // Whether another session takes the record's row at once: a box shown
    // while the delete's scope held it would leave it locked.
    bool rowFree(const Kind &kind)
    {
        Session other(db.name());
        return other.exec("SET SESSION innodb_lock_wait_timeout = 1") && other.exec("START TRANSACTION")
               && other.rows("SELECT code FROM " + kind.table + " WHERE code = " + QByteArray::number(kind.code)
                             + " FOR UPDATE")
                      >= 0
               && other.exec("ROLLBACK");
    }

    TestDatabase db{TestDatabase::SchemaOnly};
    platform::ScopedMessageRecorder recorder;
    modal::ScopedRealMessageBoxes boxes;
    platform::ScopedLaunchRecorder launches;
    ScopedSettingsFolder settings;
    std::unique_ptr<QWidget> window;
};

const QString kQuestion = q("선택된 자료를 정말로 삭제 하시겠습니까?");

TEST_F(GuardedDeleteTest, AReferenceWrittenWhileTheQuestionIsOpenKeepsTheRecord)
{
    for (const Kind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        // First another workstation writes a reference while the question
        // is open; then, that reference gone again, nothing does.
        for (const bool referred : {true, false}) {
            SCOPED_TRACE(referred ? "a reference appears" : "nothing appears");
            spread::SpreadGrid *grid = openOn(kind);
            ASSERT_NE(grid, nullptr);
            const int rows = grid->sheet()->maxRows();
            bool freeUnderTheBox = false;
            modal::Script script;
            script.then({modal::releaseKey(Qt::Key_F4), modal::run([&](QWidget *) {
                             if (referred)
                                 exec(kind.reference);
                         }),
                         modal::click(q("예(&Y)"))});
            if (referred)
                script.then({modal::run([&](QWidget *) { freeUnderTheBox = rowFree(kind); }), modal::click(q("확인"))});
            launches->started.clear();
            modal::press(grid, Qt::Key_F4);

            EXPECT_EQ(script.unused(), 0);
            if (referred) {
                EXPECT_EQ(script.opened(), QStringList({"box: " + kQuestion, "box: " + kind.inUse}));
                EXPECT_TRUE(freeUnderTheBox) << "the box waits with the record's row unlocked";
                EXPECT_EQ(stored(kind), QByteArray("1"));
                EXPECT_EQ(grid->sheet()->maxRows(), rows);
                EXPECT_TRUE(startedNoticeTexts(*launches).isEmpty());
            } else {
                EXPECT_EQ(script.opened(), QStringList({"box: " + kQuestion}));
                EXPECT_EQ(stored(kind), QByteArray("0"));
                EXPECT_EQ(startedNoticeTexts(*launches), QStringList{q("자료를 삭제하였습니다.")});
            }
            window.reset();
            for (const char *sql : {"DELETE FROM t_sale WHERE code > 1", "DELETE FROM t_saledetail",
                                    "DELETE FROM office WHERE code > 3", "DELETE FROM t_point",
                                    "DELETE FROM tbl_repair", "DELETE FROM t_product WHERE code > 3"})
                exec(sql);
        }
    }
}

// A till's payment locks the store, then the customer, then writes the
// sale; the delete locks the customer. Whichever takes the customer's row
// first, the other waits on it: a payment that got there first is counted
// and keeps the customer; one that waited finds no customer and stores
// nothing (the payment's own refusal is the till's to show).
TEST_F(GuardedDeleteTest, ACustomerDeleteAndAPaymentMeetAtTheCustomersRow)
{
    const Kind customer = kinds().front();
    struct Case {
        const char *name;
        bool paymentFirst;
    } cases[] = {{"the payment holds the customer when Yes is pressed", true},
                 {"the payment asks for the customer while the delete holds it", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Session payment(db.name());
        Session holder(db.name());
        LockWaits watcher;
        ASSERT_TRUE(payment.ok() && holder.ok() && watcher.ok()) << payment.error();
        spread::SpreadGrid *grid = openOn(customer);
        ASSERT_NE(grid, nullptr);

        bool sawDeleteWait = false;
        bool sawPaymentWait = false;
        std::atomic<int> customerRowsForPayment{-2};
        std::atomic<bool> deleteOver{false};
        const auto deleteReturned = [&] { return deleteOver.load(); };
        std::thread orchestra;
        std::thread till;
        const auto startMeeting = [&] {
            ASSERT_TRUE(payment.exec("START TRANSACTION"));
            ASSERT_EQ(payment.rows("SELECT code FROM office WHERE code = 2 FOR UPDATE"), 1);
            if (c.paymentFirst) {
                ASSERT_EQ(payment.rows("SELECT hid FROM t_customer WHERE code = 3 FOR UPDATE"), 1);
                // Once the delete waits on the customer, the payment writes
                // its sale and commits.
                orchestra = std::thread([&] {
                    sawDeleteWait = sessionWaits(watcher, db.name(), "%FROM t_customer WHERE code = 3 FOR UPDATE",
                                                deleteReturned);
                    payment.exec("INSERT INTO t_sale (c_office, c_customer, mcash) VALUES (2, 3, 10000)");
                    payment.exec("COMMIT");
                });
            } else {
                // The delete is held after it took the customer (its second
                // count waits on the table), until the payment waits on the
                // customer's row.
                ASSERT_TRUE(holder.exec("LOCK TABLES t_pointlog WRITE"));
                orchestra = std::thread([&] {
                    sawDeleteWait = sessionWaits(watcher, db.name(), "%FROM t_pointlog WHERE c_customer = 3",
                                                deleteReturned);
                    till = std::thread([&] {
                        customerRowsForPayment = payment.rows("SELECT hid FROM t_customer WHERE code = 3 FOR UPDATE");
                        payment.exec("ROLLBACK");
                    });
                    sawPaymentWait = sessionWaits(watcher, db.name(),
                                                 "SELECT hid FROM t_customer WHERE code = 3 FOR UPDATE",
                                                 [&] { return customerRowsForPayment != -2; });
                    holder.exec("UNLOCK TABLES");
                });
            }
        };
        modal::Script script;
        script.then({modal::releaseKey(Qt::Key_F4), modal::run([&](QWidget *) { startMeeting(); }),
                     modal::click(q("예(&Y)"))});
        if (c.paymentFirst)
            script.then({modal::click(q("확인"))});
        modal::press(grid, Qt::Key_F4);
        deleteOver = true;
        if (orchestra.joinable())
            orchestra.join();
        if (till.joinable())
            till.join();

        EXPECT_TRUE(sawDeleteWait);
        EXPECT_EQ(script.unused(), 0);
        if (c.paymentFirst) {
            EXPECT_EQ(script.opened(), QStringList({"box: " + kQuestion, "box: " + customer.inUse}));
            EXPECT_EQ(stored(customer), QByteArray("1"));
            EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_sale WHERE c_customer = 3"), QByteArray("1"));
        } else {
            EXPECT_TRUE(sawPaymentWait) << "the payment waited on the delete's lock";
            EXPECT_EQ(customerRowsForPayment.load(), 0) << "and then found no customer";
            EXPECT_EQ(script.opened(), QStringList({"box: " + kQuestion}));
            EXPECT_EQ(stored(customer), QByteArray("0"));
        }
        window.reset();
        exec("DELETE FROM t_sale WHERE code > 1");
        exec("INSERT IGNORE INTO t_customer (code, mcode, name) VALUES (3, '000003', 'spare')");
    }
}

// Another workstation keeps the record's row locked past the server's
// wait: nothing is deleted, and one box says the work met another.
TEST_F(GuardedDeleteTest, ARowHeldPastTheWaitDeletesNothingWithOneBox)
{
    SetBackOfficeLockWaitSeconds(1);
    for (const Kind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        Session other(db.name());
        ASSERT_TRUE(other.exec("START TRANSACTION"));
        ASSERT_EQ(other.rows("SELECT code FROM " + kind.table + " WHERE code = " + QByteArray::number(kind.code)
                             + " FOR UPDATE"),
                  1);
        g_oMySQL[0]->query(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
        spread::SpreadGrid *grid = openOn(kind);
        ASSERT_NE(grid, nullptr);
        modal::Script script;
        script.then({modal::releaseKey(Qt::Key_F4), modal::click(q("예(&Y)"))}).then({modal::click(q("확인"))});
        modal::press(grid, Qt::Key_F4);
        ASSERT_TRUE(other.exec("ROLLBACK"));
        EXPECT_EQ(script.opened(), QStringList({"box: " + kQuestion, "box: " + DeleteConflictText()}));
        EXPECT_EQ(stored(kind), QByteArray("1"));
        window.reset();
    }
}

// The delete of a product holds its row while it counts the sale lines,
// then deletes it, which changes the row's entries in the product's
// indexes too. Another workstation that has written much and read the
// product along its code's index (holding that entry) waits for the row:
// the delete's wait for the entry closes the circle, and the server ends
// the delete's side at once. The delete tries again, holding nothing in
// between, for what is left of the usual wait: the product is deleted
// once the other lets go, and one box tells of the conflict when it holds
// on past the wait. With nothing held the delete sends what it always sent.
TEST_F(GuardedDeleteTest, ADeleteEndedByADeadlockIsTriedAgainWithinTheUsualWait)
{
    const Kind product = kinds()[1];
    exec("CREATE TABLE written (code INT AUTO_INCREMENT PRIMARY KEY) ENGINE=InnoDB");
    // Locking the index's entry, then the row (the shared lock of a read
    // the index covers would take the entry alone).
    const QByteArray byItsCode = "SELECT mname FROM t_product FORCE INDEX (idx_t_product_mcode) WHERE mcode = "
                                 "'000003' FOR UPDATE";
    // Where the server takes READ COMMITTED, the scope sets it first.
    const int setLevel = TestDatabase::statementBinlogServer() ? 0 : 1;
    const struct {
        const char *name;
        int usualWait;
        bool deadlock, letGo;
    } cases[] = {
        {"nothing held", 30, false, false},
        {"a deadlock, then held past the usual wait", 6, true, false},
        {"a deadlock, let go while the delete is tried again", 30, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Session holder(db.name());
        Session other(db.name());
        LockWaits watcher;
        ASSERT_TRUE(holder.ok() && other.ok() && watcher.ok()) << holder.error() << other.error();
        g_oMySQL[0]->query(QStringLiteral("SET SESSION innodb_lock_wait_timeout = ") + QString::number(c.usualWait));
        const qulonglong ours = g_oMySQL[0]->thread_id();
        spread::SpreadGrid *grid = openOn(product);
        ASSERT_NE(grid, nullptr);

        std::atomic<bool> over{false};
        const auto deleteReturned = [&] { return over.load(); };
        bool deadlocked = false, triedAgain = false;
        std::atomic<int> otherRead{-2};
        std::thread orchestra;
        std::thread theirs;
        // Held once the question is up: the list's own count comes before
        // it. The delete is stopped at its count, holding the product's
        // row, until the other waits for that row.
        const auto meet = [&] {
            ASSERT_TRUE(holder.exec("LOCK TABLES t_saledetail WRITE"));
            ASSERT_TRUE(other.exec("START TRANSACTION"));
            for (int i = 0; i < 20; ++i)
                ASSERT_TRUE(other.exec("INSERT INTO written () VALUES ()"));
            orchestra = std::thread([&] {
                if (!watcher.seenBySession(ours, "SELECT COUNT(*) FROM t_saledetail%", deleteReturned, kSeenWithinMs))
                    return;
                theirs = std::thread([&] { otherRead = other.rows(byItsCode); });
                const bool otherWaits = watcher.seenBySession(other.id(), "%idx_t_product_mcode%", deleteReturned, kSeenWithinMs);
                holder.exec("UNLOCK TABLES");
                deadlocked = otherWaits && theirs.joinable();
                theirs.join();
                deadlocked = deadlocked && otherRead == 1;
                triedAgain = deadlocked
                             && watcher.seenBySession(ours, "SET STATEMENT %FROM t_product WHERE code = 3 FOR UPDATE",
                                                      deleteReturned, kSeenWithinMs);
                if (triedAgain && c.letGo)
                    other.exec("ROLLBACK");
            });
        };
        modal::Script script;
        script.then({modal::releaseKey(Qt::Key_F4), modal::run([&](QWidget *) {
                         if (c.deadlock)
                             meet();
                     }),
                     modal::click(q("예(&Y)"))});
        const bool told = c.deadlock && !c.letGo;
        if (told)
            script.then({modal::click(q("확인"))});
        launches->started.clear();
        const int before = g_oMySQL[0]->requestsSent();
        QElapsedTimer t;
        t.start();
        modal::press(grid, Qt::Key_F4);
        const qint64 ms = t.elapsed();
        const int requests = g_oMySQL[0]->requestsSent() - before;
        over = true;
        if (orchestra.joinable())
            orchestra.join();
        holder.exec("UNLOCK TABLES");
        other.exec("ROLLBACK");

        EXPECT_EQ(script.unused(), 0);
        if (c.deadlock) {
            EXPECT_TRUE(deadlocked) << "the server ended the delete's side";
            EXPECT_TRUE(triedAgain) << "tried again, waiting for what is left of the usual wait";
        } else {
            EXPECT_EQ(requests, 7 + setLevel) << "the delete's statements as they were";
        }
        if (told) {
            EXPECT_EQ(script.opened(), QStringList({"box: " + kQuestion, "box: " + DeleteConflictText()}));
            EXPECT_GE(ms, c.usualWait * 1000 - 100) << "the usual wait, not given up at a deadlock";
            EXPECT_EQ(stored(product), QByteArray("1"));
        } else {
            EXPECT_EQ(script.opened(), QStringList({"box: " + kQuestion}));
            EXPECT_EQ(stored(product), QByteArray("0"));
            EXPECT_EQ(startedNoticeTexts(*launches), QStringList{q("자료를 삭제하였습니다.")});
        }
        window.reset();
        refill();
    }
}

// A store's or a branch's delete holds the record's row, on which the
// tills wait, while it counts what refers to it. Another program holding
// one of those tables meanwhile (as a load of the kept point accounts
// holds t_point) is waited for in tries of about a second, each letting go
// of the row, so a till of the store takes it meanwhile, between two
// tries: a holder that lets go within the session's usual wait (3 s here)
// sees the record deleted; one that does not, one box that says the work
// met another, once the row is free again, and nothing deleted.
TEST_F(GuardedDeleteTest, AStoreOrBranchDeleteHeldUpElsewhereWaitsTheUsualWaitWithTheRowFree)
{
    SetBackOfficeLockWaitSeconds(1);
    const std::vector<Kind> all = kinds();
    const struct {
        const char *name;
        const Kind &kind;
        QByteArray counted; // a table the delete counts in
        QByteArray count;   // its count, as the delete runs it
        bool letGo;         // the holder lets go from the delete's second try on, once the till has had the row
    } cases[] = {
        {"a store, its point purchases held past the wait", all[3], "t_point", "SELECT COUNT(*) FROM t_point%", false},
        {"a branch, its special areas held past the wait", all[2], "specialzip", "SELECT COUNT(*) FROM specialzip%",
         false},
        {"a store, its point purchases let go", all[3], "t_point", "SELECT COUNT(*) FROM t_point%", true},
        {"a branch, its special areas let go", all[2], "specialzip", "SELECT COUNT(*) FROM specialzip%", true},
    };
    // Long enough for two tries of a second's wait each and their pauses
    // also when a loaded machine stretches every try.
    g_oMySQL[0]->query(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 6, SESSION lock_wait_timeout = 6"));
    WatchedRetryWait wait;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        wait.reset();
        Session holder(db.name());
        ASSERT_TRUE(holder.ok()) << holder.error();
        spread::SpreadGrid *grid = openOn(c.kind);
        ASSERT_NE(grid, nullptr);
        const QByteArray recordRow =
            "SELECT code FROM " + c.kind.table + " WHERE code = " + QByteArray::number(c.kind.code) + " FOR UPDATE";
        std::unique_ptr<TillMeanwhile> till;
        bool held = false;
        if (c.letGo) {
            wait.onPause = [&](int n) {
                if (n >= 2 && held && till && till->done())
                    held = !holder.exec("UNLOCK TABLES");
            };
        }
        QElapsedTimer t;
        qint64 toldAfter = -1;
        bool freeUnderTheBox = false;
        modal::Script script;
        // Held once the question is up: the list's own count comes before it.
        script.then({modal::releaseKey(Qt::Key_F4), modal::run([&](QWidget *) {
                         ASSERT_TRUE(holder.exec("LOCK TABLES " + c.counted + " WRITE")) << holder.error();
                         held = true;
                         till = std::make_unique<TillMeanwhile>(db, g_oMySQL[0]->thread_id(), c.count, recordRow);
                         t.start();
                     }),
                     modal::click(q("예(&Y)"))});
        if (!c.letGo) {
            script.then({modal::run([&](QWidget *) {
                             toldAfter = t.elapsed();
                             freeUnderTheBox = rowFree(c.kind);
                         }),
                         modal::click(q("확인"))});
        }
        launches->started.clear();
        modal::press(grid, Qt::Key_F4);
        if (held) {
            ASSERT_TRUE(holder.exec("UNLOCK TABLES"));
        }
        ASSERT_NE(till, nullptr);
        EXPECT_TRUE(till->finishes());
        EXPECT_GE(till->waitedMs(), 0) << till->error().toStdString();
        EXPECT_TRUE(till->triedAgain()) << "the row was let go of between two tries";
        EXPECT_EQ(script.unused(), 0);
        EXPECT_GE(wait.pauses, 2);
        EXPECT_TRUE(wait.waitCursorAtEachPause);
        if (c.letGo) {
            EXPECT_EQ(script.opened(), QStringList({"box: " + kQuestion}));
            EXPECT_EQ(stored(c.kind), QByteArray("0"));
            EXPECT_EQ(startedNoticeTexts(*launches), QStringList{q("자료를 삭제하였습니다.")});
        } else {
            EXPECT_EQ(script.opened(), QStringList({"box: " + kQuestion, "box: " + DeleteConflictText()}));
            EXPECT_GE(toldAfter, 5500) << "waited for the holder as long as the session would";
            EXPECT_LT(toldAfter, 20000) << "the usual wait, not the server's";
            EXPECT_TRUE(freeUnderTheBox) << "the box waits with the record's row unlocked";
            EXPECT_EQ(stored(c.kind), QByteArray("1"));
        }
        till.reset();
        window.reset();
        refill();
    }
}

// The writers that make a row refer to a record, each with the record
// deleted by another workstation (a session playing DeleteUnlessReferenced's
// statements) at the same moment.
struct Writer {
    const char *name;
    QByteArray table; // the record's
    int code;
    QByteArray referring;           // the referring table, held to stop the writer after its lock
    QByteArray references;          // counts the rows that refer to the record
    QString gone;                   // the writer's one box
    std::function<void()> write;    // raises ReferredRowGone when the record is gone
    // It changes a row of its own, which it waits for holding nothing (not
    // the record): a delete meanwhile goes first and the writer is told.
    bool waitsHoldingNothing = false;
};

std::vector<Writer> writers()
{
    const auto text = [](const char *what) { return ReferredRowGone(q(what)).text(); };
    return {
        {"product, a sale line", "t_product", 3, "t_saledetail", "SELECT COUNT(*) FROM t_saledetail WHERE c_product = 3",
         text("상품"), [] { SaleTable::changeLine(1, 0, 3, 0, 1); }},
        {"branch, a new store", "local_office", 3, "office", "SELECT COUNT(*) FROM office WHERE c_loffice = 3",
         text("지사"),
         [] {
             organisation::StoreRecord rec;
             rec.mcode = QStringLiteral("030001");
             rec.c_loffice = 3;
             rec.mname = QStringLiteral("new");
             organisation::InsertStore(rec, false);
         }},
        {"branch, a user moved to it", "local_office", 3, "local_user",
         "SELECT COUNT(*) FROM local_user WHERE c_loffice = 3", text("지사"),
         [] {
             UserRecord rec;
             rec.code = 3;
             rec.mcode = QStringLiteral("000003");
             rec.lofficeCode = 3;
             rec.loginid = QStringLiteral("spare");
             UserTable::update(rec, QString());
         },
         true},
        {"branch, a special area", "local_office", 3, "specialzip",
         "SELECT COUNT(*) FROM specialzip WHERE c_loffice = 3", text("지사"),
         [] { zipcode::SpecialZipStore::AddPicked(3, QStringLiteral("100-100;a;b;c;d;77|")); }},
        {"store, a new user", "office", 3, "local_user", "SELECT COUNT(*) FROM local_user WHERE c_office = 3",
         text("가맹점"),
         [] {
             UserRecord rec;
             rec.mcode = QStringLiteral("000009");
             rec.branch = 1;
             rec.officeCode = 3;
             rec.lofficeCode = 2;
             rec.loginid = QStringLiteral("new");
             UserTable::insert(&rec, QString(), false);
         }},
        {"store, a new product", "office", 3, "t_product", "SELECT COUNT(*) FROM t_product WHERE c_office = 3",
         text("가맹점"),
         [] {
             ProductRecord rec;
             rec.mcode = QStringLiteral("000009");
             rec.officeCode = 3;
             rec.classCode = 2;
             rec.mname = QStringLiteral("new");
             ProductTable::insert(&rec, false);
         }},
        {"store, a new product class", "office", 3, "t_prodclass",
         "SELECT COUNT(*) FROM t_prodclass WHERE c_office = 3", text("가맹점"),
         [] {
             CommCodeTable classes;
             classes.setTable(QStringLiteral("t_prodclass"), QStringLiteral("code"), QStringLiteral("mname"),
                              QStringLiteral("code > 1"));
             classes.insert(QStringLiteral("new"), 3);
         }},
        {"product class, a product moved to it", "t_prodclass", 3, "t_product",
         "SELECT COUNT(*) FROM t_product WHERE c_prodclass = 3", text("상품분류"),
         [] {
             ProductRecord rec;
             rec.code = 2;
             rec.mcode = QStringLiteral("000002");
             rec.officeCode = 2;
             rec.classCode = 3;
             rec.mname = QStringLiteral("used");
             ProductTable::update(rec);
         },
         true},
    };
}

// What the writer told: the box's text when the record was gone, "" when
// it wrote.
QString runWriter(const Writer &w)
{
    try {
        w.write();
    } catch (const WriteRefused &refused) {
        return refused.text(); // the record gone; anything else fails the case, not the run
    }
    return QString();
}

// The delete holds the record's row when the writer comes: the writer waits
// on it, finds it gone once the delete commits, writes nothing and has one
// box to show, after its scope.
TEST_F(GuardedDeleteTest, AWriterWaitingOnADeletedRecordWritesNothing)
{
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.name);
        Session del(db.name());
        LockWaits watcher;
        ASSERT_TRUE(del.ok() && watcher.ok()) << del.error();
        const QByteArray row = " FROM " + w.table + " WHERE code = " + QByteArray::number(w.code);
        const QByteArray before = db.value(w.references);
        ASSERT_TRUE(del.exec("START TRANSACTION"));
        ASSERT_EQ(del.rows("SELECT code" + row + " FOR UPDATE"), 1);
        bool sawWait = false;
        std::atomic<bool> written{false};
        // The record's shared lock, read alone or with another's (a new
        // sale line's product with its order).
        const QByteArray sharedLock =
            "% FROM " + w.table + "%WHERE %code = " + QByteArray::number(w.code) + " LOCK IN SHARE MODE";
        std::thread deleter([&] {
            sawWait = sessionWaits(watcher, db.name(), sharedLock, [&] { return written.load(); });
            del.exec("DELETE" + row);
            del.exec("COMMIT");
        });
        modal::Script script;
        const QString told = runWriter(w);
        written = true;
        deleter.join();
        EXPECT_TRUE(sawWait) << "the writer waited on the delete's lock";
        EXPECT_EQ(told, w.gone);
        EXPECT_EQ(db.value(w.references), before) << "nothing refers to the deleted record";
        EXPECT_EQ(db.value("SELECT COUNT(*)" + row), QByteArray("0"));
        EXPECT_TRUE(script.opened().isEmpty()) << "no box of the writer's own";
        refill();
    }
}

// The writer holds the record's row first (stopped after its lock, before
// its write): the delete waits on it, then counts the new reference and
// keeps the record. A writer stopped at its own row holds nothing meanwhile:
// the delete takes the record's row at once (NOWAIT) and goes first.
TEST_F(GuardedDeleteTest, ADeleteWaitingOnAWriterCountsItsReference)
{
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.name);
        Session holder(db.name());
        Session del(db.name());
        LockWaits watcher;
        ASSERT_TRUE(holder.ok() && del.ok() && watcher.ok()) << del.error() << watcher.error().toStdString();
        const QByteArray row = " FROM " + w.table + " WHERE code = " + QByteArray::number(w.code);
        ASSERT_TRUE(holder.exec("LOCK TABLES " + w.referring + " WRITE"));
        // Where the writer stops: its wait for its own row (holding nothing
        // else), or its write into the held table (holding the record).
        const QByteArray writerStops =
            w.waitsHoldingNothing ? "%FROM " + w.referring + " WHERE code = % FOR UPDATE" : "%" + w.referring + "%";
        bool sawWriterHeld = false;
        bool sawDeleteWait = false;
        std::atomic<int> locked{-2};
        std::atomic<bool> written{false};
        QByteArray counted;
        std::string deleteError;
        std::thread deleter;
        std::thread orchestra([&] {
            sawWriterHeld = sessionWaits(watcher, db.name(), writerStops, [&] { return written.load(); });
            deleter = std::thread([&] {
                del.exec("START TRANSACTION");
                locked = del.rows("SELECT code" + row + " FOR UPDATE" + (w.waitsHoldingNothing ? " NOWAIT" : ""));
                if (locked < 0)
                    deleteError = del.error();
                counted = del.value(w.references);
                if (counted == "0")
                    del.exec("DELETE" + row);
                del.exec("COMMIT");
            });
            if (w.waitsHoldingNothing) {
                // The record's row taken at once or refused: the delete's
                // counts wait for the held table with the writer.
                while (locked == -2)
                    QThread::msleep(5);
            } else {
                sawDeleteWait = sessionWaits(watcher, db.name(), "SELECT code" + row + " FOR UPDATE",
                                             [&] { return locked != -2; });
            }
            holder.exec("UNLOCK TABLES");
        });
        modal::Script script;
        const QString told = runWriter(w);
        written = true;
        orchestra.join();
        if (deleter.joinable())
            deleter.join();
        EXPECT_TRUE(sawWriterHeld) << watcher.error().toStdString();
        EXPECT_EQ(locked.load(), 1) << deleteError;
        EXPECT_TRUE(script.opened().isEmpty());
        if (w.waitsHoldingNothing) {
            // Waiting for its own row, the writer held nothing of the
            // record: the delete took it at once and went first, and the
            // writer wrote nothing.
            EXPECT_EQ(told, w.gone);
            EXPECT_EQ(counted, QByteArray("0"));
            EXPECT_EQ(db.value("SELECT COUNT(*)" + row), QByteArray("0"));
        } else {
            EXPECT_TRUE(sawDeleteWait) << "the delete waited on the writer's lock";
            EXPECT_EQ(told, QString());
            EXPECT_NE(counted, QByteArray("0")) << "the delete counted the new reference";
            EXPECT_EQ(db.value("SELECT COUNT(*)" + row), QByteArray("1"));
        }
        refill();
    }
}

// Three workstations meet at the spare branch: a user save moves a user to
// it (into the spare store), a store save moves the spare store to it, and
// a delete of the branch comes while they wait. Every scope locks the
// branch before the store, so none waits on another in a ring and the
// server breaks no deadlock (1213): either the delete waits and counts both
// new references, or it goes first and both saves find the branch gone.
// The user save is the program's; the store save and the delete are
// sessions playing the statements of UpdateStore and
// DeleteUnlessReferenced.
TEST_F(GuardedDeleteTest, AUserSaveAStoreSaveAndABranchDeleteMeetWithoutADeadlock)
{
    const QByteArray branch = " FROM local_office WHERE code = 3";
    const QByteArray counts = "SELECT (SELECT COUNT(*) FROM office WHERE c_loffice = 3) + "
                              "(SELECT COUNT(*) FROM local_user WHERE c_loffice = 3)";
    const QByteArray moves = "SELECT CONCAT((SELECT c_loffice FROM local_user WHERE code = 3), '/', "
                             "(SELECT c_office FROM local_user WHERE code = 3), '/', "
                             "(SELECT c_loffice FROM office WHERE code = 3))";
    struct Case {
        const char *name;
        bool deleteFirst;
        QByteArray counted; // what the delete counted
        QByteArray branchRows;
        QByteArray movesAfter; // user's branch/store, store's branch
        QString userTold;
    };
    const Case cases[] = {
        {"the user save waits on the store's row, the store save on the user save, the delete on both", false, "2",
         "1", "3/3/3", QString()},
        {"the delete holds the branch first", true, "0", "0", "2/1/2", ReferredRowGone(q("지사")).text()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Session holder(db.name());
        Session store(db.name());
        Session del(db.name());
        LockWaits watcher;
        ASSERT_TRUE(holder.ok() && store.ok() && del.ok() && watcher.ok()) << del.error();

        std::atomic<bool> userDone{false};
        std::atomic<bool> storeDone{false};
        std::atomic<bool> deleteDone{false};
        bool storeLocked = false, storeWrote = false, deleteLocked = false, deleteEnded = false;
        std::string storeError, deleteError;
        QByteArray counted;
        bool sawUser = false, sawStore = false, sawDelete = false;

        // The store save: the branch shared, then the store's row.
        const auto storeSave = [&] {
            storeLocked = store.exec("START TRANSACTION")
                          && store.rows("SELECT code" + branch + " LOCK IN SHARE MODE") == 1;
            storeWrote = storeLocked && store.exec("UPDATE office SET c_loffice = 3 WHERE code = 3");
            storeError = store.error();
            store.exec(storeWrote ? "COMMIT" : "ROLLBACK");
            storeDone = true;
        };
        // The delete: the branch's row, the counts, the row unless counted.
        const auto deleteLock = [&] {
            deleteLocked = del.exec("START TRANSACTION") && del.rows("SELECT code" + branch + " FOR UPDATE") == 1;
            if (deleteLocked)
                counted = del.value(counts);
            else
                deleteError = del.error();
        };
        const auto deleteEnd = [&] {
            deleteEnded = deleteLocked && (counted != "0" || del.exec("DELETE" + branch)) && del.exec("COMMIT");
            if (!deleteEnded && deleteError.empty())
                deleteError = del.error();
            if (!deleteEnded)
                del.exec("ROLLBACK");
            deleteDone = true;
        };

        std::thread storeTill, deleteTill;
        std::thread orchestra;
        if (!c.deleteFirst) {
            // Another workstation holds the store's row: the user save waits
            // there first, the others come behind it in turn.
            ASSERT_TRUE(holder.exec("START TRANSACTION"));
            ASSERT_EQ(holder.rows("SELECT code FROM office WHERE code = 3 FOR UPDATE"), 1);
            orchestra = std::thread([&] {
                sawUser = sessionWaits(watcher, db.name(), "SELECT code FROM office WHERE code = 3 LOCK IN SHARE MODE",
                                      [&] { return userDone.load(); });
                storeTill = std::thread(storeSave);
                sawStore = sessionWaits(watcher, db.name(), "UPDATE office SET c_loffice = 3%",
                                       [&] { return storeDone.load(); });
                deleteTill = std::thread([&] {
                    deleteLock();
                    deleteEnd();
                });
                sawDelete = sessionWaits(watcher, db.name(), "SELECT code" + branch + " FOR UPDATE",
                                        [&] { return deleteDone.load(); });
                holder.exec("ROLLBACK");
            });
        } else {
            deleteLock();
            ASSERT_TRUE(deleteLocked);
            orchestra = std::thread([&] {
                storeTill = std::thread(storeSave);
                // Both saves wait on the branch's row.
                sawUser = sessionWaits(watcher, db.name(), "SELECT code" + branch + " LOCK IN SHARE MODE",
                                      [&] { return userDone || storeDone; }, 2);
                sawStore = sawDelete = sawUser;
                deleteEnd();
            });
        }

        UserRecord rec;
        rec.code = 3;
        rec.mcode = QStringLiteral("000003");
        rec.officeCode = 3;
        rec.lofficeCode = 3;
        rec.loginid = QStringLiteral("spare");
        rec.localName = QStringLiteral("spare");
        modal::Script script;
        bool userStored = false;
        QString userTold;
        try {
            userStored = UserTable::update(rec, QString());
        } catch (const ReferredRowGone &gone) {
            userTold = gone.text();
        }
        userDone = true;
        orchestra.join();
        if (storeTill.joinable())
            storeTill.join();
        if (deleteTill.joinable())
            deleteTill.join();

        EXPECT_TRUE(sawUser && sawStore && sawDelete) << "each waited where the case says";
        EXPECT_EQ(userTold, c.userTold);
        EXPECT_EQ(userStored, c.userTold.isEmpty()) << "no lock conflict ended the user save";
        EXPECT_EQ(storeLocked, !c.deleteFirst) << storeError;
        EXPECT_EQ(storeWrote, !c.deleteFirst) << storeError;
        EXPECT_TRUE(deleteLocked) << deleteError;
        EXPECT_TRUE(deleteEnded) << deleteError;
        EXPECT_EQ(counted, c.counted);
        EXPECT_EQ(db.value("SELECT COUNT(*)" + branch), c.branchRows);
        EXPECT_EQ(db.value(moves), c.movesAfter);
        EXPECT_TRUE(script.opened().isEmpty());
        refill();
    }
}

} // namespace
