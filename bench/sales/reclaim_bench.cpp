// The point reclaim over one store with 1,000,000 sales (the one-store data
// of saledata.h: 100,000 customers, every other one a non-member, so half
// the sales lose their points) while a till of that store pays, again and
// again, on a connection of its own.
//
//   reclaim        the time of ReclaimNonMemberPoints over everything
//   plan           of which its plan: the candidate sales read a range of
//                  sale codes at a time, before the first scope
//   till payment   a till of the store, a workstation of its own
//                  (benchtill.h): a new order for the next customer (a
//                  non-member whose sales are reclaimed, then a member, in
//                  turn), then its payment through the program's own
//                  payment (payment::SaveReceipt: store, customer and sale
//                  locked, the sale written, the server moving the store's
//                  account, the balance and the point log, the commit),
//                  timed from its first statement to its commit. Paid in
//                  turn in cash and with points, so the members pay with
//                  their points (the balance read again under the locks)
//                  and the guests, whose points the reclaim takes
//                  meanwhile, in cash. Before the reclaim (the till alone)
//                  and while it runs; goal: the longest while it runs < 1 s,
//                  the points payments included.
//
// Then the data is set back and the reclaim runs once more while another
// program holds what a busy chain's tills hold: a guest (one the till never
// pays) and an old sale of another guest, each for 5 s from the first scope
// on, and the store's own row a second in every 3.5 s (as a payment holds
// it) until the run ends. Printed beside the quiet run: how the run ended,
// how often it waited, and the till's pace (payments a second) and times.
// Goals: the run ends done, and the till's longest payment stays within the
// quiet run's goal and one burst more (< 2 s): a payment that comes while a
// burst holds the store's row waits for it (1 s at most), as it would for
// a till paying there, but never for the guest or the sale the reclaim
// waits for meanwhile, as the reclaim holds no store while it waits.
//
// Server settings as bench/database (VDZ_BENCH_DB_HOST, _PORT, _USER,
// _PASSWORD); VDZ_BENCH_DB_NAME names a database this bench makes afresh
// with the schema (default vdz_reclaimbench) and drops at the end unless
// VDZ_BENCH_KEEP_DB is set; with VDZ_BENCH_REUSE_DB set, a database kept
// from an earlier run is set back and used again.
#include "bench/sales/benchtill.h"
#include "bench/sales/saledata.h"
#include "bench/support/benchdb.h"
#include "bench/support/benchrounds.h"
#include "common/appstate.h"
#include "database/modmysqlfunc.h"
#include "sales/pointledger.h"
#include "sales/points.h"

#include <QCoreApplication>
#include <QDate>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace salebench;
using Clock = std::chrono::steady_clock;

constexpr int kDays = 90; // the branch's reclaim days in the data

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The till of the store: a customer in turn (a non-member, then a member)
// from the sales' own sequence, one line of the store's first product.
benchtill::Plan tillPlan()
{
    benchtill::Plan plan;
    plan.store = kStore;
    plan.branch = 2;
    plan.product = 2;
    plan.price = 15000;
    plan.firstCustomer = 2;
    plan.customerStep = 7919;
    plan.customerSpan = kCustomers;
    plan.pauseMs = 10; // the next customer comes up
    return plan;
}

// The store bought points enough to grant on every member sale the till
// pays, beyond what its million sales granted (once; a database kept from
// an earlier run has them), and its account is checked to cover them: a
// till refused for want of points would time nothing.
bool storeCanGrant()
{
    constexpr double kBought = 1e11;
    return ExecSQL(QStringLiteral("INSERT INTO t_point (mdate, mtime, c_office, spoint, bigo) SELECT '2008-03-12', "
                                  "'09:00:00', %1, 0, 'bench till' FROM DUAL WHERE NOT EXISTS (SELECT 1 "
                                  "FROM t_point WHERE bigo = 'bench till')")
                       .arg(kStore))
               >= 0
           && ExecSQL(QStringLiteral("UPDATE t_point SET spoint = %1 WHERE bigo = 'bench till'")
                          .arg(kBought, 0, 'f', 0))
                  >= 0
           && GetSQLValue(QStringLiteral("SELECT COUNT(*) FROM t_point WHERE bigo = 'bench till'")) == "1"
           && GetStorePointAccount(kStore) > kBought / 2;
}

// The database as it was before a reclaim: the points reclaimed given
// back, the till's orders gone, the balances as they were.
bool setBack(MYSQL *m)
{
    const QByteArray last = num(kSales + 1);
    return benchdb::count(m, "SELECT COUNT(*) FROM t_sale WHERE code BETWEEN 2 AND " + last) == kSales
           && run(m, "DELETE FROM t_pointlog WHERE c_sale > " + last)
           && run(m, "DELETE FROM t_saledetail WHERE c_sale > " + last)
           && run(m, "DELETE FROM t_sale WHERE code > " + last)
           && run(m, "UPDATE t_sale SET spoint = rpoint, rpoint = 0 WHERE rpoint <> 0")
           && run(m, "UPDATE t_customer SET actualpoint = 0") && benchdb::salesReferToRows(m);
}

