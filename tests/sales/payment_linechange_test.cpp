// A change of an order's lines on one till (one more of a line, a line
// taken off, a new line) and the payment of that order on another: each
// waits for the other, so the payment charges the lines as they stand when
// it is kept, and a paid order's lines no longer change. Each till is a
// process of its own (sales_till). A session of the test holds a row that
// one till needs after it has locked the order, until the other till is
// seen waiting for the order: the order of events is forced by who holds
// what, never by time.
#include "payment_fixture.h"
#include "till_process.h"

#include "sales/payment.h"
#include "support/lockwaits.h"

#include <memory>
#include <utility>

namespace {

using Till = TillProcess;

// The order: one line of 16,000.
constexpr double kShownTotal = 16000;

struct LineChange {
    const char *name;
    bool newLine;           // a product click adding a line; else the order's line changed
    int step;               // +1 a product click, -1 a double click on the line
    double total;           // the order's lines once the change is kept
    QByteArray waitsOrder;  // the change's statement while it waits for the order
    QByteArray waitsLines;  // and while it waits for the lines, the order locked
};

// A change sent alone is seen as its whole statement while it waits for
// the order, and as its write once it has the order.
const LineChange kChanges[] = {
    {"one more of the line", false, 1, 32000, "BEGIN NOT ATOMIC %", "UPDATE t_saledetail SET %"},
    {"the line taken off", false, -1, 0, "BEGIN NOT ATOMIC %", "DELETE FROM t_saledetail %"},
    {"a new line", true, 1, 32000, "SELECT p.code, s.code FROM t_product p LEFT JOIN t_sale s %",
     "INSERT INTO t_saledetail %"},
};

QString lines(Till &till)
{
    return till.lines().join(u'|');
}

class PaymentLineChange : public PaymentDbTestWithPoints {
protected:
    void SetUp() override
    {
        PaymentDbTestWithPoints::SetUp();
        if (HasFatalFailure())
            return;
        exec("UPDATE local_office SET pointunit = 1 WHERE code = " + n(branch));
        kim = addCustomer("김민준", true);
        chicken = addProduct("후라이드");
        cola = addProduct("양념");
    }

    int addProduct(const char *name)
    {
        exec("INSERT INTO t_product (c_office, mname, sprice) VALUES (" + n(store) + ", '" + k(name) + "', "
             + n(kShownTotal) + ")");
        return lastCode("t_product");
    }

    // An unpaid order of one chicken: the sale and its line.
    std::pair<int, int> addOrder()
    {
        const int sale = addSale(kim, store);
        return {sale, addLine(sale, kShownTotal, 1, chicken)};
    }

    QStringList changeArgs(const LineChange &c, int sale, int line) const
    {
        const auto number = [](double v) { return QString::number(v); };
        return {QStringLiteral("line"), number(sale), number(c.newLine ? 0 : line), number(c.newLine ? cola : chicken),
                number(c.newLine ? 0 : 1), number(c.step)};
    }

    // "lines:amount" of the order.
    QByteArray linesOf(int sale)
    {
        return db.value("SELECT CONCAT(COUNT(*), ':', IFNULL(SUM(mamount), 0)) FROM t_saledetail WHERE c_sale = "
                        + n(sale));
    }
    QByteArray paidOf(int sale)
    {
        return db.value("SELECT CONCAT(mcash, ':', upoint, ':', spoint) FROM t_sale WHERE code = " + n(sale));
    }

    // Two tills meet at the order. A session of the test holds the rows
    // `held` takes, at which the first till, the order locked, is seen
    // waiting (in a statement like firstWaits); then the second till is
    // sent, and once it is seen waiting for the order (secondWaits) the
    // session lets go. met: both were seen so (else their lines say why).
    struct Meeting {
        std::unique_ptr<Till> first, second;
        bool met = false;
    };
    Meeting meet(const QByteArray &held, const QStringList &firstArgs, const QByteArray &firstWaits,
                 const QStringList &secondArgs, const QByteArray &secondWaits)
    {
        Meeting m;
        TestDatabase holder(db, TestDatabase::Session{});
        if (!holder.exec("START TRANSACTION") || holder.rows(held).isEmpty()) {
            ADD_FAILURE() << "not held: " << held.constData();
            return m;
        }
        m.first = std::make_unique<Till>(db.name(), firstArgs, 0, 0, kHeldOnPurpose);
        const bool firstWaiting = waiting(firstWaits, *m.first);
        if (firstWaiting) {
            m.second = std::make_unique<Till>(db.name(), secondArgs, 0, 0, kHeldOnPurpose);
            m.met = waiting(secondWaits, *m.second);
        }
        EXPECT_TRUE(holder.exec("ROLLBACK"));
        EXPECT_TRUE(firstWaiting) << lines(*m.first).toStdString();
        if (m.second) {
            EXPECT_TRUE(m.met) << lines(*m.second).toStdString();
        }
        return m;
    }

