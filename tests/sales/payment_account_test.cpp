// The stores' point accounts kept by the server (db/pointaccount.sql):
// every writer moves them, whoever it is and whatever runs beside it; a
// database made before them sums the rows and decides alike; the read is
// one row however many sales the store has.
#include "payment_fixture.h"
#include "pointaccount_check.h"

#include "sales/payment.h"
#include "sales/pointledger.h"
#include "sales/pointpurchase.h"
#include "sales/points.h"
#include "sales/saletable.h"

#include <QFile>
#include <QProcess>

#include <atomic>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace {

// Fixture for the kept store point accounts: the base payment database plus three stores and six
// customers that the tests index by position.
class StoreAccountKept : public PaymentDbTest {
protected:
    void SetUp() override
    {
        // The base setup runs first; a fatal failure there returns before any rows are added to a
        // database that may not exist.
        PaymentDbTest::SetUp();
        if (HasFatalFailure())
            return;
        // stores[0] is the fixture's own store, so the tests use stores[1] and stores[2] wherever
        // a second or third store is needed.
        stores = {store, addStore(branch, "역삼점", 6, 4, 2), addStore(branch, "서초점", 5, 3, 1)};
        // i % 2 picks both the name and the flag, so odd indexes (customers[1], [3], [5]) share
        // one kind and even indexes the other.
        for (int i = 0; i < 6; ++i)
            customers.push_back(addCustomer(i % 2 ? "회원" : "비회원", i % 2, "20090312000100020003"));
    }

    // The session's handler reads of index rows and of rows by key so far.
    static long long rowsRead()
    {
        // The counters only grow within a session, so callers take differences between two calls.
        // This query's own reads are counted too, which is why the read test measures an idle call
        // first.
        return GetSQLValue(QStringLiteral("SELECT SUM(VARIABLE_VALUE) FROM information_schema.SESSION_STATUS WHERE "
                                          "VARIABLE_NAME IN ('HANDLER_READ_KEY', 'HANDLER_READ_NEXT', "
                                          "'HANDLER_READ_PREV', 'HANDLER_READ_FIRST')"))
            .toLongLong();
    }

    // Filled in SetUp; every test here can count on exactly three entries.
    std::vector<int> stores;
    std::vector<int> customers;
};

// A connection of another program: statements as typed, errors kept.
class OtherProgram {
public:
    // Opens a connection of its own through the C client, apart from the program's connections.
    // ok() is true only when both the connect and the lock timeout setting succeed, and a
    // statement that waits on a lock fails after 10 seconds instead of hanging the test.
    explicit OtherProgram(const QString &dbName)
    {
        m_conn = mysql_init(nullptr);
        const QByteArray user = TestDatabase::user().toUtf8(), pw = TestDatabase::password().toUtf8(),
                         db = dbName.toUtf8();
        // The && short-circuits, so run() is never called on a handle whose connect failed.
        m_ok = mysql_real_connect(m_conn, "127.0.0.1", user.constData(), pw.constData(), db.constData(),
                                  unsigned(TestDatabase::port()), nullptr, 0)
               && run("SET SESSION innodb_lock_wait_timeout = 10");
    }
    // The handle from mysql_init is closed whether or not the connect succeeded.
    ~OtherProgram() { mysql_close(m_conn); }
    bool ok() const { return m_ok; }
    // False when the server refused it; a lock conflict (1205, 1213) has
    // rolled the transaction back.
    bool run(const QByteArray &sql)
    {
        // The length is passed explicitly, so the statement text needs no terminating zero.
        if (mysql_real_query(m_conn, sql.constData(), static_cast<unsigned long>(sql.size())) != 0) {
            // Only failures write m_lastError; a later success leaves the old code in place.
            m_lastError = mysql_errno(m_conn);
            return false;
        }
        // Any result set is fetched and freed so the connection can take the next statement;
        // statements that return no rows give null here.
        if (MYSQL_RES *r = mysql_store_result(m_conn))
            mysql_free_result(r);
        return true;
    }
    unsigned lastError() const { return m_lastError; }

private:
    MYSQL *m_conn = nullptr;
    bool m_ok = false;
    unsigned m_lastError = 0;
};

// A point value with a fraction that binary doubles do not hold exactly.
QByteArray points(std::mt19937 &rnd)
{
    // rnd() % 300000 gives 0 to 299999, and dividing by 7 leaves repeating fractions. For example,
    // 1 becomes 0.1428571429 once printed with 10 decimals, and that text goes straight into the
    // SQL.
    return QByteArray::number(double(rnd() % 300000) / 7.0, 'f', 10);
}

} // namespace

