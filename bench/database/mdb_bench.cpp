// Speed of the Access-file reader on the real zip-code file.
//
// Opens dbPost.mdb (or the file named by VDZ_BENCH_MDB) and times what the
// zip-code windows do: the first query of a connection, which reads the
// table from the file, later queries on the table in memory, and a LIKE
// pattern full of wildcards. Without the file it says so and ends.
#include "bench/support/benchapp.h"
#include "database/modadodb.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QString mdbPath()
{
    const QByteArray v = qgetenv("VDZ_BENCH_MDB");
    return v.isEmpty() ? QStringLiteral(VDZ_FIXTURES_DIR "/dbPost.mdb") : QString::fromLocal8Bit(v);
}

const QString kDongQuery =
    QStringLiteral("SELECT ZIPCODE, SIDO, GUGUN, DONG, BUNJI FROM Post WHERE 1=1 AND DONG LIKE '개포1%' ORDER BY ZIPCODE;");

void runQuery(benchmark::State &state, MdbConnection &conn, const QString &sql)
{
    RecordsetPtr rs;
    if (!OpenMDBRecordset(&conn, rs, sql)) {
        state.SkipWithError("query failed");
        return;
    }
    benchmark::DoNotOptimize(rs->RecordCount());
    CloseRS(rs);
}

// Open, read the table from the file, answer: the first search of a window.
void BM_OpenAndFirstQuery(benchmark::State &state)
{
    for (auto _ : state) {
        MdbConnection conn;
        if (!OpenMDB(&conn, mdbPath(), QString())) {
            state.SkipWithError("cannot open the file");
            return;
        }
        runQuery(state, conn, kDongQuery);
    }
}

// A later search on the same connection: the table is in memory.
void BM_QueryOnOpenConnection(benchmark::State &state, const QString &sql)
{
    MdbConnection conn;
    if (!OpenMDB(&conn, mdbPath(), QString())) {
        state.SkipWithError("cannot open the file");
        return;
    }
    runQuery(state, conn, sql); // loads the table
    for (auto _ : state)
        runQuery(state, conn, sql);
}

BENCHMARK(BM_OpenAndFirstQuery)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_QueryOnOpenConnection, dong_like, kDongQuery)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QueryOnOpenConnection, whole_table, QStringLiteral("SELECT * FROM Post"))
    ->Unit(benchmark::kMillisecond);
// Eleven %_ pairs: each % once tried every split of the rest.
BENCHMARK_CAPTURE(BM_QueryOnOpenConnection, wildcard_pairs,
                  QStringLiteral("SELECT SEQ FROM Post WHERE BUNJI LIKE '") + QStringLiteral("%_").repeated(11)
                      + QStringLiteral("'"))
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchapp::printBoxes();
    benchmark::Initialize(&argc, argv);
    if (!QFileInfo::exists(mdbPath())) {
        std::printf("no Access file at %s: nothing to measure\n", qPrintable(mdbPath()));
        return 0;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
