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
//                  timed from its first statement to its commit. Before the
//                  reclaim (the till alone) and while it runs; goal: the
//                  longest while it runs < 1 s.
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
#include <chrono>
#include <cstdio>
#include <thread>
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

// With VDZ_BENCH_REUSE_DB set, a database kept by an earlier run
// (VDZ_BENCH_KEEP_DB) as it was before that run: the points reclaimed
// given back, the till's orders gone, the balances as they were.
bool reusable()
{
    if (qEnvironmentVariableIsEmpty("VDZ_BENCH_REUSE_DB"))
        return false;
    const benchdb::Settings &s = settings();
    MYSQL *m = benchdb::connectBare(s, "utf8mb4", s.db);
    const QByteArray last = num(kSales + 1);
    const bool ok = benchdb::count(m, "SELECT COUNT(*) FROM t_sale WHERE code BETWEEN 2 AND " + last) == kSales
                    && run(m, "DELETE FROM t_pointlog WHERE c_sale > " + last)
                    && run(m, "DELETE FROM t_saledetail WHERE c_sale > " + last)
                    && run(m, "DELETE FROM t_sale WHERE code > " + last)
                    && run(m, "UPDATE t_sale SET spoint = rpoint, rpoint = 0 WHERE rpoint <> 0")
                    && run(m, "UPDATE t_customer SET actualpoint = 0") && benchdb::salesReferToRows(m);
    mysql_close(m);
    return ok && DBInit(s.host, s.user, s.password, s.db, QString(), false, s.port);
}

struct Series {
    std::vector<double> ms;
    double at(double fraction) const { return benchrounds::fractile(ms, fraction); }
};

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
    if (!storeCanGrant()) {
        std::fprintf(stderr, "cannot give the store points to grant\n");
        DBClose();
        return 1;
    }
    const QString candidates = GetSQLValue(
        QStringLiteral("SELECT CONCAT(COUNT(*), ' sales of ', COUNT(DISTINCT t_sale.c_customer), ' customers') FROM "
                       "t_sale INNER JOIN t_customer ON t_customer.code = t_sale.c_customer WHERE t_customer.hid = '' "
                       "AND t_sale.spoint <> 0"));

    Series alone, during;
    int aloneNotStored = -1;
    {
        benchtill::Till till(tillPlan());
        while (till.ready() && till.paid() < 200)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        till.stop();
        alone.ms = till.payments(&aloneNotStored);
    }
    benchtill::Till till(tillPlan());
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the till at work first
    std::fprintf(stderr, "reclaiming %s...\n", qPrintable(candidates));
    Series scopes;
    sales::ReclaimSlicing slicing;
    auto scopeStart = Clock::now();
    slicing.afterScope = [&](const sales::ReclaimOutcome &) {
        scopes.ms.push_back(msSince(scopeStart));
        scopeStart = Clock::now();
    };
    double planMs = 0;
    int ranges = 0;
    slicing.duringPlan = [&](int read, int) { ranges = read; };
    const auto t0 = Clock::now();
    slicing.afterPlan = [&](const sales::ReclaimOutcome &) {
        planMs = msSince(t0);
        scopeStart = Clock::now();
    };
    const sales::ReclaimOutcome outcome = sales::ReclaimNonMemberPoints(kDays, slicing);
    const double reclaimMs = msSince(t0);
    till.stop();
    int duringNotStored = -1;
    during.ms = till.payments(&duringNotStored);
    const bool tillOk = aloneNotStored == 0 && duringNotStored == 0 && !during.ms.empty();

    if (qEnvironmentVariableIsEmpty("VDZ_BENCH_KEEP_DB"))
        ExecSQL(QStringLiteral("DROP DATABASE `") + settings().db + QLatin1Char('`'));
    DBClose();
    if (!outcome.done || !tillOk) {
        std::fprintf(stderr, "the reclaim or the till failed (payments not stored: %d alone, %d meanwhile): %s\n",
                     aloneNotStored, duringNotStored, qPrintable(outcome.error));
        return 1;
    }

    const double longest = during.at(1);
    std::printf("\nthe point reclaim over one store with %d sales (%d customers), the till of that store paying:\n",
                kSales, kCustomers);
    std::printf("  reclaim         %8.1f s   %d sales' points taken, %d balances refreshed, %d scopes\n",
                reclaimMs / 1000, outcome.sales, outcome.customers, outcome.scopes);
    std::printf("  plan            %8.1f s   %d ranges of %d sale codes read, %d scopes of %d sales planned\n",
                planMs / 1000, ranges, sales::kReclaimPlanCodes, outcome.plannedScopes, outcome.plannedSales);
    std::printf("  one scope       median %6.1f  max %7.1f ms\n", scopes.at(0.5), scopes.at(1));
    std::printf("  till alone      median %6.1f  max %7.1f ms  (%zu payments)\n", alone.at(0.5), alone.at(1),
                alone.ms.size());
    std::printf("  till meanwhile  median %6.1f  max %7.1f ms  (%zu payments; goal: max < 1000 ms) %s\n",
                during.at(0.5), longest, during.ms.size(), longest < 1000 ? "met" : "NOT MET");
    return longest < 1000 ? 0 : 2;
}