// Each case's statements run on the rows left by the cases before it, and after each one every
// store's account is checked two ways. ExpectKept compares the accounts with the rows.
// GetStorePointAccount must then match the account row printed at 17 significant digits, which
// carries a double to the last bit. IFNULL(..., 0) makes a store without a row read 0.
TEST_F(StoreAccountKept, EveryKindOfWriteMovesTheAccountsItTouches)
{
    // The store starts with 1000 of purchases and one sale carrying cash and all three point
    // columns, so the first updates have a row to change.
    addPurchase(store, 1000);
    const int sale = addSale(customers[1], store, {.mcash = 10000, .spoint = 400.1, .vpoint = 600.2});
    const int other = stores[1];
    // Store 777 has no office row, and the last cases empty t_sale and t_point, so later cases
    // leave account rows that must read 0.
    const struct {
        const char *name;
        QList<QByteArray> sql;
    } cases[] = {
        {"a sale inserted paid", {"INSERT INTO t_sale (c_office, c_customer, upoint, spoint, vpoint) VALUES (" + n(store)
                                  + ", 2, 1500.5, 0.07, 0.3333333333)"}},
        {"its points changed", {"UPDATE t_sale SET upoint = 10, spoint = 1.1, vpoint = 2.2 WHERE code = " + n(sale)}},
        {"a change that moves nothing", {"UPDATE t_sale SET zipcode = '1', spoint = spoint WHERE code = " + n(sale)}},
        {"moved to another store", {"UPDATE t_sale SET c_office = " + n(other) + " WHERE code = " + n(sale)}},
        {"moved back, points changed too",
         {"UPDATE t_sale SET c_office = " + n(store) + ", spoint = 3 WHERE code = " + n(sale)}},
        {"a store without an office row", {"UPDATE t_sale SET c_office = 777 WHERE code = " + n(sale)}},
        {"every sale at once", {"UPDATE t_sale SET vpoint = vpoint + 0.1, c_office = " + n(other)}},
        {"a set-based reclaim", {"UPDATE t_sale SET rpoint = spoint WHERE spoint <> 0", "UPDATE t_sale SET spoint = 0"}},
        {"a purchase changed and moved", {"UPDATE t_point SET spoint = 0.3, c_office = " + n(other)}},
        {"a purchase deleted", {"DELETE FROM t_point"}},
        {"a rolled back change", {"START TRANSACTION", "UPDATE t_sale SET upoint = 99999", "ROLLBACK"}},
        {"the sales deleted", {"DELETE FROM t_sale"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QByteArray &sql : c.sql)
            exec(sql);
        // ExpectKept runs before the per-store reads, so a mismatch is reported against the rows
        // and not only as two differing numbers.
        pointaccount::ExpectKept(db);
        for (int s : stores) {
            SCOPED_TRACE("store " + std::to_string(s));
            EXPECT_EQ(QByteArray::number(GetStorePointAccount(s), 'g', 17),
                      QByteArray::number(db.value("SELECT IFNULL((SELECT points FROM office_point_account WHERE "
                                                  "c_office = " + n(s) + "), 0)")
                                             .toDouble(),
                                         'g', 17));
        }
    }
    // Once every sale and purchase is gone, each account row except the mark row must be exactly
    // 0. Rows may remain, but no total may drift.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM office_point_account WHERE points <> 0 AND c_office <> "
                       + pointaccount::kMarkStore),
              QByteArray("0"));
}