// With VDZ_BENCH_REUSE_DB set, a database kept by an earlier run
// (VDZ_BENCH_KEEP_DB) as it was before that run.
bool reusable()
{
    if (qEnvironmentVariableIsEmpty("VDZ_BENCH_REUSE_DB"))
        return false;
    const benchdb::Settings &s = settings();
    MYSQL *m = benchdb::connectBare(s, "utf8mb4", s.db);
    const bool ok = setBack(m);
    mysql_close(m);
    return ok && DBInit(s.host, s.user, s.password, s.db, QString(), false, s.port);
}

// The quiet run's goal for the till's longest payment; the held run's adds
// one burst of the store's row (Holders::kBurstMs).
constexpr double kLongestPaymentMs = 1000;

struct Series {
    std::vector<double> ms;
    std::vector<double> withPoints; // of ms, the payments that used points
    double at(double fraction) const { return benchrounds::fractile(ms, fraction); }
    bool bothWays() const { return benchtill::paidBothWays(ms.size(), withPoints.size()); }
};

// Another program holding rows of the store on connections of its own: a
// guest and an old sale once, from hold() for kHeldMs, and the store's row
// kBurstMs in every kBurstEveryMs until the object goes.
class Holders {
public:
    static constexpr int kHeldMs = 5000;
    static constexpr int kBurstMs = 1000;
    static constexpr int kBurstEveryMs = 3500;

    // The two lowest-coded guests with sales to reclaim whose orders the
    // till, paying customers in turn, would come to only after 50,000
    // others: the first is held, an old sale of the second too.
    bool choose()
    {
        std::vector<int> turn(kCustomers, 0);
        const benchtill::Plan till = tillPlan();
        for (int n = 0; n < kCustomers; ++n)
            turn[std::size_t((qint64(n) * till.customerStep) % till.customerSpan)] = n;
        RecordsetPtr rs;
        if (OpenRecordset(rs, QStringLiteral("SELECT code FROM t_customer WHERE hid = '' ORDER BY code LIMIT 1000"))
            < 0)
            return false;
        std::vector<int> guests;
        for (; rs && !rs->Eof() && guests.size() < 2; rs->MoveNext()) {
            const int code = rs->Fields(0).toInt();
            const int index = code - till.firstCustomer;
            if (index >= 0 && index < kCustomers && turn[std::size_t(index)] >= 50000)
                guests.push_back(code);
        }
        CloseRS(rs);
        if (guests.size() < 2)
            return false;
        m_guest = guests[0];
        m_sale = GetSQLValue(QStringLiteral("SELECT MIN(code) FROM t_sale WHERE spoint <> 0 AND c_customer = ")
                             + QString::number(guests[1]))
                     .toInt();
        return m_sale > 0;
    }

    // The guest and the sale taken now, let go after kHeldMs; the store's
    // bursts begin.
    bool hold()
    {
        m_once = connect();
        m_store = connect();
        if (!run(m_once, "START TRANSACTION")
            || benchdb::count(m_once, "SELECT code FROM t_customer WHERE code = " + num(m_guest) + " FOR UPDATE")
                   != m_guest
            || benchdb::count(m_once, "SELECT code FROM t_sale WHERE code = " + num(m_sale) + " FOR UPDATE") != m_sale)
            return false;
        m_letGo = std::thread([this] {
            waitFor(std::chrono::milliseconds(kHeldMs));
            run(m_once, "ROLLBACK");
        });
        m_bursts = std::thread([this] {
            while (!m_stop) {
                const auto start = Clock::now();
                if (run(m_store, "START TRANSACTION")
                    && benchdb::count(m_store, "SELECT code FROM office WHERE code = " + num(kStore) + " FOR UPDATE")
                           == kStore)
                    ++m_held;
                waitFor(std::chrono::milliseconds(kBurstMs));
                run(m_store, "ROLLBACK");
                waitFor(std::chrono::milliseconds(kBurstEveryMs) - (Clock::now() - start));
            }
        });
        return true;
    }

    // Everything let go, the connections closed.
    void stop()
    {
        m_stop = true;
        if (m_letGo.joinable())
            m_letGo.join();
        if (m_bursts.joinable())
            m_bursts.join();
        for (MYSQL **m : {&m_once, &m_store})
            if (*m)
                mysql_close(std::exchange(*m, nullptr));
    }
    ~Holders() { stop(); }

