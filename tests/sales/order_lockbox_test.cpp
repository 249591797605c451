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
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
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

    // Another workstation holds a row, having written much: the server
    // ends the other side of a deadlock with it, ours.
    void holdRow(TestDatabase &other, const QByteArray &lockingRead)
    {
        ASSERT_TRUE(other.exec("START TRANSACTION"));
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(other.exec("INSERT INTO written () VALUES ()"));
        ASSERT_FALSE(other.rows(lockingRead).isEmpty());
    }
    // The order's line.
    void holdLine(TestDatabase &other, int line)
    {
        holdRow(other, "SELECT code FROM t_saledetail WHERE code = " + n(line) + " FOR UPDATE");
    }

    // A click met by another workstation's hold: the session's usual
    // wait, whether the other closes a circle and then lets go, and the
    // boxes the click shows.
    struct HeldCase {
        const char *name;
        int usualWait;
        bool deadlock, letGo;
        QStringList boxes;
    };

    // What a click met and cost.
    struct Clicked {
        int requests = 0; // sent on connection 0, where changes go
        qint64 ms = 0;
        bool deadlocked = false; // the other got the row it asked for: the server ended our side
        bool sentAgain = false;  // our work was seen waiting again
    };
    // How the other workstation closes a circle with our click: once our
    // work is seen waiting like waitsFirst, for the row it holds, it asks
    // for closing, a row our work holds; then our work, tried again, is
    // seen waiting like waitsAgain.
    struct Deadlock {
        QByteArray waitsFirst;
        QByteArray closing;
        QByteArray waitsAgain;
    };
    // A click on the first product button while `other` holds a row our
    // work needs; with a deadlock as above, then, letGo, the other lets go
    // once our work waits again. `other` has let go when this returns.
    Clicked clickWhileHeld(fSSale &w, TestDatabase &other, const std::optional<Deadlock> &deadlock, bool letGo)
    {
        Clicked c;
        const qulonglong ours = g_oMySQL[0]->thread_id();
        std::atomic<bool> clicked{false}, deadlocked{false}, sentAgain{false};
        std::thread theirs;
        if (deadlock) {
            theirs = std::thread([&] {
                LockWaits watcher;
                const auto over = [&] { return clicked.load(); };
                deadlocked = watcher.seenBySession(ours, deadlock->waitsFirst, over)
                             && !other.rows(deadlock->closing).isEmpty();
                sentAgain = deadlocked && watcher.seenBySession(ours, deadlock->waitsAgain, over);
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
    // The line change's circle: our change waits for the line, holding the
    // order shared, and the other asks for the order.
    static Deadlock lineChangeDeadlock(int sale) { return {kChangeWaitsForTheLine, saleRow(sale), kChangeSentAgainWaits}; }

    // The order screen with no order open and the non-member picked, so
    // that a product click opens his order.
    void pickGuest(fSSale &w)
    {
        w.show();
        w.htField(0)->setText(q("박지훈"));
        QTest::keyClick(w.htField(0), Qt::Key_Return);
        ASSERT_EQ(w.chosenCustomer(), kGuest);
        ASSERT_EQ(w.openSale(), 0);
        ASSERT_EQ(w.btnProdCode(0), kFried);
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
    const struct : HeldCase {
        double qnt; // stored, and shown
        int requests;
    } cases[] = {
        {{"held past the usual wait", 1, false, false, {conflict}}, 1, 2},
        {{"a deadlock, then held past the usual wait", 4, true, false, {conflict}}, 1, 4},
        {{"a deadlock, let go while the change is sent again", 30, true, true, {}}, 2, 4},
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
        const Clicked clicked =
            clickWhileHeld(w, other, c.deadlock ? std::optional(lineChangeDeadlock(sale)) : std::nullopt, c.letGo);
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

// A product click with no order open opens the customer's order: it
// locks his row, then the product's (shared). Another workstation that
// holds the product, having written much, asks for the customer meanwhile:
// the server ends our side of the deadlock at once, and the click tries
// again, holding nothing in between, for what is left of the usual wait:
// the order is stored with no box once the other lets go, and told once
// with the conflict box when it holds on past the wait. With nothing held
// the click sends what it always sent.
TEST_F(OrderLockBoxes, ANewOrderEndedByADeadlockIsTriedAgainWithinTheUsualWait)
{
    TestDatabase other(db, TestDatabase::Session{});
    ASSERT_TRUE(other.ok()) << other.error().toStdString();
    const Deadlock deadlock{"SELECT code FROM t_product WHERE code = " + n(kFried) + " %",
                            "SELECT code FROM t_customer WHERE code = " + n(kGuest) + " FOR UPDATE",
                            "SET STATEMENT %FROM t_customer WHERE code = " + n(kGuest) + " FOR UPDATE"};
    // Where the server takes READ COMMITTED, the scope sets it first.
    const int setLevel = TestDatabase::statementBinlogServer() ? 0 : 1;
    const QString conflict = QStringLiteral("box: ") + LockConflictText();
    const HeldCase cases[] = {
        {"nothing held", 30, false, false, {}},
        {"a deadlock, then held past the usual wait", 6, true, false, {conflict}},
        {"a deadlock, let go while the order is tried again", 30, true, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // His order of the case before would be opened instead.
        exec("DELETE FROM t_saledetail");
        exec("DELETE FROM t_sale");
        fSSale w;
        pickGuest(w);
        const int listRows = w.spList()->sheet()->maxRows();
        const QByteArray sales = db.value("SELECT COUNT(*) FROM t_sale");
        ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(c.usualWait));
        if (c.deadlock)
            holdRow(other, "SELECT code FROM t_product WHERE code = " + n(kFried) + " FOR UPDATE");

        modal::ScopedRealMessageBoxes real;
        modal::Script script;
        script.then({modal::click(QStringLiteral("확인"))});
        const Clicked clicked = clickWhileHeld(w, other, c.deadlock ? std::optional(deadlock) : std::nullopt, c.letGo);
        EXPECT_EQ(script.opened(), c.boxes);
        if (c.deadlock) {
            EXPECT_TRUE(clicked.deadlocked) << "the server ended our side";
            EXPECT_TRUE(clicked.sentAgain) << "tried again, waiting for what is left of the usual wait";
        } else {
            EXPECT_EQ(clicked.requests, 8 + setLevel) << "the click's statements as they were";
        }
        if (!c.boxes.isEmpty()) {
            EXPECT_GE(clicked.ms, c.usualWait * 1000 - 100) << "the usual wait, not given up at a deadlock";
            EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_sale"), sales) << "no sale stored";
            EXPECT_EQ(w.openSale(), 0);
            EXPECT_EQ(w.spList()->sheet()->maxRows(), listRows) << "no new row";
        } else {
            ASSERT_NE(w.openSale(), 0);
            EXPECT_EQ(db.value("SELECT c_customer FROM t_sale WHERE code = " + n(w.openSale())), n(kGuest));
            EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_saledetail WHERE c_product = " + n(kFried)
                               + " AND c_sale = " + n(w.openSale())),
                      QByteArray("1"));
            EXPECT_EQ(w.spList()->sheet()->maxRows(), listRows + 1);
            EXPECT_EQ(w.spListD()->sheet()->maxRows(), 1);
        }
        EXPECT_EQ(w.chosenCustomer(), kGuest) << "the customer stays picked";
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

    const Clicked clicked = clickWhileHeld(w, other, std::nullopt, false);
    EXPECT_EQ(boxTexts(), QStringList{LockConflictText()});
    EXPECT_GE(clicked.ms, TestDatabase::kShortWaitSeconds * 1000 - 100);
    EXPECT_LT(clicked.ms, 20000) << "the server's wait, not the default 50 s";
    EXPECT_EQ(clicked.requests, 2) << "a ping and the change";
    EXPECT_EQ(num("SELECT qnt FROM t_saledetail WHERE code = " + n(line)), 1);
}

// A new order held past that wait likewise: one box after it, the order
// not stored.
TEST_F(ShortWaitOrderLockBoxes, ANewOrderHeldPastTheServersWaitIsToldOnceAfterIt)
{
    fSSale w;
    pickGuest(w);
    ASSERT_EQ(g_oMySQL[0]->usualWaitSeconds(), TestDatabase::kShortWaitSeconds);
    const QByteArray sales = db.value("SELECT COUNT(*) FROM t_sale");
    TestDatabase other(db, TestDatabase::Session{});
    holdRow(other, "SELECT code FROM t_customer WHERE code = " + n(kGuest) + " FOR UPDATE");

    const Clicked clicked = clickWhileHeld(w, other, std::nullopt, false);
    EXPECT_EQ(boxTexts(), QStringList{LockConflictText()});
    EXPECT_GE(clicked.ms, TestDatabase::kShortWaitSeconds * 1000 - 100);
    EXPECT_LT(clicked.ms, 20000) << "the server's wait, not the default 50 s";
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_sale"), sales);
    EXPECT_EQ(w.openSale(), 0);
}