// A few thousand writes over several connections: the program's payments,
// confirmations again, deletes, reclaims and purchase edits on connection 0
// while other programs write sales and purchases by hand, some of them in
// transactions they roll back. Lock conflicts may refuse some of the
// writes; whatever was kept, every store's account is its rows' sum.
TEST_F(StoreAccountKept, ARandomWalkOfTillsAndOtherProgramsKeepsEveryAccount)
{
    // Each store gets 1000000 of purchases so the payments on connection 0 are not refused for
    // want of points.
    for (int s : stores)
        addPurchase(s, 1000000);
    // Forty sales spread over the three stores and six customers, with odd and even indexes dated
    // differently, each given one line of 1000 + 100 * i.
    for (int i = 0; i < 40; ++i) {
        const int sale = addSale(customers[std::size_t(i) % customers.size()], stores[std::size_t(i) % 3], {},
                                 i % 2 ? "2009-03-12" : "2008-01-01");
        addLine(sale, 1000 + 100 * i);
    }
    // "777" sends some inserts and moves to a store with no office row.
    const QList<QByteArray> codes = {n(stores[0]), n(stores[1]), n(stores[2]), "777"};
    constexpr int kPrograms = 3;
    constexpr int kSteps = 700;
    std::atomic<int> kept{0}, refused{0};
    std::vector<std::thread> programs;
    for (int p = 0; p < kPrograms; ++p) {
        // Each thread owns its connection and its generator. p is copied so every thread gets its
        // own seed, while the counters and lists are shared by reference.
        programs.emplace_back([&, p] {
            OtherProgram other(db.name());
            // A thread that cannot connect counts all its steps as refused, so the kept-steps
            // check below fails instead of passing on fewer writes.
            if (!other.ok()) {
                refused += kSteps;
                return;
            }
            // Fixed seeds make every run pick the same statements, though the interleaving with
            // the other threads still varies.
            std::mt19937 rnd(1000u + unsigned(p));
            for (int step = 0; step < kSteps; ++step) {
                const QByteArray office = codes[int(rnd() % 4)];
                // Codes 2 to 61 include sales that were deleted or never made, so some updates and
                // deletes touch no row at all.
                const QByteArray sale = n(int(2 + rnd() % 60));
                const QByteArray customer = n(customers[rnd() % customers.size()]);
                QList<QByteArray> sqls;
                // Nine kinds of step: cases 0 to 6 are single statements, and values 7 and 8 both
                // fall to the default two-table transaction.
                switch (rnd() % 9) {
                case 0:
                    sqls << "INSERT INTO t_sale (mdate, c_office, c_customer, mcash, upoint, spoint, vpoint) VALUES ("
                                "'2008-01-01', " + office + ", " + customer + ", 1000, " + points(rnd) + ", "
                                + points(rnd) + ", " + points(rnd) + ")";
                    break;
                case 1:
                    sqls << "UPDATE t_sale SET upoint = " + points(rnd) + ", spoint = " + points(rnd)
                                + " WHERE code = " + sale;
                    break;
                case 2: sqls << "UPDATE t_sale SET c_office = " + office + " WHERE code = " + sale; break;
                case 3: sqls << "DELETE FROM t_sale WHERE code = " + sale; break;
                case 4:
                    sqls << "INSERT INTO t_point (mdate, c_office, spoint) VALUES ('2009-03-12', " + office + ", "
                                + points(rnd) + ")";
                    break;
                case 5:
                    // The server refuses an UPDATE whose subquery reads the updated table
                    // directly. Wrapping the subquery in a derived table lets it pick the newest
                    // purchase.
                    sqls << "UPDATE t_point SET spoint = " + points(rnd) + ", c_office = " + office
                                + " WHERE code = (SELECT MAX(code) FROM (SELECT code FROM t_point) AS p)";
                    break;
                case 6: sqls << "UPDATE t_sale SET vpoint = vpoint + 0.01 WHERE c_customer = " + customer; break;
                default:
                    // Several rows in one transaction, kept or rolled back.
                    sqls << "START TRANSACTION"
                         << "UPDATE t_sale SET spoint = " + points(rnd) + " WHERE code = " + sale
                         << "UPDATE t_point SET spoint = spoint + 1 WHERE c_office = " + office
                         << (rnd() % 2 ? "COMMIT" : "ROLLBACK");
                    break;
                }
                bool ok = true;
                // The && stops at the first refused statement, so the statements after it in the
                // same step are not sent.
                for (const QByteArray &sql : sqls)
                    ok = ok && other.run(sql);
                // A refused step is followed by ROLLBACK, so a transaction opened by START
                // TRANSACTION does not stay open into the next step.
                if (!ok)
                    other.run("ROLLBACK");
                (ok ? kept : refused) += 1;
            }
        });
    }

    // The program's own writes on connection 0 meanwhile.
    std::mt19937 rnd(7);
    // These writes go through the program's own code on connection 0 while the threads run, so its
    // statements and the hand-written ones contend for the same rows.
    for (int step = 0; step < kSteps; ++step) {
        const int sale = int(2 + rnd() % 60);
        switch (rnd() % 6) {
        case 0:
        case 1: {
            // A payment, or a paid sale confirmed again.
            PaymentOrder order;
            // The sale may be gone or may never have existed; then nothing is paid.
            payment::ReadOrder(sale, &order);
            if (!order.found)
                break;
            // A paid order is saved again with its own upoint, a confirmation again. An unpaid one
            // uses 0, 100 or 200 points.
            const double used = order.paid() ? order.upoint : double(rnd() % 3) * 100;
            const PaymentFigures f = payment::Compute(order, used, g_dCRate, g_dNCRate, g_dORate);
            payment::SaveReceipt(sale, order.customerCode, f);
            break;
        }
        case 2: SaleTable::deleteSale(sale); break;
        case 3: sales::ReclaimNonMemberPoints(90); break;
        case 4: {
            PointPurchase p;
            p.mdate = QStringLiteral("2009-03-12");
            p.mtime = QStringLiteral("10:00:00");
            p.officeCode = stores[rnd() % 3];
            p.spoint = double(rnd() % 100000) / 3.0;
            PointPurchaseTable::Insert(p);
            break;
        }
        default: {
            // Edits or removes the purchase with the lowest code, which the threads' own purchase
            // edits, aimed at the highest code, seldom touch.
            const int code = GetSQLValue(QStringLiteral("SELECT MIN(code) FROM t_point")).toInt();
            PointPurchase p;
            p.officeCode = stores[rnd() % 3];
            p.spoint = double(rnd() % 100000) / 9.0;
            if (rnd() % 2)
                PointPurchaseTable::Update(code, p);
            else
                PointPurchaseTable::Remove(code);
            break;
        }
        }
    }
    // The threads are joined before any check, so nothing writes while the totals are compared.
    for (std::thread &t : programs)
        t.join();

    // More than half of the 2100 steps must be kept, so a run in which lock conflicts refuse most
    // writes fails instead of proving little.
    EXPECT_GT(kept, kPrograms * kSteps / 2) << refused << " of the other programs' steps were refused";
    std::printf("other programs: %d steps kept, %d refused\n", int(kept), int(refused));
    // At least one sale must still carry cash or points, so the final check compares totals that
    // are not all zero.
    EXPECT_GT(num("SELECT COUNT(*) FROM t_sale WHERE mcash + upoint > 0"), 0);
    pointaccount::ExpectKept(db);
}

