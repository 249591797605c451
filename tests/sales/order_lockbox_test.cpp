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
#include "support/lockwaits.h"
#include "support/modalscript.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

// A change of a line is sent alone, as one statement that runs a
// transaction of its own: seen as its write while it waits for the line,
// the order held, and as its whole statement while it waits for the
// order. Sent again after a conflict, it carries what is left of the usual
// wait.
const QByteArray kChangeWaitsForTheLine = "UPDATE t_saledetail %";
const QByteArray kChangeSentAgainWaits = "SET STATEMENT %BEGIN NOT ATOMIC %";

class OrderLockBoxes : public OrderScreenDbTest {
protected:
    void SetUp() override
    {
        OrderScreenDbTest::SetUp();
        if (HasFatalFailure())
            return;
        // What another workstation writes before it meets us: the server
        // ends the smaller side of a deadlock, ours.
        exec("CREATE TABLE written (code INT AUTO_INCREMENT PRIMARY KEY) ENGINE=InnoDB");
    }

    static QByteArray saleRow(int sale) { return "SELECT code FROM t_sale WHERE code = " + n(sale) + " FOR UPDATE"; }

    // Another workstation holds the order's line, having written much.
    void holdLine(TestDatabase &other, int line)
    {
        ASSERT_TRUE(other.exec("START TRANSACTION"));
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(other.exec("INSERT INTO written () VALUES ()"));
        ASSERT_FALSE(other.rows("SELECT code FROM t_saledetail WHERE code = " + n(line) + " FOR UPDATE").isEmpty());
    }

    // What a click met and cost.
    struct Clicked {
        int requests = 0; // sent on connection 0, where changes go
        qint64 ms = 0;
        bool deadlocked = false; // the other got the order: the server ended our side
        bool sentAgain = false;  // our change was seen waiting again
    };
    // A product click raising the open order's line while `other` holds
    // that line. deadlock: once our change waits for the line, holding
    // the order shared, the other asks for the order, which closes the
    // circle; then, letGo, it lets go once our change is sent again and
    // waits. `other` has let go when this returns.
    Clicked clickWhileHeld(fSSale &w, TestDatabase &other, int sale, bool deadlock, bool letGo)
    {
        Clicked c;
        const qulonglong ours = g_oMySQL[0]->thread_id();
        std::atomic<bool> clicked{false}, deadlocked{false}, sentAgain{false};
        std::thread theirs;
        if (deadlock) {
            theirs = std::thread([&] {
                LockWaits watcher;
                const auto over = [&] { return clicked.load(); };
                deadlocked = watcher.seenBySession(ours, kChangeWaitsForTheLine, over)
                             && !other.rows(saleRow(sale)).isEmpty();
                sentAgain = deadlocked && watcher.seenBySession(ours, kChangeSentAgainWaits, over);
                if (sentAgain && letGo)
                    other.exec("ROLLBACK");
            });
        }
        const int before = g_oMySQL[0]->requestsSent();
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(w.btnProd(0), Qt::LeftButton);
        c.ms = t.elapsed();
        c.requests = g_oMySQL[0]->requestsSent() - before;
        clicked = true;
        if (theirs.joinable())
            theirs.join();
        other.exec("ROLLBACK");
        c.deadlocked = deadlocked;
        c.sentAgain = sentAgain;
        return c;
    }
};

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

