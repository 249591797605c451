// Exporting a large grid against libxlsxwriter writing the same cells on its
// own: the export may cost at most half as much again as the bare library.
#include "grid/export/sheetworkbook.h"
#include "controls/spread/spreadmodel.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100'000;
constexpr int kTextCols = 6;
constexpr int kNumberCols = 4;
constexpr int kCols = kTextCols + kNumberCols;

QTemporaryDir *g_dir = nullptr;
double g_exportSeconds = 0;
double g_bareSeconds = 0;

QString cellText(int col, int row)
{
    static const QString names[] = {QStringLiteral("똠양꿍"), QStringLiteral("김치찌개"), QStringLiteral("Americano"),
                                    QStringLiteral("뷁 세트"), QStringLiteral("햏 도시락")};
    if (col == 1)
        return QStringLiteral("%1").arg(row, 6, 10, QLatin1Char('0'));
    return names[(row + col) % 5] + QLatin1Char(' ') + QString::number(row % 977);
}

double cellNumber(int col, int row)
{
    return (row % 1000) * 125.0 + col * 0.5;
}

spread::SpreadModel &grid()
{
    static spread::SpreadModel *m = [] {
        auto *model = new spread::SpreadModel;
        model->setMaxCols(kCols);
        for (int c = 1; c <= kCols; ++c)
            model->setText(c, spread::HeaderRowBase, QStringLiteral("칼럼%1").arg(c));
        std::vector<QStringList> rows;
        rows.reserve(kRows);
        for (int r = 1; r <= kRows; ++r) {
            QStringList texts;
            for (int c = 1; c <= kTextCols; ++c)
                texts.append(cellText(c, r));
            for (int c = kTextCols + 1; c <= kCols; ++c)
                texts.append(QString::number(cellNumber(c, r), 'f', 2));
            rows.push_back(std::move(texts));
        }
        model->setRows(1, std::move(rows));
        for (int c = kTextCols + 1; c <= kCols; ++c) {
            model->setCellType(c, spread::All, spread::CellType::Number);
            model->setTypeNumberDecPlaces(c, spread::All, 2);
            model->setTypeNumberShowSep(c, spread::All, true);
        }
        return model;
    }();
    return *m;
}

void BM_ExportGrid(benchmark::State &state)
{
    const spread::SpreadModel &m = grid();
    SheetWorkbookRequest request;
    request.path = QDir(g_dir->path()).filePath(QStringLiteral("export.xlsx"));
    for (auto _ : state) {
        const SheetWorkbookResult r = WriteSheetWorkbook(m, request);
        if (!r.ok)
            state.SkipWithError(r.error.toUtf8().constData());
    }
    g_exportSeconds = 0;
    state.counters["cells"] = benchmark::Counter(double(kRows) * kCols * state.iterations(), benchmark::Counter::kIsRate);
}

// The same header and cells, prepared in advance as UTF-8 and doubles.
void BM_BareLibxlsxwriter(benchmark::State &state)
{
    std::vector<std::string> header;
    std::vector<std::string> texts;
    std::vector<double> numbers;
    for (int c = 1; c <= kCols; ++c)
        header.push_back(QStringLiteral("칼럼%1").arg(c).toStdString());
    texts.reserve(size_t(kRows) * kTextCols);
    numbers.reserve(size_t(kRows) * kNumberCols);
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kTextCols; ++c)
            texts.push_back(cellText(c, r).toStdString());
        for (int c = kTextCols + 1; c <= kCols; ++c)
            numbers.push_back(cellNumber(c, r));
    }
    const std::string path = QDir(g_dir->path()).filePath(QStringLiteral("bare.xlsx")).toStdString();
    const std::string tmp = QDir::tempPath().toStdString();
    for (auto _ : state) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = const_cast<char *>(tmp.c_str());
        lxw_workbook *book = workbook_new_opt(path.c_str(), &options);
        lxw_worksheet *ws = workbook_add_worksheet(book, "Sheet1");
        lxw_format *bold = workbook_add_format(book);
        format_set_bold(bold);
        format_set_align(bold, LXW_ALIGN_CENTER);
        format_set_align(bold, LXW_ALIGN_VERTICAL_CENTER);
        lxw_format *num = workbook_add_format(book);
        format_set_num_format(num, "#,##0.00");
        for (int c = 0; c < kCols; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), header[size_t(c)].c_str(), bold);
        size_t t = 0, n = 0;
        for (int r = 1; r <= kRows; ++r) {
            for (int c = 0; c < kTextCols; ++c)
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), texts[t++].c_str(), nullptr);
            for (int c = kTextCols; c < kCols; ++c)
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), numbers[n++], num);
        }
        if (workbook_close(book) != LXW_NO_ERROR)
            state.SkipWithError("workbook_close failed");
    }
    state.counters["cells"] = benchmark::Counter(double(kRows) * kCols * state.iterations(), benchmark::Counter::kIsRate);
}

// Mean real time of a run, kept for the ratio printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const double seconds = run.real_accumulated_time / double(run.iterations);
            if (run.benchmark_name().rfind("BM_ExportGrid", 0) == 0)
                g_exportSeconds = seconds;
            else if (run.benchmark_name().rfind("BM_BareLibxlsxwriter", 0) == 0)
                g_bareSeconds = seconds;
        }
    }
};

} // namespace

BENCHMARK(BM_BareLibxlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExportGrid)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // cell formats carry a pixmap
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    grid(); // filled before timing
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (g_bareSeconds > 0 && g_exportSeconds > 0)
        std::printf("export / bare libxlsxwriter = %.2f (goal: at most 1.50)\n", g_exportSeconds / g_bareSeconds);
    return 0;
}
