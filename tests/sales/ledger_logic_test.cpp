/*
 * Checks the point ledger reads and the non-member point reclaim against a test database that
 * LedgerDbTest fills through addPurchase and addSale. The ledger tests compare an opening balance,
 * built from the store's rows before the period, and each in-period row with its running balance.
 * The reclaim tests fix the server's clock with fixServerNow, run ReclaimNonMemberPoints and read
 * t_sale and t_customer back with num. ChosenStoreCode and ReclaimCutoff are tested without the
 * database, and the fixture tests also check the fake message boxes.
 */
#include "ledger_fixture.h"

#include "sales/pointledger.h"

#include <vector>

using sales::PointLedger;
using sales::PointLedgerRow;

namespace {

// One ledger row as a test expects it; when is the date and time joined by one space, as
// expectRows builds it from mdate and mtime.
struct ExpectedRow {
    QString when;
    bool purchase;
    double added;
    double taken;
    double balance;
};

void expectRows(const PointLedger &ledger, const std::vector<ExpectedRow> &expected)
{
    // ASSERT rather than EXPECT, so a count mismatch stops the helper before rows[i] is read past
    // the end.
    ASSERT_EQ(ledger.rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].when.toStdString());
        const PointLedgerRow &row = ledger.rows[i];
        EXPECT_EQ(row.mdate + QLatin1Char(' ') + row.mtime, expected[i].when);
        EXPECT_EQ(row.purchase, expected[i].purchase);
        EXPECT_DOUBLE_EQ(row.added, expected[i].added);
        EXPECT_DOUBLE_EQ(row.taken, expected[i].taken);
        EXPECT_DOUBLE_EQ(row.balance, expected[i].balance);
    }
}

} // namespace

using PointLedgerRead = LedgerDbTest;