// The same rows, awkward fractions and all, in a database without the kept
// accounts and in one with them: the account reads alike to the last bit,
// so the confirmation and the payment decide alike. The file then brings
// the older database up to date, and again changes nothing.
TEST_F(StoreAccountKept, AnOlderDatabaseSumsTheRowsAndTheFileBringsItUpToDate)
{
    // %1 and %2 become stores 50 and 51. For store 50, the purchases 0.1, 0.2 and
    // 700.0000000000001 and the tiny upoint 1e-11 give sums whose last bits depend on how the
    // additions are grouped.
    const QList<QByteArray> rows = {
        "INSERT INTO t_point (c_office, spoint) VALUES (%1, 0.1), (%1, 0.2), (%1, 700.0000000000001), (%2, 5)",
        "INSERT INTO t_sale (c_office, c_customer, mcash, upoint, spoint, vpoint) VALUES (%1, 2, 10000, 0.7, 400.3, "
        "0.1428571429), (%1, 3, 0, 1e-11, 0, 0), (%2, 2, 100, 0, 1.5, 0.25)",
    };
    // A database built on the older schema, which has no kept accounts, so its reads sum the rows.
    TestDatabase older(TestDatabase::OlderSchema);
    VDZ_REQUIRE_DB(older);
    // Both databases receive the same office rows and point rows, so any difference in the reads
    // comes only from kept versus summed.
    for (TestDatabase *d : {&db, &older}) {
        for (const char *sql : {"INSERT INTO local_office (code) VALUES (40)",
                                "INSERT INTO office (code, c_loffice) VALUES (50, 40), (51, 40)"})
            ASSERT_TRUE(d->exec(sql)) << d->error().toStdString();
        for (const QByteArray &sql : rows)
            ASSERT_TRUE(d->exec(QString::fromLatin1(sql).arg(50).arg(51).toLatin1())) << d->error().toStdString();
    }
    std::vector<double> kept;
    for (int s : {50, 51})
        kept.push_back(GetStorePointAccount(s));
    // Traced: purchases 0.3 + 700, plus upoint 0.7, minus spoint 400.3, minus vpoint 0.1428571429.
    // That is about 300.5571428571, with the 1e-11 upoint lying within the tolerance. Store 51
    // reads 5 - 1.5 - 0.25 = 3.25.
    EXPECT_NEAR(kept[0], 0.3 + 700 + 0.7 - 400.3 - 0.1428571429, 1e-9);
    EXPECT_DOUBLE_EQ(kept[1], 5 - 1.5 - 0.25);

    // Reconnects the program to the older database and leaves it connected there, so the payment
    // below runs against the older database.
    auto readOlder = [&] {
        DBClose();
        EXPECT_TRUE(DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), older.name(),
                           QString(), false, TestDatabase::port()));
        std::vector<double> read;
        for (int s : {50, 51})
            read.push_back(GetStorePointAccount(s));
        return read;
    };
    const std::vector<double> summed = readOlder();
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(QByteArray::number(summed[i], 'g', 17), QByteArray::number(kept[i], 'g', 17)) << "store " << i;
    // The same decision is asked once with the summed reading and once with the kept reading; it
    // must come out alike.
    EXPECT_EQ(StorePointsCoverSale(true, kept[0] / 0.1, summed[0], 0.04, 0.06),
              StorePointsCoverSale(true, kept[0] / 0.1, kept[0], 0.04, 0.06));

    // A payment in the older database tests its store's account as ever.
    g_iOfficeCode = 50;
    ASSERT_TRUE(older.exec("INSERT INTO t_customer (hid, name) VALUES ('H1', 'kim')"));
    const int kim = older.value("SELECT MAX(code) FROM t_customer").toInt();
    ASSERT_TRUE(older.exec("INSERT INTO t_sale (c_office, c_customer) VALUES (50, " + n(kim) + ")"));
    const int sale = older.value("SELECT MAX(code) FROM t_sale").toInt();
    ASSERT_TRUE(older.exec("INSERT INTO t_saledetail (c_sale, mamount) VALUES (" + n(sale) + ", 1000)"));
    PaymentOrder order;
    payment::ReadOrder(sale, &order);
    PaymentSaveResult result;
    // With rates 0.04 and 0.06 on a 1000 sale, the store gives 40 and 60. The next lines expect
    // the summed account to fall by exactly 100.
    EXPECT_TRUE(payment::SaveReceipt(sale, kim, payment::Compute(order, 0, 0.04, 0.02, 0.06), &result));
    EXPECT_DOUBLE_EQ(result.storePoints, summed[0] - 40 - 60);
    EXPECT_DOUBLE_EQ(GetStorePointAccount(50), summed[0] - 40 - 60);

    // The accounts after the payment, read as sums; every later load must read back these same
    // values.
    const std::vector<double> paid = readOlder();
    // The file runs twice: the first run brings the database up to date, and the second must
    // change no account.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "brought up to date" : "run again");
        ASSERT_TRUE(older.runFile(TestDatabase::sourceDir() + QStringLiteral("/db/pointaccount.sql")))
            << older.error().toStdString();
        pointaccount::ExpectKept(older);
        EXPECT_EQ(readOlder(), paid) << "the kept accounts read as the sums did";
    }

    // Run while another program writes sales of the store: what it wrote
    // before, during or after, the totals hold it.
    std::atomic<int> written{0};
    // Two hundred inserts at store 51, each with upoint 1.25 and spoint 0.5, race the load.
    // Whichever side of the load each one lands on, it must be in the totals.
    std::thread other([&] {
        OtherProgram program(older.name());
        for (int i = 0; program.ok() && i < 200; ++i)
            written += program.run("INSERT INTO t_sale (c_office, c_customer, upoint, spoint) VALUES (51, 2, 1.25, "
                                   "0.5)");
    });
    ASSERT_TRUE(older.runFile(TestDatabase::sourceDir() + QStringLiteral("/db/pointaccount.sql")))
        << older.error().toStdString();
    other.join();
    // Every insert succeeded, so the load refused none of the concurrent writes within the
    // 10-second lock timeout.
    EXPECT_EQ(written, 200);
    pointaccount::ExpectKept(older);
    // An update after the load moves the kept account through the triggers.
    ASSERT_TRUE(older.exec("UPDATE t_sale SET spoint = 0 WHERE code = " + n(sale)));
    pointaccount::ExpectKept(older);
}

