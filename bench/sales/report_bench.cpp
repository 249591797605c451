// The point totals and sales reports over a year of 1,000,000 sales (the
// data of sale_bench), and the store ledger's opening balance: the
// statement as first written from the reports' description against ours.
// Each round runs, turn about (first, window, window, first):
//
//   first   the first statement through the C API, its whole result
//           fetched and every field decoded once
//   window  조회 in the report window (our statement and the grid filled),
//           what the user waits for; the ledger has no window here, its
//           read is timed instead
//
// and once our statement through the C API like the first (for the sales
// report: its reads and grouping without the window), to tell the
// server's part. The sales report's first 조회 is also timed in fresh
// processes (this program started again with --first-click), the window's
// heap and the process's peak memory beside it; and the month once more
// with the sales renumbered in date order (the data's own codes give each
// day's sales every 365th code). Before timing, both statements' results are compared
// field by field (NULL apart from the empty text), and the window's grid
// with the rows the first statement gives (the sales report, grouped in
// the client, as grid rows). Goals (median of the window):
// the sales of a year under 5 s (its first click too), of a month under
// 0.5 s on both layouts, the point totals of a year under 1 s. Server settings as sale_bench; the database
// defaults to vdz_reportbench.
#include "bench/sales/saledata.h"
#include "bench/support/benchdb.h"
#include "bench/support/benchrounds.h"
#include "common/appstate.h"
#include "controls/date/periodfield.h"
#include "controls/spread/spreadgrid.h"
#include "controls/spread/spreadmodel.h"
#include "database/modmysqlfunc.h"
#include "database/recordset.h"
#include "platform/allocator.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "sales/pointledger.h"
#include "sales/salereport.h"
#include "sales/salesreports.h"
#include "sales/ui/frpoint_total.h"
#include "sales/ui/frsale.h"
#include "tests/sales/report_oracle.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <mysql.h>
#include <sys/resource.h>