    int guest() const { return m_guest; }
    int sale() const { return m_sale; }
    int bursts() const { return m_held; }

private:
    static MYSQL *connect() { return benchdb::connectBare(settings(), "utf8mb4", settings().db); }
    // Until the time has passed or the holders are told to stop.
    void waitFor(Clock::duration d) const
    {
        const auto until = Clock::now() + d;
        while (!m_stop && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    int m_guest = 0;
    int m_sale = 0;
    MYSQL *m_once = nullptr;
    MYSQL *m_store = nullptr;
    std::thread m_letGo, m_bursts;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_held{0};
};

// One reclaim while the till of the store pays, the holders holding from
// its first scope on when there are some.
struct Run {
    sales::ReclaimOutcome outcome;
    double reclaimMs = 0;
    double planMs = 0;
    int ranges = 0;
    int waits = 0; // the times it waited for what another held
    Series scopes;
    Series till;
    double tillSeconds = 0;
    int tillNotStored = -1;
    double pace() const { return tillSeconds > 0 ? double(till.ms.size()) / tillSeconds : 0; }
};

Run reclaimWhileTheTillPays(Holders *holders, bool *held)
{
    Run r;
    const auto tillStart = Clock::now();
    benchtill::Till till(tillPlan());
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the till at work first
    sales::ReclaimSlicing slicing;
    auto scopeStart = Clock::now();
    slicing.afterScope = [&](const sales::ReclaimOutcome &) {
        r.scopes.ms.push_back(msSince(scopeStart));
        scopeStart = Clock::now();
    };
    slicing.duringPlan = [&](int read, int) { r.ranges = read; };
    slicing.waiting = [&](bool waiting, const sales::ReclaimOutcome &) { r.waits += waiting ? 1 : 0; };
    const auto t0 = Clock::now();
    slicing.afterPlan = [&](const sales::ReclaimOutcome &) {
        r.planMs = msSince(t0);
        if (holders)
            *held = holders->hold();
        scopeStart = Clock::now();
    };
    r.outcome = sales::ReclaimNonMemberPoints(kDays, slicing);
    r.reclaimMs = msSince(t0);
    till.stop();
    r.tillSeconds = msSince(tillStart) / 1000;
    r.till.ms = till.payments(&r.tillNotStored, &r.till.withPoints);
    return r;
}

const char *ending(const sales::ReclaimOutcome &o)
{
    return o.done ? "done" : "STOPPED";
}

} // namespace

int main(int argc, char **argv)
{
    benchapp::startSignedIn();
    QCoreApplication app(argc, argv);
    settings("vdz_reclaimbench");
    if (const int till = benchtill::RunTillIfAsked(); till >= 0)
        return till;
    g_iLOfficeCode = 2;
    g_iOfficeCode = kStore;
    if (!reusable()) {
        std::fprintf(stderr, "preparing one store with %d sales...\n", kSales);
        if (!prepareOneStore() || !addOneStoreSales(0, kSales)) {
            std::fprintf(stderr, "cannot prepare the benchmark database\n");
            DBClose();
            return 1;
        }
    }
    Holders holders;
    if (!storeCanGrant() || !holders.choose()) {
        std::fprintf(stderr, "cannot give the store points to grant or find guests to hold\n");
        DBClose();
        return 1;
    }
    const QString candidates = GetSQLValue(
        QStringLiteral("SELECT CONCAT(COUNT(*), ' sales of ', COUNT(DISTINCT t_sale.c_customer), ' customers') FROM "
                       "t_sale INNER JOIN t_customer ON t_customer.code = t_sale.c_customer WHERE t_customer.hid = '' "
                       "AND t_sale.spoint <> 0"));

    Series alone;
    int aloneNotStored = -1;
    double alonePace = 0;
    {
        const auto tillStart = Clock::now();
        benchtill::Till till(tillPlan());
        while (till.ready() && till.paid() < 200)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        till.stop();
        const double seconds = msSince(tillStart) / 1000;
        alone.ms = till.payments(&aloneNotStored, &alone.withPoints);
        alonePace = seconds > 0 ? double(alone.ms.size()) / seconds : 0;
    }
    std::fprintf(stderr, "reclaiming %s...\n", qPrintable(candidates));
    const Run quiet = reclaimWhileTheTillPays(nullptr, nullptr);

    std::fprintf(stderr, "setting the data back, then reclaiming again while guest %d, sale %d and the store's row "
                         "are held...\n",
                 holders.guest(), holders.sale());
    bool held = false;
    Run busy;
    {
        MYSQL *m = benchdb::connectBare(settings(), "utf8mb4", settings().db);
        const bool back = setBack(m);
        mysql_close(m);
        if (back)
            busy = reclaimWhileTheTillPays(&holders, &held);
        else
            busy.outcome.error = QStringLiteral("the data could not be set back");
    }
    holders.stop();
    const int bursts = holders.bursts();

    const bool tillOk = aloneNotStored == 0 && quiet.tillNotStored == 0 && busy.tillNotStored == 0
                        && alone.bothWays() && quiet.till.bothWays() && busy.till.bothWays();
    if (qEnvironmentVariableIsEmpty("VDZ_BENCH_KEEP_DB"))
        ExecSQL(QStringLiteral("DROP DATABASE `") + settings().db + QLatin1Char('`'));
    DBClose();
    if (!quiet.outcome.done || !tillOk || !held) {
        std::fprintf(stderr,
                     "the reclaim, the holders or the till failed (payments not stored: %d alone, %d meanwhile, %d "
                     "while held; with points: %zu of %zu alone, %zu of %zu meanwhile, %zu of %zu while held): %s\n",
                     aloneNotStored, quiet.tillNotStored, busy.tillNotStored, alone.withPoints.size(),
                     alone.ms.size(), quiet.till.withPoints.size(), quiet.till.ms.size(),
                     busy.till.withPoints.size(), busy.till.ms.size(), qPrintable(quiet.outcome.error));
        return 1;
    }

    const double longest = quiet.till.at(1);
    const bool quietMet = longest < kLongestPaymentMs;
    const double heldGoal = kLongestPaymentMs + Holders::kBurstMs;
    const double heldLongest = busy.till.at(1);
    const bool heldMet = busy.outcome.done && heldLongest < heldGoal;
    const auto points = [](const Series &s) {
        return QStringLiteral("%1 with points: median %2 ms")
            .arg(s.withPoints.size())
            .arg(benchrounds::fractile(s.withPoints, 0.5), 0, 'f', 1);
    };
    std::printf("\nthe point reclaim over one store with %d sales (%d customers), the till of that store paying:\n",
                kSales, kCustomers);
    std::printf("  reclaim         %8.1f s   %d sales' points taken, %d balances refreshed, %d scopes\n",
                quiet.reclaimMs / 1000, quiet.outcome.sales, quiet.outcome.customers, quiet.outcome.scopes);
    std::printf("  plan            %8.1f s   %d ranges of %d sale codes read, %d scopes of %d sales planned\n",
                quiet.planMs / 1000, quiet.ranges, sales::kReclaimPlanCodes, quiet.outcome.plannedScopes,
                quiet.outcome.plannedSales);
    std::printf("  one scope       median %6.1f  max %7.1f ms\n", quiet.scopes.at(0.5), quiet.scopes.at(1));
    std::printf("  till alone      median %6.1f  max %7.1f ms  (%zu payments, %s; %.1f a second)\n", alone.at(0.5),
                alone.at(1), alone.ms.size(), qPrintable(points(alone)), alonePace);
    std::printf("  till meanwhile  median %6.1f  max %7.1f ms  (%zu payments, %s; %.1f a second; goal: max < %.0f ms) "
                "%s\n",
                quiet.till.at(0.5), longest, quiet.till.ms.size(), qPrintable(points(quiet.till)), quiet.pace(),
                kLongestPaymentMs, quietMet ? "met" : "NOT MET");
    std::printf("\nonce more, guest %d and sale %d held %d s from the first scope, the store's row %d ms in every "
                "%d ms (%d times):\n",
                holders.guest(), holders.sale(), Holders::kHeldMs / 1000, Holders::kBurstMs, Holders::kBurstEveryMs,
                bursts);
    std::printf("  reclaim         %8.1f s   %s%s%s, %d of %d sales' points taken, %d of %d scopes, waited %d "
                "times (quiet: %.1f s, %s, waited %d times; goal: done)\n",
                busy.reclaimMs / 1000, ending(busy.outcome), busy.outcome.error.isEmpty() ? "" : ": ",
                qPrintable(busy.outcome.error), busy.outcome.sales, busy.outcome.plannedSales, busy.outcome.scopes,
                busy.outcome.plannedScopes, busy.waits, quiet.reclaimMs / 1000, ending(quiet.outcome), quiet.waits);
    std::printf("  till meanwhile  median %6.1f  max %7.1f ms  (%zu payments, %s; %.1f a second, quiet run: %.1f; "
                "goal: max < %.0f ms, the quiet run's and one burst) %s\n",
                busy.till.at(0.5), heldLongest, busy.till.ms.size(), qPrintable(points(busy.till)), busy.pace(),
                quiet.pace(), heldGoal, heldMet ? "met" : "NOT MET");
    if (!busy.outcome.done)
        return 1;
    return quietMet && heldMet ? 0 : 2;
}