// A line change that meets a row another workstation holds says so once,
// with the lock-conflict box (opening with our rows free), never with the
// screen's own "not stored" after it. A deadlock the server breaks is
// tried again within the usual wait, as any other conflict: stored once
// the other side lets go, told once when it does not. Each try costs a
// ping and the change, nothing more.
TEST_F(OrderLockBoxes, ALineChangeHeldElsewhereIsToldOnceAndADeadlockIsTriedAgain)
{
    TestDatabase other(db, TestDatabase::Session{});
    TestDatabase third(db, TestDatabase::Session{});
    ASSERT_TRUE(other.ok()) << other.error().toStdString();
    ASSERT_TRUE(third.ok()) << third.error().toStdString();
    const QString conflict = QStringLiteral("box: ") + LockConflictText();
    const struct {
        const char *name;
        int usualWait;
        bool deadlock, letGo;
        QStringList boxes;
        double qnt; // stored, and shown
        int requests;
    } cases[] = {
        {"held past the usual wait", 1, false, false, {conflict}, 1, 2},
        {"a deadlock, then held past the usual wait", 4, true, false, {conflict}, 1, 4},
        {"a deadlock, let go while the change is sent again", 30, true, true, {}, 2, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int sale = addSale(kMember);
        const int line = addLine(sale, kFried, 18000);
        fSSale w;
        w.show();
        ASSERT_EQ(w.openSale(), sale);
        ASSERT_EQ(w.btnProdCode(0), kFried);
        ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(c.usualWait));
        holdLine(other, line);

        modal::ScopedRealMessageBoxes real;
        modal::Script script;
        bool probed = false;
        // Our change's transaction has ended: the order it held shared is
        // free (past a deadlock the other side holds it).
        script.then({modal::run([&](QWidget *) {
                         if (!c.deadlock) {
                             EXPECT_TRUE(locksAtOnce(third, saleRow(sale)));
                         }
                         probed = true;
                     }),
                     modal::click(QStringLiteral("확인"))});
        const Clicked clicked = clickWhileHeld(w, other, sale, c.deadlock, c.letGo);
        EXPECT_EQ(script.opened(), c.boxes);
        EXPECT_EQ(probed, !c.boxes.isEmpty());
        if (c.deadlock) {
            EXPECT_TRUE(clicked.deadlocked) << "the server ended our side";
            EXPECT_TRUE(clicked.sentAgain);
        }
        if (!c.letGo) {
            EXPECT_GE(clicked.ms, c.usualWait * 1000 - 100) << "the usual wait, not given up at a deadlock";
        }
        EXPECT_EQ(clicked.requests, c.requests);
        EXPECT_EQ(num("SELECT qnt FROM t_saledetail WHERE code = " + n(line)), c.qnt);
        ASSERT_EQ(w.spListD()->sheet()->maxRows(), 1);
        EXPECT_EQ(w.spListD()->sheet()->text(2, 1), QString::number(c.qnt));
    }
}

// On a server whose usual wait is short from its start (2 s), nothing set
// after connecting: a line change held past it is told once, after that
// wait as the session tracks it, with no question of its own about it.
class ShortWaitOrderLockBoxes : public OrderLockBoxes {
protected:
    void SetUp() override
    {
        if (!TestDatabase::shortWaitServer())
            GTEST_SKIP() << "for the short-wait server (VDZ_TEST_SERVER=shortwait)";
        OrderLockBoxes::SetUp();
    }
};

TEST_F(ShortWaitOrderLockBoxes, ALineChangeHeldPastTheServersWaitIsToldOnceAfterIt)
{
    const int sale = addSale(kMember);
    const int line = addLine(sale, kFried, 18000);
    fSSale w;
    w.show();
    ASSERT_EQ(w.openSale(), sale);
    ASSERT_EQ(g_oMySQL[0]->usualWaitSeconds(), TestDatabase::kShortWaitSeconds);
    TestDatabase other(db, TestDatabase::Session{});
    holdLine(other, line);

    const Clicked clicked = clickWhileHeld(w, other, sale, false, false);
    EXPECT_EQ(boxTexts(), QStringList{LockConflictText()});
    EXPECT_GE(clicked.ms, TestDatabase::kShortWaitSeconds * 1000 - 100);
    EXPECT_LT(clicked.ms, 20000) << "the server's wait, not the default 50 s";
    EXPECT_EQ(clicked.requests, 2) << "a ping and the change";
    EXPECT_EQ(num("SELECT qnt FROM t_saledetail WHERE code = " + n(line)), 1);
}
