// The point reclaim over one store with 1,000,000 sales (the one-store data
// of saledata.h: 100,000 customers, every other one a non-member, so half
// the sales lose their points) while a till of that store pays, again and
// again, on a connection of its own.
//
//   reclaim        the time of ReclaimNonMemberPoints over everything
//   plan           of which its plan: the candidate sales read a range of
//                  sale codes at a time, before the first scope
//   till payment   a new order of the store for the next customer (a
//                  non-member whose sales are reclaimed, then a member, in
//                  turn), then its payment as the payment window locks and
//                  writes (store, customer, sale; the server moves the
//                  store's account; the balance and the point log); from
//                  the order to the commit. Before the reclaim (the till
//                  alone) and while it runs; goal: the longest while it
//                  runs < 1 s.
//
// Server settings as bench/database (VDZ_BENCH_DB_HOST, _PORT, _USER,
// _PASSWORD); VDZ_BENCH_DB_NAME names a database this bench makes afresh
// with the schema (default vdz_reclaimbench) and drops at the end unless
// VDZ_BENCH_KEEP_DB is set; with VDZ_BENCH_REUSE_DB set, a database kept
// from an earlier run is set back and used again.
#include "bench/sales/saledata.h"
#include "bench/support/benchdb.h"
#include "bench/support/benchrounds.h"
#include "common/appstate.h"
#include "database/modmysqlfunc.h"
#include "sales/pointledger.h"

#include <QCoreApplication>
#include <QDate>

#include <algorithm>
#include <atomic>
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

// The till: its own connection, the store's orders paid one after the
// other until told to stop; each payment's time from the order to the
// commit.
class Till {
public:
    Till() : m_conn(benchdb::connectBare(settings(), "utf8mb4", settings().db))
    {
        // As a Contended scope asks for.
        run(m_conn, "SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED");
    }
    ~Till() { mysql_close(m_conn); }

    // Pays count orders, or until stop when count is 0; false when a
    // statement failed (printed).
    bool pay(std::vector<double> &ms, int count, const std::atomic<bool> *stop = nullptr)
    {
        for (int n = 0; count == 0 ? !stop->load() : n < count; ++n) {
            const auto t0 = Clock::now();
            if (!payOne())
                return false;
            ms.push_back(msSince(t0));
            std::this_thread::sleep_for(std::chrono::milliseconds(10)); // the next customer comes up
        }
        return true;
    }

private:
    bool payOne()
    {
        // A non-member with sales to lose, then a member, in turn.
        const long long customer = 2 + (qint64(m_next) * 7919) % kCustomers;
        ++m_next;
        const QByteArray c = num(customer), store = num(kStore);
        const QByteArray today = QDate::currentDate().toString(Qt::ISODate).toLatin1();
        if (!run(m_conn, "INSERT INTO t_sale (mdate, mtime, c_office, c_customer) VALUES ('" + today + "', '12:00:00', "
                             + store + ", " + c + ")"))
            return false;
        const QByteArray sale = num(benchdb::count(m_conn, "SELECT LAST_INSERT_ID()"));
        if (!run(m_conn, "INSERT INTO t_saledetail (mtime, c_sale, c_product, sprice, qnt, mamount) VALUES "
                         "('12:00:00', " + sale + ", 2, 15000, 1, 15000)"))
            return false;
        bool ok = run(m_conn, "START TRANSACTION")
                  && run(m_conn, "SELECT code FROM office WHERE code = " + store + " FOR UPDATE")
                  && run(m_conn, "SELECT hid FROM t_customer WHERE code = " + c + " FOR UPDATE")
                  && run(m_conn, "SELECT c_office, c_customer, upoint, spoint, vpoint, rpoint FROM t_sale WHERE code = "
                                     + sale + " FOR UPDATE")
                  && run(m_conn, "SELECT points FROM office_point_account WHERE c_office = " + store)
                  && run(m_conn, "UPDATE t_sale SET mcash = 15000, spoint = 600, vpoint = 900 WHERE code = " + sale)
                  && run(m_conn, "UPDATE t_customer SET actualpoint = (SELECT IFNULL(SUM(spoint - upoint), 0) FROM "
                                 "t_sale WHERE c_customer = " + c + ") WHERE code = " + c)
                  && run(m_conn, "INSERT INTO t_pointlog (c_customer, c_sale, mdate, mtime, savepoint, usepoint, "
                                 "msection) VALUES (" + c + ", " + sale + ", '" + today
                                 + "', '12:00:00', 600, 0, 110)");
        return run(m_conn, ok ? "COMMIT" : "ROLLBACK") && ok;
    }

    MYSQL *m_conn;
    int m_next = 0;
};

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
    g_iLOfficeCode = 2;
    g_iOfficeCode = kStore;
    settings("vdz_reclaimbench");
    if (!reusable()) {
        std::fprintf(stderr, "preparing one store with %d sales...\n", kSales);
        if (!prepareOneStore() || !addOneStoreSales(0, kSales)) {
            std::fprintf(stderr, "cannot prepare the benchmark database\n");
            DBClose();
            return 1;
        }
    }
    const QString candidates = GetSQLValue(
        QStringLiteral("SELECT CONCAT(COUNT(*), ' sales of ', COUNT(DISTINCT t_sale.c_customer), ' customers') FROM "
                       "t_sale INNER JOIN t_customer ON t_customer.code = t_sale.c_customer WHERE t_customer.hid = '' "
                       "AND t_sale.spoint <> 0"));

    Series alone, during;
    bool tillOk = true;
    {
        Till till;
        tillOk = till.pay(alone.ms, 200);
    }
    std::atomic<bool> stop{false};
    std::thread tillThread([&] {
        Till till;
        tillOk = till.pay(during.ms, 0, &stop) && tillOk;
    });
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
    stop = true;
    tillThread.join();

    if (qEnvironmentVariableIsEmpty("VDZ_BENCH_KEEP_DB"))
        ExecSQL(QStringLiteral("DROP DATABASE `") + settings().db + QLatin1Char('`'));
    DBClose();
    if (!outcome.done || !tillOk) {
        std::fprintf(stderr, "the reclaim or the till failed: %s\n", qPrintable(outcome.error));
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
