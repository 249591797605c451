// A payment decides on the store's points under the store's row lock; a
// change of one of the store's point purchases takes the same lock first,
// so it waits until the payment has committed. The payment runs in a till
// of its own (sales_till) and is held after its store lock by this test's
// raw connection, which holds the store's kept account row its write goes
// on to (a till waiting for its own customer holds no store: only such a
// write holds it); our purchase change then waits on the store (seen
// waiting by the server) and the account row is let go.
#include "payment_fixture.h"

#include "sales/pointpurchase.h"
#include "till_process.h"
#include "support/lockwaits.h"


#include <atomic>
#include <thread>

namespace {

class PaymentAndPurchase : public PaymentDbTest {
protected:
    // Until a session of this database waits for a lock in a statement
    // matching pattern (a held row); false once the till has ended.
    bool tillWaits(const QByteArray &pattern, TillProcess &till)
    {
        LockWaits waits;
        return waits.seenInDatabase(db.name(), pattern, 1, [&] { return !till.running(); });
    }
};

} // namespace

TEST_F(PaymentAndPurchase, APurchaseChangeWaitsForAPaymentHoldingTheStore)
{
    ASSERT_TRUE(db.exec("UPDATE local_office SET pointunit = 1 WHERE code = " + n(branch)));
    addPurchase(store, 1000);
    const int purchase = lastCode("t_point");
    const int kim = addCustomer("김민준", true, "20090312000100020003", 1000);
    addLog(kim, 1000, 0, 1);
    const int sale = addSale(kim, store);
    addLine(sale, 1000);

    ASSERT_TRUE(db.exec("START TRANSACTION"));
    ASSERT_FALSE(db.rows("SELECT points FROM office_point_account WHERE c_office = " + n(store) + " FOR UPDATE")
                     .isEmpty());
    // The till's write waits for the account row as long as this test holds it.
    TillProcess till(db.name(), {"pay", QString::number(sale), "points"}, 0, 0, 30);
    // Its sale's write, in the trigger that moves the store's account.
    const bool tillHoldsTheStore = tillWaits("INSERT INTO office_point_account %", till);
    if (!tillHoldsTheStore)
        db.exec("ROLLBACK");
    ASSERT_TRUE(tillHoldsTheStore) << till.lines().join('|').toStdString();

    const qulonglong ours = g_oMySQL[0]->thread_id();
    std::atomic<bool> sawUsWait{false};
    std::atomic<bool> letGo{false};
    std::atomic<bool> ended{false}; // ours: no use watching for it any longer
    std::thread accountHolder([&] {
        LockWaits waits;
        sawUsWait = waits.seenBySession(ours, "%FROM office WHERE code = " + n(store) + " FOR UPDATE",
                                        [&] { return ended.load(); });
        letGo = true;
        db.exec("COMMIT");
    });
    const PointPurchase lowered = PointPurchaseTable::FromCells("2009-03-01", "09:00:00", QString::number(store), "500", "");
    const bool changed = PointPurchaseTable::Update(purchase, lowered);
    const bool afterLetGo = letGo;
    ended = true;
    accountHolder.join();

    EXPECT_TRUE(sawUsWait) << "our change never waited on the store the payment held";
    EXPECT_TRUE(afterLetGo) << "our change ended while the payment held the store";
    EXPECT_TRUE(changed);
    EXPECT_EQ(till.saved(), "stored") << till.lines().join('|').toStdString();
    EXPECT_TRUE(till.boxes().isEmpty()) << till.lines().join('|').toStdString();
    EXPECT_DOUBLE_EQ(num("SELECT spoint FROM t_point WHERE code = " + n(purchase)), 500);
    EXPECT_DOUBLE_EQ(num("SELECT upoint FROM t_sale WHERE code = " + n(sale)), 1000);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}
