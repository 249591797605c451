// The point procedures: the customer code's display form, usable points,
// the customer balance and its stored copy, the mirror row, the store's
// point account.
#include "database/modmysqlfunc.h"
#include "payment_fixture.h"

#include "database/dbtransaction.h"
#include "sales/points.h"

#include <cmath>

// The expected forms show the code left-padded with zeros to 20 characters, then regrouped as
// characters 3–4 and 7–8, then 13–16, then 5–6 and 11–12, then 17–20. For "20090312000100020003"
// that gives "09"+"12", "0002", "03"+"01" and "0003". Anything past the twentieth character is
// dropped.
TEST(FormatSerialNo, RegroupsTheTwentyCharacterCode)
{
    const struct {
        const char *name;
        const char *code;
        const char *shown;
    } cases[] = {
        {"five characters", "12345", "0000-0001-0000-2345"},
        {"empty", "", "0000-0000-0000-0000"},
        {"third customer of 12 March 2009, branch 0001, store 0002", "20090312000100020003", "0912-0002-0301-0003"},
        {"longer code cut to its first 20", "2009031200010002000399", "0912-0002-0301-0003"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatSerialNo(QString::fromLatin1(c.code)), QString::fromLatin1(c.shown));
    }
}

// UsablePoints rounds the unit half to even and reads any unit below 1 as 1. It returns the
// largest whole number of units not above the balance, and never less than 0. With unit 1 the
// fraction stays: 234.5 comes back whole, not 234. With unit 3.5, rounded to 4, a balance of 235
// holds 58 whole units, giving 232.
TEST(UsablePoints, WholeUnitsOfTheBalance)
{
    const struct {
        const char *name;
        double balance;
        double unit;
        double usable;
    } cases[] = {
        {"unit 100 leaves the remainder and the fraction", 234.5, 100, 200},
        {"unit 1000", 5350, 1000, 5000},
        {"unit 0 reads as 1: the whole balance", 234.5, 0, 234.5},
        {"unit 1: the whole balance, fraction included", 234.5, 1, 234.5},
        {"a unit rounding to 0 reads as 1", 234.5, 0.4, 234.5},
        {"a negative unit reads as 1, never more than the balance", 234.5, -100, 234.5},
        {"unit rounded half to even: 2.5 is 2", 235, 2.5, 234},
        {"unit rounded half to even: 3.5 is 4", 235, 3.5, 232},
        {"balance below one unit", 99, 100, 0},
        {"balance exactly units", 300, 100, 300},
        {"no balance", 0, 100, 0},
        {"a negative balance (after a reclaim) offers nothing", -50, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(UsablePoints(c.balance, c.unit), c.usable);
    }
}

// SQLNumber writes a double as plain decimal text. 12000 * 0.04 carries binary noise, yet it
// prints as 480. 1e15 prints in full digits rather than in exponent form, and NaN falls back to
// "0".
TEST(SqlNumberLiteral, PlainDecimalsWithoutNoise)
{
    EXPECT_EQ(SQLNumber(480), QStringLiteral("480"));
    EXPECT_EQ(SQLNumber(12000 * 0.04), QStringLiteral("480"));
    EXPECT_EQ(SQLNumber(-0.5), QStringLiteral("-0.5"));
    EXPECT_EQ(SQLNumber(0.00001), QStringLiteral("0.00001"));
    EXPECT_EQ(SQLNumber(1e15), QStringLiteral("1000000000000000"));
    EXPECT_EQ(SQLNumber(std::nan("")), QStringLiteral("0"));
}

using CustomerBalance = PaymentDbTest;

// GetCustPointBalance adds spoint minus upoint over the customer's sales to savepoint minus
// usepoint over his log rows whose msection is below 100. Sections 100 and 110 never count, so the
// 110 mirror row of s1 does not add its 400 a second time. The second argument leaves one sale out
// of the sum, and -1 leaves none out.
TEST_F(CustomerBalance, SalesPlusLogRowsBelowKind100)
{
    const int kim = addCustomer("김민준", true);
    const int lee = addCustomer("이서연", false);
    EXPECT_DOUBLE_EQ(GetCustPointBalance(kim), 0) << "no sales, no log rows";

    const int s1 = addSale(kim, store, {.mcash = 10000, .spoint = 400});
    const int s2 = addSale(kim, store, {.mcash = 5000, .upoint = 300, .spoint = 212});
    const int other = addSale(lee, store, {.mcash = 1000, .spoint = 20});
    addLog(kim, 1000, 0, 99);   // counts
    addLog(kim, 5000, 0, 100);  // never counts
    addLog(kim, 400, 0, 110, s1); // the mirror row: counted through t_sale
    addLog(kim, 0, 50, 1);      // counts

    // The full balance is 1262: the sales give 400 + 212 − 300, and the log rows of sections 99
    // and 1 give 1000 − 50.
    const struct {
        const char *name;
        int except;
        double balance;
    } cases[] = {
        {"every sale", -1, 400 + 212 - 300 + 1000 - 50},
        {"one of his sales left out", s2, 400 + 1000 - 50},
        {"another customer's sale left out: all of his count", other, 400 + 212 - 300 + 1000 - 50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Leaving out another customer's sale changes nothing, since only rows of the given
        // customer are summed.
        EXPECT_DOUBLE_EQ(GetCustPointBalance(kim, c.except), c.balance);
    }
    EXPECT_DOUBLE_EQ(GetCustPointBalance(lee), 20);
}

// UpdateCustActualPoint stores the recomputed balance in t_customer.actualpoint, and it reports
// success even when the stored value is already the same. The mirror row takes spoint as it stands
// when SaveSalePointLog runs. So moving spoint to rpoint afterwards lowers actualpoint on the next
// recompute, while the row's savepoint stays at 720.
TEST_F(CustomerBalance, StoredCopyFollowsAReclaimWhileTheMirrorRowKeepsItsPoints)
{
    const int park = addCustomer("박지훈", false, "20090312000100020004", 999);
    const int sale = addSale(park, store, {.mcash = 36000, .spoint = 720});
    ASSERT_TRUE(UpdateCustActualPoint(park));
    EXPECT_DOUBLE_EQ(num("SELECT actualpoint FROM t_customer WHERE code = " + n(park)), 720);
    EXPECT_TRUE(UpdateCustActualPoint(park)) << "the same value again is no failure";
    ASSERT_TRUE(SaveSalePointLog(sale));

    // The reclaim moves spoint to rpoint; the next recompute follows t_sale.
    ASSERT_TRUE(db.exec("UPDATE t_sale SET rpoint = spoint, spoint = 0 WHERE code = " + n(sale)));
    // After the reclaim the 720 sits in rpoint, which the balance does not count, so the recompute
    // gives 0.
    ASSERT_TRUE(UpdateCustActualPoint(park));
    EXPECT_DOUBLE_EQ(num("SELECT actualpoint FROM t_customer WHERE code = " + n(park)), 0);
    EXPECT_DOUBLE_EQ(num("SELECT savepoint FROM t_pointlog WHERE c_sale = " + n(sale)), 720);
    // No box was shown by any of the calls above.
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

using MirrorRow = PaymentDbTest;

// SaveSalePointLog keeps one section-110 t_pointlog row per sale. The row holds the sale's
// customer, mdate and mtime, savepoint from spoint, usepoint from upoint, and updatechk stamped
// from the clock as "yyyyMMdd hhmmss". A later call for the same sale rewrites that row rather
// than adding another.
TEST_F(MirrorRow, OneRowPerSaleRewrittenByTheLatestPayment)
{
    const int kim = addCustomer("김민준", true);
    const int sale = addSale(kim, store, {.mcash = 7000, .upoint = 5000, .spoint = 480, .vpoint = 420});
    ASSERT_TRUE(SaveSalePointLog(sale));
    const auto first = db.rows("SELECT c_customer, c_sale, mdate, mtime, savepoint, usepoint, msection, bigo, "
                               "updatechk FROM t_pointlog");
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0], (QList<QByteArray>{n(kim), n(sale), "2009-03-12", "10:00:00", "480", "5000", "110",
                                           k("강남점 적립"), "20090312 140509"}));

    // A second payment a minute later with other points.
    platform::clock::ScopedFixedClock later(QDateTime(QDate(2009, 3, 12), QTime(14, 6, 0)));
    // Only upoint and mcash change. Savepoint stays 480, usepoint follows upoint to 0, and
    // updatechk takes the fixed clock's 14:06:00.
    ASSERT_TRUE(db.exec("UPDATE t_sale SET upoint = 0, mcash = 12000 WHERE code = " + n(sale)));
    ASSERT_TRUE(SaveSalePointLog(sale));
    const auto second = db.rows("SELECT savepoint, usepoint, updatechk FROM t_pointlog");
    ASSERT_EQ(second.size(), 1) << "the log does not grow";
    EXPECT_EQ(second[0], (QList<QByteArray>{"480", "0", "20090312 140600"}));
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

// SaveSalePointLog returns false and writes no row when the sale's store row is missing (store
// 9999) or when the sale itself is missing.
TEST_F(MirrorRow, NothingWrittenWithoutTheSaleOrItsStore)
{
    const int kim = addCustomer("김민준", true);
    const int orphan = addSale(kim, 9999, {.mcash = 100, .spoint = 4});
    EXPECT_FALSE(SaveSalePointLog(orphan)) << "store gone";
    EXPECT_FALSE(SaveSalePointLog(123456)) << "sale gone";
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_pointlog"), QByteArray("0"));
}

// The update runs through ExecSQL on the program's own connection inside the DbTransaction. The
// reads of UpdateCustActualPoint and SaveSalePointLog on that same connection must see spoint 4
// before the commit. Had they read only committed data, both stored values would be 0.
TEST_F(MirrorRow, ReadsInsideAScopeSeeItsUncommittedSaleRow)
{
    const int kim = addCustomer("김민준", true);
    const int sale = addSale(kim, store);
    {
        DbTransaction tx;
        ExecSQL(QStringLiteral("UPDATE t_sale SET mcash = 100, spoint = 4 WHERE code = %1").arg(sale));
        ASSERT_TRUE(UpdateCustActualPoint(kim));
        ASSERT_TRUE(SaveSalePointLog(sale));
        ASSERT_TRUE(tx.commit());
    }
    EXPECT_DOUBLE_EQ(num("SELECT actualpoint FROM t_customer WHERE code = " + n(kim)), 4);
    EXPECT_DOUBLE_EQ(num("SELECT savepoint FROM t_pointlog WHERE c_sale = " + n(sale)), 4);
}

using StoreAccount = PaymentDbTest;

// GetStorePointAccount adds the store's purchases to upoint minus spoint minus vpoint over every
// sale of the store. The first sale gives 5000 − 480 − 420, and the all-points sale gives 12000 −
// 480. The unpaid sale holds zeros. The reclaimed sale's rpoint is not counted and its spoint is
// already 0, so it moves nothing.
TEST_F(StoreAccount, PurchasesPlusEverySaleOfTheStore)
{
    EXPECT_DOUBLE_EQ(GetStorePointAccount(store), 0);
    addPurchase(store, 50000);
    addPurchase(store, 2500.5);
    EXPECT_DOUBLE_EQ(GetStorePointAccount(store), 52500.5) << "purchases only";

    const int kim = addCustomer("김민준", true);
    addSale(kim, store, {.mcash = 7000, .upoint = 5000, .spoint = 480, .vpoint = 420});
    EXPECT_DOUBLE_EQ(GetStorePointAccount(store), 52500.5 + 5000 - 480 - 420);
    addSale(kim, store, {.upoint = 12000, .spoint = 480}); // all in points
    addSale(kim, store);                                  // unpaid: moves nothing
    addSale(kim, store, {.rpoint = 40}, "2008-01-01");    // reclaimed: spoint already 0
    EXPECT_DOUBLE_EQ(GetStorePointAccount(store), 52500.5 + 5000 - 480 - 420 + 12000 - 480);

    const int other = addStore(branch, "마포점", 5, 5, 3);
    addPurchase(other, 100);
    addSale(kim, other, {.mcash = 1000, .spoint = 50, .vpoint = 50});
    // The second store nets 0: 100 purchased, less 50 granted and 50 of branch share. Its rows
    // leave the first store's total unchanged.
    EXPECT_DOUBLE_EQ(GetStorePointAccount(other), 0) << "each store its own rows";
    EXPECT_DOUBLE_EQ(GetStorePointAccount(store), 52500.5 + 5000 - 480 - 420 + 12000 - 480);
}

// A member sale needs amount × (member rate + branch rate) in store points. Here that is 10000 ×
// (0.05 + 0.02) = 700, so 699 fails and exactly 700 passes. A non-member sale passes whatever the
// store holds, even below zero.
TEST(StorePointsCoverSale, MemberSalesNeedTheirPointsAndTheBranchShare)
{
    // 10,000 at 5 % member points and 2 % branch share takes 700.
    const struct {
        const char *name;
        bool member;
        double storePoints;
        bool covered;
    } cases[] = {
        {"member, 699 usable", true, 699, false},
        {"member, exactly 700", true, 700, true},
        {"member, 800 usable", true, 800, true},
        {"non-member, 699 usable", false, 699, true},
        {"non-member, nothing usable", false, -5, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StorePointsCoverSale(c.member, 10000, c.storePoints, 0.05, 0.02), c.covered);
    }
}