    // Until the till waits for a lock in a statement like pattern.
    bool waiting(const QByteArray &pattern, Till &till)
    {
        return m_waits.seenInDatabase(db.name(), pattern, 1, [&] { return !till.running(); });
    }

    int kim = 0;
    int chicken = 0;
    int cola = 0;
    LockWaits m_waits;
};

} // namespace

// The payment holds the order (the store's kept account, held here, keeps
// it at its write of the sale, whose trigger moves the account): a change
// sent meanwhile waits for the order, and once the payment is kept it
// changes nothing of the paid order.
TEST_F(PaymentLineChange, AChangeSentWhileThePaymentHoldsTheOrderWaitsThenChangesNothing)
{
    for (const LineChange &c : kChanges) {
        SCOPED_TRACE(c.name);
        const auto [sale, line] = addOrder();
        Meeting m = meet("SELECT points FROM office_point_account WHERE c_office = " + n(store) + " FOR UPDATE",
                         {QStringLiteral("pay"), QString::number(sale)}, "INSERT INTO office_point_account %",
                         changeArgs(c, sale, line), c.waitsOrder);
        ASSERT_TRUE(m.met);
        Till &payer = *m.first, &changer = *m.second;

        EXPECT_EQ(payer.saved(), QStringLiteral("stored")) << lines(payer).toStdString();
        EXPECT_TRUE(payer.boxes().isEmpty()) << lines(payer).toStdString();
        EXPECT_TRUE(changer.starting(QStringLiteral("line ")).value(0).startsWith(QStringLiteral("not-stored")))
            << lines(changer).toStdString();
        EXPECT_EQ(linesOf(sale), QByteArray("1:16000")) << "the lines as paid";
        EXPECT_EQ(paidOf(sale), QByteArray("16000:0:640"));
    }
}

// A change holds the order (the order's lines, held here, keep it at its
// write): a payment that comes meanwhile waits for the order, then finds
// the lines changed, charges nothing, and says so with both totals.
TEST_F(PaymentLineChange, APaymentThatComesWhileAChangeHoldsTheOrderWaitsThenRefusesTheShownTotal)
{
    for (const LineChange &c : kChanges) {
        SCOPED_TRACE(c.name);
        const auto [sale, line] = addOrder();
        Meeting m = meet("SELECT code FROM t_saledetail WHERE c_sale = " + n(sale) + " FOR UPDATE",
                         changeArgs(c, sale, line), c.waitsLines, {QStringLiteral("pay"), QString::number(sale)},
                         "SELECT code FROM t_sale WHERE code = " + n(sale) + " FOR UPDATE");
        ASSERT_TRUE(m.met);
        Till &changer = *m.first, &payer = *m.second;

        EXPECT_TRUE(changer.starting(QStringLiteral("line ")).value(0).startsWith(QStringLiteral("stored")))
            << lines(changer).toStdString();
        EXPECT_EQ(payer.saved(), QStringLiteral("changed")) << lines(payer).toStdString();
        EXPECT_EQ(payer.boxes(), QStringList{QString(payment::OrderChangedText(c.total, kShownTotal))
                                                 .replace(QStringLiteral("\r\n"), QStringLiteral("\\n"))});
        EXPECT_EQ(paidOf(sale), QByteArray("0:0:0")) << "nothing charged";
        EXPECT_EQ(db.value("SELECT IFNULL(SUM(mamount), 0) FROM t_saledetail WHERE c_sale = " + n(sale)).toDouble(),
                  c.total);
    }
}
