// Exporting a large grid against libxlsxwriter writing the same cells on its
// own, the two taken turn about in every round (bare, ours, ours, bare): the
// export may cost at most 1.1 times the bare library. Both must write the
// same workbook: every part of the two files but the creation time is
// compared byte for byte.
#include "bench/support/benchapp.h"
#include "bench/support/benchrounds.h"
#include "controls/spread/spreadmodel.h"
#include "grid/export/sheetworkbook.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// 100,000 rows of 10 columns, one million cells in each workbook.
constexpr int kRows = 100'000;
// Text columns come first (1 to 6), number columns after them (7 to 10); both writers rely on that
// order.
constexpr int kTextCols = 6;
constexpr int kNumberCols = 4;
constexpr int kCols = kTextCols + kNumberCols;

// The export may take at most this multiple of the bare library's time.
constexpr double kGoal = 1.1;

// Points at the temporary directory owned by main; it is set before any path below is built.
QTemporaryDir *g_dir = nullptr;
// An empty ratio list after the run means no round ran, and main then ends with 0 without
// comparing files.
benchrounds::Pair g_rounds;
// Cleared by a failed write on either side or by workbooks that differ; it alone decides the exit
// code.
bool g_same = true;

QString exportPath()
{
    return QDir(g_dir->path()).filePath(QStringLiteral("export.xlsx"));
}

QString barePath()
{
    return QDir(g_dir->path()).filePath(QStringLiteral("bare.xlsx"));
}

// Column 1 is the row zero-padded to six digits (row 42 gives "000042"); the others take a name by
// (row + col) % 5 plus row % 977, so column 2, row 7 gives "햏 도시락 7".
QString cellText(int col, int row)
{
    static const QString names[] = {QStringLiteral("똠양꿍"), QStringLiteral("김치찌개"), QStringLiteral("Americano"),
                                    QStringLiteral("뷁 세트"), QStringLiteral("햏 도시락")};
    if (col == 1)
        return QStringLiteral("%1").arg(row, 6, 10, QLatin1Char('0'));
    return names[(row + col) % 5] + QLatin1Char(' ') + QString::number(row % 977);
}

// For example, row 1234 in column 8 gives 234 * 125 + 4 = 29254.
double cellNumber(int col, int row)
{
    return (row % 1000) * 125.0 + col * 0.5;
}

spread::SpreadModel &grid()
{
    // Built once on the first call and kept for the rest of the process; main calls it before
    // timing so that filling the grid is never measured.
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
        // Data rows start at grid row 1, below the header row.
        model->setRows(1, std::move(rows));
        for (int c = kTextCols + 1; c <= kCols; ++c) {
            model->setCellType(c, spread::All, spread::CellType::Number);
            model->setTypeNumberDecPlaces(c, spread::All, 2);
            // Two decimals with separators, matching the bare writer's "#,##0.00".
            model->setTypeNumberShowSep(c, spread::All, true);
        }
        return model;
    }();
    return *m;
}

// The export as the Excel button runs it on a grid already filled.
double exportGrid()
{
    SheetWorkbookRequest request;
    request.path = exportPath();
    SheetWorkbookResult r;
    const double s = benchrounds::timed([&] { r = WriteSheetWorkbook(grid(), request); });
    // A failed export clears g_same, so the bench ends with 1 even if the times look good.
    if (!r.ok) {
        std::fprintf(stderr, "export failed: %s\n", r.error.toUtf8().constData());
        g_same = false;
    }
    return s;
}

// The same header, widths and cells, prepared in advance as UTF-8 and
// doubles, through libxlsxwriter alone.
class BareWriter {
public:
    // All strings are converted to UTF-8 and all numbers computed here, untimed, so that a round
    // measures only the library calls.
    BareWriter()
    {
        for (int c = 1; c <= kCols; ++c) {
            m_header.push_back(QStringLiteral("칼럼%1").arg(c).toStdString());
            // The widths come from the grid, so both files get the same column widths.
            m_widths.push_back(grid().colWidth(c));
        }
        // Stored row-major: the text for row r, column c sits at (r - 1) * 6 + (c - 1), the order
        // in which write() consumes it through t++.
        m_texts.reserve(size_t(kRows) * kTextCols);
        m_numbers.reserve(size_t(kRows) * kNumberCols);
        for (int r = 1; r <= kRows; ++r) {
            for (int c = 1; c <= kTextCols; ++c)
                m_texts.push_back(cellText(c, r).toStdString());
            for (int c = kTextCols + 1; c <= kCols; ++c)
                m_numbers.push_back(cellNumber(c, r));
        }
    }

