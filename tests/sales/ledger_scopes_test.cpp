// The point reclaim in short scopes: however it is cut, it ends where one
// scope over everything would; every scope is whole, so a run stopped on
// the way leaves balances and accounts right and the next run ends it; a
// guest another program holds is passed over, then waited for as a save
// waits, for the usual wait; and a till of a store under reclaim waits a
// second at most, not for the run nor for a customer another program holds.
#include "ledger_fixture.h"
#include "till_process.h"

#include "database/lockretry.h"
#include "sales/pointledger.h"
#include "sales/points.h"
#include "support/lockwaits.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

using PointReclaim = LedgerDbTest;

// Cut at 1 April 2009 (the server's date 30 June, 90 days).
const QByteArray kCutoff = "2009-04-01";

// The reclaim's wait for the guests it passed over, holding nothing else.
const QByteArray kGuestsWait = "SELECT code FROM t_customer FORCE INDEX (PRIMARY) WHERE code IN (%) ORDER BY "
                               "code FOR UPDATE";

// Until a session of the database waits for a lock in a statement like
// pattern (LIKE); false once the till has ended or after a generous limit.
bool tillWaits(TestDatabase &db, const QByteArray &pattern, TillProcess &till)
{
    LockWaits waits;
    return waits.seenInDatabase(db.name(), pattern, 1, [&] { return !till.running(); });
}

// Until a session of the database waits for a lock in a statement like
// pattern; false once over is set or after a generous limit.
bool waitsFor(TestDatabase &watcher, const QByteArray &pattern, const std::atomic<bool> &over)
{
    LockWaits waits;
    return waits.seenInDatabase(watcher.name(), pattern, 1, [&] { return over.load(); });
}

// The program's pause between two tries of work held up elsewhere: counts
// them and runs letGo at the chosen one, so that a holder lets go once the
// reclaim has waited for him that long, with no clock.
class LetGoAtPause : public LockRetryView {
public:
    LetGoAtPause() { SetLockRetryView(this); }
    ~LetGoAtPause() override { SetLockRetryView(nullptr); }
    LetGoAtPause(const LetGoAtPause &) = delete;
    LetGoAtPause &operator=(const LetGoAtPause &) = delete;

    void pause(int msecs) override
    {
        if (msecs > 0)
            QThread::msleep(static_cast<unsigned long>(msecs));
        if (++pauses == at && letGo)
            letGo();
        if (each)
            each(pauses);
    }
    void ended() override {}

    int pauses = 0;
    int at = 0; // 0: never
    std::function<void()> letGo;
    std::function<void(int pauses)> each; // at every pause
};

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
        candidates = db.value(pointsLeft("COUNT(*)")).toInt();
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

    // A read of the old sales of non-members that still hold their points:
    // "SELECT what FROM ... WHERE ...", to which " AND ..." may be added.
    static QByteArray pointsLeft(const QByteArray &what)
    {
        return "SELECT " + what + " FROM t_sale INNER JOIN t_customer ON t_customer.code = t_sale.c_customer WHERE "
               "t_customer.hid = '' AND t_sale.spoint <> 0 AND t_sale.mdate < '" + kCutoff + "'";
    }

    // A run in scopes of `scopeSales` while this test's session holds the
    // row that lockingRead locks, let go once the run has ended.
    struct HeldRun {
        sales::ReclaimOutcome outcome;
        qint64 took = -1; // how long it ran
        int planned = 0;  // the scopes of its plan
    };
    HeldRun runWhileHeld(const QByteArray &lockingRead, int scopeSales)
    {
        HeldRun run;
        if (!db.exec("START TRANSACTION") || db.rows(lockingRead).isEmpty()) {
            ADD_FAILURE() << "nothing held: " << db.error().toStdString();
            db.exec("ROLLBACK");
            return run;
        }
        sales::ReclaimSlicing slicing;
        slicing.sales = scopeSales;
        slicing.afterPlan = [&run](const sales::ReclaimOutcome &plan) { run.planned = plan.plannedScopes; };
        QElapsedTimer t;
        t.start();
        run.outcome = sales::ReclaimNonMemberPoints(90, slicing);
        run.took = t.elapsed();
        EXPECT_TRUE(db.exec("ROLLBACK"));
        return run;
    }

    // A run that a holder stopped past the usual wait (2 s here), within
    // `within` ms: not done, with the conflict its caller tells and no box
    // of its own.
    void expectStoppedByTheHolder(const HeldRun &run, qint64 within = 20000)
    {
        EXPECT_GE(run.took, 1900) << "what was held was waited for the usual wait";
        EXPECT_LT(run.took, within) << "and no longer";
        EXPECT_FALSE(run.outcome.done);
        EXPECT_EQ(run.outcome.error, q("다른 작업과 겹쳐 멈췄습니다."));
        EXPECT_TRUE(boxes->shown.isEmpty()) << "a lock conflict is the caller's to tell";
    }

    // The next run, in scopes of `scopeSales`, takes the `left` sales that
    // stayed and ends where one scope would.
    void expectTheNextRunEndsIt(int scopeSales, int left, const ReclaimEnd &reference)
    {
        sales::ReclaimSlicing slicing;
        slicing.sales = scopeSales;
        const sales::ReclaimOutcome rest = sales::ReclaimNonMemberPoints(90, slicing);
        EXPECT_TRUE(rest.done) << rest.error.toStdString();
        EXPECT_EQ(rest.sales, left);
        EXPECT_TRUE(reclaimEnd() == reference) << "the next run ends where one scope would";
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

// The plan reads the sales a range of sale codes at a time and tells
// between its reads, with no scope open then; however the ranges fall, it
// plans as one read does (a busy guest's sales cut into ranges of their
// own too) and the run ends where one scope would.
TEST_F(PointReclaimCuts, ThePlanReadInRangesTellsBetweenThemAndPlansAsOneRead)
{
    keepStart();
    const ReclaimEnd reference = oneScopeReclaim(kCutoff);
    const int first = db.value("SELECT MIN(code) FROM t_sale").toInt();
    const int last = db.value("SELECT MAX(code) FROM t_sale").toInt();
    const struct {
        const char *name;
        int planCodes;
    } cases[] = {
        {"one read", sales::kReclaimPlanCodes}, // the plan the others must make
        {"a sale code a read", 1},
        {"two codes a read", 2},
        {"seven codes a read", 7},
        {"the last read one code long", last - first},
    };
    sales::ReclaimOutcome onePlan;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backToStart();
        sales::ReclaimSlicing slicing;
        slicing.sales = 3; // the busy guests get ranges of their own
        slicing.planCodes = c.planCodes;
        QList<std::pair<int, int>> told;
        bool toldInAScope = false;
        slicing.duringPlan = [&](int ranges, int of) {
            told.append({ranges, of});
            toldInAScope = toldInAScope || platform::messageBoxesHeld();
        };
        sales::ReclaimOutcome planned;
        slicing.afterPlan = [&planned](const sales::ReclaimOutcome &plan) { planned = plan; };

        const sales::ReclaimOutcome outcome = sales::ReclaimNonMemberPoints(90, slicing);

        EXPECT_TRUE(outcome.done) << outcome.error.toStdString();
        EXPECT_FALSE(toldInAScope);
        const int ranges = (last - first) / c.planCodes + 1;
        QList<std::pair<int, int>> expected;
        for (int i = 0; i <= ranges; ++i)
            expected.append({i, ranges});
        EXPECT_EQ(told, expected);
        if (c.planCodes == sales::kReclaimPlanCodes)
            onePlan = planned;
        EXPECT_EQ(planned.plannedScopes, onePlan.plannedScopes);
        EXPECT_EQ(planned.plannedSales, candidates);
        EXPECT_EQ(outcome.scopes, onePlan.plannedScopes);
        EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
        EXPECT_TRUE(reclaimEnd() == reference) << "the end of one scope";
    }
}

