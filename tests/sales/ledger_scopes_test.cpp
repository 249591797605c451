// The point reclaim in short scopes: however it is cut, it ends where one
// scope over everything would; every scope is whole, so a run stopped on
// the way leaves balances and accounts right and the next run ends it; and
// a till of a store under reclaim waits for one scope, not for the run.
#include "ledger_fixture.h"
#include "till_process.h"

#include "sales/pointledger.h"
#include "sales/points.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

using PointReclaim = LedgerDbTest;

// Cut at 1 April 2009 (the server's date 30 June, 90 days).
const QByteArray kCutoff = "2009-04-01";

} // namespace

// Three stores, the member, the two guests and six more (one of them with
// seven old sales in 강남점, more than a small scope takes), a sale whose
// customer row is missing, sales after the cutoff and one reclaimed
// before; every stored balance right at the start, so any scope that
// leaves one wrong shows.
class PointReclaimCuts : public LedgerDbTest {
protected:
    void SetUp() override
    {
        LedgerDbTest::SetUp();
        if (HasFatalFailure())
            return;
        fixServerNow("2009-06-30 10:00:00");
        guests = addGuests(6);
        std::vector<int> buyers = {kMember, kGuest, kOtherGuest, 99};
        buyers.insert(buyers.end(), guests.begin(), guests.end());
        const int stores[] = {kGangnam, kMapo, kHaeundae};
        for (int o = 0; o < 3; ++o)
            for (std::size_t j = 0; j < buyers.size(); ++j)
                for (int m = 0; m < int(j + o) % 3 + 1; ++m) {
                    const QByteArray date = "2009-0" + QByteArray::number(1 + (m + int(j)) % 5) + "-1"
                                            + QByteArray::number(o);
                    addSale(stores[o], buyers[j], date.constData(), m == 1 ? 5 : 0, 10.5 + double(j) + m, 2);
                }
        for (int m = 0; m < 7; ++m)
            addSale(kGangnam, guests[2], "2009-02-01", 0, 3 + m, 1);
        addSale(kMapo, guests[4], "2009-01-20", 0, 0, 0, "12:00:00", 25); // reclaimed before
        exec("INSERT INTO t_pointlog (c_customer, savepoint, usepoint, msection) VALUES (" + n(guests[0])
             + ", 100, 0, 50), (" + n(guests[0]) + ", 999, 0, 110)");
        exec("UPDATE t_customer c SET actualpoint = (SELECT IFNULL(SUM(s.spoint - s.upoint), 0) FROM t_sale s WHERE "
             "s.c_customer = c.code) + (SELECT IFNULL(SUM(l.savepoint - l.usepoint), 0) FROM t_pointlog l WHERE "
             "l.c_customer = c.code AND l.msection < 100)");
        candidates = db.value("SELECT COUNT(*) FROM t_sale INNER JOIN t_customer ON t_customer.code = "
                              "t_sale.c_customer WHERE t_customer.hid = '' AND t_sale.mdate < '" + kCutoff
                              + "' AND t_sale.spoint <> 0")
                         .toInt();
        ASSERT_GT(candidates, 30);
        everyone = db.value("SELECT GROUP_CONCAT(code) FROM t_customer");
    }

    // The data as SetUp left it, for the next row of a table.
    void keepStart()
    {
        exec("CREATE TABLE sale_start LIKE t_sale");
        exec("INSERT INTO sale_start SELECT * FROM t_sale");
        exec("CREATE TABLE customer_start SELECT code, actualpoint FROM t_customer");
    }
    void backToStart()
    {
        exec("DELETE FROM t_sale"); // the triggers move the accounts back with the rows
        exec("INSERT INTO t_sale SELECT * FROM sale_start");
        exec("UPDATE t_customer c INNER JOIN customer_start s ON s.code = c.code SET c.actualpoint = s.actualpoint");
    }

    std::vector<int> guests;
    int candidates = 0;
    QByteArray everyone;
};

