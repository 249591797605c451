// The customer list with its sales balances over 100,000 customers and
// 1,000,000 sales, against the same SQL through the bare client library.
//
// Three timings, best of several runs each, in one process:
//   bare      mysql_real_query + mysql_store_result + every field decoded
//             from CP949 once (what any window must at least do);
//   rows      CustomerTable::ListRows: the result table and the grid's rows;
//   window    fBCust_Admin's search (F5): the rows and the grid filled.
// The goal is rows and window within 1.5x bare.
//
// Server settings as bench/database (VDZ_BENCH_DB_HOST, _PORT, _USER,
// _PASSWORD); VDZ_BENCH_DB_NAME names a database this bench makes afresh
// with the schema (default vdz_custbench; the suite's throwaway server
// admits vdzt_... names only) and drops at the end unless VDZ_BENCH_KEEP_DB
// is set.
#include "controls/spread/spreadgrid.h"
#include "controls/spread/spreadmodel.h"
#include "bench/support/benchdb.h"
#include "common/appstate.h"
#include "database/modmysqlfunc.h"
#include "platform/cp949.h"
#include "records/customertable.h"
#include "records/ui/fbcust_admin.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

constexpr int kCustomers = 100000;
constexpr int kSales = 1000000;

const benchdb::Settings &settings()
{
    return benchdb::settings("vdz_custbench");
}

using benchdb::run;

// The schema as the program's database has it, then customers with names,
// phones and addresses, and sales spread over them (every tenth customer
// has none, so the balance is empty there).
bool prepare()
{
    const benchdb::Settings &s = settings();
    MYSQL *m = benchdb::freshDatabase(s, QStringLiteral(VDZ_SOURCE_DIR "/db/schema.sql"));
    if (!m)
        return false;
    bool ok = true;
    const char *family[] = {"김", "이", "박", "최", "정", "강", "조", "윤", "장", "임"};
    const char *given[] = {"민준", "서연", "지훈", "수아", "우진", "하은", "도윤", "지우", "시우", "예은"};
    for (int start = 0; ok && start < kCustomers; start += 1000) {
        QByteArray sql = "INSERT INTO t_customer (mcode, cardid, name, nickname, tel1, hp, addr1, addr2, bigo) VALUES ";
        for (int i = start; i < start + 1000; ++i) {
            const QByteArray n = QByteArray::number(i);
            const QByteArray name = QByteArray(family[i % 10]) + given[(i / 10) % 10] + n.right(2);
            sql += (i > start ? ",('" : "('") + QByteArray("20090312") + n.rightJustified(12, '0') + "','"
                   + (i % 3 ? n.rightJustified(16, '1') : QByteArray()) + "','" + name + "','" + name.left(6)
                   + "','02-" + n.rightJustified(7, '5').insert(3, '-') + "','010-" + n.rightJustified(8, '2').insert(4, '-')
                   + "','서울 강남구 역삼동','" + n + "번지','단골 " + n.right(3) + "')";
        }
        ok = run(m, sql);
    }
    for (int start = 0; ok && start < kSales; start += 2000) {
        QByteArray sql = "INSERT INTO t_sale (mdate, c_office, c_customer, mcash, spoint, upoint) VALUES ";
        for (int i = start; i < start + 2000; ++i) {
            int customer = 2 + (i * 7919) % kCustomers;
            if ((customer - 2) % 10 == 9)
                customer -= 1;
            sql += (i > start ? ",('2009-03-12',2," : "('2009-03-12',2,") + QByteArray::number(customer) + ","
                   + QByteArray::number(10000 + i % 5000) + "," + QByteArray::number(100 + i % 50) + ","
                   + QByteArray::number(i % 7 ? 0 : 30) + ")";
        }
        ok = run(m, sql);
    }
    ok = ok && run(m, "ANALYZE TABLE t_customer, t_sale");
    mysql_close(m);
    return ok && DBInit(s.host, s.user, s.password, s.db, QString(), false, s.port);
}

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

double g_bare = std::numeric_limits<double>::max();
double g_rows = std::numeric_limits<double>::max();
double g_window = std::numeric_limits<double>::max();
int g_rowCount = 0;

const QString kAll = QStringLiteral("전체");

void BM_BareCApiAndDecode(benchmark::State &state)
{
    MYSQL *m = benchdb::connectBare(settings(), "euckr", settings().db);
    const QByteArray sql = platform::cp949::encode(CustomerTable::listQuery(kAll, QString()));
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const benchdb::DecodedRead read = benchdb::readDecoded(m, sql);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(read.chars);
        g_rowCount = read.rows;
        g_bare = std::min(g_bare, seconds(t0, t1));
    }
    mysql_close(m);
}

void BM_ListRows(benchmark::State &state)
{
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const std::vector<QStringList> rows = CustomerTable::ListRows(kAll, QString());
        const auto t1 = Clock::now();
        if (static_cast<int>(rows.size()) != g_rowCount)
            state.SkipWithError("wrong row count");
        g_rows = std::min(g_rows, seconds(t0, t1));
    }
}

void BM_WindowQuery(benchmark::State &state)
{
    fBCust_Admin w;
    w.show(); // loads: the first query runs here
    for (auto _ : state) {
        const auto t0 = Clock::now();
        w.btnQuery()->click();
        const auto t1 = Clock::now();
        if (w.spList()->sheet()->maxRows() != g_rowCount)
            state.SkipWithError("wrong row count");
        g_window = std::min(g_window, seconds(t0, t1));
    }
    w.close();
}

BENCHMARK(BM_BareCApiAndDecode)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListRows)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WindowQuery)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    benchapp::startHeadless();
    QApplication app(argc, argv);
    g_sAppTitle = QStringLiteral("FennaroVadidezu");
    benchmark::Initialize(&argc, argv);
    if (!prepare()) {
        std::fprintf(stderr, "cannot prepare the benchmark database\n");
        DBClose();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (qEnvironmentVariableIsEmpty("VDZ_BENCH_KEEP_DB"))
        ExecSQL(QStringLiteral("DROP DATABASE `") + settings().db + QLatin1Char('`'));
    DBClose();

    std::printf("\n%d customers listed; best of runs: bare+decode %.1f ms\n", g_rowCount, g_bare * 1e3);
    std::printf("  ListRows  %.1f ms -> ratio %.2f (goal <= 1.50)\n", g_rows * 1e3, g_rows / g_bare);
    std::printf("  window F5 %.1f ms -> ratio %.2f (goal <= 1.50)\n", g_window * 1e3, g_window / g_bare);
    return 0;
}