namespace {

using reports::PointGrouping;
using reports::ReportFilter;

const QString kToday = QStringLiteral("2009-03-11"); // the last day with sales
const QString kMonthFirst = QStringLiteral("2009-02-12");
const QString kYearFirst = QStringLiteral("2008-03-12");

MYSQL *bare()
{
    static MYSQL *m = benchdb::connectBare(salebench::settings(), "euckr", salebench::settings().db);
    return m;
}

using benchrounds::timed;

struct Measure {
    Measure(const char *n, double goal) : name(n), goalSeconds(goal) {}
    const char *name;
    int rows = 0;
    benchrounds::Pair rounds; // bare: the first statement; ours: the window
    std::vector<double> ours; // our statement through the C API
    double goalSeconds;       // 0: none
    bool same = false;
};

double bareRun(const QString &sql, int *rows)
{
    const QByteArray bytes = platform::cp949::encode(sql);
    benchdb::DecodedRead read;
    const double s = timed([&] { read = benchdb::readDecoded(bare(), bytes); });
    *rows = read.rows;
    return s;
}

oracle::RawRows raw(const QString &sql)
{
    std::optional<oracle::RawRows> rows = oracle::fetchRaw(bare(), platform::cp949::encode(sql));
    if (!rows) {
        std::fprintf(stderr, "statement failed: %s\n", mysql_error(bare()));
        return {};
    }
    return *std::move(rows);
}

// The grid rows a result gives, built as the database layer builds its
// tables from the server's fields.
template <typename Convert>
std::vector<QStringList> gridRows(const oracle::RawRows &rows, int columns, Convert convert)
{
    Recordset rs;
    for (int c = 0; c < columns; ++c)
        rs.addColumn(QStringLiteral("c%1").arg(c));
    for (const oracle::RawRow &r : rows)
        for (const oracle::RawField &f : r)
            rs.appendField(f.null ? nullptr : f.bytes.constData(), std::size_t(f.bytes.size()));
    rs.finish();
    return convert(rs);
}

std::vector<QStringList> shown(const spread::SpreadGrid *grid, int columns)
{
    std::vector<QStringList> rows;
    const spread::SpreadModel *m = grid->sheet();
    for (int r = 1; r <= m->maxRows(); ++r)
        rows.push_back(m->rowTexts(r).mid(0, columns));
    return rows;
}

// Point totals rows come in groups of one branch, or one store, in any
// order within the group: same keys in the same order, and each group's
// rows the same.
bool samePointRows(oracle::RawRows a, oracle::RawRows b)
{
    const auto key = [](const oracle::RawRow &r) { return std::make_pair(r[1].bytes.toInt(), r[3].bytes.toInt()); };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (key(a[i]) != key(b[i]))
            return false;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

void report(const char *what, bool ok)
{
    std::printf("  %-58s %s\n", what, ok ? "same" : "DIFFERENT");
}

// --- sales report ---

// Our side of the sales report without the window: the five reads and the
// grouping, as ReadSaleReport does them.
double oursRun(const ReportFilter &f, int *rows)
{
    std::optional<spread::RowBlock> got;
    const double s = timed([&] { got = reports::ReadSaleReport(f); });
    *rows = got ? got->rows() : -1;
    return s;
}

void measureSales(Measure &m, const QString &first, int rounds)
{
    const ReportFilter f{first, kToday, std::nullopt, std::nullopt};
    const QString part = oracle::SaleReportSQL(f);
    fRSale w;
    w.show();
    w.htDate()->setPeriod(first, kToday);

    std::fprintf(stderr, "%s: comparing...\n", m.name);
    const oracle::RawRows partRows = raw(part);
    const std::vector<QStringList> partGrid =
        gridRows(partRows, 9, [](const Recordset &rs) { return reports::SaleReportRows(rs); });
    const std::optional<spread::RowBlock> ours = reports::ReadSaleReport(f);
    const bool sameReport = ours && ours->toLists() == partGrid;
    w.btnQuery()->click();
    const bool sameGrid = partGrid == shown(w.spList(), reports::kSaleShownCols);
    m.same = sameReport && sameGrid && !partRows.empty();
    m.rows = int(partRows.size());
    report((QByteArray(m.name) + ": every row and column, first statement and ours").constData(), sameReport);
    report((QByteArray(m.name) + ": the window's grid and the first statement's rows").constData(), sameGrid);

    int rows = 0;
    for (int i = 0; i < rounds; ++i) {
        std::fprintf(stderr, "%s: round %d\n", m.name, i + 1);
        m.rounds.round([&] { return bareRun(part, &rows); }, [&] { return timed([&] { w.btnQuery()->click(); }); });
        m.ours.push_back(oursRun(f, &rows));
    }
}

// --- the first click in a fresh process ---

// The process's peak resident memory, in MB (VmHWM).
double peakMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// User and system CPU seconds of the process so far.
double cpuSeconds()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// In the fresh process: the window opened (its load runs the report of
// its initial period), the period set, 조회 clicked once, then again.
// Prints "first-click <seconds> <rows> <heap MB the window holds after it>
// <peak MB> <CPU seconds> <minor faults>", then the same three of the
// second click.
int firstClickChild(const QString &first)
{
    const benchdb::Settings &db = salebench::settings();
    if (!DBInit(db.host, db.user, db.password, db.db, QString(), false, db.port))
        return 1;
    fRSale w;
    w.show();
    w.htDate()->setPeriod(first, kToday);
    const std::size_t heapBefore = benchrounds::heapInUse();
    const double cpuBefore = cpuSeconds();
    const long faultsBefore = benchrounds::minorFaults();
    const double s = timed([&] { w.btnQuery()->click(); });
    const double cpu = cpuSeconds() - cpuBefore;
    const long faults = benchrounds::minorFaults() - faultsBefore;
    const double heapMB = (double(benchrounds::heapInUse()) - double(heapBefore)) / 1048576.0;
    // A click repeated in the same window, for the first one's ratio.
    const double cpuAgain = cpuSeconds();
    const long faultsAgain = benchrounds::minorFaults();
    const double again = timed([&] { w.btnQuery()->click(); });
    std::printf("first-click %.6f %d %.1f %.1f %.3f %ld %.6f %.3f %ld\n", s, w.spList()->sheet()->maxRows(), heapMB,
                peakMB(), cpu, faults, again, cpuSeconds() - cpuAgain, benchrounds::minorFaults() - faultsAgain);
    std::fflush(stdout);
    DBClose();
    return 0;
}

struct FirstClicks {
    std::vector<double> seconds, heapMB, peakMB, cpu, faults;
    std::vector<double> againSeconds, againCpu, againFaults;
    int rows = 0;
};

// The first click of a period in `processes` fresh processes, one after
// the other.
FirstClicks firstClicks(const char *program, const QString &first, int processes)
{
    FirstClicks out;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VDZ_BENCH_DB_NAME"), salebench::settings().db);
    for (int i = 0; i < processes; ++i) {
        std::fprintf(stderr, "first click, fresh process %d\n", i + 1);
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QString::fromLocal8Bit(program), {QStringLiteral("--first-click"), first});
        if (!child.waitForFinished(600000))
            continue;
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
        if (f.size() != 10 || f[0] != "first-click") {
            std::fprintf(stderr, "the fresh process printed no click\n");
            continue;
        }
        out.seconds.push_back(f[1].toDouble());
        out.rows = f[2].toInt();
        out.heapMB.push_back(f[3].toDouble());
        out.peakMB.push_back(f[4].toDouble());
        out.cpu.push_back(f[5].toDouble());
        out.faults.push_back(f[6].toDouble());
        out.againSeconds.push_back(f[7].toDouble());
        out.againCpu.push_back(f[8].toDouble());
        out.againFaults.push_back(f[9].toDouble());
    }
    return out;
}

// --- the sales renumbered in date order ---

// The columns of a table but its code, as a list for a statement.
QString otherColumns(const char *table)
{
    return GetSQLValue(QStringLiteral("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION) "
                                      "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                      "AND TABLE_NAME = '%1' AND COLUMN_NAME NOT IN ('code', 'c_sale')")
                           .arg(QLatin1String(table)));
}

// Swaps the sales and their lines for copies whose sale codes follow the
// date (sale 1 keeps its code), or back (dated false). The copies are made
// once and kept beside the originals until the database is dropped.
bool dateOrderedCodes(bool dated)
{
    // Made to the end: the copy of the lines stands and the code map has
    // gone (a run cut short leaves the map).
    const bool made = GetSQLValue(QStringLiteral("SELECT SUM(TABLE_NAME = 't_saledetail_other') = 1 AND "
                                                 "SUM(TABLE_NAME = 'bench_codes') = 0 FROM information_schema.TABLES "
                                                 "WHERE TABLE_SCHEMA = DATABASE()"))
                      == QLatin1String("1");
    const bool swapped = GetSQLValue(QStringLiteral("SELECT MAX(code) - MIN(code) < 2 * COUNT(*) FROM t_sale "
                                                    "WHERE code <> 1 AND mdate = '2009-03-11'"))
                         == QLatin1String("1");
    if (swapped == dated)
        return true;
    if (!made) {
        const QString sale = otherColumns("t_sale");
        const QString line = otherColumns("t_saledetail");
        const QStringList steps = {
            QStringLiteral("DROP TABLE IF EXISTS bench_codes, t_sale_other, t_saledetail_other"),
            QStringLiteral("CREATE TABLE bench_codes (old INT PRIMARY KEY, new INT NOT NULL)"),
            QStringLiteral("INSERT INTO bench_codes SELECT code, ROW_NUMBER() OVER (ORDER BY code <> 1, mdate, code) "
                           "FROM t_sale"),
            QStringLiteral("CREATE TABLE t_sale_other LIKE t_sale"),
            QStringLiteral("INSERT INTO t_sale_other (code, %1) SELECT m.new, %2 FROM bench_codes m "
                           "INNER JOIN t_sale s ON s.code = m.old ORDER BY m.new")
                .arg(sale, QStringLiteral("s.") + sale.split(QLatin1Char(',')).join(QStringLiteral(", s."))),
            QStringLiteral("CREATE TABLE t_saledetail_other LIKE t_saledetail"),
            QStringLiteral("INSERT INTO t_saledetail_other (code, c_sale, %1) SELECT d.code, m.new, %2 "
                           "FROM t_saledetail d INNER JOIN bench_codes m ON m.old = d.c_sale ORDER BY d.code")
                .arg(line, QStringLiteral("d.") + line.split(QLatin1Char(',')).join(QStringLiteral(", d."))),
            QStringLiteral("ANALYZE TABLE t_sale_other, t_saledetail_other"),
            QStringLiteral("DROP TABLE bench_codes"),
        };
        for (const QString &sql : steps)
            if (!benchdb::run(bare(), sql.toUtf8()))
                return false;
    }
    return benchdb::run(bare(), "RENAME TABLE t_sale TO t_sale_swap, t_sale_other TO t_sale, t_sale_swap TO "
                                "t_sale_other, t_saledetail TO t_saledetail_swap, t_saledetail_other TO "
                                "t_saledetail, t_saledetail_swap TO t_saledetail_other");
}

// --- point totals ---

void comparePointTotals(fRPoint_Total &w, PointGrouping grouping, const QString &first)
{
    const ReportFilter f{first, kToday, std::nullopt, std::nullopt};
    const oracle::RawRows partRows = raw(oracle::PointTotalSQL(f, grouping));
    const bool byBranch = grouping == PointGrouping::Branch;
    const char *label = byBranch ? "point totals per branch" : "point totals per store";
    report((QByteArray(label) + ": every row and column of both statements").constData(),
           samePointRows(partRows, raw(reports::PointTotalSQL(f, grouping))));
    w.cmbField(0)->setCurrentText(byBranch ? QStringLiteral("지사별") : QStringLiteral("가맹점별"));
    w.btnQuery()->click();
    report((QByteArray(label) + ": the window's grid and the first statement's rows").constData(),
           gridRows(partRows, 9, [&](const Recordset &rs) { return reports::MergePointTotals(rs, grouping); })
               == shown(w.spList(), reports::kPointTotalShownCols));
}

void measurePointTotals(Measure &m, int rounds)
{
    const ReportFilter f{kYearFirst, kToday, std::nullopt, std::nullopt};
    fRPoint_Total w;
    w.show();
    w.htDate()->setPeriod(kYearFirst, kToday);
    comparePointTotals(w, PointGrouping::Store, kYearFirst);
    comparePointTotals(w, PointGrouping::Branch, kYearFirst);
    const oracle::RawRows partRows = raw(oracle::PointTotalSQL(f, PointGrouping::Branch));
    m.same = samePointRows(partRows, raw(reports::PointTotalSQL(f, PointGrouping::Branch)));
    m.rows = w.spList()->sheet()->maxRows();

    // The window opens on "지사별": that is what is timed.
    const QString part = oracle::PointTotalSQL(f, PointGrouping::Branch);
    const QString ours = reports::PointTotalSQL(f, PointGrouping::Branch);
    int rows = 0;
    for (int i = 0; i < rounds; ++i) {
        m.rounds.round([&] { return bareRun(part, &rows); }, [&] { return timed([&] { w.btnQuery()->click(); }); });
        m.ours.push_back(bareRun(ours, &rows));
    }
}

// --- ledger's opening balance ---

double partOpening(int office, const QString &firstDay)
{
    double sum = 0;
    const std::optional<oracle::RawRows> rows =
        oracle::fetchRaw(bare(), platform::cp949::encode(oracle::LedgerOpeningSQL(office, firstDay)));
    for (const oracle::RawRow &r : rows.value_or(oracle::RawRows{}))
        sum += r[0].bytes.toDouble();
    return sum;
}

void measureOpening(Measure &m, int rounds)
{
    // Every sale of the store lies before the first day.
    const QString firstDay = QStringLiteral("2009-03-12");
    bool same = true;
    for (int o = salebench::kStore; o < salebench::kStore + salebench::kStores; ++o) {
        const std::optional<sales::PointLedger> ledger = sales::ReadPointLedger(o, firstDay, firstDay);
        same = same && ledger && ledger->opening == partOpening(o, firstDay);
    }
    m.same = same;
    m.rows = 1;
    report("ledger opening balance of every store", same);
    for (int i = 0; i < rounds; ++i)
        m.rounds.round([&] { return timed([&] { partOpening(salebench::kStore, firstDay); }); },
                       [&] { return timed([&] { sales::ReadPointLedger(salebench::kStore, firstDay, firstDay); }); });
}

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

QByteArray serverSettings()
{
    const std::optional<oracle::RawRows> rows = oracle::fetchRaw(
        bare(), "SELECT @@innodb_buffer_pool_size >> 20, @@tmp_table_size >> 20, @@max_heap_table_size >> 20");
    if (!rows || rows->empty())
        return "unknown";
    const oracle::RawRow &r = rows->front();
    return "buffer pool " + r[0].bytes + " MB, tmp_table_size " + r[1].bytes + " MB, max_heap_table_size "
           + r[2].bytes + " MB";
}

} // namespace

int main(int argc, char **argv)
{
    // As the program starts.
    platform::allocator::reuseLargeBlocks();
    benchapp::startHeadless();
    QApplication app(argc, argv);
    platform::clock::ScopedFixedClock today(QDateTime(QDate(2009, 3, 11), QTime(18, 0)));
    salebench::settings("vdz_reportbench");
    g_sAppTitle = QStringLiteral("FennaroVadidezu");
    g_sLoginID = QStringLiteral("ADMIN");
    g_iLOfficeCode = 1;
    g_iOfficeCode = 1;
    if (argc == 3 && qstrcmp(argv[1], "--first-click") == 0)
        return firstClickChild(QString::fromLatin1(argv[2]));
    std::fprintf(stderr, "preparing %d sales...\n", salebench::kSales);
    // VDZ_BENCH_REUSE_DB: the data of an earlier run kept with VDZ_BENCH_KEEP_DB.
    const benchdb::Settings &db = salebench::settings();
    const bool ready = qEnvironmentVariableIsEmpty("VDZ_BENCH_REUSE_DB")
                           ? salebench::prepare() && addPurchases()
                           : DBInit(db.host, db.user, db.password, db.db, QString(), false, db.port)
                                 && dateOrderedCodes(false);
    if (!ready) {
        std::fprintf(stderr, "cannot prepare the benchmark database\n");
        DBClose();
        return 1;
    }

    Measure points("point totals, year", 1.0);
    Measure month("sales, month, scattered", 0.5);
    Measure monthDated("sales, month, dated", 0.5);
    Measure year("sales, year", 5.0);
    Measure opening("ledger opening, a year", 0);

    std::printf("sameness, with %d sales in %d stores (first statement against ours):\n", salebench::kSales,
                salebench::kStores);
    measurePointTotals(points, 5);
    measureOpening(opening, 5);
    measureSales(month, kMonthFirst, 5);
    measureSales(year, kYearFirst, 3);
    const FirstClicks yearFirst = firstClicks(argv[0], kYearFirst, 3);
    std::fprintf(stderr, "renumbering the sales in date order...\n");
    const bool dated = dateOrderedCodes(true);
    if (dated)
        measureSales(monthDated, kMonthFirst, 5);
    else
        std::fprintf(stderr, "cannot renumber the sales\n");
    dateOrderedCodes(false);

    const QByteArray server = serverSettings();
    mysql_close(bare());
    if (qEnvironmentVariableIsEmpty("VDZ_BENCH_KEEP_DB"))
        ExecSQL(QStringLiteral("DROP DATABASE `") + salebench::settings().db + QLatin1Char('`'));
    DBClose();

    std::printf("\nserver: %s\n", server.constData());
    std::printf("min / median / max of the rounds; first: the first statement, our statement: ours through the C "
                "API, both fetched and decoded (sales: our reads and grouping); window: 조회 with the grid filled\n");
    const auto ms = [](const std::vector<double> &v) {
        const benchrounds::Spread s = benchrounds::spreadOf(v);
        return QByteArray::number(s.min * 1e3, 'f', 1) + " / " + QByteArray::number(s.median * 1e3, 'f', 1) + " / "
               + QByteArray::number(s.max * 1e3, 'f', 1) + " ms";
    };
    bool allMet = true;
    for (const Measure *m : {&points, &opening, &month, &monthDated, &year}) {
        const bool ledger = m == &opening;
        std::printf("  %-22s %7d rows, %s; first %s, %s %s", m->name, m->rows, m->same ? "same rows" : "ROWS DIFFER",
                    ms(m->rounds.bare).constData(), ledger ? "ours" : "window", ms(m->rounds.ours).constData());
        if (!ledger)
            std::printf(", our statement %s", ms(m->ours).constData());
        std::printf("\n");
        allMet = allMet && m->same;
    }
    const benchrounds::Spread heap = benchrounds::spreadOf(yearFirst.heapMB),
                              peak = benchrounds::spreadOf(yearFirst.peakMB);
    std::printf("  %-22s %7d rows, first click in %zu fresh processes (the window's load, then 조회 once): %s; the "
                "window's heap after it +%.0f / %.0f / %.0f MB, process peak %.0f / %.0f / %.0f MB\n",
                "sales, year", yearFirst.rows, yearFirst.seconds.size(), ms(yearFirst.seconds).constData(), heap.min,
                heap.median, heap.max, peak.min, peak.median, peak.max);
    const benchrounds::Spread cpu = benchrounds::spreadOf(yearFirst.cpu),
                              faults = benchrounds::spreadOf(yearFirst.faults),
                              againCpu = benchrounds::spreadOf(yearFirst.againCpu),
                              againFaults = benchrounds::spreadOf(yearFirst.againFaults);
    std::printf("  %-22s first click CPU %.2f / %.2f / %.2f s, minor faults %.0f / %.0f / %.0f; the second click "
                "in the same window %s, CPU %.2f / %.2f / %.2f s, minor faults %.0f / %.0f / %.0f\n",
                "", cpu.min, cpu.median, cpu.max, faults.min, faults.median, faults.max,
                ms(yearFirst.againSeconds).constData(), againCpu.min, againCpu.median, againCpu.max,
                againFaults.min, againFaults.median, againFaults.max);
    std::printf("  sales, month: scattered, the codes as made (a day's sales every 365th code); dated, the same sales "
                "renumbered in date order (%s)\n",
                dated ? "done" : "FAILED, not measured");
    std::printf("goals:\n");
    allMet = dated && allMet;
    for (const Measure *m : {&points, &month, &monthDated, &year}) {
        if (m == &monthDated && !dated)
            continue;
        const std::string label = std::string("  ") + m->name + ", window";
        allMet = benchrounds::printTime(label.c_str(), m->rounds.ours, m->goalSeconds * 1e3) && allMet;
    }
    allMet = benchrounds::printTime("  sales, year, first click in a fresh process", yearFirst.seconds, 5000)
             && !yearFirst.seconds.empty() && allMet;
    std::vector<double> firstOverAgain;
    for (std::size_t i = 0; i < yearFirst.seconds.size(); ++i)
        firstOverAgain.push_back(yearFirst.againSeconds[i] > 0 ? yearFirst.seconds[i] / yearFirst.againSeconds[i] : 0);
    allMet = benchrounds::printRatios("first click / second", firstOverAgain, 1.5) && allMet;
    const bool heapMet = !yearFirst.heapMB.empty() && heap.median < 200;
    std::printf("  sales, year, the window's heap after the first click: median %.0f MB (goal: < 200 MB, %s)\n",
                heap.median, benchrounds::verdict(heapMet));
    allMet = heapMet && allMet;
    return allMet ? 0 : 2;
}