// Another session holds a guest for the whole run: each scope that takes
// him passes over him at once and is kept without him, and the scopes
// after his go on and are kept, each whole; his part is waited for. Held
// past the usual wait (short here), the run stops, and the next run ends
// where one scope would.
TEST_F(PointReclaimCuts, AGuestHeldPastTheUsualWaitStopsTheRunWithTheRestKeptAndTheNextRunEndsIt)
{
    keepStart();
    const ReclaimEnd reference = oneScopeReclaim(kCutoff);
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 2"));
    const struct {
        const char *name;
        int held; // the customer another session holds meanwhile; 0 for the last guest
        int scopeSales;
    } cases[] = {
        {"the first guest, in each store's one scope", kGuest, sales::kReclaimScopeSales},
        {"the first guest, in small scopes", kGuest, 3},
        {"the last guest, in small scopes", 0, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backToStart();
        const int held = c.held ? c.held : guests.back();
        const QByteArray heldSales = "SELECT GROUP_CONCAT(CONCAT_WS('/', code, spoint, rpoint) ORDER BY code) FROM "
                                     "t_sale WHERE c_customer = " + n(held);
        const QByteArray heldBefore = db.value(heldSales);
        const QByteArray othersLeft = pointsLeft("COUNT(*)") + " AND t_sale.c_customer <> " + n(held);
        const HeldRun run = runWhileHeld("SELECT code FROM t_customer WHERE code = " + n(held) + " FOR UPDATE",
                                         c.scopeSales);
        const sales::ReclaimOutcome &stopped = run.outcome;

        expectStoppedByTheHolder(run);
        EXPECT_GT(stopped.scopes, 0);
        EXPECT_LE(stopped.scopes, run.planned);
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_sale WHERE rpoint <> 0 AND code NOT IN (SELECT code FROM "
                           "sale_start WHERE rpoint <> 0)")
                      .toInt(),
                  stopped.sales)
            << "what it says it did";
        EXPECT_EQ(db.value(heldSales), heldBefore) << "the held guest's sales kept nothing";
        EXPECT_EQ(db.value(othersLeft), QByteArray("0")) << "every other guest's points taken, in his scopes too";
        expectConsistent(everyone);
        expectTheNextRunEndsIt(c.scopeSales, candidates - stopped.sales, reference);
    }
}