TEST_F(PointReclaimCuts, AnyCutEndsWhereOneScopeWouldAndEveryScopeIsWhole)
{
    keepStart();
    const ReclaimEnd reference = oneScopeReclaim(kCutoff);
    ASSERT_FALSE(reference == reclaimEnd()) << "the reference reclaims something";
    const struct {
        const char *name;
        int scopeSales;
        int scopes; // 0: not counted
    } cases[] = {
        {"one sale a scope: the busy guest over seven", 1, 0},
        {"three sales a scope", 3, 0},
        {"five sales a scope", 5, 0},
        {"one scope a store", sales::kReclaimScopeSales, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backToStart();
        int before = 0;
        int calls = 0;
        sales::ReclaimSlicing slicing;
        slicing.sales = c.scopeSales;
        slicing.afterScope = [&](const sales::ReclaimOutcome &soFar) {
            SCOPED_TRACE("after scope " + std::to_string(soFar.scopes));
            ++calls;
            EXPECT_LE(soFar.sales - before, c.scopeSales) << "a scope within its size";
            before = soFar.sales;
            expectConsistent(everyone);
        };
        const sales::ReclaimOutcome outcome = sales::ReclaimNonMemberPoints(90, slicing);
        EXPECT_TRUE(outcome.done);
        EXPECT_EQ(outcome.sales, candidates);
        EXPECT_EQ(outcome.scopes, calls);
        if (c.scopeSales == 1) {
            EXPECT_EQ(outcome.scopes, candidates);
        }
        if (c.scopes != 0) {
            EXPECT_EQ(outcome.scopes, c.scopes);
        }
        EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
        EXPECT_TRUE(reclaimEnd() == reference) << "the end of one scope";

        const sales::ReclaimOutcome again = sales::ReclaimNonMemberPoints(90, slicing);
        EXPECT_TRUE(again.done);
        EXPECT_EQ(again.sales, 0);
        EXPECT_EQ(again.scopes, 0);
        EXPECT_TRUE(reclaimEnd() == reference) << "a second run changes nothing";
    }
}

TEST_F(PointReclaimCuts, AStoppedRunKeepsWholeScopesAndTheNextRunEndsIt)
{
    keepStart();
    const ReclaimEnd reference = oneScopeReclaim(kCutoff);
    // The reclaim's session gives up after a second on a row another till holds.
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    const struct {
        const char *name;
        int held;             // the customer another till holds meanwhile
        bool somethingKept;   // scopes before his
    } cases[] = {
        {"stopped in the first scope", kGuest, false},
        {"stopped at the last guest's first scope", 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backToStart();
        const int held = c.held ? c.held : guests.back();
        const QByteArray heldSales = "SELECT GROUP_CONCAT(CONCAT_WS('/', code, spoint, rpoint) ORDER BY code) FROM "
                                     "t_sale WHERE c_customer = " + n(held);
        const QByteArray heldBefore = db.value(heldSales);
        ASSERT_TRUE(db.exec("START TRANSACTION"));
        ASSERT_FALSE(db.rows("SELECT code FROM t_customer WHERE code = " + n(held) + " FOR UPDATE").isEmpty());
        sales::ReclaimSlicing slicing;
        slicing.sales = 3;
        const sales::ReclaimOutcome stopped = sales::ReclaimNonMemberPoints(90, slicing);
        ASSERT_TRUE(db.exec("ROLLBACK"));

        EXPECT_FALSE(stopped.done);
        EXPECT_EQ(stopped.scopes > 0, c.somethingKept);
        EXPECT_EQ(stopped.sales > 0, c.somethingKept);
        EXPECT_EQ(stopped.error, c.somethingKept ? q("다른 작업과 겹쳐 멈췄습니다.") : LockConflictText());
        EXPECT_TRUE(boxes->shown.isEmpty()) << "a lock conflict is the caller's to tell";
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_sale WHERE rpoint <> 0 AND code NOT IN (SELECT code FROM "
                           "sale_start WHERE rpoint <> 0)")
                      .toInt(),
                  stopped.sales)
            << "what it says it did";
        EXPECT_EQ(db.value(heldSales), heldBefore) << "the held guest's scope kept nothing";
        expectConsistent(everyone);

        const sales::ReclaimOutcome rest = sales::ReclaimNonMemberPoints(90, slicing);
        EXPECT_TRUE(rest.done);
        EXPECT_EQ(stopped.sales + rest.sales, candidates);
        EXPECT_TRUE(reclaimEnd() == reference) << "the next run ends where one scope would";
    }
}

// A chain's own database may lack our indexes on t_sale or name them
// otherwise: the reclaim still ends where one scope would.
TEST_F(PointReclaimCuts, NeedsNoneOfTheSalesSecondaryIndexes)
{
    keepStart();
    const ReclaimEnd reference = oneScopeReclaim(kCutoff);
    const QList<QList<QByteArray>> indexes =
        db.rows("SELECT DISTINCT INDEX_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND "
                "TABLE_NAME = 't_sale' AND INDEX_NAME <> 'PRIMARY'");
    ASSERT_FALSE(indexes.isEmpty());
    for (const QList<QByteArray> &index : indexes)
        ASSERT_TRUE(db.exec("ALTER TABLE t_sale DROP INDEX " + index.value(0)));
    sales::ReclaimSlicing slicing;
    slicing.sales = 3;
    const sales::ReclaimOutcome outcome = sales::ReclaimNonMemberPoints(90, slicing);
    EXPECT_TRUE(outcome.done) << outcome.error.toStdString();
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_TRUE(reclaimEnd() == reference) << "the end of one scope";
}

// The reclaim and a payment as two tills: the reclaim's process stops in
// its second scope on a guest another session holds, with 강남점's row
// locked; a payment of 강남점 waits there. The holder lets go: the payment
// goes through at the end of that scope, while the reclaim is still held in
// its fourth by a second holder, so it cannot have waited for the run.
// Were the store kept locked across scopes, the payment's lock wait ends in
// seconds and it is refused.
TEST_F(PointReclaim, ATillOfTheStorePaysBetweenTwoScopesOfTheRun)
{
    constexpr int kPerGuest = 20;
    static_assert(sales::kReclaimScopeSales % kPerGuest == 0);
    constexpr int kGuestsAScope = sales::kReclaimScopeSales / kPerGuest;
    g_dORate = 0.06;
    g_dCRate = 0.04;
    g_dNCRate = 0.02;
    addPurchase(kGangnam, "2009-01-01", 1000000);
    const std::vector<int> guests = addGuests(4 * kGuestsAScope);
    for (std::size_t start = 0; start < guests.size(); start += kGuestsAScope) {
        QByteArray sql = "INSERT INTO t_sale (mdate, mtime, c_office, c_customer, mcash, spoint, vpoint) VALUES ";
        for (std::size_t g = start; g < start + kGuestsAScope; ++g)
            for (int m = 0; m < kPerGuest; ++m)
                sql += QByteArray(g == start && m == 0 ? "" : ",") + "('2009-01-" + n(10 + m) + "', '12:00:00', "
                       + n(kGangnam) + ", " + n(guests[g]) + ", 1000, 20, 0)";
        exec(sql);
    }
    const int order = addSale(kGangnam, kMember, "2009-03-12", 0, 0, 0);
    exec("INSERT INTO t_saledetail (mtime, c_sale, c_product, sprice, qnt, mamount) VALUES ('12:00:00', " + n(order)
         + ", 1, 1000, 1, 1000)");
    exec("UPDATE t_customer SET actualpoint = " + n(double(kPerGuest * 20)) + " WHERE code >= " + n(guests.front()));

    const int inSecond = guests[kGuestsAScope + kGuestsAScope / 2];
    const int inFourth = guests[3 * kGuestsAScope + kGuestsAScope / 2];
    TestDatabase fourth(db, TestDatabase::Session{});
    ASSERT_TRUE(fourth.ok()) << fourth.error().toStdString();
    ASSERT_TRUE(db.exec("START TRANSACTION"));
    ASSERT_FALSE(db.rows("SELECT code FROM t_customer WHERE code = " + n(inSecond) + " FOR UPDATE").isEmpty());
    ASSERT_TRUE(fourth.exec("START TRANSACTION"));
    ASSERT_FALSE(fourth.rows("SELECT code FROM t_customer WHERE code = " + n(inFourth) + " FOR UPDATE").isEmpty());

    // Until a session other than the holders' runs a statement like pattern.
    auto waitsOn = [&](const QByteArray &pattern, TillProcess &till) {
        QElapsedTimer t;
        t.start();
        const QByteArray sql = "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = '" + db.name().toUtf8()
                               + "' AND COMMAND = 'Query' AND INFO LIKE '" + pattern + "'";
        while (db.value(sql).toInt() < 1) {
            if (!till.running() || t.elapsed() > 60000)
                return false;
            QThread::msleep(5);
        }
        return true;
    };
    TillProcess reclaim(db.name(), {"reclaim", "90"}, 10, kGangnam);
    // In its second scope: the one whose customers take in the held one.
    const bool reclaimWaits = waitsOn("SELECT code FROM t_customer WHERE %," + n(inSecond) + ",% FOR UPDATE", reclaim);
    TillProcess pay(db.name(), {"pay", QString::number(order)}, 5, kGangnam);
    const bool payWaits = waitsOn("SELECT code FROM office WHERE code = % FOR UPDATE", pay);
    ASSERT_TRUE(db.exec("COMMIT"));
    ASSERT_TRUE(reclaimWaits) << reclaim.lines().join('|').toStdString();
    ASSERT_TRUE(payWaits) << pay.lines().join('|').toStdString();

    EXPECT_EQ(pay.saved(), "stored") << pay.lines().join('|').toStdString();
    EXPECT_TRUE(pay.boxes().isEmpty()) << pay.lines().join('|').toStdString();
    EXPECT_TRUE(reclaim.running()) << "the run still held in its fourth scope: "
                                   << reclaim.lines().join('|').toStdString();
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_sale WHERE c_customer = " + n(guests.front()) + " AND spoint <> 0"),
              QByteArray("0"))
        << "the first scope is kept";
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_sale WHERE c_customer = " + n(inFourth) + " AND spoint <> 0"),
              QByteArray::number(kPerGuest))
        << "the fourth is not";
    ASSERT_TRUE(fourth.exec("COMMIT"));

    EXPECT_EQ(reclaim.starting("reclaimed "), QStringList{QString::number(4 * sales::kReclaimScopeSales) + " "})
        << reclaim.lines().join('|').toStdString();
    EXPECT_TRUE(reclaim.boxes().isEmpty()) << reclaim.lines().join('|').toStdString();
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_sale WHERE spoint <> 0 AND c_customer <> " + n(kMember)),
              QByteArray("0"));
    expectConsistent(db.value("SELECT GROUP_CONCAT(code) FROM t_customer"));
}
