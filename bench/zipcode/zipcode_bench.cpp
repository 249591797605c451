// The zip-code searches on the real file (43,016 rows): the first load of
// a window kind's connection, then the searches the dialogs send, with the
// rows turned into grid rows. Skipped when ../shared/fixtures/dbPost.mdb
// (or VDZ_BENCH_ZIPFILE) is missing.
#include "bench/support/benchapp.h"
#include "database/modadodb.h"
#include "zipcode/zipquery.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QString zipFile()
{
    const QByteArray v = qgetenv("VDZ_BENCH_ZIPFILE");
    return v.isEmpty() ? QStringLiteral(VDZ_FIXTURES_DIR "/dbPost.mdb") : QString::fromLocal8Bit(v);
}

MdbConnection &loaded()
{
    static MdbConnection conn;
    if (conn.State() == 0) {
        OpenMDB(&conn, zipFile());
        RecordsetPtr rs;
        OpenMDBRecordset(&conn, rs, QStringLiteral("SELECT SEQ FROM Post WHERE SEQ = 1"));
    }
    return conn;
}

// Opening the file and the first query, which reads the table.
void BM_FirstLoad(benchmark::State &state)
{
    for (auto _ : state) {
        MdbConnection conn;
        OpenMDB(&conn, zipFile());
        RecordsetPtr rs;
        OpenMDBRecordset(&conn, rs, zipcode::LookupSql({}, QStringLiteral("개포")));
        benchmark::DoNotOptimize(rs->RecordCount());
    }
}
BENCHMARK(BM_FirstLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

void search(benchmark::State &state, const QString &sql)
{
    MdbConnection &conn = loaded();
    int rows = 0;
    for (auto _ : state) {
        RecordsetPtr rs;
        OpenMDBRecordset(&conn, rs, sql);
        rows = static_cast<int>(zipcode::RecordsetRows(*rs).size());
    }
    state.counters["rows"] = rows;
}

void BM_LookupByDongPrefix(benchmark::State &state)
{
    search(state, zipcode::LookupSql({}, QStringLiteral("개포")));
}
BENCHMARK(BM_LookupByDongPrefix)->Unit(benchmark::kMillisecond);

void BM_LookupByZip(benchmark::State &state)
{
    search(state, zipcode::LookupSql({}, QStringLiteral("791-941")));
}
BENCHMARK(BM_LookupByZip)->Unit(benchmark::kMillisecond);

void BM_LookupByBareZip(benchmark::State &state)
{
    search(state, zipcode::LookupSql({}, QStringLiteral("791941")));
}
BENCHMARK(BM_LookupByBareZip)->Unit(benchmark::kMillisecond);

void BM_LookupConfined(benchmark::State &state)
{
    search(state, zipcode::LookupSql({8452, 8453, 8454, 8525}, QStringLiteral("우")));
}
BENCHMARK(BM_LookupConfined)->Unit(benchmark::kMillisecond);

// The largest answer a dialog asks for: a whole province.
void BM_MultiPickProvince(benchmark::State &state)
{
    search(state, zipcode::MultiPickSql(zipcode::NameColumn::Sido, QStringLiteral("서울")));
}
BENCHMARK(BM_MultiPickProvince)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchapp::printBoxes();
    if (!QFileInfo::exists(zipFile())) {
        std::fprintf(stderr, "skipped: no %s\n", zipFile().toUtf8().constData());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