// Another session holds one old sale (a till re-confirming it, a delete)
// for the whole run: the scope that takes it passes over it at once and is
// kept with the rest, the sale is waited for holding no store, and past the
// usual wait (short here) it alone stays; the next run takes it and ends
// where one scope would.
TEST_F(PointReclaimCuts, ASaleHeldPastTheUsualWaitAloneStaysAndTheNextRunTakesIt)
{
    keepStart();
    const ReclaimEnd reference = oneScopeReclaim(kCutoff);
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 2"));
    const QByteArray candidatesLeft = pointsLeft("GROUP_CONCAT(t_sale.code ORDER BY t_sale.code)");
    const QByteArray guestsFirst = "SELECT MIN(code) FROM t_sale WHERE c_office = " + n(kGangnam)
                                   + " AND c_customer = " + n(kGuest) + " AND spoint <> 0";
    const struct {
        const char *name;
        QByteArray held; // the read of the sale another session holds
        int scopeSales;
    } cases[] = {
        {"a guest's sale, in each store's one scope", guestsFirst, sales::kReclaimScopeSales},
        {"a guest's sale, in small scopes", guestsFirst, 3},
        {"a sale amid the busy guest's own ranges",
         "SELECT code FROM t_sale WHERE c_customer = " + n(guests[2]) + " AND mdate = '2009-02-01' ORDER BY code "
         "LIMIT 3, 1", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backToStart();
        const QByteArray held = db.value(c.held);
        ASSERT_FALSE(held.isEmpty());
        const QByteArray heldRow = "SELECT CONCAT_WS('/', spoint, rpoint) FROM t_sale WHERE code = " + held;
        const QByteArray heldBefore = db.value(heldRow);
        const HeldRun run = runWhileHeld("SELECT code FROM t_sale WHERE code = " + held + " FOR UPDATE", c.scopeSales);
        const sales::ReclaimOutcome &stopped = run.outcome;

        expectStoppedByTheHolder(run);
        EXPECT_EQ(db.value(candidatesLeft), held) << "only the held sale stays";
        EXPECT_EQ(db.value(heldRow), heldBefore);
        EXPECT_EQ(stopped.sales, candidates - 1) << "every other sale taken, those of its scope too";
        EXPECT_EQ(stopped.scopes, run.planned) << "its scope kept without it";
        expectConsistent(everyone);
        expectTheNextRunEndsIt(c.scopeSales, 1, reference);
    }
}

// Another session holds a store's own row past the usual wait (short here)
// while the run goes on in small scopes, many of them that store's: the
// store is tried once and then waited for once, holding nothing, for the
// usual wait, not a back-office second for each of its scopes in every
// round; the other stores are done, its sales stay as they were, and the
// next run ends it.
TEST_F(PointReclaimCuts, AStoresOwnRowHeldIsWaitedForOnceAndEndsTheRunWithinAboutTheUsualWait)
{
    keepStart();
    const ReclaimEnd reference = oneScopeReclaim(kCutoff);
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 2"));
    const QByteArray left = pointsLeft("COUNT(*)") + " AND t_sale.c_office ";
    const int itsSales = db.value(left + "= " + n(kGangnam)).toInt();
    ASSERT_GE(itsSales, 15) << "a scope each, a second each were each tried";
    const QByteArray itsRows = "SELECT GROUP_CONCAT(CONCAT_WS('/', code, spoint, rpoint) ORDER BY code) FROM t_sale "
                               "WHERE c_office = " + n(kGangnam);
    const QByteArray itsBefore = db.value(itsRows);
    LetGoAtPause view; // counts the slices of the waits, lets nothing go
    const HeldRun run = runWhileHeld("SELECT code FROM office WHERE code = " + n(kGangnam) + " FOR UPDATE", 1);
    const sales::ReclaimOutcome &stopped = run.outcome;

    // About the usual wait, not a second for each of its scopes.
    expectStoppedByTheHolder(run, 12000);
    EXPECT_LE(view.pauses, 3) << "waited for in slices of a second, once";
    EXPECT_EQ(db.value(itsRows), itsBefore) << "its sales as they were";
    EXPECT_EQ(db.value(left + "<> " + n(kGangnam)), QByteArray("0")) << "the other stores' done";
    EXPECT_EQ(stopped.sales, candidates - itsSales);
    EXPECT_EQ(stopped.scopes, run.planned - itsSales);
    expectConsistent(everyone);
    expectTheNextRunEndsIt(1, itsSales, reference);
}

// Another session holds a guest, a sale, or a store's row, while the run
// goes on: the rest is done meanwhile, and what was held is waited for,
// holding nothing, through as many slices as it takes, not one back-office
// second. Let go within the usual wait, it is taken: the
// run ends done, every candidate sale taken, where one scope would, each
// planned scope counted once.
TEST_F(PointReclaimCuts, WhatIsLetGoWithinTheUsualWaitIsTakenAndTheRunIsDone)
{
    keepStart();
    const ReclaimEnd reference = oneScopeReclaim(kCutoff);
    // One scope a store: the held guest shares each with others, so every
    // planned scope is kept, without him, before he is waited for; so does
    // the held sale, one of his in 강남점.
    const QByteArray sale = db.value("SELECT MIN(code) FROM t_sale WHERE c_office = " + n(kGangnam)
                                     + " AND c_customer = " + n(kGuest) + " AND spoint <> 0");
    const struct {
        const char *name;
        QByteArray held;   // what another session holds
        QByteArray itsOwn; // the condition on the sales that wait for it
        int letGoAtPause;  // 0: once the rest is done
    } cases[] = {
        {"a guest let go once the rest is done", "t_customer WHERE code = " + n(kGuest),
         "t_sale.c_customer = " + n(kGuest), 0},
        {"a guest held through three slices of the wait for him", "t_customer WHERE code = " + n(kGuest),
         "t_sale.c_customer = " + n(kGuest), 3},
        {"a sale let go once the rest is done", "t_sale WHERE code = " + sale, "t_sale.code = " + sale, 0},
        {"a sale held through three slices of the wait for it", "t_sale WHERE code = " + sale,
         "t_sale.code = " + sale, 3},
        {"a store's row held through three slices of the wait for it", "office WHERE code = " + n(kMapo),
         "t_sale.c_office = " + n(kMapo), 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backToStart();
        TestDatabase holder(db, TestDatabase::Session{});
        ASSERT_TRUE(holder.exec("START TRANSACTION"));
        ASSERT_FALSE(holder.rows("SELECT code FROM " + c.held + " FOR UPDATE").isEmpty());
        const QByteArray left = pointsLeft("COUNT(*)") + " AND ";
        const QByteArray itsBefore = db.value(left + c.itsOwn);
        ASSERT_NE(itsBefore, QByteArray("0"));

        QByteArray itsWhenLetGo, othersWhenLetGo;
        const auto letGo = [&] {
            itsWhenLetGo = db.value(left + c.itsOwn);
            othersWhenLetGo = db.value(left + "NOT (" + c.itsOwn + ")");
            holder.exec("ROLLBACK");
        };
        LetGoAtPause view;
        view.at = c.letGoAtPause;
        view.letGo = letGo;
        int planned = 0;
        int calls = 0;
        sales::ReclaimSlicing slicing;
        slicing.afterPlan = [&](const sales::ReclaimOutcome &plan) { planned = plan.plannedScopes; };
        slicing.afterScope = [&](const sales::ReclaimOutcome &soFar) {
            if (++calls == planned && c.letGoAtPause == 0) {
                EXPECT_EQ(soFar.scopes, planned) << "each kept without him";
                letGo();
            }
        };
        QElapsedTimer t;
        t.start();
        const sales::ReclaimOutcome outcome = sales::ReclaimNonMemberPoints(90, slicing);
        const qint64 took = t.elapsed();
        holder.exec("ROLLBACK");

        EXPECT_GE(view.pauses, c.letGoAtPause) << "waited for through that many";
        EXPECT_EQ(itsWhenLetGo, itsBefore) << "passed over while held";
        EXPECT_EQ(othersWhenLetGo, QByteArray("0")) << "the rest done meanwhile";
        EXPECT_TRUE(outcome.done) << outcome.error.toStdString();
        EXPECT_LT(took, 30000) << "done once let go, not at the end of the usual wait";
        EXPECT_EQ(outcome.sales, candidates);
        EXPECT_EQ(outcome.scopes, planned) << "a part kept later is no scope more";
        EXPECT_GE(calls, planned) << "each part told when kept";
        EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
        EXPECT_EQ(db.value(left + c.itsOwn), QByteArray("0"));
        EXPECT_TRUE(reclaimEnd() == reference) << "the end of one scope";
        expectConsistent(everyone);
    }
}

// The run reads whose points go once, before its first scope: a guest who
// becomes a member after that keeps his points, as each scope asks again
// under its lock of him.
TEST_F(PointReclaimCuts, AGuestWhoBecomesAMemberDuringTheRunKeepsHisPoints)
{
    const int joining = guests.back();
    exec("UPDATE t_customer SET hid = 'M-1' WHERE code = " + n(joining));
    const ReclaimEnd reference = oneScopeReclaim(kCutoff);
    exec("UPDATE t_customer SET hid = '' WHERE code = " + n(joining));
    const QByteArray hisSales = "SELECT GROUP_CONCAT(CONCAT_WS('/', code, spoint, rpoint) ORDER BY code) FROM t_sale "
                                "WHERE c_customer = " + n(joining);
    const QByteArray before = db.value(hisSales);
    ASSERT_NE(db.value("SELECT COUNT(*) FROM t_sale WHERE spoint <> 0 AND mdate < '" + kCutoff
                       + "' AND c_customer = " + n(joining)),
              QByteArray("0"));

    sales::ReclaimSlicing slicing;
    slicing.sales = 3;
    int planned = -1;
    slicing.afterPlan = [&](const sales::ReclaimOutcome &plan) {
        planned = plan.plannedSales;
        EXPECT_GT(plan.plannedScopes, 1);
        EXPECT_EQ(plan.scopes, 0);
    };
    slicing.afterScope = [&](const sales::ReclaimOutcome &soFar) {
        if (soFar.scopes == 1)
            exec("UPDATE t_customer SET hid = 'M-1' WHERE code = " + n(joining));
    };
    const sales::ReclaimOutcome outcome = sales::ReclaimNonMemberPoints(90, slicing);
    EXPECT_EQ(planned, candidates) << "his sales were in the plan";
    EXPECT_TRUE(outcome.done) << outcome.error.toStdString();
    EXPECT_EQ(db.value(hisSales), before) << "his points stay";
    EXPECT_TRUE(reclaimEnd() == reference) << "the end of one scope with him a member";
    expectConsistent(everyone);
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

// The reclaim and a payment as two tills: between two scopes of the run it
// holds no row of the store, so a till of the store pays there at once
// while the run is on its way, its first scope kept and its fourth still
// to come. Were the store kept locked across scopes, the payment's lock
// wait would end in seconds and it would be refused.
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
    fixServerNow("2009-06-30 10:00:00");

    QStringList paid;
    QByteArray firstLeft, fourthLeft;
    sales::ReclaimSlicing slicing;
    slicing.afterScope = [&](const sales::ReclaimOutcome &soFar) {
        if (soFar.scopes != 1)
            return;
        TillProcess pay(db.name(), {"pay", QString::number(order)}, 5, kGangnam);
        paid = pay.lines();
        firstLeft = db.value("SELECT COUNT(*) FROM t_sale WHERE c_customer = " + n(guests.front())
                             + " AND spoint <> 0");
        fourthLeft = db.value("SELECT COUNT(*) FROM t_sale WHERE c_customer = " + n(guests.back())
                              + " AND spoint <> 0");
    };
    const sales::ReclaimOutcome outcome = sales::ReclaimNonMemberPoints(90, slicing);

    EXPECT_TRUE(paid.contains(QStringLiteral("saved stored"))) << paid.join('|').toStdString();
    EXPECT_TRUE(paid.filter(QRegularExpression(QStringLiteral("^box "))).isEmpty()) << paid.join('|').toStdString();
    EXPECT_EQ(firstLeft, QByteArray("0")) << "the first scope is kept";
    EXPECT_EQ(fourthLeft, QByteArray::number(kPerGuest)) << "the fourth is not yet";
    EXPECT_TRUE(outcome.done) << outcome.error.toStdString();
    EXPECT_EQ(outcome.sales, 4 * sales::kReclaimScopeSales);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_sale WHERE spoint <> 0 AND c_customer <> " + n(kMember)),
              QByteArray("0"));
    expectConsistent(db.value("SELECT GROUP_CONCAT(code) FROM t_customer"));
}

// Another program holds a guest of 강남점 while the reclaim runs, on its
// own connection as the reclaim and a till of 강남점 have theirs. The
// reclaim's scopes pass over him at once, so the rest of 강남점 and the
// other stores are done while he is held, and then it waits for him
// holding no store: the till, paying a member meanwhile, is paid and is
// never seen waiting behind the reclaim while the reclaim waits (a scope
// that waited for him with the store locked kept the till behind it). Let
// go, he is taken too, and the run ends where one scope would.
TEST_F(PointReclaim, AGuestHeldElsewhereKeepsNoTillOfHisStoreWaiting)
{
    g_dORate = 0.06;
    g_dCRate = 0.04;
    g_dNCRate = 0.02;
    addPurchase(kGangnam, "2009-01-01", 100000);
    for (const int guest : addGuests(3)) {
        addSale(kGangnam, guest, "2009-01-10", 0, 20, 5);
        addSale(kMapo, guest, "2009-01-11", 0, 15, 5);
        addSale(kHaeundae, guest, "2009-01-12", 0, 10, 5);
    }
    addSale(kGangnam, kGuest, "2009-01-13", 0, 30, 5);
    addSale(kMapo, kGuest, "2009-01-14", 0, 25, 5);
    const int order = addSale(kGangnam, kMember, "2009-03-12", 0, 0, 0);
    exec("INSERT INTO t_saledetail (mtime, c_sale, c_product, sprice, qnt, mamount) VALUES ('12:00:00', " + n(order)
         + ", 1, 1000, 1, 1000)");
    exec("UPDATE t_customer c SET actualpoint = (SELECT IFNULL(SUM(s.spoint - s.upoint), 0) FROM t_sale s WHERE "
         "s.c_customer = c.code)");
    // The payment's own rows left out: the reference knows nothing of it.
    const auto withoutThePayment = [&](ReclaimEnd end) {
        end.sales.removeIf([&](const QList<QByteArray> &row) { return row.value(0) == n(order); });
        end.balances.removeIf([](const QList<QByteArray> &row) { return row.value(0) == n(kMember); });
        end.accounts.clear(); // each checked against its rows below
        return end;
    };
    const ReclaimEnd reference = withoutThePayment(oneScopeReclaim(kCutoff));
    const QByteArray othersLeft = "SELECT COUNT(*) FROM t_sale WHERE spoint <> 0 AND c_customer NOT IN (" + n(kMember)
                                  + ", " + n(kGuest) + ")";

    ASSERT_TRUE(db.exec("START TRANSACTION"));
    ASSERT_FALSE(db.rows("SELECT code FROM t_customer WHERE code = " + n(kGuest) + " FOR UPDATE").isEmpty());
    // Any session of the database kept waiting behind one that waits: the
    // till behind the reclaim (ours holds the guest and waits for nothing).
    WaitingHolderWatch keptBehind(db.name(), 0);
    TillProcess reclaim(db.name(), {"reclaim", "90"}, 0, kGangnam);
    // It waits for the held guest, a back-office second at a time.
    const bool reclaimWaits = tillWaits(db, kGuestsWait, reclaim);
    const QByteArray leftWhileHeld = db.value(othersLeft);
    const int looksFrom = keptBehind.looks();
    TillProcess pay(db.name(), {"pay", QString::number(order)}, 0, kGangnam);
    QElapsedTimer t;
    t.start();
    while (reclaimWaits && (pay.running() || keptBehind.looks() <= looksFrom) && t.elapsed() < 20000)
        QThread::msleep(5);
    const bool paidWhileHeld = !pay.running();
    keptBehind.stop();
    ASSERT_TRUE(db.exec("ROLLBACK"));
    ASSERT_TRUE(reclaimWaits) << reclaim.lines().join('|').toStdString();

    EXPECT_EQ(leftWhileHeld, QByteArray("0")) << "the others' points taken while he was held";
    EXPECT_TRUE(paidWhileHeld) << "the till waited for the holder, behind the reclaim";
    EXPECT_EQ(pay.saved(), "stored") << pay.lines().join('|').toStdString();
    EXPECT_TRUE(pay.boxes().isEmpty()) << pay.lines().join('|').toStdString();
    EXPECT_GT(keptBehind.looks(), looksFrom) << keptBehind.what().toStdString();
    EXPECT_EQ(keptBehind.sightings(), 0) << "the till waited behind the reclaim's own wait: "
                                         << keptBehind.what().toStdString();
    EXPECT_EQ(reclaim.starting("reclaimed "), QStringList{"11 "}) << reclaim.lines().join('|').toStdString();
    EXPECT_TRUE(reclaim.boxes().isEmpty()) << reclaim.lines().join('|').toStdString();
    EXPECT_TRUE(withoutThePayment(reclaimEnd()) == reference) << "the end of one scope";
    expectConsistent(db.value("SELECT GROUP_CONCAT(code) FROM t_customer"));
}

// Twenty guests of 강남점 held by another program, five in each of its
// scopes, while three tills of 강남점 pay member orders one after another:
// the reclaim passes over them and waits for them only when it holds no
// store, so no till is ever seen waiting behind the reclaim while the
// reclaim waits itself (a scope that waited for each with the store locked
// kept the tills behind it all that while). The holder lets go once the
// tills have paid on while the reclaim waited for him: the run is done,
// where one scope would end.
TEST_F(PointReclaim, TwentyGuestsHeldElsewhereKeepTheStoresTillsWaitingAFewSecondsAtMost)
{
    constexpr int kGuests = 40;
    constexpr int kTills = 3;
    constexpr int kOrdersEach = 1000;
    constexpr int kPaidWhileItWaits = 5; // each till's payments while the reclaim waits
    g_dORate = 0.06;
    g_dCRate = 0.04;
    g_dNCRate = 0.02;
    addPurchase(kGangnam, "2009-01-01", 10000000);
    const std::vector<int> guests = addGuests(kGuests);
    QByteArray sql = "INSERT INTO t_sale (mdate, mtime, c_office, c_customer, spoint, vpoint) VALUES ";
    for (std::size_t g = 0; g < guests.size(); ++g)
        sql += QByteArray(g ? "," : "") + "('2009-01-10', '12:00:00', " + n(kGangnam) + ", " + n(guests[g])
               + ", 20, 5), ('2009-01-11', '12:00:00', " + n(kGangnam) + ", " + n(guests[g]) + ", 20, 5)";
    exec(sql);
    exec("UPDATE t_customer c SET actualpoint = (SELECT IFNULL(SUM(s.spoint - s.upoint), 0) FROM t_sale s WHERE "
         "s.c_customer = c.code)");
    QByteArray heldList;
    for (std::size_t g = 1; g < guests.size(); g += 2)
        heldList += (heldList.isEmpty() ? "" : ",") + n(guests[g]);
    const int firstOrder = addOrders(kGangnam, kMember, kTills * kOrdersEach);
    exec("CREATE TABLE tills_stop (n INT) ENGINE=InnoDB");
    const ReclaimEnd reference = withoutThePayments(oneScopeReclaim(kCutoff), firstOrder, {kMember});
    const QByteArray heldSales = "SELECT GROUP_CONCAT(CONCAT_WS('/', code, spoint, rpoint) ORDER BY code) FROM t_sale "
                                 "WHERE c_customer IN (" + heldList + ")";
    const QByteArray heldBefore = db.value(heldSales);

    TestDatabase holder(db, TestDatabase::Session{});
    ASSERT_TRUE(holder.exec("START TRANSACTION"));
    // One by one: a statement over the list scans the small table and, at
    // REPEATABLE READ, locks every customer, the members too.
    for (std::size_t g = 1; g < guests.size(); g += 2)
        ASSERT_FALSE(holder.rows("SELECT code FROM t_customer WHERE code = " + n(guests[g]) + " FOR UPDATE").isEmpty());
    std::vector<std::unique_ptr<TillProcess>> tills;
    for (int i = 0; i < kTills; ++i) {
        const int first = firstOrder + i * kOrdersEach;
        tills.push_back(std::make_unique<TillProcess>(
            db.name(), QStringList{"pays", QString::number(first), QString::number(first + kOrdersEach - 1)}, 0,
            kGangnam));
    }
    auto paidBy = [&](TestDatabase &on, int i) {
        const int first = firstOrder + i * kOrdersEach;
        return on.value("SELECT COUNT(*) FROM t_sale WHERE mcash <> 0 AND code BETWEEN " + n(first) + " AND "
                        + n(first + kOrdersEach - 1))
            .toInt();
    };
    // Every till pays by the time the run begins.
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kTills; ++i)
        while (paidBy(db, i) == 0 && tills[i]->running() && t.elapsed() < 60000)
            QThread::msleep(5);
    // Whether a till waits behind the reclaim while the reclaim waits, at
    // every turn, from now until the run has ended.
    WaitingHolderWatch keptBehind(db.name(), g_oMySQL[0]->thread_id());
    // The holder lets go once the reclaim waits for the guests, every till
    // has paid a few more meanwhile, and the watch has looked again (or
    // after a generous limit).
    std::atomic<bool> over{false};
    bool sawWait = false;
    bool paidWhileItWaited = false;
    QByteArray heldWhileItWaited;
    std::thread letGo([&] {
        TestDatabase watcher(db, TestDatabase::Session{});
        sawWait = waitsFor(watcher, kGuestsWait, over);
        heldWhileItWaited = watcher.value(heldSales);
        std::vector<int> before;
        for (int i = 0; i < kTills; ++i)
            before.push_back(paidBy(watcher, i));
        const int looksBefore = keptBehind.looks();
        QElapsedTimer looking;
        looking.start();
        while (sawWait && !paidWhileItWaited && !over && looking.elapsed() < 60000) {
            paidWhileItWaited = keptBehind.looks() > looksBefore;
            for (int i = 0; i < kTills; ++i)
                paidWhileItWaited = paidWhileItWaited && paidBy(watcher, i) >= before[std::size_t(i)] + kPaidWhileItWaits;
            QThread::msleep(5);
        }
        holder.exec("ROLLBACK");
    });
    sales::ReclaimSlicing slicing;
    slicing.sales = 20; // ten guests a scope, five of them held
    int planned = 0;
    slicing.afterPlan = [&](const sales::ReclaimOutcome &plan) { planned = plan.plannedScopes; };
    const sales::ReclaimOutcome outcome = sales::ReclaimNonMemberPoints(90, slicing);
    keptBehind.stop();
    over = true;
    letGo.join();
    std::vector<int> paidDuringTheRun;
    for (int i = 0; i < kTills; ++i)
        paidDuringTheRun.push_back(paidBy(db, i));
    exec("INSERT INTO tills_stop VALUES (1)");

    EXPECT_TRUE(sawWait) << "it waited for the held guests";
    EXPECT_EQ(heldWhileItWaited, heldBefore) << "the held guests' sales as they were meanwhile";
    EXPECT_TRUE(paidWhileItWaited) << "the tills paid on while it waited";
    for (int i = 0; i < kTills; ++i) {
        SCOPED_TRACE("till " + std::to_string(i));
        const QStringList lines = tills[i]->lines();
        EXPECT_TRUE(tills[i]->boxes().isEmpty()) << lines.join('|').toStdString();
        EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^saved "))).size(),
                  lines.count(QStringLiteral("saved stored")))
            << "every payment stored";
        EXPECT_LT(paidDuringTheRun[i], kOrdersEach) << "the till paid throughout the run";
    }
    EXPECT_GT(keptBehind.looks(), 0) << keptBehind.what().toStdString();
    EXPECT_EQ(keptBehind.sightings(), 0) << "a till waited behind the reclaim's own wait: "
                                         << keptBehind.what().toStdString();
    EXPECT_TRUE(outcome.done) << outcome.error.toStdString();
    EXPECT_EQ(outcome.scopes, planned) << "each scope counted once";
    EXPECT_EQ(outcome.sales, 2 * kGuests) << "every guest's two sales";
    EXPECT_TRUE(withoutThePayments(reclaimEnd(), firstOrder, {kMember}) == reference) << "where one scope would end";
    expectConsistent(db.value("SELECT GROUP_CONCAT(code) FROM t_customer"));
}