    double write() const
    {
        const std::string path = barePath().toStdString();
        const std::string tmp = QDir::tempPath().toStdString();
        bool ok = true;
        const double s = benchrounds::timed([&] {
            lxw_workbook_options options{};
            // In constant-memory mode libxlsxwriter needs rows written in ascending order, which
            // the header-then-rows loop below keeps.
            options.constant_memory = LXW_TRUE;
            options.tmpdir = const_cast<char *>(tmp.c_str());
            // The workbook is made inside the timed part, as the export makes its own.
            lxw_workbook *book = workbook_new_opt(path.c_str(), &options);
            lxw_worksheet *ws = workbook_add_worksheet(book, "Sheet1");
            lxw_format *bold = workbook_add_format(book);
            format_set_bold(bold);
            format_set_align(bold, LXW_ALIGN_CENTER);
            format_set_align(bold, LXW_ALIGN_VERTICAL_CENTER);
            lxw_format *num = workbook_add_format(book);
            format_set_num_format(num, "#,##0.00");
            format_set_align(num, LXW_ALIGN_RIGHT); // a number cell's own alignment
            for (int c = 0; c < kCols; ++c)
                worksheet_set_column_opt(ws, lxw_col_t(c), lxw_col_t(c), m_widths[size_t(c)], nullptr, nullptr);
            for (int c = 0; c < kCols; ++c)
                worksheet_write_string(ws, 0, lxw_col_t(c), m_header[size_t(c)].c_str(), bold);
            size_t t = 0, n = 0;
            // Sheet row r holds grid row r; sheet row 0 holds the header.
            for (int r = 1; r <= kRows; ++r) {
                for (int c = 0; c < kTextCols; ++c)
                    worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), m_texts[t++].c_str(), nullptr);
                for (int c = kTextCols; c < kCols; ++c)
                    worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), m_numbers[n++], num);
            }
            // Closing writes the file and frees the workbook; its result alone sets ok.
            ok = workbook_close(book) == LXW_NO_ERROR;
        });
        if (!ok) {
            std::fprintf(stderr, "workbook_close failed\n");
            g_same = false;
        }
        return s;
    }

private:
    std::vector<std::string> m_header;
    std::vector<double> m_widths;
    std::vector<std::string> m_texts;
    std::vector<double> m_numbers;
};

// Rounds of bare, export, export, bare, after one untimed of each.
void BM_ExportAgainstBare(benchmark::State &state)
{
    // Built on the first call, outside the timed loop; the two calls after it are the untimed
    // warm-up of each side.
    static const BareWriter bare;
    bare.write();
    exportGrid();
    for (auto _ : state) {
        // Each round runs bare, ours, ours, bare; the iteration's reported time is the last timing
        // of the export.
        g_rounds.round([] { return bare.write(); }, [] { return exportGrid(); });
        state.SetIterationTime(g_rounds.ours.back());
    }
    // Reported as cells written per second over all iterations.
    state.counters["cells"] = benchmark::Counter(double(kRows) * kCols * state.iterations(), benchmark::Counter::kIsRate);
}

// Manual time, so only the times set in the loop count.
BENCHMARK(BM_ExportAgainstBare)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The parts of a workbook by name; docProps/core.xml, which carries the
// time the file was made, left out.
std::map<std::string, std::string> workbookParts(const QString &path)
{
    // A file that cannot be opened yields an empty map, which main treats as different.
    std::map<std::string, std::string> parts;
    int err = 0;
    zip_t *z = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &err);
    if (!z)
        return parts;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const std::string name = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
        if (name == "docProps/core.xml")
            continue;
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        // The buffer is sized from the stat; if the part cannot be opened it stays that many zero
        // bytes.
        std::string bytes(static_cast<size_t>(st.size), '\0');
        if (zip_file_t *f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0)) {
            zip_fread(f, bytes.data(), st.size);
            zip_fclose(f);
        }
        parts.emplace(name, std::move(bytes));
    }
    zip_close(z);
    return parts;
}

} // namespace

int main(int argc, char **argv)
{
    benchapp::startHeadless(); // cell formats carry a pixmap
    QApplication app(argc, argv);
    // The directory lives as long as main, which outlasts every use of g_dir.
    QTemporaryDir dir;
    g_dir = &dir;
    // Setting this variable keeps both workbooks after the run.
    if (!qEnvironmentVariableIsEmpty("VDZ_BENCH_KEEP_FILES")) {
        dir.setAutoRemove(false);
        std::printf("the workbooks stay in %s\n", qPrintable(dir.path()));
    }
    grid(); // filled before timing
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // No rounds ran, for example when a filter left out the benchmark, so there is nothing to
    // compare.
    if (g_rounds.ratio.empty())
        return 0;
    const auto ours = workbookParts(exportPath());
    const auto bare = workbookParts(barePath());
    // The maps are equal only when both files have the same part names with the same bytes.
    g_same = g_same && !ours.empty() && ours == bare;
    std::printf("\n%d rows x %d columns, the two sides turn about in each round\n", kRows, kCols);
    const bool met = benchrounds::printRatio("export (WriteSheetWorkbook / bare libxlsxwriter)", g_rounds, kGoal);
    std::printf("same workbook from both sides (every part but the creation time, %zu parts): %s; goal %s\n",
                bare.size(), g_same ? "yes" : "NO", benchrounds::verdict(met));
    // The exit code follows only whether the files matched; a missed time goal is printed but does
    // not change it.
    return g_same ? 0 : 1;
}
