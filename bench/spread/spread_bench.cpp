// How fast a list grid fills and shows a large result, and what a cell costs.
#include "controls/spread/spreadgrid.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <malloc.h>

using namespace spread;

namespace {

constexpr int Rows = 100'000;
constexpr int Cols = 10;

// Rows as a result table hands them over: all fields text.
std::vector<QStringList> resultRows()
{
    std::vector<QStringList> rows;
    rows.reserve(Rows);
    for (int r = 0; r < Rows; ++r) {
        QStringList row;
        row.reserve(Cols);
        row << QStringLiteral("%1").arg(r + 1, 6, 10, QLatin1Char('0')) << QStringLiteral("고객%1").arg(r)
            << QStringLiteral("010-%1-%2").arg(1000 + r % 9000).arg(r % 10000, 4, 10, QLatin1Char('0'))
            << QStringLiteral("서울시 강남구 %1번지").arg(r % 500) << QString::number((r * 37) % 100000)
            << QString::number(r % 7 * 1000) << QStringLiteral("2026-12-%1").arg(1 + r % 28, 2, 10, QLatin1Char('0'))
            << QStringLiteral("메모") << QString() << QString::number(r + 2);
        rows.push_back(std::move(row));
    }
    return rows;
}

void shapeListGrid(SpreadGrid &grid)
{
    SpreadModel *m = grid.sheet();
    m->setMaxCols(Cols);
    m->setMaxRows(0);
    m->setCellType(5, All, CellType::Number);
    m->setTypeNumberDecPlaces(5, All, 0);
    m->setTypeNumberShowSep(5, All, true);
    m->setColHidden(10, true);
    m->setOddEvenRowColor(Qt::white, Qt::black, QColor(243, 249, 251), Qt::black);
}

void showNow(SpreadGrid &grid)
{
    grid.show();
    grid.viewport()->repaint();
    QApplication::processEvents();
}

// The fast path: hand the whole result over at once.
void BM_FillAndShowFromRows(benchmark::State &state)
{
    const std::vector<QStringList> source = resultRows();
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = std::make_unique<SpreadGrid>();
        grid->resize(1000, 700);
        shapeListGrid(*grid);
        std::vector<QStringList> rows = source;
        state.ResumeTiming();
        grid->setReDraw(false);
        grid->sheet()->setRows(1, std::move(rows));
        grid->setActiveCell(1, 1);
        grid->setReDraw(true);
        showNow(*grid);
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
    state.counters["cells"] = Rows * Cols;
}
BENCHMARK(BM_FillAndShowFromRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// The windows' own way: MaxRows first, then one SetText per cell, drawing off.
void BM_FillAndShowCellByCell(benchmark::State &state)
{
    const std::vector<QStringList> source = resultRows();
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = std::make_unique<SpreadGrid>();
        grid->resize(1000, 700);
        shapeListGrid(*grid);
        state.ResumeTiming();
        grid->setReDraw(false);
        SpreadModel *m = grid->sheet();
        m->setMaxRows(Rows);
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                m->setText(c + 1, r + 1, source[r][c]);
        grid->setActiveCell(1, 1);
        grid->setReDraw(true);
        showNow(*grid);
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FillAndShowCellByCell)->Unit(benchmark::kMillisecond)->Iterations(3);

// Heap bytes a filled grid holds per cell (texts included).
void BM_MemoryPerCell(benchmark::State &state)
{
    for (auto _ : state) {
        auto grid = std::make_unique<SpreadGrid>();
        shapeListGrid(*grid);
        // From before the texts exist to after their source rows are gone:
        // what the grid keeps, texts included.
        const std::size_t before = mallinfo2().uordblks;
        std::vector<QStringList> rows = resultRows();
        grid->sheet()->setRows(1, std::move(rows));
        rows.clear();
        rows.shrink_to_fit();
        const std::size_t after = mallinfo2().uordblks;
        state.counters["heap_bytes_per_cell"] = static_cast<double>(after - before) / (Rows * Cols);
        state.counters["model_bytes_per_cell"] = static_cast<double>(grid->sheet()->memoryBytes()) / (Rows * Cols);
    }
}
BENCHMARK(BM_MemoryPerCell)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HeaderSortByNumber(benchmark::State &state)
{
    auto grid = std::make_unique<SpreadGrid>();
    shapeListGrid(*grid);
    grid->sheet()->setRows(1, resultRows());
    grid->sheet()->setFormula(9, 1, QStringLiteral("SUM(R1C5:R%1C5)").arg(Rows));
    bool ascending = false;
    for (auto _ : state) {
        ascending = !ascending;
        grid->sortRows(5, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
}
BENCHMARK(BM_HeaderSortByNumber)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_SearchMissWholeGrid(benchmark::State &state)
{
    auto grid = std::make_unique<SpreadGrid>();
    shapeListGrid(*grid);
    grid->sheet()->setRows(1, resultRows());
    for (auto _ : state) {
        int hits = 0;
        for (int c = 1; c <= Cols; ++c)
            hits += grid->sheet()->searchCol(c, 0, -1, QStringLiteral("없는말"), SearchPartial) > 0;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_SearchMissWholeGrid)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