// A till re-confirming an old sale, or another program, holds one of a
// guest's old sales of 강남점 while the reclaim runs: its scope passes over
// that sale at once and is kept with the rest, and the sale is waited for
// holding no store. A till of 강남점 pays member orders meanwhile at its
// pace: counted against a till of 마포점 paying alike, at least three
// quarters of what it paid against that till in the slowest of six quiet
// phases around the run, and none of its payments is ever seen waiting
// behind the reclaim while the reclaim waits. Let go, the sale is taken
// and the run ends where one scope would.
TEST_F(PointReclaim, ASaleHeldElsewhereIsPassedOverWhileTheStoresTillsKeepTheirPace)
{
    constexpr int kOrdersEach = 3000;
    constexpr int kCounted = 50; // the other store's payments that make a quiet phase (the wait: twice as many)
    g_dORate = 0.06;
    g_dCRate = 0.04;
    g_dNCRate = 0.02;
    addPurchase(kGangnam, "2009-01-01", 10000000);
    addPurchase(kMapo, "2009-01-01", 10000000);
    const std::vector<int> guests = addGuests(3);
    const int held = addSale(kGangnam, guests[0], "2009-01-10", 0, 20, 5);
    addSale(kGangnam, guests[0], "2009-01-11", 0, 15, 5);
    addSale(kGangnam, guests[1], "2009-01-12", 0, 10, 5);
    addSale(kGangnam, guests[2], "2009-01-13", 0, 30, 5);
    addSale(kHaeundae, guests[1], "2009-01-14", 0, 25, 5);
    exec("UPDATE t_customer c SET actualpoint = (SELECT IFNULL(SUM(s.spoint - s.upoint), 0) FROM t_sale s WHERE "
         "s.c_customer = c.code)");
    // 마포점's till pays a member of its own: the two tills share no row.
    exec("INSERT INTO t_customer (mcode, hid, name, actualpoint) VALUES ('M5', 'H5', '" + k("이서연") + "', 0)");
    const int otherMember = lastCode("t_customer");
    const int stores[] = {kGangnam, kMapo};
    const int firstOrder = addOrders(kGangnam, kMember, kOrdersEach);
    addOrders(kMapo, otherMember, kOrdersEach);
    exec("CREATE TABLE tills_stop (n INT) ENGINE=InnoDB");
    const ReclaimEnd reference = withoutThePayments(oneScopeReclaim(kCutoff), firstOrder, {kMember, otherMember});
    fixServerNow("2009-06-30 10:00:00");
    const QByteArray heldSale = "SELECT CONCAT_WS('/', spoint, rpoint) FROM t_sale WHERE code = " + n(held);
    const QByteArray heldBefore = db.value(heldSale);
    const QByteArray othersLeft = "SELECT COUNT(*) FROM t_sale WHERE spoint <> 0 AND code < " + n(firstOrder)
                                  + " AND code <> " + n(held);

    std::unique_ptr<TillProcess> tills[2];
    for (int till = 0; till < 2; ++till) {
        const int first = firstOrder + till * kOrdersEach;
        tills[till] = std::make_unique<TillProcess>(
            db.name(), QStringList{"pays", QString::number(first), QString::number(first + kOrdersEach - 1)}, 0,
            stores[till]);
    }
    struct Paid {
        int gangnam = -1, mapo = -1;
    };
    const auto paid = [&] {
        const QList<QByteArray> row =
            db.rows("SELECT SUM(c_office = " + n(kGangnam) + "), SUM(c_office = " + n(kMapo)
                    + ") FROM t_sale WHERE mcash <> 0 AND code >= " + n(firstOrder))
                .value(0);
        return Paid{row.value(0).toInt(), row.value(1).toInt()};
    };
    // Both pay before anything is counted. A quiet phase lasts until
    // 마포점's till has paid kCounted more; three come before the reclaim and
    // three after it, and the slowest of them is the pace to keep: how two
    // tills share a busy machine drifts by itself.
    QElapsedTimer t;
    t.start();
    Paid start;
    while ((start = paid()).gangnam == 0 || start.mapo == 0) {
        ASSERT_TRUE(tills[0]->running() && tills[1]->running() && t.elapsed() < 60000);
        QThread::msleep(5);
    }
    // Whether a till waits behind the reclaim while the reclaim waits, at
    // every turn: looking from the first quiet phase to the last, so that
    // its own reads of the server weigh on every phase alike.
    WaitingHolderWatch keptBehind(db.name(), g_oMySQL[0]->thread_id());
    std::vector<Paid> quiet;
    const auto quietPhases = [&] {
        for (int phase = 0; phase < 3; ++phase) {
            const Paid from = paid();
            Paid to;
            while ((to = paid()).mapo < from.mapo + kCounted && tills[1]->running() && t.elapsed() < 300000)
                QThread::msleep(5);
            quiet.push_back({to.gangnam - from.gangnam, to.mapo - from.mapo});
        }
    };
    quietPhases();

    TestDatabase holder(db, TestDatabase::Session{});
    ASSERT_TRUE(holder.exec("START TRANSACTION"));
    ASSERT_FALSE(holder.rows("SELECT code FROM t_sale WHERE code = " + n(held) + " FOR UPDATE").isEmpty());
    // Each pause comes after a slice of the reclaim's wait for the sale ran
    // out: the first begins the phase counted, the holder lets go once
    // 마포점's till has paid 2 * kCounted more and the watch has looked
    // meanwhile (or after many slices).
    int looksFrom = 0;
    Paid waitFrom, waitTo;
    QByteArray heldWhileItWaited, othersWhileItWaited;
    bool letGo = false;
    LetGoAtPause view;
    view.each = [&](int pauses) {
        if (pauses == 1) {
            looksFrom = keptBehind.looks();
            waitFrom = paid();
            heldWhileItWaited = db.value(heldSale);
            othersWhileItWaited = db.value(othersLeft);
        } else if (!letGo && (((waitTo = paid()).mapo >= waitFrom.mapo + 2 * kCounted
                                && keptBehind.looks() > looksFrom)
                               || pauses >= 40)) {
            letGo = true;
            holder.exec("ROLLBACK");
        }
    };
    int planned = 0;
    sales::ReclaimSlicing slicing;
    slicing.afterPlan = [&](const sales::ReclaimOutcome &plan) { planned = plan.plannedScopes; };
    const sales::ReclaimOutcome outcome = sales::ReclaimNonMemberPoints(90, slicing);
    holder.exec("ROLLBACK");
    quietPhases();
    keptBehind.stop();
    exec("INSERT INTO tills_stop VALUES (1)");

    ASSERT_TRUE(letGo) << "it waited for the sale, " << view.pauses << " pauses";
    EXPECT_EQ(heldWhileItWaited, heldBefore) << "the held sale as it was meanwhile";
    EXPECT_EQ(othersWhileItWaited, QByteArray("0")) << "the rest of its scope taken meanwhile";
    ASSERT_EQ(quiet.size(), 6u);
    const Paid slowest = *std::min_element(quiet.begin(), quiet.end(), [](const Paid &a, const Paid &b) {
        return qint64(a.gangnam) * b.mapo < qint64(b.gangnam) * a.mapo;
    });
    ASSERT_GE(slowest.mapo, kCounted);
    const int waitGangnam = waitTo.gangnam - waitFrom.gangnam;
    const int waitMapo = waitTo.mapo - waitFrom.mapo;
    EXPECT_GE(waitMapo, 2 * kCounted) << "let go after that many";
    EXPECT_GE(4 * qint64(waitGangnam) * slowest.mapo, 3 * qint64(slowest.gangnam) * waitMapo)
        << "강남점 paid " << waitGangnam << " to 마포점's " << waitMapo << " while it waited, " << slowest.gangnam
        << " to " << slowest.mapo << " in the slowest quiet phase";
    for (int till = 0; till < 2; ++till) {
        SCOPED_TRACE("till of store " + std::to_string(stores[till]));
        const QStringList lines = tills[till]->lines();
        EXPECT_TRUE(tills[till]->boxes().isEmpty()) << lines.join('|').toStdString();
        EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^(exit|raised) "))).isEmpty())
            << lines.join('|').toStdString();
        EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^saved "))).size(),
                  lines.count(QStringLiteral("saved stored")))
            << "every payment stored";
    }
    EXPECT_GT(keptBehind.looks(), 0) << keptBehind.what().toStdString();
    EXPECT_EQ(keptBehind.sightings(), 0) << "a till waited behind the reclaim's own wait: "
                                         << keptBehind.what().toStdString();
    EXPECT_LT(paid().gangnam, kOrdersEach) << "the till paid throughout";
    EXPECT_TRUE(outcome.done) << outcome.error.toStdString();
    EXPECT_EQ(outcome.sales, 5);
    EXPECT_EQ(outcome.scopes, planned) << "each scope counted once";
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_TRUE(withoutThePayments(reclaimEnd(), firstOrder, {kMember, otherMember}) == reference)
        << "where one scope would end";
    expectConsistent(db.value("SELECT GROUP_CONCAT(code) FROM t_customer"));
}

