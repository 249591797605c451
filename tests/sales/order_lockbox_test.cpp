// The order screen's steps that lock rows, when another till holds one of
// them past our wait: the box that says so opens once our scope is over,
// so while it is up every other till gets the rows our scope had locked.
// The payment's save, whose refusals are told from inside its scope, has
// its box held back the same way.
#include "order_fixture.h"

#include "controls/spread/spreadgrid.h"
#include "database/modmysqlfunc.h"
#include "sales/payment.h"
#include "sales/points.h"
#include "sales/ui/fssale.h"
#include "support/lockprobe.h"
#include "support/modalscript.h"

#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

class OrderLockBoxes : public OrderScreenDbTest {};

} // namespace

TEST_F(OrderLockBoxes, TheLockConflictBoxOpensWithOurRowsFree)
{
    addPurchase(100000);
    const int sale = addSale(kMember);
    addLine(sale, kPepperoni, 10000);
    const QByteArray saleRow = "SELECT code FROM t_sale WHERE code = " + n(sale) + " FOR UPDATE";
    const QByteArray storeRow = "SELECT code FROM office WHERE code = 2 FOR UPDATE";
    const QByteArray customerRow = "SELECT code FROM t_customer WHERE code = 2 FOR UPDATE";
    TestDatabase third(db, TestDatabase::Session{});
    ASSERT_TRUE(third.ok()) << third.error().toStdString();
    fSSale w;
    w.show();
    ASSERT_EQ(w.openSale(), sale);
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));

    const QString conflict = QStringLiteral("box: ") + LockConflictText();
    const struct {
        const char *name;
        std::function<void()> action;
        QStringList asked;         // boxes answered before the step's scope
        QList<QByteArray> ourRows; // what the scope had locked when it met the held sale
    } cases[] = {
        {"the delete locks the store and the customer, then the sale",
         [&] { QTest::keyClick(w.spList(), Qt::Key_F4); },
         {QStringLiteral("box: 선택된 자료를 정말로 삭제 하시겠습니까?")}, {storeRow, customerRow}},
        {"the delivery address locks the customer, then the sale",
         [&] { QTest::mouseClick(w.btnReceipt(0), Qt::LeftButton); }, {}, {customerRow}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        modal::ScopedRealMessageBoxes real;
        modal::Script script;
        for (int i = 0; i < c.asked.size(); ++i)
            script.then({modal::click(QStringLiteral("예(&Y)"))});
        bool probed = false;
        script.then({modal::run([&](QWidget *) {
                         for (const QByteArray &row : c.ourRows)
                             EXPECT_TRUE(locksAtOnce(third, row));
                         probed = true;
                     }),
                     modal::click(QStringLiteral("확인"))});
        ASSERT_TRUE(db.exec("START TRANSACTION"));
        ASSERT_FALSE(db.rows(saleRow).isEmpty());
        c.action();
        ASSERT_TRUE(db.exec("ROLLBACK"));
        EXPECT_EQ(script.opened(), c.asked + QStringList{conflict});
        EXPECT_TRUE(probed);
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_sale WHERE code = " + n(sale)), QByteArray("1"));
        EXPECT_EQ(w.openSale(), sale) << "the screen stays on the order";
    }
}

TEST_F(OrderLockBoxes, ThePaymentsBoxOpensWithOurRowsFree)
{
    addPurchase(100000);
    const int sale = addSale(kMember);
    addLine(sale, kPepperoni, 10000);
    TestDatabase third(db, TestDatabase::Session{});
    ASSERT_TRUE(third.ok()) << third.error().toStdString();
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    PaymentOrder order;
    payment::ReadOrder(sale, &order);
    ASSERT_TRUE(order.found);
    const PaymentFigures cash = payment::Compute(order, 0, g_dCRate, g_dNCRate, g_dORate);

    modal::ScopedRealMessageBoxes real;
    modal::Script script;
    bool probed = false;
    script.then({modal::run([&](QWidget *) {
                     EXPECT_TRUE(locksAtOnce(third, "SELECT code FROM office WHERE code = 2 FOR UPDATE"));
                     EXPECT_TRUE(locksAtOnce(third, "SELECT code FROM t_customer WHERE code = 2 FOR UPDATE"));
                     probed = true;
                 }),
                 modal::click(QStringLiteral("확인"))});
    ASSERT_TRUE(db.exec("START TRANSACTION"));
    ASSERT_FALSE(db.rows("SELECT code FROM t_sale WHERE code = " + n(sale) + " FOR UPDATE").isEmpty());
    EXPECT_FALSE(payment::SaveReceipt(sale, kMember, cash));
    ASSERT_TRUE(db.exec("ROLLBACK"));
    EXPECT_EQ(script.opened(), QStringList{QStringLiteral("box: ") + LockConflictText()});
    EXPECT_TRUE(probed);
    EXPECT_EQ(db.value("SELECT mcash FROM t_sale WHERE code = " + n(sale)), QByteArray("0")) << "nothing written";
}