// The account is one row however many sales the store has, and the
// payment's scope, which holds the store's row, reads no more of them.
TEST_F(StoreAccountKept, TheReadAndThePaymentReadNoneOfTheStoresOtherSales)
{
    addPurchase(store, 1000000);
    // seq_1_to_3000 is MariaDB's sequence table of 3000 rows. Each sale takes spoint 20 + vpoint
    // 60 = 80, so the account is 1000000 - 240000 = 760000.
    exec("INSERT INTO t_sale (mdate, c_office, c_customer, mcash, spoint, vpoint) SELECT '2009-03-01', " + n(store)
         + ", " + n(customers[0]) + ", 1000, 20, 60 FROM seq_1_to_3000");
    const int sale = addSale(customers[1], store);
    addLine(sale, 5000);

    // Every statement on connection 0, so its session counts them all.
    const short reads = g_iDBIdx;
    // The previous connection index is saved and restored afterwards, so later tests are not left
    // on connection 0.
    g_iDBIdx = 0;
    GetStorePointAccount(store); // the session asks once whether the accounts are kept
    long long before = rowsRead();
    // Two back-to-back calls measure what rowsRead reads by itself; that amount is taken off each
    // measurement below.
    const long long idle = rowsRead() - before; // what the counting itself reads
    before = rowsRead();
    const double account = GetStorePointAccount(store);
    // Summing 3000 sales would read thousands of rows; under 10 means only the store's account row
    // was read.
    EXPECT_LT(rowsRead() - before - idle, 10) << "rows read for the account";
    EXPECT_DOUBLE_EQ(account, 1000000 - 3000 * 80);

    PaymentOrder order;
    payment::ReadOrder(sale, &order);
    before = rowsRead();
    EXPECT_TRUE(payment::SaveReceipt(sale, customers[1], payment::Compute(order, 0, g_dCRate, g_dNCRate, g_dORate)));
    // Under 100 reads means the payment did not walk the store's 3000 other sales.
    EXPECT_LT(rowsRead() - before - idle, 100) << "rows read by the payment with 3,000 sales of the store";
    g_iDBIdx = reads;
    pointaccount::ExpectKept(db);
}

