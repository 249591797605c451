// How fast a list grid fills and shows a large result, what a cell costs,
// and the processor time of one repaint of a shown list.
//
// The goals: a list of 1,000,000 cells filled and shown in under 100 ms, with
// fresh rows as the windows hand them over (every text its own, as decoded
// from a result table, none shared with a copy the bench keeps); a repaint
// of about 400 cells under 2.7 ms of processor time, as before the cells
// fitted their texts. Each figure is min / median / max of the rounds.
#include "bench/support/benchapp.h"
#include "bench/support/benchrounds.h"
#include "controls/spread/spreadgrid.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <ctime>

using namespace spread;

namespace {

constexpr int Rows = 100'000;
constexpr int Cols = 10;

constexpr double kFillGoalMs = 100;
constexpr double kRepaintGoalMs = 2.7;

// Rows as a window hands them over: all fields text, each made afresh (as a
// result table decodes it), in a fresh list per row.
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
            << QString::fromUtf8("메모") << QString() << QString::number(r + 2);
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

std::vector<double> g_fill;
std::vector<double> g_refill;
std::vector<double> g_repaint;
int g_repaintCells = 0;

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What a list window does with its query's rows (FillRecordGrid): drawing
// off, the list emptied, MaxRows, the rows handed over, the first cell
// active, drawing on; then the grid shown and painted.
void fillAndShow(SpreadGrid &grid, std::vector<QStringList> rows)
{
    grid.setReDraw(false);
    SpreadModel *m = grid.sheet();
    m->setMaxRows(0);
    m->setMaxRows(static_cast<int>(rows.size()));
    m->setRows(1, std::move(rows));
    grid.setActiveCell(1, 1);
    grid.setReDraw(true);
    showNow(grid);
}

bool filledAlike(SpreadGrid &grid, const std::vector<QStringList> &expected)
{
    const SpreadModel *m = grid.sheet();
    if (m->maxRows() != Rows)
        return false;
    for (int r : {1, Rows / 2, Rows})
        for (int c = 1; c <= Cols; ++c)
            if (m->text(c, r) != expected[static_cast<std::size_t>(r - 1)][c - 1])
                return false;
    return true;
}

// A new list window's grid filled with a fresh result and shown; once
// untimed first, so that the allocator has settled (until glibc has freed a
// large block it hands pages back and faults them in anew, some 50 us a
// page on this kind of virtual machine).
double freshGridFill(const std::vector<QStringList> &expected, bool *same)
{
    auto grid = std::make_unique<SpreadGrid>();
    grid->resize(1000, 700);
    shapeListGrid(*grid);
    std::vector<QStringList> rows = resultRows();
    const double s = benchrounds::timed([&] { fillAndShow(*grid, std::move(rows)); });
    *same = filledAlike(*grid, expected);
    return s;
}

void BM_FillAndShowFreshRows(benchmark::State &state)
{
    const std::vector<QStringList> expected = resultRows();
    bool same = true;
    freshGridFill(expected, &same);
    for (auto _ : state) {
        const double s = freshGridFill(expected, &same);
        g_fill.push_back(s);
        state.SetIterationTime(s);
        if (!same)
            state.SkipWithError("the grid does not hold the rows");
    }
    state.counters["cells"] = Rows * Cols;
}
BENCHMARK(BM_FillAndShowFreshRows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The same list searched again (F5): the shown grid lets its old rows go
// and takes fresh ones.
void BM_RefillShownGrid(benchmark::State &state)
{
    const std::vector<QStringList> expected = resultRows();
    auto grid = std::make_unique<SpreadGrid>();
    grid->resize(1000, 700);
    shapeListGrid(*grid);
    fillAndShow(*grid, resultRows());
    fillAndShow(*grid, resultRows()); // untimed, as above
    for (auto _ : state) {
        std::vector<QStringList> rows = resultRows();
        const double s = benchrounds::timed([&] { fillAndShow(*grid, std::move(rows)); });
        g_refill.push_back(s);
        state.SetIterationTime(s);
        if (!filledAlike(*grid, expected))
            state.SkipWithError("the grid does not hold the rows");
    }
}
BENCHMARK(BM_RefillShownGrid)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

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

// A shown list painted again (a window uncovered, the selection moved):
// the processor time of one repaint of its shown cells.
void BM_RepaintShownCells(benchmark::State &state)
{
    auto grid = std::make_unique<SpreadGrid>();
    grid->resize(1000, 820);
    shapeListGrid(*grid);
    // As a list window designs its columns: wide enough for what they hold.
    const double widths[] = {8, 10, 14, 22, 9, 7, 11, 8, 6};
    for (int c = 1; c <= 9; ++c)
        grid->sheet()->setColWidth(c, widths[c - 1]);
    fillAndShow(*grid, resultRows());
    const QRect shown = grid->viewport()->rect();
    int cells = 0;
    for (int c = 0; c < Cols; ++c)
        if (!grid->isColumnHidden(c) && grid->columnViewportPosition(c) < shown.width())
            for (int r = grid->rowAt(0); r >= 0 && r <= grid->rowAt(shown.height() - 1); ++r)
                ++cells;
    g_repaintCells = cells;
    for (int i = 0; i < 20; ++i)
        grid->viewport()->repaint(); // untimed: glyph caches filled
    for (auto _ : state) {
        const double t0 = threadCpuSeconds();
        grid->viewport()->repaint();
        const double s = threadCpuSeconds() - t0;
        g_repaint.push_back(s);
        state.SetIterationTime(s);
    }
    state.counters["cells"] = cells;
}
BENCHMARK(BM_RepaintShownCells)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(300);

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
    benchapp::startHeadless();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%d rows x %d columns, fresh rows as a window hands them over\n", Rows, Cols);
    if (!g_fill.empty())
        benchrounds::printTime("fill + show in a new grid", g_fill, kFillGoalMs);
    if (!g_refill.empty())
        benchrounds::printTime("refill + show of a shown grid", g_refill, kFillGoalMs);
    if (!g_repaint.empty()) {
        const benchrounds::Spread s = benchrounds::spreadOf(g_repaint);
        std::printf("processor time of a repaint of %d shown cells: %.2f / %.2f / %.2f ms (min / median / max of %zu "
                    "repaints; goal: median < %.1f ms, %s)\n",
                    g_repaintCells, s.min * 1e3, s.median * 1e3, s.max * 1e3, g_repaint.size(), kRepaintGoalMs,
                    benchrounds::verdict(s.median * 1e3 < kRepaintGoalMs));
    }
    return 0;
}
