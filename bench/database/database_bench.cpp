// Cost of the result table against a bare loop over the client library.
//
// Fetches 100,000 rows x 10 text columns through OpenRecordset and through
// mysql_store_result + mysql_fetch_row, the two taken turn about in every
// round (bare, ours, ours, bare), checks that both saw the same rows and
// bytes, and prints min / median / max of the rounds against the goals: the
// table at most 1.2 times the bare loop, and at most 1.3 times the field
// bytes in memory.
// Needs a running MariaDB/MySQL server:
//
//   VDZ_BENCH_DB_HOST      server host            (default 127.0.0.1)
//   VDZ_BENCH_DB_PORT      server port            (default 3306)
//   VDZ_BENCH_DB_USER      account                (default root)
//   VDZ_BENCH_DB_PASSWORD  its password           (default empty)
//   VDZ_BENCH_DB_NAME      database to work in    (default vdz_bench; made when missing)
//
// It creates its own table there and drops it at the end. The allocator's
// thresholds are fixed at start (settleAllocator) unless
// VDZ_BENCH_MOVING_THRESHOLDS is set.
#include "bench/support/benchdb.h"
#include "bench/support/benchrounds.h"
#include "database/modmysqlfunc.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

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

constexpr double kFetchGoal = 1.2;
constexpr double kMemoryGoal = 1.3;

// What one side saw, to hold the two sides to the same answer.
struct Seen {
    int rows = 0;
    std::size_t bytes = 0;
    qsizetype chars = 0;
    bool operator==(const Seen &) const = default;
};

benchrounds::Pair g_fetch;
benchrounds::Pair g_read;
// Minor page faults of every run, per side.
struct Faults {
    std::vector<double> bare, ours;
};
Faults g_fetchFaults;
Faults g_readFaults;
std::vector<double> g_tableHeap;   // heap the table holds, per round
std::size_t g_tableCounted = 0;    // its own count of its bytes
std::size_t g_fieldBytes = 0;      // the field bytes the bare loop saw
bool g_same = true;

MYSQL *bare()
{
    static MYSQL *m = benchdb::connectBare(settings(), "euckr", settings().db);
    return m;
}

const QByteArray &selectBytes()
{
    static const QByteArray sql = kSelect.toUtf8();
    return sql;
}

void expectSame(benchmark::State &state, const char *what, const Seen &bareSeen, const Seen &oursSeen)
{
    if (bareSeen == oursSeen && bareSeen.rows == kRows)
        return;
    g_same = false;
    std::fprintf(stderr, "%s: bare %d rows, %zu bytes, %lld chars; ours %d rows, %zu bytes, %lld chars\n", what,
                 bareSeen.rows, bareSeen.bytes, static_cast<long long>(bareSeen.chars), oursSeen.rows, oursSeen.bytes,
                 static_cast<long long>(oursSeen.chars));
    state.SkipWithError("the two sides read different rows");
}

// The bare loop: statement, stored result, every row fetched, freed.
double bareFetch(Seen *seen)
{
    return benchrounds::timed([&] {
        MYSQL *m = bare();
        mysql_real_query(m, selectBytes().constData(), static_cast<unsigned long>(selectBytes().size()));
        MYSQL_RES *res = mysql_store_result(m);
        const unsigned n = mysql_num_fields(res);
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            const unsigned long *len = mysql_fetch_lengths(res);
            for (unsigned j = 0; j < n; ++j)
                seen->bytes += row[j] ? len[j] : 0;
            ++seen->rows;
        }
        mysql_free_result(res);
    });
}

// The table made and released, as a window that only counts its rows;
// between the two, untimed, what it holds on the heap.
double tableFetch(Seen *seen)
{
    RecordsetPtr rs;
    const std::size_t heapBefore = benchrounds::heapInUse();
    double s = benchrounds::timed([&] { OpenRecordset(rs, kSelect); });
    g_tableHeap.push_back(static_cast<double>(benchrounds::heapInUse() - heapBefore));
    if (rs) {
        seen->rows = rs->RecordCount();
        seen->bytes = rs->fieldBytes();
        g_tableCounted = rs->memoryBytes();
    }
    s += benchrounds::timed([&] { CloseRS(rs); });
    return s;
}

// Rounds of bare, ours, ours, bare, after two untimed ones in which the
// server's cache settles. Every run must see what the first bare run saw.
template <typename Bare, typename Ours>
void compare(benchmark::State &state, benchrounds::Pair &pair, Faults &faults, const char *what, Bare bareSide,
             Ours oursSide)
{
    // A side's run and the pages it faulted in, counted outside its time.
    const auto counted = [](auto side, Seen *seen, std::vector<double> &faultsOfSide) {
        const long before = benchrounds::minorFaults();
        const double s = side(seen);
        faultsOfSide.push_back(static_cast<double>(benchrounds::minorFaults() - before));
        return s;
    };
    for (int i = 0; i < 2; ++i) {
        Seen a, b;
        bareSide(&a);
        oursSide(&b);
    }
    for (auto _ : state) {
        std::vector<Seen> bareSeen, oursSeen;
        pair.round(
            [&] {
                Seen seen;
                const double s = counted(bareSide, &seen, faults.bare);
                bareSeen.push_back(seen);
                return s;
            },
            [&] {
                Seen seen;
                const double s = counted(oursSide, &seen, faults.ours);
                oursSeen.push_back(seen);
                return s;
            });
        state.SetIterationTime(pair.ours.back());
        expectSame(state, what, bareSeen.front(), bareSeen.back());
        for (const Seen &seen : oursSeen)
            expectSame(state, what, bareSeen.front(), seen);
        if (bareSeen.front().bytes)
            g_fieldBytes = bareSeen.front().bytes;
    }
}