// Another session holds 강남점's own row while the run goes on in thousands
// of one-sale scopes of that store: now and then, about a second in every
// three and a half, as a till's payment holds it, or throughout. Each hold
// met now and then is waited for the usual wait (short here) from when it
// is met, however long ago the first was: the run is done, nothing left.
// Held throughout, the run ends within about the usual wait, the store's
// sales as they were.
TEST_F(PointReclaim, AStoresRowHeldNowAndThenStopsNothingAndHeldThroughoutEndsTheRun)
{
    constexpr int kGuests = 4;
    constexpr int kEach = 500;
    constexpr int kSales = kGuests * kEach;
    fixServerNow("2009-06-30 10:00:00");
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 2"));
    const std::vector<int> guests = addGuests(kGuests);
    for (const int guest : guests) {
        QByteArray sql = "INSERT INTO t_sale (mdate, mtime, c_office, c_customer, spoint, vpoint) VALUES ";
        for (int m = 0; m < kEach; ++m)
            sql += QByteArray(m ? "," : "") + "('2009-01-" + n(10 + m % 20) + "', '12:00:00', " + n(kGangnam) + ", "
                   + n(guest) + ", 2, 1)";
        exec(sql);
    }
    exec("UPDATE t_customer c SET actualpoint = (SELECT IFNULL(SUM(s.spoint - s.upoint), 0) FROM t_sale s WHERE "
         "s.c_customer = c.code)");
    const QByteArray storeRow = "SELECT code FROM office WHERE code = " + n(kGangnam) + " FOR UPDATE";
    const QByteArray left = "SELECT COUNT(*) FROM t_sale WHERE spoint <> 0";
    const QByteArray everyone = db.value("SELECT GROUP_CONCAT(code) FROM t_customer");

    const struct {
        const char *name;
        int holds; // met now and then, each a second or so; 0: held throughout
    } cases[] = {
        {"held throughout", 0},
        {"held a second in every three and a half, three times", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(db.value(left), n(kSales));
        boxes->shown.clear();
        TestDatabase holder(db, TestDatabase::Session{});
        if (c.holds == 0) {
            ASSERT_TRUE(holder.exec("START TRANSACTION"));
            ASSERT_FALSE(holder.rows(storeRow).isEmpty());
        }
        // The run asks for hold i once a share of its scopes is kept, and
        // goes on once the holder has the row: its next scope meets it. The
        // holder keeps each until the run, its scope's back-office second
        // over, says that it waits, and a second at least; it takes the
        // next three and a half seconds after the last.
        std::atomic<int> asked{0}, taken{0}, waits{0}, met{0};
        std::atomic<bool> over{false};
        std::thread holding;
        if (c.holds > 0)
            holding = std::thread([&] {
                QElapsedTimer since;
                for (int i = 1; i <= c.holds; ++i) {
                    while (!over && (asked < i || (since.isValid() && since.elapsed() < 3500)))
                        QThread::msleep(5);
                    if (over || !holder.exec("START TRANSACTION") || holder.rows(storeRow).isEmpty())
                        break;
                    since.start();
                    const int waitsBefore = waits;
                    taken = i;
                    while (!over && waits == waitsBefore)
                        QThread::msleep(5);
                    if (waits > waitsBefore)
                        ++met;
                    while (!over && since.elapsed() < 1000)
                        QThread::msleep(5);
                    holder.exec("ROLLBACK");
                }
                taken = c.holds; // whatever came of it, the run goes on
            });
        int planned = 0;
        sales::ReclaimSlicing slicing;
        slicing.sales = 1;
        slicing.afterPlan = [&](const sales::ReclaimOutcome &plan) { planned = plan.plannedScopes; };
        slicing.waiting = [&](bool waiting, const sales::ReclaimOutcome &) { waits += waiting ? 1 : 0; };
        slicing.afterScope = [&](const sales::ReclaimOutcome &soFar) {
            const int i = asked + 1;
            if (i > c.holds || soFar.scopes < planned * i / (c.holds + 1))
                return;
            asked = i;
            QElapsedTimer t;
            t.start();
            while (taken < i && t.elapsed() < 60000)
                QThread::msleep(5);
        };
        QElapsedTimer t;
        t.start();
        const sales::ReclaimOutcome outcome = sales::ReclaimNonMemberPoints(90, slicing);
        const qint64 took = t.elapsed();
        over = true;
        if (holding.joinable())
            holding.join();
        holder.exec("ROLLBACK");

        EXPECT_EQ(planned, kSales) << "a scope a sale";
        EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
        expectConsistent(everyone);
        if (c.holds == 0) {
            EXPECT_FALSE(outcome.done);
            EXPECT_EQ(outcome.error, LockConflictText());
            EXPECT_EQ(outcome.sales, 0);
            EXPECT_EQ(db.value(left), n(kSales)) << "its sales as they were";
            EXPECT_GE(took, 1900) << "the holder waited for the usual wait";
            EXPECT_LT(took, 12000) << "and about no longer";
        } else {
            EXPECT_EQ(met, c.holds) << "each hold met: the run waited for it";
            EXPECT_TRUE(outcome.done) << outcome.error.toStdString() << ", " << outcome.scopes << " scopes kept";
            EXPECT_EQ(outcome.sales, kSales);
            EXPECT_EQ(outcome.scopes, planned) << "each scope counted once";
            EXPECT_EQ(db.value(left), QByteArray("0")) << "nothing left";
        }
    }
}