// A chain's own database may let the point columns and the store be NULL.
// A NULL point drops the row from the sum, so a value changed from or to
// NULL moves the kept account exactly as it moves the sum; a row without a
// store is in no account, and no write of one fails.
TEST_F(StoreAccountKept, PointsAndStoresThatBecomeNullMoveTheAccountAsTheSum)
{
    // Makes the store and point columns nullable, as the comment above describes some chains'
    // databases.
    exec("ALTER TABLE t_sale MODIFY c_office INT NULL, MODIFY upoint DOUBLE NULL, MODIFY spoint DOUBLE NULL, "
         "MODIFY vpoint DOUBLE NULL");
    exec("ALTER TABLE t_point MODIFY c_office INT NULL, MODIFY spoint DOUBLE NULL");
    addPurchase(store, 1000);
    const int sale = addSale(customers[1], store, {.mcash = 10000, .upoint = 50.5, .spoint = 400.1, .vpoint = 600.2});
    const QByteArray code = n(sale), other = n(stores[1]);
    const struct {
        const char *name;
        QByteArray sql;
    } cases[] = {
        {"spoint to NULL", "UPDATE t_sale SET spoint = NULL WHERE code = " + code},
        {"another point to NULL as well", "UPDATE t_sale SET upoint = NULL WHERE code = " + code},
        {"one back from NULL, the row still NULL", "UPDATE t_sale SET spoint = 3.3 WHERE code = " + code},
        {"the last back from NULL", "UPDATE t_sale SET upoint = 7.25 WHERE code = " + code},
        {"vpoint to NULL and the store changed", "UPDATE t_sale SET vpoint = NULL, c_office = " + other
                                                     + " WHERE code = " + code},
        {"back to its store, from NULL", "UPDATE t_sale SET vpoint = 1.5, c_office = " + n(store) + " WHERE code = " + code},
        {"a sale inserted with a NULL point", "INSERT INTO t_sale (c_office, c_customer, upoint, spoint, vpoint) "
                                              "VALUES (" + n(store) + ", 2, 100, NULL, 1)"},
        {"a sale inserted without a store", "INSERT INTO t_sale (c_office, c_customer, upoint, spoint, vpoint) "
                                            "VALUES (NULL, 2, 100, 20, 1)"},
        {"a sale's store to NULL", "UPDATE t_sale SET c_office = NULL WHERE code = " + code},
        {"points changed on a sale without a store", "UPDATE t_sale SET spoint = spoint + 1 WHERE c_office IS NULL"},
        {"a sale given a store again", "UPDATE t_sale SET c_office = " + other + " WHERE code = " + code},
        {"a purchase to NULL", "UPDATE t_point SET spoint = NULL"},
        {"a purchase from NULL", "UPDATE t_point SET spoint = 250.75"},
        {"a purchase without a store", "INSERT INTO t_point (c_office, spoint) VALUES (NULL, 30)"},
        {"a purchase's store to NULL", "UPDATE t_point SET c_office = NULL WHERE c_office = " + n(store)},
        {"purchases given a store", "UPDATE t_point SET c_office = " + other + " WHERE c_office IS NULL"},
        {"a purchase inserted NULL", "INSERT INTO t_point (c_office, spoint) VALUES (" + n(store) + ", NULL)"},
        {"the rows with NULLs deleted", "DELETE FROM t_sale WHERE spoint IS NULL OR c_office IS NULL"},
        {"the NULL purchase deleted", "DELETE FROM t_point WHERE spoint IS NULL"},
    };
    // Every case is checked on the rows the cases before it left.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(c.sql);
        pointaccount::ExpectKept(db);
    }

    // The file fills the totals from such rows alike.
    exec("INSERT INTO t_sale (c_office, c_customer, upoint, spoint, vpoint) VALUES (" + n(stores[2]) + ", 2, 5, NULL, 1), "
         "(NULL, 2, 5, 1, 1)");
    // A purchase without a store and a NULL purchase at stores[2], added before the file refills
    // the totals.
    exec("INSERT INTO t_point (c_office, spoint) VALUES (NULL, 10), (" + n(stores[2]) + ", NULL)");
    ASSERT_TRUE(db.runFile(TestDatabase::sourceDir() + QStringLiteral("/db/pointaccount.sql")))
        << db.error().toStdString();
    pointaccount::ExpectKept(db);
    // stores[2] has only a sale with a NULL spoint and a NULL purchase, so neither counts in its
    // sum.
    EXPECT_EQ(GetStorePointAccount(stores[2]), 0) << "only NULL rows";
    // No account row is made for a NULL store, nor for store 0.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM office_point_account WHERE c_office IS NULL OR c_office = 0"),
              QByteArray("0"));
}

