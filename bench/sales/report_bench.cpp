// The point totals and sales reports over a year of 1,000,000 sales (the
// data of sale_bench) against their bare SQL through the C API: the same
// statement, its whole result fetched and every field decoded once.
//
//   open   the window made and shown: lists, layout, the query of the load
//          (this month up to today, 11 days here) and the grid filled
//   year   조회 over the whole year
//
// Goal: each at most 1.5 times its bare SQL, the two timed turn about. Server settings as sale_bench;
// the database defaults to vdz_reportbench.
#include "bench/sales/saledata.h"
#include "bench/support/benchdb.h"
#include "common/appstate.h"
#include "controls/date/periodfield.h"
#include "controls/spread/spreadgrid.h"
#include "controls/spread/spreadmodel.h"
#include "database/modmysqlfunc.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "sales/salesreports.h"
#include "sales/ui/frpoint_total.h"
#include "sales/ui/frsale.h"

#include <QApplication>
#include <QDateTime>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>

#include <mysql.h>

namespace {

using Clock = std::chrono::steady_clock;

const QString kMonthFirst = QStringLiteral("2009-03-01");
const QString kToday = QStringLiteral("2009-03-11"); // the last day with sales
const QString kYearFirst = QStringLiteral("2008-03-12");

struct Best {
    double seconds = std::numeric_limits<double>::max();
    int rows = 0;
    void add(double s, int r)
    {
        seconds = std::min(seconds, s);
        rows = r;
    }
};

struct Measure {
    const char *name;
    Best bare;
    Best window;
};

Measure g_measures[] = {
    {"point totals, open", {}, {}}, {"point totals, year", {}, {}}, {"sales, open", {}, {}}, {"sales, year", {}, {}}};

MYSQL *bare()
{
    static MYSQL *m = benchdb::connectBare(salebench::settings(), "euckr", salebench::settings().db);
    return m;
}

template <typename Fn>
double timed(Fn &&fn)
{
    const auto t0 = Clock::now();
    fn();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double bareRun(const QByteArray &sql, int *rows)
{
    benchdb::DecodedRead read;
    const double s = timed([&] { read = benchdb::readDecoded(bare(), sql); });
    *rows = read.rows;
    return s;
}

// Bare SQL and window taken turn about, so that a busy machine slows both
// alike.

// The window made and shown: its load runs the report.
template <typename Window>
void measureOpen(benchmark::State &state, Measure &m, const QString &sql)
{
    const QByteArray bytes = platform::cp949::encode(sql);
    for (auto _ : state) {
        int rows = 0;
        m.bare.add(bareRun(bytes, &rows), rows);
        std::unique_ptr<Window> w;
        const double s = timed([&] {
            w = std::make_unique<Window>();
            w->show();
        });
        m.window.add(s, w->spList()->sheet()->maxRows());
        w.reset();
    }
}

template <typename Window>
void measureQuery(benchmark::State &state, Measure &m, const QString &sql, const QString &first)
{
    const QByteArray bytes = platform::cp949::encode(sql);
    Window w;
    w.show();
    w.htDate()->setPeriod(first, kToday);
    for (auto _ : state) {
        int rows = 0;
        m.bare.add(bareRun(bytes, &rows), rows);
        const double s = timed([&] { w.btnQuery()->click(); });
        m.window.add(s, w.spList()->sheet()->maxRows());
    }
}

reports::ReportFilter period(const QString &first)
{
    return {first, kToday, std::nullopt, std::nullopt};
}

void BM_PointTotalsOpen(benchmark::State &s)
{
    measureOpen<fRPoint_Total>(s, g_measures[0],
                               reports::PointTotalSQL(period(kMonthFirst), reports::PointGrouping::Branch));
}
void BM_PointTotalsYear(benchmark::State &s)
{
    measureQuery<fRPoint_Total>(s, g_measures[1],
                                reports::PointTotalSQL(period(kYearFirst), reports::PointGrouping::Branch), kYearFirst);
}
void BM_SalesOpen(benchmark::State &s)
{
    measureOpen<fRSale>(s, g_measures[2], reports::SaleReportSQL(period(kMonthFirst)));
}
void BM_SalesYear(benchmark::State &s)
{
    measureQuery<fRSale>(s, g_measures[3], reports::SaleReportSQL(period(kYearFirst)), kYearFirst);
}

BENCHMARK(BM_PointTotalsOpen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PointTotalsYear)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SalesOpen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SalesYear)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every store buys points every day of the year.
bool addPurchases()
{
    for (int o = salebench::kStore; o < salebench::kStore + salebench::kStores; ++o) {
        QString sql = QStringLiteral("INSERT INTO t_point (mdate, mtime, c_office, spoint) VALUES ");
        for (int d = 0; d < 365; ++d)
            sql += QStringLiteral("%1('%2', '09:00:00', %3, 1000)")
                       .arg(d ? QStringLiteral(",") : QString(), QDate(2008, 3, 12).addDays(d).toString(Qt::ISODate))
                       .arg(o);
        if (ExecSQL(sql) != 365)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    benchapp::startHeadless();
    QApplication app(argc, argv);
    platform::clock::ScopedFixedClock today(QDateTime(QDate(2009, 3, 11), QTime(18, 0)));
    salebench::settings("vdz_reportbench");
    g_sAppTitle = QStringLiteral("FennaroVadidezu");
    g_sLoginID = QStringLiteral("ADMIN");
    g_iLOfficeCode = 1;
    g_iOfficeCode = 1;
    benchmark::Initialize(&argc, argv);
    std::fprintf(stderr, "preparing %d sales...\n", salebench::kSales);
    if (!salebench::prepare() || !addPurchases()) {
        std::fprintf(stderr, "cannot prepare the benchmark database\n");
        DBClose();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    mysql_close(bare());
    if (qEnvironmentVariableIsEmpty("VDZ_BENCH_KEEP_DB"))
        ExecSQL(QStringLiteral("DROP DATABASE `") + salebench::settings().db + QLatin1Char('`'));
    DBClose();

    std::printf("\nwith %d sales in %d stores (best runs; goal: window at most 1.5 x bare SQL):\n", salebench::kSales,
                salebench::kStores);
    for (const Measure &m : g_measures) {
        std::printf("  %-20s %7d rows  bare %9.1f ms  window %9.1f ms  ratio %.2f\n", m.name, m.window.rows,
                    m.bare.seconds * 1e3, m.window.seconds * 1e3, m.window.seconds / m.bare.seconds);
    }
    return 0;
}
