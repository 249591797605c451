// The payment without its window: the proposal, the figures, and the save
// of the sale row with the customer's balance and the mirror row in one
// transaction.
#include "payment_fixture.h"

#include "sales/payment.h"
#include "sales/points.h"

class PaymentLogic : public PaymentDbTestWithPoints {};

namespace {

// One row of the table below: the branch's point unit, the customer's starting balance and kind,
// the cash-or-points choice, the order's lines, and the five figures expected after the proposal
// and the save.
struct ArithmeticCase {
    const char *name;
    double unit;
    double balance; // entered outside the program (log kind 1)
    bool member;
    bool pointsFirst;
    QList<double> lines;
    // Expected points used, cash, points granted, branch share and balance after the save. Share
    // is the branch rate on the cash only; for example 7,000 × 6 % = 420.
    double used, cash, granted, share, balanceAfter;
};

} // namespace

TEST_F(PaymentLogic, ProposalFiguresAndTheBalanceAfterTheSave)
{
    // Store rates: branch 6 %, member 4 %, non-member 2 %.
    const ArithmeticCase cases[] = {
        {"the example: 5,350 in units of 1,000 on 12,000", 1000, 5350, true, true, {9000, 3000},
         5000, 7000, 480, 420, 830},
        {"a balance above the amount pays it all", 1000, 30000, true, true, {12000},
         12000, 0, 480, 0, 18480},
        {"a unit of 0 counts as 1: the whole balance", 0, 5350, true, true, {12000},
         5350, 6650, 480, 399, 480},
        {"234.5 in units of 100 uses 200", 100, 234.5, true, true, {12000},
         200, 11800, 480, 708, 514.5},
        {"a non-member spends like a member, earns his rate", 1000, 5350, false, true, {12000},
         5000, 7000, 240, 420, 590},
        {"cash only", 1000, 5350, true, false, {12000},
         0, 12000, 480, 720, 5830},
        {"an order without lines pays nothing", 1000, 5350, true, true, {},
         0, 0, 0, 0, 5350},
        {"a negative balance proposes no points", 1, -200, true, true, {12000},
         0, 12000, 480, 720, 280},
    };
    // Worked example for the first case: 5,350 rounded down to units of 1,000 uses 5,000, the
    // 12,000 order leaves 7,000 cash, the member rate earns 480, and the balance after is 5,350 −
    // 5,000 + 480 = 830.
    for (const ArithmeticCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The same branch serves every case, so each case sets its own unit before anything is
        // read.
        ASSERT_TRUE(db.exec("UPDATE local_office SET pointunit = " + n(c.unit) + " WHERE code = " + n(branch)));
        // A new customer for each case, so no balance or log row carries over from the case
        // before.
        const int cust = addCustomer("김민준", c.member, "20090312000100020003", c.balance);
        addLog(cust, c.balance, 0, 1);
        const int sale = addSale(cust, store);
        for (double amount : c.lines)
            addLine(sale, amount);

        PaymentOrder order;
        payment::ReadOrder(sale, &order);
        ASSERT_TRUE(order.found);
        EXPECT_EQ(order.customerCode, cust);
        EXPECT_EQ(order.customerName, QStringLiteral("김민준"));
        EXPECT_EQ(order.member, c.member);
        // The order is unpaid before the save; the paid test below covers the other branch of the
        // proposal.
        EXPECT_FALSE(order.paid());
        // The proposal is made from the order just read, and Compute turns it into the four
        // figures using the store's rates.
        const PaymentFigures f =
            payment::Compute(order, payment::ProposedPointsUsed(order, c.pointsFirst), g_dCRate, g_dNCRate, g_dORate);
        EXPECT_DOUBLE_EQ(f.pointsUsed, c.used);
        EXPECT_DOUBLE_EQ(f.cash, c.cash);
        EXPECT_DOUBLE_EQ(f.pointsGranted, c.granted);
        EXPECT_DOUBLE_EQ(f.branchShare, c.share);

        // On failure, the last box's text is printed with the assertion.
        ASSERT_TRUE(payment::SaveReceipt(sale, cust, f)) << boxes->lastText().toStdString();
        // The update stamp is the same text in every case.
        EXPECT_EQ(db.rows("SELECT mcash, upoint, spoint, vpoint, updatechk FROM t_sale WHERE code = " + n(sale)).value(0),
                  (QList<QByteArray>{QByteArray::number(c.cash), QByteArray::number(c.used),
                                     QByteArray::number(c.granted), QByteArray::number(c.share), "20090312 140509"}));
        EXPECT_DOUBLE_EQ(num("SELECT actualpoint FROM t_customer WHERE code = " + n(cust)), c.balanceAfter);
        // Exactly one mirror row per sale, holding the same granted and used figures as the sale
        // row.
        EXPECT_EQ(db.rows("SELECT savepoint, usepoint, msection FROM t_pointlog WHERE c_sale = " + n(sale)),
                  (QList<QList<QByteArray>>{{QByteArray::number(c.granted), QByteArray::number(c.used), "110"}}));
    }
    // Across all eight cases, including the negative balance and the empty order, no box is shown.
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

TEST_F(PaymentLogic, APaidOrderKeepsItsPointsUsedAndAReclaimedOneEarnsNothingAgain)
{
    const int cust = addCustomer("박지훈", false, "20090312000100020004", 5000);
    // The stored points used, 1,000, is what a paid order must keep, whichever confirmation is
    // chosen.
    const int paid = addSale(cust, store, {.mcash = 2000, .upoint = 1000, .spoint = 60, .vpoint = 120});
    addLine(paid, 3000);
    addLine(paid, 500); // added after the first payment
    // The points already reclaimed on this older sale make it earn no points again.
    const int reclaimed = addSale(cust, store, {.mcash = 3000, .rpoint = 60}, "2008-01-01");
    addLine(reclaimed, 3000);

    // Both choices must give the same figures, so a stored points-used figure is never replaced by
    // a new proposal.
    for (bool pointsFirst : {false, true}) {
        SCOPED_TRACE(pointsFirst ? "points first" : "cash");
        PaymentOrder order;
        payment::ReadOrder(paid, &order);
        ASSERT_TRUE(order.paid());
        const PaymentFigures f =
            payment::Compute(order, payment::ProposedPointsUsed(order, pointsFirst), g_dCRate, g_dNCRate, g_dORate);
        EXPECT_DOUBLE_EQ(f.pointsUsed, 1000);
        // 3,000 + 500 = 3,500 current amount, less the 1,000 points used, leaves 2,500 cash.
        EXPECT_DOUBLE_EQ(f.cash, 2500) << "recomputed from the current amount";
        EXPECT_DOUBLE_EQ(f.pointsGranted, 70) << "the current non-member rate on 3,500";

        payment::ReadOrder(reclaimed, &order);
        // Even with no points used, this reclaimed sale is granted nothing.
        EXPECT_DOUBLE_EQ(payment::Compute(order, 0, g_dCRate, g_dNCRate, g_dORate).pointsGranted, 0);
    }
}

TEST_F(PaymentLogic, ASaveThatChangesNoRowIsRefused)
{
    const int cust = addCustomer("김민준", true);
    const int sale = addSale(cust, store);
    addLine(sale, 1000);
    PaymentFigures f;
    f.cash = 1000;
    f.pointsGranted = 40;
    f.branchShare = 60;
    // The first save changes the row and writes the mirror row; later saves in this test must not.
    ASSERT_TRUE(payment::SaveReceipt(sale, cust, f));

    // Both cases fail in the same way: the update changes no row, either because the values and
    // stamp are unchanged or because no sale has that code.
    const struct {
        const char *name;
        int sale;
    } cases[] = {
        {"the same values again within the stamp's second", sale},
        {"the sale is gone", 987654},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes->shown.clear();
        EXPECT_FALSE(payment::SaveReceipt(c.sale, cust, f));
        ASSERT_EQ(boxes->shown.size(), 1);
        EXPECT_EQ(boxes->lastText(), QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다."));
    }
    // Only the first save's mirror row exists, so a refused save writes no second one.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_pointlog"), QByteArray("1"));
}

TEST_F(PaymentLogic, AFailureMidwayKeepsNothingOfThePayment)
{
    const int cust = addCustomer("김민준", true, "20090312000100020003", 5350);
    // The balance is recorded as a log row, so the rollback can be checked against a known 5,350.
    addLog(cust, 5350, 0, 1, 0);
    // The mirror row's insert, the last write, is refused by the server.
    ASSERT_TRUE(db.exec("CREATE TRIGGER refuse_log BEFORE INSERT ON t_pointlog FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
    const int sale = addSale(cust, store);
    addLine(sale, 12000);

    PaymentFigures f;
    f.pointsUsed = 5000;
    f.cash = 7000;
    f.pointsGranted = 480;
    f.branchShare = 420;
    // The sale row and balance updates run before the refused insert; the checks below prove they
    // are undone with it.
    EXPECT_FALSE(payment::SaveReceipt(sale, cust, f));
    ASSERT_FALSE(boxes->shown.isEmpty());
    EXPECT_EQ(boxes->lastText(), QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다."));
    EXPECT_EQ(db.rows("SELECT mcash, upoint, spoint, vpoint FROM t_sale WHERE code = " + n(sale)).value(0),
              (QList<QByteArray>{"0", "0", "0", "0"}))
        << "the sale row is rolled back";
    // The balance keeps its 5,350: neither the 5,000 spent nor the 480 granted stays.
    EXPECT_DOUBLE_EQ(num("SELECT actualpoint FROM t_customer WHERE code = " + n(cust)), 5350);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_pointlog WHERE c_sale = " + n(sale)), QByteArray("0"));
}

TEST(PaymentFieldText, ThousandsSeparatorsAndFractionsAsTheyAre)
{
    const struct {
        double value;
        const char *shown;
    } cases[] = {{0, "0"}, {999, "999"}, {7000, "7,000"}, {1234567.5, "1,234,567.5"}, {200.5, "200.5"},
                 {-1500, "-1,500"}, {12000 * 0.04, "480"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(payment::FieldText(c.value), QString::fromLatin1(c.shown));
        // Each text must read back to the same number, so a field shown and then parsed keeps its
        // value.
        EXPECT_DOUBLE_EQ(payment::FieldNumber(payment::FieldText(c.value)), c.value);
    }
    // Input with or without separators gives the same number.
    EXPECT_DOUBLE_EQ(payment::FieldNumber(QStringLiteral("1,500")), 1500);
    EXPECT_DOUBLE_EQ(payment::FieldNumber(QStringLiteral("1500")), 1500);
}

// A line added after the order was read (another till, or a change whose
// answer was lost): under the sale's lock its lines come to more than the
// figures charge. Nothing is written, and one box says so.
TEST_F(PaymentLogic, LinesThatComeToAnotherAmountUnderTheLockWriteNothing)
{
    const int cust = addCustomer("김민준", true, "20090312000100020003", 0);
    const int sale = addSale(cust, store);
    addLine(sale, 1000);
    PaymentOrder order;
    payment::ReadOrder(sale, &order);
    // The figures charge 1,000, the amount read; the 500 line below is added only after them.
    const PaymentFigures f = payment::Compute(order, 0, g_dCRate, g_dNCRate, g_dORate);
    addLine(sale, 500);

    PaymentSaveResult result;
    // The result tells the caller the order changed, rather than that the save failed.
    EXPECT_FALSE(payment::SaveReceipt(sale, cust, f, &result));
    EXPECT_EQ(result.status, PaymentSaveResult::Changed);
    // The box gives the amount under the lock, 1,500, then the 1,000 the figures charged.
    EXPECT_EQ(boxes->texts(), QStringList{payment::OrderChangedText(1500, 1000)});
    EXPECT_EQ(db.rows("SELECT mcash, upoint, spoint, vpoint FROM t_sale WHERE code = " + n(sale)).value(0),
              (QList<QByteArray>{"0", "0", "0", "0"}));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_pointlog WHERE c_sale = " + n(sale)), QByteArray("0"));

    // Read again, the order is paid as it stands.
    boxes->shown.clear();
    // Reading the order again takes in the 500 line, so the new figures match the lines and the
    // save goes through.
    payment::ReadOrder(sale, &order);
    EXPECT_TRUE(payment::SaveReceipt(sale, cust, payment::Compute(order, 0, g_dCRate, g_dNCRate, g_dORate)));
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(db.value("SELECT mcash FROM t_sale WHERE code = " + n(sale)), QByteArray("1500"));
}