void BM_Fetch(benchmark::State &state)
{
    compare(state, g_fetch, g_fetchFaults, "fetch", bareFetch, tableFetch);
}

// The same with every field read as text: the bare loop decodes every field
// once, the table hands every field out through Fields.
double bareRead(Seen *seen)
{
    return benchrounds::timed([&] {
        const benchdb::DecodedRead read = benchdb::readDecoded(bare(), selectBytes());
        seen->rows = read.rows;
        seen->chars = read.chars;
    });
}

double tableRead(Seen *seen)
{
    return benchrounds::timed([&] {
        RecordsetPtr rs;
        OpenRecordset(rs, kSelect);
        if (!rs)
            return;
        for (; !rs->Eof(); rs->MoveNext()) {
            for (int c = 0; c < kColumns; ++c)
                seen->chars += rs->Fields(c).size();
            ++seen->rows;
        }
        CloseRS(rs);
    });
}

void BM_FetchAndRead(benchmark::State &state)
{
    compare(state, g_read, g_readFaults, "fetch and read", bareRead, tableRead);
}

// Before any timing: every field of the table equals the bare bytes decoded.
bool sameFields()
{
    RecordsetPtr rs;
    OpenRecordset(rs, kSelect);
    MYSQL *m = bare();
    mysql_real_query(m, selectBytes().constData(), static_cast<unsigned long>(selectBytes().size()));
    MYSQL_RES *res = mysql_store_result(m);
    bool same = rs && res && rs->RecordCount() == static_cast<int>(mysql_num_rows(res));
    for (int r = 0; same; ++r) {
        const MYSQL_ROW row = mysql_fetch_row(res);
        if (!row)
            break;
        const unsigned long *len = mysql_fetch_lengths(res);
        for (int c = 0; c < kColumns && same; ++c)
            same = rs->Value(r, c) == platform::cp949::decode(row[c], static_cast<qsizetype>(len[c])).trimmed();
    }
    if (res)
        mysql_free_result(res);
    CloseRS(rs);
    return same;
}

BENCHMARK(BM_Fetch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);
BENCHMARK(BM_FetchAndRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

} // namespace

// glibc moves its mmap and trim thresholds up as large blocks are freed,
// so whether a run's blocks come from the heap's own pages or from pages
// mapped and faulted in afresh (tens of microseconds a page on a virtual
// machine) depends on what was freed before and in which order, and may
// differ from one run of the bench to the next. Fixed here, before
// anything is allocated, at about what a long running program reaches
// after its first large result, so every run starts alike; the faults of
// each side are printed to show whether it held. VDZ_BENCH_MOVING_THRESHOLDS
// set leaves glibc's own (GLIBC_TUNABLES then applies, for example
// glibc.malloc.mmap_threshold=131072 maps every large block afresh).
void settleAllocator()
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("VDZ_BENCH_MOVING_THRESHOLDS"))
        settleAllocator();
    benchapp::startHeadless();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!prepare()) {
        std::fprintf(stderr, "cannot prepare the benchmark table\n");
        DBClose();
        return 1;
    }
    if (!sameFields()) {
        std::fprintf(stderr, "the table and the bare loop read different fields\n");
        g_same = false;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    mysql_close(bare());
    ExecSQL(QStringLiteral("DROP TABLE ") + kTable);
    DBClose();

    bool met = true;
    std::printf("\n%d rows x %d columns, %.1f MB of field bytes; the two sides turn about in each round\n", kRows,
                kColumns, g_fieldBytes / 1048576.0);
    // Pages faulted in afresh cost both sides alike only while the
    // allocator keeps them; printed so that a ratio that moved shows why.
    const auto printFaults = [](const Faults &f) {
        const benchrounds::Spread b = benchrounds::spreadOf(f.bare), o = benchrounds::spreadOf(f.ours);
        std::printf("  page faults per run (min / median / max): bare %.0f / %.0f / %.0f, ours %.0f / %.0f / %.0f\n",
                    b.min, b.median, b.max, o.min, o.median, o.max);
    };
    if (!g_fetch.ratio.empty()) {
        met &= benchrounds::printRatio("fetch (OpenRecordset / bare C API loop)", g_fetch, kFetchGoal);
        printFaults(g_fetchFaults);
    }
    if (!g_read.ratio.empty()) {
        met &= benchrounds::printRatio("fetch and read every field as text (Fields / bare loop decoding)", g_read,
                                       kFetchGoal);
        printFaults(g_readFaults);
    }
    if (!g_tableHeap.empty() && g_fieldBytes) {
        std::vector<double> ratio;
        for (double h : g_tableHeap)
            ratio.push_back(h / static_cast<double>(g_fieldBytes));
        const benchrounds::Spread heap = benchrounds::spreadOf(g_tableHeap), r = benchrounds::spreadOf(ratio);
        const bool memoryMet = r.max <= kMemoryGoal;
        met &= memoryMet;
        std::printf("result table memory (heap in use after the table is made, the library's result freed, minus "
                    "before; mallinfo2 uordblks + hblkhd): %.2f / %.2f / %.2f MB for %.2f MB of field bytes, "
                    "ratio %.3f / %.3f / %.3f (goal: at most %.2f, %s); the table's own count %.2f MB\n",
                    heap.min / 1048576.0, heap.median / 1048576.0, heap.max / 1048576.0, g_fieldBytes / 1048576.0,
                    r.min, r.median, r.max, kMemoryGoal, benchrounds::verdict(memoryMet), g_tableCounted / 1048576.0);
    }
    std::printf("same rows and bytes on both sides: %s; goals %s\n", g_same ? "yes" : "NO",
                met ? "all met" : "NOT all met");
    return g_same ? 0 : 1;
}