// The README's check (db/pointaccount-check.sql, run with the mariadb
// client) lists what the writes that pass the triggers left wrong, says in
// a line when there are no kept accounts to check, names the account
// tables' part that is missing or was made again, rows put into the account
// table and a completion row that the file did not write, and prints
// nothing once the file has run again.
TEST_F(StoreAccountKept, TheCheckListsWhatPassedTheTriggersAndTheFileRightsIt)
{
    // Accounts before the cases: store is 1000 + 5 - 400 - 600 = 5, stores[1] is 2000, and
    // stores[2] is 5 - 1000 = -995. The cases' listed lines start from these.
    addPurchase(store, 1000);
    addPurchase(stores[1], 2000);
    addSale(customers[1], store, {.mcash = 10000, .upoint = 5, .spoint = 400, .vpoint = 600});
    addSale(customers[1], stores[2], {.mcash = 10000, .upoint = 5, .spoint = 400, .vpoint = 600});
    // Runs a db file through the mariadb client on its standard input and returns what it printed.
    // Anything on standard error or a nonzero exit fails the test.
    auto client = [&](const char *file) {
        QFile f(TestDatabase::sourceDir() + QStringLiteral("/db/") + QString::fromLatin1(file));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QProcess p;
        p.start(QStringLiteral("mariadb"),
                {QStringLiteral("--no-defaults"), QStringLiteral("--default-character-set=utf8mb4"),
                 QStringLiteral("-h127.0.0.1"), QStringLiteral("-P") + QString::number(TestDatabase::port()),
                 QStringLiteral("-u") + TestDatabase::user(), QStringLiteral("-p") + TestDatabase::password(),
                 db.name()});
        EXPECT_TRUE(p.waitForStarted(30000));
        p.write(f.readAll());
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(180000));
        const QByteArray err = p.readAllStandardError();
        EXPECT_EQ(p.exitCode(), 0) << err.constData();
        EXPECT_TRUE(err.isEmpty()) << file << ": " << err.constData();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // A freshly loaded database must make the check print nothing at all.
    EXPECT_EQ(client("pointaccount-check.sql"), QString()) << "a sound database";

    // Each case runs on the previous case's rows and ends with the file run again. For example,
    // TRUNCATE t_point keeps store's account at 5 while its rows now sum to -995. Then stores[2]
    // goes -995 to -595, -595 to -525, and -525 to 70.
    const struct {
        const char *name;
        QList<QByteArray> sql;
        QStringList listed; // lines the check prints, among others
        // Only the case that remakes the account table fills this list.
        QList<QByteArray> madeAgain = {}; // then, in a later second than the account table was made
    } cases[] = {
        {"TRUNCATE",
         {"TRUNCATE t_point"},
         {n(store) + "\t5.0000000000\t-995.0000000000", n(stores[1]) + "\t2000.0000000000\t0.0000000000"}},
        {"a hand edit with a trigger dropped",
         {"DROP TRIGGER t_sale_point_account_update", "UPDATE t_sale SET spoint = 0 WHERE c_office = " + n(stores[2])},
         {"trigger t_sale_point_account_update is missing", n(stores[2]) + "\t-995.0000000000\t-595.0000000000"}},
        {"a table restored from a dump, rows before triggers",
         {"CREATE TABLE t_point_dump AS SELECT * FROM t_point", "DROP TABLE t_point",
          "CREATE TABLE t_point LIKE t_point_dump", "INSERT INTO t_point SELECT * FROM t_point_dump",
          "INSERT INTO t_point (c_office, spoint) VALUES (" + n(stores[2]) + ", 70)", "DROP TABLE t_point_dump"},
         {"trigger t_point_point_account_insert is missing", n(stores[2]) + "\t-595.0000000000\t-525.0000000000"}},
        {"a foreign key's cascade",
         {"ALTER TABLE t_sale ADD CONSTRAINT t_sale_store FOREIGN KEY (c_office) REFERENCES office (code) "
          "ON DELETE CASCADE",
          "DELETE FROM office WHERE code = " + n(stores[2])},
         {n(stores[2]) + "\t-525.0000000000\t70.0000000000"}},
        {"a load cut off", {"DELETE FROM office_point_account_state"},
         {"the last run of db/pointaccount.sql did not complete"}},
        {"a row put into the account table by hand",
         {"INSERT INTO office_point_account (c_office, points) VALUES (999, 5)"},
         {"the last run of db/pointaccount.sql did not complete, or office_point_account went missing since or had "
          "rows put in other than by the triggers (restored from a dump): the programs sum the rows until it runs "
          "again",
          "999\t5.0000000000\t0.0000000000"}},
        {"a completion row read back in from a dump",
         {"DELETE FROM office_point_account_state", "INSERT INTO office_point_account_state (complete) VALUES (2)"},
         {"office_point_account_state holds a row db/pointaccount.sql did not write (restored from a dump, or "
          "written by hand): the programs sum the rows until the file runs again"}},
        {"loaded by an earlier version of the file",
         {"DROP TRIGGER office_point_account_guard_insert", "DROP TRIGGER office_point_account_state_guard_insert",
          "DROP TRIGGER office_point_account_state_guard_update", "UPDATE office_point_account_state SET complete = 1"},
         {"office_point_account_state was written by an earlier version of db/pointaccount.sql, which let restored "
          "rows pass: the programs sum the rows until the file runs again",
          "trigger office_point_account_guard_insert is missing",
          "trigger office_point_account_state_guard_insert is missing",
          "trigger office_point_account_state_guard_update is missing"}},
        // Its triggers left behind; the programs sum the rows.
        {"the accounts' tables dropped", {"DROP TABLE office_point_account, office_point_account_state"},
         {"the stores' point accounts are not kept in this database (the programs sum the rows)"}},
        {"only the account table dropped", {"DROP TABLE office_point_account"},
         {"office_point_account is missing (the programs sum the rows until db/pointaccount.sql runs again)"}},
        {"only the completion table dropped", {"DROP TABLE office_point_account_state"},
         {"office_point_account_state is missing (the programs sum the rows until db/pointaccount.sql runs again)"}},
        {"the account table restored from a dump taken before a purchase",
         {"CREATE TABLE account_dump LIKE office_point_account",
          "INSERT INTO account_dump SELECT * FROM office_point_account",
          "INSERT INTO t_point (c_office, spoint) VALUES (" + n(store) + ", 1000)"},
         {"office_point_account was made again since db/pointaccount.sql filled it (restored from a backup, or "
          "rebuilt by ALTER or OPTIMIZE): the programs sum the rows until the file runs again",
          n(store) + "\t-995.0000000000\t5.0000000000"},
         {"DROP TABLE office_point_account", "CREATE TABLE office_point_account LIKE account_dump",
          "INSERT INTO office_point_account SELECT * FROM account_dump", "DROP TABLE account_dump"}},
        {"the account table emptied", {"TRUNCATE office_point_account"},
         {"office_point_account holds no mark of a completed db/pointaccount.sql (loaded by an earlier version "
          "of the file, emptied, or restored from a backup): the programs sum the rows until the file runs again"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QByteArray &sql : c.sql)
            exec(sql);
        // The wait comes only before a remaking, so the remade table's creation falls in a later
        // second than the table the file made.
        if (!c.madeAgain.isEmpty())
            pointaccount::WaitPastTheAccountTablesSecond(db);
        for (const QByteArray &sql : c.madeAgain)
            exec(sql);
        const QString listed = client("pointaccount-check.sql");
        for (const QString &line : c.listed)
            EXPECT_TRUE(listed.contains(line)) << listed.toStdString();
        // The file runs again before the next case, so each case starts from a database the check
        // passes.
        client("pointaccount.sql");
        EXPECT_EQ(client("pointaccount-check.sql"), QString()) << "after the file ran again";
        pointaccount::ExpectKept(db);
    }
}