TEST_F(PointLedgerRead, OpeningBalanceFromEverythingBeforeThenABalanceAfterEachMovement)
{
    addPurchase(kGangnam, "2009-02-20", 1000);
    addSale(kGangnam, kMember, "2009-02-25", 0, 50, 20); // paid before the period
    addPurchase(kGangnam, "2009-03-10", 500);
    addSale(kGangnam, kGuest, "2009-03-15", 0, 0, 0);     // not paid yet
    addSale(kGangnam, kMember, "2009-03-20", 100, 10, 2); // paid partly with points
    // Another store's rows count nowhere.
    addPurchase(kMapo, "2009-02-20", 7000);
    // Mapo's 7000 purchase and its March sale would change both the opening and the rows if they
    // were counted for Gangnam.
    addSale(kMapo, kGuest, "2009-03-12", 0, 40, 10);

    const std::optional<PointLedger> ledger = sales::ReadPointLedger(kGangnam, "2009-03-01", "2009-03-31");
    ASSERT_TRUE(ledger);
    // 930 is the 1000 purchase less the February sale's 50 and 20. A sale row's added is its first
    // point figure and its taken is the sum of the other two, so the 20 March row takes 10 + 2 =
    // 12 and ends at 1430 + 100 - 12 = 1518. The unpaid guest sale still gets a row, with no
    // change.
    EXPECT_DOUBLE_EQ(ledger->opening, 930);
    expectRows(*ledger, {{"2009-03-10 09:00:00", true, 500, 0, 1430},
                         {"2009-03-15 12:00:00", false, 0, 0, 1430},
                         {"2009-03-20 12:00:00", false, 100, 12, 1518}});
    EXPECT_EQ(sales::LedgerKindText(true), q("적립"));
    EXPECT_EQ(sales::LedgerKindText(false), q("사용"));
    // Reading the ledger raises no message box.
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST_F(PointLedgerRead, BothEndsOfThePeriodBelongToItAndTheDayBeforeOnlyToTheOpening)
{
    // The 23:59:59 sale on the day before the period gives the opening of -30. The 1 April
    // purchase lies after the last day and appears nowhere.
    addSale(kGangnam, kGuest, "2009-02-28", 0, 30, 0, "23:59:59");
    addPurchase(kGangnam, "2009-03-01", 100, "00:00:00");
    addSale(kGangnam, kGuest, "2009-03-31", 0, 20, 5, "18:00:00");
    addPurchase(kGangnam, "2009-03-31", 40, "18:00:00"); // same moment: the purchase first
    addSale(kGangnam, kGuest, "2009-03-31", 0, 1, 0, "08:00:00");
    addPurchase(kGangnam, "2009-04-01", 999, "00:00:00");

    const std::optional<PointLedger> ledger = sales::ReadPointLedger(kGangnam, "2009-03-01", "2009-03-31");
    ASSERT_TRUE(ledger);
    EXPECT_DOUBLE_EQ(ledger->opening, -30);
    // Rows run in date and time order, so the 08:00 sale precedes the 18:00 pair: 100 gives 70,
    // less 1 gives 69, plus 40 gives 109, less 20 + 5 gives 84.
    expectRows(*ledger, {{"2009-03-01 00:00:00", true, 100, 0, 70},
                         {"2009-03-31 08:00:00", false, 0, 1, 69},
                         {"2009-03-31 18:00:00", true, 40, 0, 109},
                         {"2009-03-31 18:00:00", false, 0, 25, 84}});
}

TEST_F(PointLedgerRead, AStoreWithoutRowsAndTypedDatesAreTakenAsPlainValues)
{
    addPurchase(kGangnam, "2009-03-05", 100);
    struct Case {
        const char *name;
        int office;
        QString first;
        QString last;
    };
    // The 5 March purchase lies outside every period here as given, so any row returned means a
    // bound was not applied as a plain value. Reversed days and dates carrying a quote must yield
    // an empty ledger with no box.
    const Case cases[] = {
        {"store without rows", kHaeundae, "2009-01-01", "2009-12-31"},
        {"first day after the last", kGangnam, "2009-03-31", "2009-03-01"},
        {"quote in a date", kGangnam, "2009-04-01' OR '1'='1", "2009-04-30' OR '1'='1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PointLedger> ledger = sales::ReadPointLedger(c.office, c.first, c.last);
        ASSERT_TRUE(ledger);
        EXPECT_TRUE(ledger->rows.empty());
    }
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

TEST(PointLedgerStoreTag, OnlyARealStoreCodeCountsAsChosen)
{
    struct Case {
        const char *tag;
        int code;
    };
    // Only codes above 1 count as chosen. Empty, 1, 0, negative and non-numeric tags all give 0.
    const Case cases[] = {{"", 0}, {"1", 0}, {"0", 0}, {"-3", 0}, {"abc", 0}, {"2", 2}, {"17", 17}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(sales::ChosenStoreCode(QString::fromLatin1(c.tag)), c.code);
    }
}

TEST(PointLedgerCutoff, TheServersDateLessTheDays)
{
    struct Case {
        const char *name;
        const char *now;
        int days;
        const char *cutoff;
    };
    // The time of day is dropped before subtracting, so 30 June less 90 days is 1 April whatever
    // the hour. An empty or unparseable now gives an empty cutoff.
    const Case cases[] = {
        {"ninety days", "2009-06-30 10:00:00", 90, "2009-04-01"},
        {"time of day ignored", "2009-06-30 23:59:59", 1, "2009-06-29"},
        {"into a leap day", "2008-03-01 00:00:00", 1, "2008-02-29"},
        {"over a year end", "2009-01-05 08:00:00", 10, "2008-12-26"},
        {"no date", "", 5, ""},
        {"not a date", "yesterday", 5, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sales::ReclaimCutoff(QString::fromLatin1(c.now), c.days), QString::fromLatin1(c.cutoff));
    }
}

using PointReclaim = LedgerDbTest;

TEST_F(PointReclaim, TheBranchsDaysAndNoneWithoutABranchRow)
{
    // kSeoul gives its 90 days, while kBusan and code 42, which has no branch row, both give 0.
    EXPECT_EQ(sales::ReadReclaimDays(kSeoul), 90);
    EXPECT_EQ(sales::ReadReclaimDays(kBusan), 0);
    EXPECT_EQ(sales::ReadReclaimDays(42), 0);
}

// Sales of 2009 with the server's date at 30 June and 90 days: the cutoff is
// 1 April; what is dated before it loses its points.
TEST_F(PointReclaim, OldNonMemberSalesOfEveryStoreLoseTheirPointsAndTheirBuyersBalancesFollow)
{
    fixServerNow("2009-06-30 10:00:00");
    struct Sale {
        const char *name;
        int office;
        int customer;
        const char *mdate;
        double upoint;
        double spoint;
        double rpoint;
        double spointAfter;
        double rpointAfter;
        int code = 0;
    };
    // With the cutoff at 1 April, only sales dated strictly before it lose points. A losing sale's
    // spoint moves into rpoint and its upoint stays. Members, customer 99 with no t_customer row,
    // and a sale already at spoint 0 are left as they were.
    std::vector<Sale> sales = {
        {"exactly d days before keeps", kGangnam, kGuest, "2009-04-01", 0, 40, 0, 40, 0},
        {"d + 1 days before loses", kGangnam, kGuest, "2009-03-31", 0, 30, 0, 0, 30},
        {"paid partly with points loses what it earned", kMapo, kGuest, "2009-02-10", 10, 5, 0, 0, 5},
        {"member untouched", kGangnam, kMember, "2009-01-01", 0, 50, 0, 50, 0},
        {"no customer row untouched", kGangnam, 99, "2009-01-01", 0, 70, 0, 70, 0},
        {"other branch's store included", kHaeundae, kOtherGuest, "2009-02-01", 0, 20, 0, 0, 20},
        {"reclaimed before keeps its rpoint", kHaeundae, kOtherGuest, "2009-01-15", 0, 0, 25, 0, 25},
    };
    for (Sale &s : sales)
        s.code = addSale(s.office, s.customer, s.mdate, s.upoint, s.spoint, 0, "12:00:00", s.rpoint);
    // Points from outside count in the balance; stale stored copies everywhere.
    exec("INSERT INTO t_pointlog (c_customer, savepoint, usepoint, msection) VALUES (3, 100, 0, 50), (3, 999, 0, 110)");
    exec("UPDATE t_customer SET actualpoint = 777");

    const sales::ReclaimOutcome outcome = sales::ReclaimNonMemberPoints(90);
    EXPECT_TRUE(outcome.done);
    // Three sales lose points (31 March, Mapo on 10 February, Haeundae on 1 February), and two
    // customers, kGuest and kOtherGuest, get new balances.
    EXPECT_EQ(outcome.sales, 3);
    EXPECT_EQ(outcome.customers, 2);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();

    for (const Sale &s : sales) {
        SCOPED_TRACE(s.name);
        const QByteArray where = " FROM t_sale WHERE code = " + QByteArray::number(s.code);
        EXPECT_DOUBLE_EQ(num("SELECT spoint" + where), s.spointAfter);
        EXPECT_DOUBLE_EQ(num("SELECT rpoint" + where), s.rpointAfter);
        EXPECT_DOUBLE_EQ(num("SELECT upoint" + where), s.upoint);
    }
    struct Balance {
        const char *name;
        int customer;
        double actualpoint;
    };
    // kGuest's 130 is 40 kept, less 10 upoint, plus 100 from the log. kMember keeps the stale 777
    // because its balance is not recomputed.
    const Balance balances[] = {
        {"guest: 40 kept, 10 used, 100 from outside", kGuest, 130},
        {"other guest: nothing left", kOtherGuest, 0},
        {"member not touched", kMember, 777},
    };
    for (const Balance &b : balances) {
        SCOPED_TRACE(b.name);
        EXPECT_DOUBLE_EQ(num("SELECT actualpoint FROM t_customer WHERE code = " + QByteArray::number(b.customer)),
                         b.actualpoint);
    }
}

TEST_F(PointReclaim, ASecondRunChangesNothing)
{
    fixServerNow("2009-06-30 10:00:00");
    addSale(kGangnam, kGuest, "2009-03-01", 0, 30, 0);
    addSale(kMapo, kOtherGuest, "2009-02-01", 0, 12.5, 0);
    addSale(kGangnam, kGuest, "2009-06-01", 0, 8, 0);
    // GROUP_CONCAT snapshots of every sale's points and every balance, ordered by code, let the
    // second run be compared as a whole.
    const QByteArray snapshot = "SELECT GROUP_CONCAT(CONCAT_WS('/', code, spoint, rpoint) ORDER BY code) FROM t_sale";
    const QByteArray balances = "SELECT GROUP_CONCAT(CONCAT_WS('/', code, actualpoint) ORDER BY code) FROM t_customer";

    ASSERT_TRUE(sales::ReclaimNonMemberPoints(90).done);
    const QByteArray salesAfterFirst = db.value(snapshot);
    const QByteArray balancesAfterFirst = db.value(balances);
    // After the first run customer 3 holds only the 8 of the June sale, since the March sale lost
    // its 30.
    EXPECT_DOUBLE_EQ(num("SELECT actualpoint FROM t_customer WHERE code = 3"), 8);

    const sales::ReclaimOutcome second = sales::ReclaimNonMemberPoints(90);
    EXPECT_TRUE(second.done);
    // The second run finds no sale with points left before the cutoff, so it counts nothing and
    // writes nothing.
    EXPECT_EQ(second.sales, 0);
    EXPECT_EQ(second.customers, 0);
    EXPECT_EQ(db.value(snapshot), salesAfterFirst);
    EXPECT_EQ(db.value(balances), balancesAfterFirst);
}

TEST_F(PointReclaim, NoDaysMeansNever)
{
    fixServerNow("2009-06-30 10:00:00");
    addSale(kGangnam, kGuest, "2001-01-01", 0, 30, 0);
    // Zero and negative days both switch the reclaim off. done stays true, yet even a 2001 sale
    // keeps its 30.
    for (int days : {0, -5}) {
        SCOPED_TRACE(days);
        const sales::ReclaimOutcome outcome = sales::ReclaimNonMemberPoints(days);
        EXPECT_TRUE(outcome.done);
        EXPECT_EQ(outcome.sales, 0);
        EXPECT_DOUBLE_EQ(num("SELECT spoint FROM t_sale WHERE c_customer = 3"), 30);
    }
}

TEST_F(PointReclaim, AFailureOnTheWayKeepsNothing)
{
    fixServerNow("2009-06-30 10:00:00");
    addSale(kGangnam, kGuest, "2009-01-01", 0, 30, 0);
    // The balance refresh, the last step, cannot read the point log.
    exec("ALTER TABLE t_pointlog RENAME TO t_pointlog_gone");

    // The rename makes the balance refresh fail. The sale still holds spoint 30 and rpoint 0, so
    // the run's earlier sale update is not kept, and the error box names t_pointlog.
    const sales::ReclaimOutcome outcome = sales::ReclaimNonMemberPoints(90);
    EXPECT_FALSE(outcome.done);
    EXPECT_TRUE(boxes->lastText().contains("t_pointlog")) << boxes->lastText().toStdString();
    EXPECT_DOUBLE_EQ(num("SELECT spoint FROM t_sale WHERE c_customer = 3"), 30);
    EXPECT_DOUBLE_EQ(num("SELECT rpoint FROM t_sale WHERE c_customer = 3"), 0);
}
