// Several tills on one database. Each till is a process of its own
// (sales_till) with its own connection, running the payment, the delete or
// the reclaim as the windows do. This test's raw connection holds the row
// every till locks first until all of them wait on it (their sessions are
// seen running that locking statement), then lets go: the tills meet in the
// order of the locks, whatever the scheduler does. Each case ends with the
// database consistent: every stored balance equals the balance computed
// from the sales and the log, no store's account below 0, no sale holding
// both granted and reclaimed points.
#include "payment_fixture.h"
#include "pointaccount_check.h"
#include "till_process.h"

#include "database/lockretry.h"
#include "sales/payment.h"
#include "sales/points.h"
#include "sales/saletable.h"
#include "support/modalscript.h"
#include "support/qtext.h"
#include "support/lockwaits.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <memory>

namespace {

using Till = TillProcess;

QString boxLine(const QString &text)
{
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
}

class PaymentTills : public PaymentDbTest {
protected:
    void SetUp() override
    {
        PaymentDbTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(db.exec("UPDATE local_office SET pointunit = 1 WHERE code = " + n(branch)));
    }

    // The raw connection takes the lock every till meets first.
    void hold(const QByteArray &lockingRead)
    {
        ASSERT_TRUE(db.exec("START TRANSACTION"));
        ASSERT_FALSE(db.rows(lockingRead).isEmpty()) << lockingRead.constData();
    }
    void release() { ASSERT_TRUE(db.exec("COMMIT")); }

    // Until `count` sessions of this database wait for a lock in a
    // statement matching `pattern` (the held row): the server grants it in
    // the order they began to wait.
    bool waiting(int count, const QByteArray &pattern, std::vector<Till *> tills)
    {
        return m_waits.seenInDatabase(db.name(), pattern, count, [&] {
            // One that ended did not wait: its lines say why.
            return std::any_of(tills.begin(), tills.end(), [](Till *till) { return !till->running(); });
        });
    }

    void expectConsistent()
    {
        const auto balances =
            db.rows("SELECT c.code, c.actualpoint, (SELECT IFNULL(SUM(s.spoint - s.upoint), 0) FROM t_sale s WHERE "
                    "s.c_customer = c.code) + (SELECT IFNULL(SUM(l.savepoint - l.usepoint), 0) FROM t_pointlog l "
                    "WHERE l.c_customer = c.code AND l.msection < 100) FROM t_customer c WHERE c.code > 1");
        for (const auto &row : balances) {
            SCOPED_TRACE("customer " + row[0].toStdString());
            EXPECT_DOUBLE_EQ(row[1].toDouble(), row[2].toDouble()) << "stored balance against the computed one";
        }
        for (const auto &row : db.rows("SELECT code FROM office WHERE code > 1")) {
            SCOPED_TRACE("store " + row[0].toStdString());
            EXPECT_GE(GetStorePointAccount(row[0].toInt()), -1e-9);
        }
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_sale WHERE spoint > 0 AND rpoint > 0"), QByteArray("0"));
        pointaccount::ExpectKept(db);
    }
    QList<QByteArray> payment(int sale)
    {
        return db.rows("SELECT mcash, upoint, spoint, rpoint FROM t_sale WHERE code = " + n(sale)).value(0);
    }

    // Kim, a member with 1,000 points entered outside the program (stored
    // as `stored`), a sale of 10,000 paid long since and an order of 1,000.
    struct Member {
        int code = 0;
        int paid = 0;
        int unpaid = 0;
    };
    Member addMemberWithOrders(double stored)
    {
        Member m;
        m.code = addCustomer("김민준", true, "20090312000100020003", stored);
        addLog(m.code, 1000, 0, 1);
        m.paid = addSale(m.code, store, {.mcash = 10000, .spoint = 400, .vpoint = 600});
        addLine(m.paid, 10000);
        m.unpaid = addSale(m.code, store);
        addLine(m.unpaid, 1000);
        return m;
    }

    LockWaits m_waits;
};

const QByteArray kStoreLock = "%FROM office WHERE code = % FOR UPDATE";
const QByteArray kCustomerLock = "%FROM t_customer % FOR UPDATE";
// One store's row (a payment) or the rows of the stores whose points go (the reclaim).
const QByteArray kStoresLock = "%FROM office WHERE code % FOR UPDATE";

} // namespace

