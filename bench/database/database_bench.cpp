// Cost of the result table against a bare loop over the client library.
//
// Fetches 100,000 rows x 10 text columns through OpenRecordset and through
// mysql_store_result + mysql_fetch_row, in the same run, and prints the
// ratio and the table's memory. Needs a running MariaDB/MySQL server:
//
//   VDZ_BENCH_DB_HOST      server host            (default 127.0.0.1)
//   VDZ_BENCH_DB_PORT      server port            (default 3306)
//   VDZ_BENCH_DB_USER      account                (default root)
//   VDZ_BENCH_DB_PASSWORD  its password           (default empty)
//   VDZ_BENCH_DB_NAME      database to work in    (default vdz_bench; made when missing)
//
// It creates its own table there and drops it at the end.
#include "bench/support/benchdb.h"
#include "database/modmysqlfunc.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 10;

const benchdb::Settings &settings()
{
    return benchdb::settings("vdz_bench");
}

const QString kTable = QStringLiteral("bench_rows_%1").arg(QCoreApplication::applicationPid());
const QString kSelect = QStringLiteral("SELECT * FROM %1").arg(kTable);

bool prepare()
{
    const benchdb::Settings &s = settings();
    {
        MYSQL *m = mysql_init(nullptr);
        if (!mysql_real_connect(m, s.host.toUtf8().constData(), s.user.toUtf8().constData(),
                                s.password.toUtf8().constData(), nullptr, static_cast<unsigned>(s.port), nullptr, 0)) {
            std::fprintf(stderr, "cannot connect: %s\n", mysql_error(m));
            return false;
        }
        const QByteArray create = "CREATE DATABASE IF NOT EXISTS `" + s.db.toUtf8() + "` DEFAULT CHARACTER SET euckr";
        mysql_query(m, create.constData());
        mysql_close(m);
    }
    if (!DBInit(s.host, s.user, s.password, s.db, QString(), false, s.port))
        return false;
    QString ddl = QStringLiteral("CREATE TABLE %1 (code INT AUTO_INCREMENT PRIMARY KEY").arg(kTable);
    for (int c = 1; c < kColumns; ++c)
        ddl += QStringLiteral(", c%1 VARCHAR(40)").arg(c);
    ddl += QStringLiteral(") DEFAULT CHARSET=euckr");
    ExecSQL(ddl);
    // Rows like a customer list: names, phone numbers, addresses, memos.
    const QString words[] = {QStringLiteral("홍길동"), QStringLiteral("010-1234-5678"), QStringLiteral("서울 강남구 개포1동"),
                             QStringLiteral("단골 고객"), QStringLiteral("A000123"), QStringLiteral("2026-03-05"),
                             QStringLiteral("뷁햏똠 상점"), QStringLiteral("12,500"), QStringLiteral("memo text")};
    for (int start = 0; start < kRows; start += 1000) {
        QString sql = QStringLiteral("INSERT INTO %1 (c1, c2, c3, c4, c5, c6, c7, c8, c9) VALUES ").arg(kTable);
        for (int r = start; r < start + 1000; ++r) {
            if (r > start)
                sql += QLatin1Char(',');
            sql += QLatin1Char('(');
            for (int c = 0; c < kColumns - 1; ++c) {
                if (c)
                    sql += QLatin1Char(',');
                sql += QLatin1Char('\'') + words[(r + c) % 9] + QString::number(r % 97) + QLatin1Char('\'');
            }
            sql += QLatin1Char(')');
        }
        if (ExecSQL(sql) != 1000)
            return false;
    }
    return true;
}

double g_bestLayer = std::numeric_limits<double>::max();
double g_bestBare = std::numeric_limits<double>::max();
double g_bestLayerRead = std::numeric_limits<double>::max();
double g_bestBareRead = std::numeric_limits<double>::max();
std::size_t g_tableBytes = 0;
std::size_t g_dataBytes = 0;

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The table only: what OpenRecordset costs a window before it reads.
void BM_OpenRecordset(benchmark::State &state)
{
    for (auto _ : state) {
        const auto t0 = Clock::now();
        RecordsetPtr rs;
        const int n = OpenRecordset(rs, kSelect);
        const auto t1 = Clock::now();
        if (n != kRows)
            state.SkipWithError("wrong row count");
        g_tableBytes = rs->memoryBytes();
        g_bestLayer = std::min(g_bestLayer, seconds(t0, t1));
        CloseRS(rs);
    }
}

void BM_BareCApi(benchmark::State &state)
{
    MYSQL *m = benchdb::connectBare(settings(), "euckr", settings().db);
    const QByteArray sql = kSelect.toUtf8();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        mysql_real_query(m, sql.constData(), static_cast<unsigned long>(sql.size()));
        MYSQL_RES *res = mysql_store_result(m);
        const unsigned n = mysql_num_fields(res);
        std::size_t bytes = 0;
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            const unsigned long *len = mysql_fetch_lengths(res);
            for (unsigned j = 0; j < n; ++j)
                bytes += row[j] ? len[j] : 0;
        }
        mysql_free_result(res);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(bytes);
        g_dataBytes = bytes;
        g_bestBare = std::min(g_bestBare, seconds(t0, t1));
    }
    mysql_close(m);
}

// The table and every field read as text, against the bare loop decoding
// every field once as well.
void BM_OpenRecordsetAndRead(benchmark::State &state)
{
    for (auto _ : state) {
        const auto t0 = Clock::now();
        RecordsetPtr rs;
        OpenRecordset(rs, kSelect);
        qsizetype chars = 0;
        for (; !rs->Eof(); rs->MoveNext())
            for (int c = 0; c < kColumns; ++c)
                chars += rs->Fields(c).size();
        CloseRS(rs);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(chars);
        g_bestLayerRead = std::min(g_bestLayerRead, seconds(t0, t1));
    }
}

void BM_BareCApiAndDecode(benchmark::State &state)
{
    MYSQL *m = benchdb::connectBare(settings(), "euckr", settings().db);
    const QByteArray sql = kSelect.toUtf8();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const benchdb::DecodedRead read = benchdb::readDecoded(m, sql);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(read.chars);
        g_bestBareRead = std::min(g_bestBareRead, seconds(t0, t1));
    }
    mysql_close(m);
}

BENCHMARK(BM_BareCApi)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OpenRecordset)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BareCApiAndDecode)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenRecordsetAndRead)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    benchapp::startHeadless();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!prepare()) {
        std::fprintf(stderr, "cannot prepare the benchmark table\n");
        DBClose();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ExecSQL(QStringLiteral("DROP TABLE ") + kTable);
    DBClose();

    std::printf("\nbest of runs: bare loop %.1f ms, OpenRecordset %.1f ms -> ratio %.2f (goal <= 1.50)\n",
                g_bestBare * 1e3, g_bestLayer * 1e3, g_bestLayer / g_bestBare);
    std::printf("with every field read as text: bare+decode %.1f ms, OpenRecordset+Fields %.1f ms -> ratio %.2f\n",
                g_bestBareRead * 1e3, g_bestLayerRead * 1e3, g_bestLayerRead / g_bestBareRead);
    std::printf("result table: %.1f MB for %.1f MB of field bytes (%d rows x %d columns)\n", g_tableBytes / 1048576.0,
                g_dataBytes / 1048576.0, kRows, kColumns);
    return 0;
}