TEST_F(PaymentTills, PointsAreSpentOnceAndTheOtherTillIsToldAndKeepsItsOrder)
{
    addPurchase(store, 1000000);
    const int kim = addCustomer("김민준", true, "20090312000100020003", 1000);
    addLog(kim, 1000, 0, 1);
    const int first = addSale(kim, store);
    addLine(first, 1000);
    const int second = addSale(kim, store);
    addLine(second, 1000);

    hold("SELECT code FROM office WHERE code = " + n(store) + " FOR UPDATE");
    Till a(db.name(), {"pay", QString::number(first), "points"});
    Till b(db.name(), {"pay", QString::number(second), "points"});
    const bool bothWait = waiting(2, kStoreLock, {&a, &b});
    release();
    ASSERT_TRUE(bothWait) << a.lines().join('|').toStdString() << "\n" << b.lines().join('|').toStdString();

    // Both proposed all 1,000 points; the first through the lock pays.
    for (Till *till : {&a, &b})
        EXPECT_EQ(till->starting("proposal "), QStringList{"1000 0 40 0"}) << till->lines().join('|').toStdString();
    const bool aWon = a.saved() == "stored";
    Till &winner = aWon ? a : b;
    Till &loser = aWon ? b : a;
    const int paid = aWon ? first : second;
    const int kept = aWon ? second : first;
    EXPECT_EQ(winner.saved(), "stored") << winner.lines().join('|').toStdString();
    EXPECT_TRUE(winner.boxes().isEmpty()) << winner.lines().join('|').toStdString();
    EXPECT_EQ(loser.saved(), "refused") << loser.lines().join('|').toStdString();
    EXPECT_EQ(loser.boxes(), QStringList{boxLine(payment::PointsGoneText(40, 1000))});
    EXPECT_EQ(loser.starting("again "), QStringList{"40"}) << "confirming again proposes what is left";

    EXPECT_EQ(payment(paid), (QList<QByteArray>{"0", "1000", "40", "0"}));
    EXPECT_EQ(payment(kept), (QList<QByteArray>{"0", "0", "0", "0"})) << "the losing till's order is still unpaid";
    EXPECT_DOUBLE_EQ(num("SELECT actualpoint FROM t_customer WHERE code = " + n(kim)), 40);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_pointlog WHERE c_sale = " + n(kept)), QByteArray("0"));
    expectConsistent();
}

TEST_F(PaymentTills, TheStoresPointsCoverOneMemberSaleOnly)
{
    // 1,000 points; each member sale of 10,000 takes 4 % + 6 % of it.
    addPurchase(store, 1000);
    const int kim = addCustomer("김민준", true, "20090312000100020003");
    const int lee = addCustomer("이서연", true, "20090312000100020005");
    const int kims = addSale(kim, store);
    addLine(kims, 10000);
    const int lees = addSale(lee, store);
    addLine(lees, 10000);

    hold("SELECT code FROM office WHERE code = " + n(store) + " FOR UPDATE");
    Till a(db.name(), {"pay", QString::number(kims)});
    Till b(db.name(), {"pay", QString::number(lees)});
    const bool bothWait = waiting(2, kStoreLock, {&a, &b});
    release();
    ASSERT_TRUE(bothWait) << a.lines().join('|').toStdString() << "\n" << b.lines().join('|').toStdString();

    for (Till *till : {&a, &b})
        EXPECT_EQ(till->starting("confirm "), QStringList{"passed"}) << "each screen showed 1,000 points";
    const bool aWon = a.saved() == "stored";
    Till &loser = aWon ? b : a;
    EXPECT_EQ((aWon ? a : b).saved(), "stored");
    EXPECT_EQ(loser.saved(), "refused") << loser.lines().join('|').toStdString();
    EXPECT_EQ(loser.boxes(), QStringList{q("여분의 포인트가 없어 결제처리 할수 없습니다.")});
    EXPECT_EQ(payment(aWon ? lees : kims), (QList<QByteArray>{"0", "0", "0", "0"}));
    EXPECT_DOUBLE_EQ(GetStorePointAccount(store), 0);
    expectConsistent();
}

TEST_F(PaymentTills, ReclaimedPointsAreNotGivenBackByAConfirmationAgain)
{
    addPurchase(store, 100000);
    // The store's row is granted in the order the tills began to wait; each
    // waits for it as long as this test holds it.
    const struct {
        const char *name;
        bool reclaimFirst;
        const char *written; // points used, cash, granted, branch share
    } cases[] = {
        {"the reclaim commits while the till confirms: nothing granted again", true, "0 2000 0 120"},
        {"the till confirms first: the reclaim takes the points", false, "0 2000 40 120"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int park = addCustomer("박지훈", false, "20090312000100020004", 40);
        // Paid long ago: 2 % of 2,000 granted.
        const int old = addSale(park, store, {.mcash = 2000, .spoint = 40, .vpoint = 120}, "2000-01-01");
        addLine(old, 2000);

        hold("SELECT code FROM office WHERE code = " + n(store) + " FOR UPDATE");
        const auto reclaimTill = [&] {
            return std::make_unique<Till>(db.name(), QStringList{"reclaim", "90"}, 0, 0, kHeldOnPurpose);
        };
        const auto payTill = [&] {
            return std::make_unique<Till>(db.name(), QStringList{"pay", QString::number(old)}, 0, 0, kHeldOnPurpose);
        };
        std::unique_ptr<Till> pay, reclaim;
        bool bothWait = false;
        if (c.reclaimFirst) {
            reclaim = reclaimTill();
            bothWait = waiting(1, kStoresLock, {reclaim.get()});
            pay = payTill();
        } else {
            pay = payTill();
            bothWait = waiting(1, kStoresLock, {pay.get()});
            reclaim = reclaimTill();
        }
        bothWait = bothWait && waiting(2, kStoresLock, {pay.get(), reclaim.get()});
        release();
        ASSERT_TRUE(bothWait) << pay->lines().join('|').toStdString() << "\n"
                              << reclaim->lines().join('|').toStdString();

        EXPECT_EQ(pay->starting("proposal "), QStringList{"0 2000 40 120"}) << "read before the reclaim";
        EXPECT_EQ(pay->starting("written "), QStringList{c.written}) << pay->lines().join('|').toStdString();
        EXPECT_TRUE(pay->boxes().isEmpty()) << pay->lines().join('|').toStdString();
        EXPECT_EQ(reclaim->starting("reclaimed "), QStringList{"1 "}) << reclaim->lines().join('|').toStdString();
        EXPECT_TRUE(reclaim->boxes().isEmpty()) << reclaim->lines().join('|').toStdString();
        EXPECT_EQ(payment(old), (QList<QByteArray>{"2000", "0", "0", "40"}));
        EXPECT_DOUBLE_EQ(num("SELECT actualpoint FROM t_customer WHERE code = " + n(park)), 0);
        expectConsistent();
    }
}

// What another till commits for a customer while the reclaim waits on his
// row (passed over at first, then waited for holding nothing else) is in
// the balance the reclaim stores, also where the scope reads a snapshot (a
// server with a statement-based binary log).
TEST_F(PaymentTills, TheReclaimsBalancesHoldWhatWasCommittedWhileItWaited)
{
    addPurchase(store, 100000);
    const int park = addCustomer("박지훈", false, "20090312000100020004", 40);
    const int old = addSale(park, store, {.mcash = 2000, .spoint = 40, .vpoint = 120}, "2000-01-01");
    addLine(old, 2000);

    hold("SELECT code FROM t_customer WHERE code = " + n(park) + " FOR UPDATE");
    Till reclaim(db.name(), {"reclaim", "90"}, 0, 0, kHeldOnPurpose);
    const bool waits = waiting(1, kCustomerLock, {&reclaim});
    addLog(park, 100, 0, 1); // committed by the holder while the reclaim waits
    release();
    ASSERT_TRUE(waits) << reclaim.lines().join('|').toStdString();

    EXPECT_EQ(reclaim.starting("reclaimed "), QStringList{"1 "}) << reclaim.lines().join('|').toStdString();
    EXPECT_EQ(payment(old), (QList<QByteArray>{"2000", "0", "0", "40"}));
    EXPECT_DOUBLE_EQ(num("SELECT actualpoint FROM t_customer WHERE code = " + n(park)), 100);
    expectConsistent();
}

TEST_F(PaymentTills, DeletingOnePaidSaleWhilePayingAnotherOfTheSameMember)
{
    addPurchase(store, 100000);
    const auto [kim, paid, unpaid] = addMemberWithOrders(1400);

    hold("SELECT code FROM office WHERE code = " + n(store) + " FOR UPDATE");
    Till pay(db.name(), {"pay", QString::number(unpaid), "points"});
    Till del(db.name(), {"delete", QString::number(paid)});
    const bool bothWait = waiting(2, kStoreLock, {&pay, &del});
    release();
    ASSERT_TRUE(bothWait) << pay.lines().join('|').toStdString() << "\n" << del.lines().join('|').toStdString();

    // Either order leaves the 1,000 from outside, less 1,000 used, plus 40.
    EXPECT_EQ(pay.saved(), "stored") << pay.lines().join('|').toStdString();
    EXPECT_TRUE(pay.boxes().isEmpty()) << pay.lines().join('|').toStdString();
    EXPECT_EQ(del.starting("deleted "), QStringList{"1"}) << del.lines().join('|').toStdString();
    EXPECT_TRUE(del.boxes().isEmpty()) << del.lines().join('|').toStdString();
    EXPECT_EQ(payment(unpaid), (QList<QByteArray>{"0", "1000", "40", "0"}));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_sale WHERE code = " + n(paid)), QByteArray("0"));
    EXPECT_DOUBLE_EQ(num("SELECT actualpoint FROM t_customer WHERE code = " + n(kim)), 40);
    expectConsistent();
}

// Another program holds a customer while a till pays him or deletes his
// order: the till lets go of the store while it waits for him, so the
// store's other till pays another customer meanwhile, never seen waiting
// behind the first till's wait; the first goes through once the holder
// lets go, with no box.
TEST_F(PaymentTills, ATillWaitingForItsOwnCustomerKeepsNoOtherTillOfTheStoreWaiting)
{
    addPurchase(store, 1000000);
    const struct {
        const char *name;
        const char *step;
        const char *done; // the first till's line once through
    } cases[] = {
        {"a payment", "pay", "saved stored"},
        {"a sale delete", "delete", "deleted 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int kim = addCustomer("김민준", true, "20090312000100020003");
        const int lee = addCustomer("이서연", true, "20090312000100020005");
        const int kims = addSale(kim, store);
        addLine(kims, 1000);
        const int lees = addSale(lee, store);
        addLine(lees, 2000);

        TestDatabase holder(db, TestDatabase::Session{});
        ASSERT_TRUE(holder.exec("START TRANSACTION"));
        ASSERT_FALSE(holder.rows("SELECT code FROM t_customer WHERE code = " + n(kim) + " FOR UPDATE").isEmpty());
        // Any session kept waiting behind one that waits: the other till
        // behind the first (the holder waits for nothing).
        WaitingHolderWatch keptBehind(db.name(), 0);
        Till first(db.name(), {QString::fromLatin1(c.step), QString::number(kims)});
        // Its wait for the customer alone, no store held.
        const bool firstWaits = waiting(1, "SELECT hid FROM t_customer WHERE code = " + n(kim) + " FOR UPDATE", {&first});
        const int looksFrom = keptBehind.looks();
        Till other(db.name(), {"pay", QString::number(lees)});
        QElapsedTimer t;
        t.start();
        while (firstWaits && (other.running() || keptBehind.looks() <= looksFrom) && t.elapsed() < 20000)
            QThread::msleep(5);
        const bool firstStillWaits = first.running();
        keptBehind.stop();
        ASSERT_TRUE(holder.exec("ROLLBACK"));
        ASSERT_TRUE(firstWaits) << first.lines().join('|').toStdString();

        EXPECT_EQ(other.saved(), "stored") << other.lines().join('|').toStdString();
        EXPECT_TRUE(other.boxes().isEmpty()) << other.lines().join('|').toStdString();
        EXPECT_GT(keptBehind.looks(), looksFrom) << keptBehind.what().toStdString();
        EXPECT_EQ(keptBehind.sightings(), 0) << "the other till waited behind the first's wait: "
                                             << keptBehind.what().toStdString();
        EXPECT_TRUE(firstStillWaits) << "the first till waited for its customer";
        EXPECT_TRUE(first.lines().contains(QString::fromLatin1(c.done))) << first.lines().join('|').toStdString();
        EXPECT_TRUE(first.boxes().isEmpty()) << first.lines().join('|').toStdString();
        expectConsistent();
    }
}

// Another session holds a table a payment or a sale delete needs, as an
// interrupted load of the kept accounts holds its tables: the till tries
// again for as long as it waits for a row (2 s here), then shows the
// lock-conflict box once and stores nothing; a table let go meanwhile is
// waited for.
TEST_F(PaymentTills, ATableHeldElsewhereIsWaitedForAsLongAsARowThenToldOnce)
{
    addPurchase(store, 100000);
    const auto [kim, paid, unpaid] = addMemberWithOrders(1000);
    const QByteArray snapshot = "SELECT CONCAT_WS('|', (SELECT GROUP_CONCAT(CONCAT_WS('/', code, mcash, upoint, spoint) "
                                "ORDER BY code) FROM t_sale), (SELECT GROUP_CONCAT(CONCAT_WS('/', code, actualpoint) "
                                "ORDER BY code) FROM t_customer), (SELECT COUNT(*) FROM t_pointlog))";
    const QByteArray before = db.value(snapshot);
    // A step that waited for the table on its own terms would end at the
    // test's bound, seconds later, not at the server's day.
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 2, SESSION lock_wait_timeout = 30"));
    PaymentFigures f;
    f.pointsUsed = 1000;
    f.pointsGranted = 40;

    // Lets the table go at the chosen pause between two tries.
    struct LetGo : LockRetryView {
        void pause(int) override
        {
            if (++pauses == at)
                holder->exec("UNLOCK TABLES");
        }
        void ended() override {}
        int pauses = 0;
        int at = 0;
        TestDatabase *holder = nullptr;
    };
    const struct {
        const char *name;
        QByteArray table;
        bool del;
        int letGoAt; // 0: held throughout
    } cases[] = {
        {"a payment, the sales", "t_sale", false, 0},
        {"a payment, the customers", "t_customer", false, 0},
        {"a payment, the point log", "t_pointlog", false, 0},
        {"a sale delete, the stores' accounts", "office_point_account", true, 0},
        {"a payment, the sales let go before its second try", "t_sale", false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes->shown.clear();
        TestDatabase holder(db, TestDatabase::Session{});
        LetGo view;
        view.at = c.letGoAt;
        view.holder = &holder;
        SetLockRetryView(&view);
        ASSERT_TRUE(holder.exec("LOCK TABLES " + c.table + " WRITE")) << holder.error().toStdString();
        QElapsedTimer t;
        t.start();
        PaymentSaveResult result;
        bool conflict = false;
        const bool kept = c.del ? SaleTable::deleteSale(paid, &conflict) > 0 : payment::SaveReceipt(unpaid, kim, f, &result);
        const qint64 took = t.elapsed();
        holder.exec("UNLOCK TABLES");
        SetLockRetryView(nullptr);
        if (c.letGoAt) {
            EXPECT_TRUE(kept) << boxes->lastText().toStdString();
            EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
            EXPECT_EQ(payment(unpaid), (QList<QByteArray>{"0", "1000", "40", "0"}));
            continue;
        }
        EXPECT_FALSE(kept);
        if (c.del) {
            EXPECT_TRUE(conflict);
            EXPECT_TRUE(boxes->shown.isEmpty()) << "the delete's caller says it";
        } else {
            EXPECT_EQ(result.status, PaymentSaveResult::Refused);
            EXPECT_EQ(boxes->texts(), QStringList{LockConflictText()}) << "one box, never the server's";
        }
        EXPECT_GE(took, 1900) << "waited as for a row";
        EXPECT_LT(took, 15000) << "and no longer, not the session's 30 s for a table";
        EXPECT_EQ(db.value(snapshot), before) << "nothing stored";
    }
    pointaccount::ExpectKept(db);
}

TEST_F(PaymentTills, ALockWaitTimeOutWritesNothingAndSaysSoOnce)
{
    addPurchase(store, 100000);
    const auto [kim, paid, unpaid] = addMemberWithOrders(1000);
    const int park = addCustomer("박지훈", false, "20090312000100020004", 40);
    const int old = addSale(park, store, {.mcash = 2000, .spoint = 40, .vpoint = 120}, "2000-01-01");
    addLine(old, 2000);
    const QByteArray snapshot = "SELECT GROUP_CONCAT(CONCAT_WS('/', code, c_customer, mcash, upoint, spoint, vpoint, "
                                "rpoint) ORDER BY code) FROM t_sale";
    const QByteArray balances = "SELECT GROUP_CONCAT(CONCAT_WS('/', code, actualpoint) ORDER BY code) FROM t_customer";
    const QByteArray before = db.value(snapshot);
    const QByteArray balancesBefore = db.value(balances);

    const struct {
        const char *name;
        QByteArray held;
        QStringList args;
        QStringList outcome; // the till's lines but its boxes
        QStringList boxes;
    } cases[] = {
        {"a payment", "SELECT code FROM office WHERE code = " + n(store) + " FOR UPDATE",
         {"pay", QString::number(unpaid), "points"},
         {"confirm passed", "proposal 1000 0 40 0", "saved refused", "again 1000"}, {boxLine(LockConflictText())}},
        {"a delete", "SELECT code FROM office WHERE code = " + n(store) + " FOR UPDATE",
         {"delete", QString::number(paid)}, {"deleted 0 lock-conflict"}, {}},
        {"the reclaim", "SELECT code FROM t_customer WHERE code = " + n(park) + " FOR UPDATE",
         {"reclaim", "90"}, {"reclaimed -1 " + boxLine(LockConflictText())}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        hold(c.held);
        Till till(db.name(), c.args, 1);
        QStringList outcome = till.lines();
        release();
        const QStringList boxes = till.boxes();
        outcome.erase(std::remove_if(outcome.begin(), outcome.end(),
                                     [](const QString &l) {
                                         return l.startsWith(QLatin1String("box ")) || l.startsWith(QLatin1String("took "));
                                     }),
                      outcome.end());
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(boxes, c.boxes) << "one box: the lock, not the server's error";
        EXPECT_EQ(db.value(snapshot), before) << "nothing written";
        EXPECT_EQ(db.value(balances), balancesBefore);
    }
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_pointlog WHERE msection = 110"), QByteArray("0"));
    pointaccount::ExpectKept(db);
}

TEST_F(PaymentTills, ARefusalStoresTheBalanceSoTheNextConfirmationPaysWithWhatIsLeft)
{
    // 1,000 stored, but the log entered outside the program says 500.
    ASSERT_TRUE(db.exec("UPDATE local_office SET pointunit = 100 WHERE code = " + n(branch)));
    addPurchase(store, 100000);
    const int kim = addCustomer("김민준", true, "20090312000100020003", 1000);
    addLog(kim, 1000, 0, 1);
    addLog(kim, 0, 500, 2);
    const int sale = addSale(kim, store);
    addLine(sale, 1000);

    auto confirm = [&](PaymentFigures *proposed) {
        PaymentOrder order;
        payment::ReadOrder(sale, &order);
        *proposed = payment::Compute(order, payment::ProposedPointsUsed(order, true), g_dCRate, g_dNCRate, g_dORate);
        boxes->shown.clear();
        PaymentSaveResult result;
        payment::SaveReceipt(sale, kim, *proposed, &result);
        return result.status;
    };
    PaymentFigures proposed;
    EXPECT_EQ(confirm(&proposed), PaymentSaveResult::Refused);
    EXPECT_DOUBLE_EQ(proposed.pointsUsed, 1000) << "proposed from the stored copy";
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->lastText(), payment::PointsGoneText(500, 1000));
    EXPECT_FALSE(boxes->lastText().contains(q("다른 계산대"))) << "no other till was involved";
    EXPECT_DOUBLE_EQ(num("SELECT actualpoint FROM t_customer WHERE code = " + n(kim)), 500);
    EXPECT_EQ(payment(sale), (QList<QByteArray>{"0", "0", "0", "0"}));

    EXPECT_EQ(confirm(&proposed), PaymentSaveResult::Stored) << boxes->lastText().toStdString();
    EXPECT_DOUBLE_EQ(proposed.pointsUsed, 500);
    EXPECT_DOUBLE_EQ(proposed.cash, 500);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(payment(sale), (QList<QByteArray>{"500", "500", "40", "0"}));
    EXPECT_DOUBLE_EQ(num("SELECT actualpoint FROM t_customer WHERE code = " + n(kim)), 40);
    expectConsistent();
}

// Each statement is a round trip, a few milliseconds where a store reaches
// its database over the network: a payment sends no more of them than it
// did before its waits were bounded (14), in cash or with points. The
// session's once-only questions are asked by a first payment.
TEST_F(PaymentTills, APaymentSendsNoMoreStatementsThanBeforeItsWaitsWereBounded)
{
    addPurchase(store, 100000);
    const int kim = addCustomer("김민준", true, "20090312000100020003", 1000);
    addLog(kim, 1000, 0, 1);
    auto requests = [] {
        int sent = 0;
        for (const auto &c : g_oMySQL)
            if (c)
                sent += c->requestsSent();
        return sent;
    };
    auto pay = [&](double pointsUsed) {
        const int sale = addSale(kim, store);
        addLine(sale, 1000);
        PaymentOrder order;
        payment::ReadOrder(sale, &order);
        const PaymentFigures f = payment::Compute(order, pointsUsed, g_dCRate, g_dNCRate, g_dORate);
        const int before = requests();
        EXPECT_TRUE(payment::SaveReceipt(sale, kim, f)) << boxes->lastText().toStdString();
        return requests() - before;
    };
    pay(0);
    const struct {
        const char *name;
        double pointsUsed;
    } cases[] = {
        {"in cash", 0},
        {"with points, the balance read under the lock", 500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LE(pay(c.pointsUsed), 14);
    }
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    expectConsistent();
}

TEST_F(PaymentTills, WhileTheBoxIsOpenAnotherTillLocksTheStoreAndTheCustomer)
{
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    ASSERT_TRUE(db.exec("SET SESSION innodb_lock_wait_timeout = 1"));
    addPurchase(store, 100);
    // What another till's scope locks first, within the second its server waits.
    auto othersLock = [&](int customer) {
        const bool began = db.exec("START TRANSACTION");
        const bool locked = began && !db.rows("SELECT code FROM office WHERE code = " + n(store) + " FOR UPDATE").isEmpty()
                            && !db.rows("SELECT code FROM t_customer WHERE code = " + n(customer) + " FOR UPDATE")
                                    .isEmpty();
        db.exec("ROLLBACK");
        return locked;
    };
    const struct {
        const char *name;
        bool member;
        double amount;
        double pointsUsed;
        bool otherCustomer; // the sale is paid for someone else
        bool customerHeld;  // the other till holds the customer's row until the box
        QString box;
    } cases[] = {
        {"the store's points refuse", true, 10000, 0, false, false, q("여분의 포인트가 없어 결제처리 할수 없습니다.")},
        {"the customer's points refuse", false, 1000, 1000, false, false, payment::PointsGoneText(0, 1000)},
        {"the sale is not the customer's", false, 1000, 0, true, false,
         q("수정된 내용이 없거나, 자료저장을 실패하였습니다.")},
        {"the customer's row was held too long", false, 1000, 0, false, true, LockConflictText()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int buyer = addCustomer("김민준", c.member);
        const int payer = c.otherCustomer ? addCustomer("이서연", false) : buyer;
        const int sale = addSale(buyer, store);
        addLine(sale, c.amount);
        PaymentFigures f;
        f.pointsUsed = c.pointsUsed;
        f.cash = c.amount - c.pointsUsed;
        if (c.customerHeld) {
            ASSERT_TRUE(db.exec("START TRANSACTION"));
            ASSERT_FALSE(db.rows("SELECT code FROM t_customer WHERE code = " + n(payer) + " FOR UPDATE").isEmpty());
        }

        modal::ScopedRealMessageBoxes real;
        modal::Script script;
        bool lockedMeanwhile = false;
        script.then({modal::run([&](QWidget *) {
                         if (c.customerHeld)
                             db.exec("COMMIT");
                         lockedMeanwhile = othersLock(payer);
                     }),
                     modal::key(Qt::Key_Return)});
        EXPECT_FALSE(payment::SaveReceipt(sale, payer, f));
        EXPECT_EQ(script.opened(), QStringList{QStringLiteral("box: ") + c.box});
        EXPECT_TRUE(lockedMeanwhile) << "the box opened while the scope still held the rows";
        EXPECT_EQ(payment(sale), (QList<QByteArray>{"0", "0", "0", "0"}));
    }
}

TEST_F(PaymentTills, APaymentWhoseCustomerIsDeletedMeanwhileStoresNothingAndSaysSo)
{
    addPurchase(store, 100000);
    const int kim = addCustomer("김민준", true, "20090312000100020003");
    const int sale = addSale(kim, store);
    addLine(sale, 1000);

    hold("SELECT code FROM office WHERE code = " + n(store) + " FOR UPDATE");
    Till till(db.name(), {"pay", QString::number(sale)});
    const bool waits = waiting(1, kStoreLock, {&till});
    if (waits) {
        EXPECT_TRUE(db.exec("DELETE FROM t_customer WHERE code = " + n(kim)));
    }
    release();
    ASSERT_TRUE(waits) << till.lines().join('|').toStdString();

    EXPECT_EQ(till.saved(), "not-stored") << till.lines().join('|').toStdString();
    EXPECT_EQ(till.boxes(), QStringList{payment::CustomerGoneText()});
    EXPECT_EQ(payment(sale), (QList<QByteArray>{"0", "0", "0", "0"}));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_pointlog"), QByteArray("0"));
    EXPECT_DOUBLE_EQ(GetStorePointAccount(store), 100000);
}

TEST_F(PaymentTills, FirstPaymentsOfTwoMembersAtTwoStoresMeetAtTheLogAndBothStore)
{
    const int other = addStore(branch, "서초점", 6, 4, 2);
    addPurchase(store, 100000);
    addPurchase(other, 100000);
    const int kim = addCustomer("김민준", true, "20090312000100020003");
    const int lee = addCustomer("이서연", true, "20090312000100020005");
    const int kims = addSale(kim, store);
    addLine(kims, 1000);
    const int lees = addSale(lee, other);
    addLine(lees, 2000);

    // Every insert into the log waits on this gap lock: both tills have read
    // and written all else of their payment before either inserts its
    // mirror row.
    ASSERT_TRUE(db.exec("START TRANSACTION"));
    ASSERT_TRUE(db.exec("SELECT code FROM t_pointlog WHERE c_customer >= 0 FOR UPDATE"));
    Till a(db.name(), {"pay", QString::number(kims)}, 0, store);
    Till b(db.name(), {"pay", QString::number(lees)}, 0, other);
    const bool bothWait = waiting(2, "INSERT INTO t_pointlog%", {&a, &b});
    release();
    ASSERT_TRUE(bothWait) << a.lines().join('|').toStdString() << "\n" << b.lines().join('|').toStdString();

    for (Till *till : {&a, &b}) {
        EXPECT_EQ(till->saved(), "stored") << till->lines().join('|').toStdString();
        EXPECT_TRUE(till->boxes().isEmpty()) << till->lines().join('|').toStdString();
    }
    EXPECT_EQ(payment(kims), (QList<QByteArray>{"1000", "0", "40", "0"}));
    EXPECT_EQ(payment(lees), (QList<QByteArray>{"2000", "0", "80", "0"}));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_pointlog WHERE msection = 110"), QByteArray("2"));
    expectConsistent();
}

TEST_F(PaymentTills, ThreeStoresTillsAtRandomMeetNoDeadlock)
{
    const int stores[] = {store, addStore(branch, "서초점", 6, 4, 2), addStore(branch, "송파점", 6, 4, 2)};
    QStringList customers;
    for (int i = 0; i < 4; ++i) {
        const bool member = i % 2 == 0;
        const int code = addCustomer(member ? "김민준" : "박지훈", member, "20090312000100020003", 500);
        addLog(code, 500, 0, 1);
        // Old points of a non-member, for the reclaim.
        if (!member)
            addLine(addSale(code, stores[i % 3], {.mcash = 1000, .spoint = 20, .vpoint = 60}, "2000-01-01"), 1000);
        customers << QString::number(code);
    }
    ASSERT_TRUE(db.exec("UPDATE t_customer SET actualpoint = actualpoint + 20 WHERE hid = '' AND code > 1"));
    for (int office : stores)
        addPurchase(office, 1000000);

    std::vector<std::unique_ptr<Till>> tills;
    for (int i = 0; i < 3; ++i)
        tills.push_back(std::make_unique<Till>(db.name(), QStringList{"soak", QString::number(7 + i), "20"} + customers,
                                               0, stores[i]));
    const QString conflict = boxLine(LockConflictText());
    int stored = 0;
    for (size_t i = 0; i < tills.size(); ++i) {
        SCOPED_TRACE("till " + std::to_string(i));
        const QStringList lines = tills[i]->lines();
        stored += int(lines.count(QStringLiteral("saved stored")));
        for (const QString &line : lines) {
            EXPECT_FALSE(line.contains(QLatin1String("lock-conflict")) || line.contains(conflict)
                         || line.startsWith(QLatin1String("raised")) || line.startsWith(QLatin1String("exit"))
                         || line == QLatin1String("still running"))
                << line.toStdString();
        }
    }
    EXPECT_GE(stored, 10) << "the tills paid";
    EXPECT_GT(num("SELECT COUNT(*) FROM t_sale WHERE upoint > 0"), 0) << "with points too";
    expectConsistent();
}
