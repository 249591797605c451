// The customer import against the same rows sent bare.
//
// Writes 9,999 customers into an .xls, then, in turns, imports them through
// the import's pass (file read, sheet copy, duplicate test, drawn code,
// insert) and sends the same rows as single-row autocommit INSERTs through
// the C API, each time into an emptied t_customer. Prints the best of each
// and their ratio; fails when the import takes more than twice as long.
// Server settings as the database bench (VDZ_BENCH_DB_HOST, _PORT, _USER,
// _PASSWORD, _NAME); it works in its own database <name>_import, made and
// dropped here.
#include "bench/support/benchdb.h"
#include "common/appstate.h"
#include "controls/spread/spreadmodel.h"
#include "database/modmysqlfunc.h"
#include "grid/export/sheetimport.h"
#include "grid/xlsfixture.h"
#include "platform/cp949.h"
#include "records/importcustomers.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

namespace {

constexpr int kImportRows = 9999;
constexpr int kTurns = 3;

bool run(MYSQL *m, const QByteArray &sql)
{
    if (mysql_real_query(m, sql.constData(), static_cast<unsigned long>(sql.size())) == 0)
        return true;
    std::fprintf(stderr, "%s: %s\n", sql.left(80).constData(), mysql_error(m));
    return false;
}

// t_customer as the schema makes it, with its placeholder row.
bool makeTable(MYSQL *m)
{
    QFile f(QStringLiteral(VDZ_SOURCE_DIR "/db/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray schema = f.readAll();
    const qsizetype at = schema.indexOf("CREATE TABLE t_customer");
    const qsizetype end = schema.indexOf(';', at);
    return at >= 0 && run(m, "DROP TABLE IF EXISTS t_customer") && run(m, schema.mid(at, end - at))
           && run(m, "INSERT INTO t_customer (code) VALUES (1)");
}

QString field(int i, int r)
{
    switch (i) {
    case 0: return QStringLiteral("9410-%1").arg(r, 8, 10, QLatin1Char('0'));
    case 1: return QStringLiteral("홍길동%1").arg(r);
    case 2: return QStringLiteral("길동%1").arg(r);
    case 3: return QStringLiteral("010-%1-%2").arg(1000 + r / 10000).arg(r % 10000, 4, 10, QLatin1Char('0'));
    case 4: return QStringLiteral("02-555-%1").arg(r % 10000, 4, 10, QLatin1Char('0'));
    case 8: return QStringLiteral("135-080");
    case 9: return QStringLiteral("서울 강남구 개포동 %1").arg(r % 300);
    case 10: return QStringLiteral("%1동 %2호").arg(r % 20).arg(r % 900);
    case 11: return QStringLiteral("c%1@example.com").arg(r);
    case 12: return QStringLiteral("단골 고객 뷁햏똠");
    default: return QString();
    }
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double importOnce(const QString &path)
{
    const auto t0 = Clock::now();
    ExcelSheetImport reader;
    QStringList names;
    int count = 0;
    short handle = -1;
    spread::SpreadModel sheet;
    if (!reader.getExcelSheetList(path, names, count, QString(), handle) || !reader.importExcelSheet(handle, 0, sheet))
        std::exit(1);
    TakeSheetHeaderRow(sheet);
    CustomerImport import(&sheet);
    for (int i = 0; i < kImportFieldCount; ++i)
        import.columns[i] = i + 1;
    import.dataRows = sheet.maxRows();
    if (import.ImportExl_Product(false) != kImportRows) {
        std::fprintf(stderr, "import wrote too few rows\n");
        std::exit(1);
    }
    return secondsSince(t0);
}

double bareOnce(MYSQL *m)
{
    static const char *const columns[] = {"cardid", "name",    "nickname", "hp",   "tel1",  "tel2", "tel3",
                                          "tel4",   "zipcode", "addr1",    "addr2", "email", "bigo"};
    std::vector<QByteArray> statements;
    for (int r = 1; r <= kImportRows; ++r) {
        QByteArray sql = "INSERT INTO t_customer (mcode, updatechk";
        for (const char *c : columns)
            sql += QByteArray(", ") + c;
        sql += ") VALUES ('" + QByteArray("20090312000100030000").left(16) + QByteArray::number(r).rightJustified(4, '0')
               + "', '20090312 140509'";
        for (int i = 0; i < kImportFieldCount; ++i)
            sql += ", '" + platform::cp949::encode(field(i, r)) + "'";
        statements.push_back(sql + ")");
    }
    const auto t0 = Clock::now();
    for (const QByteArray &sql : statements)
        if (!run(m, sql))
            std::exit(1);
    return secondsSince(t0);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchapp::printBoxes();
    benchdb::Settings s("vdz_bench");
    s.db += QStringLiteral("_import");
    MYSQL *admin = benchdb::connectBare(s, "euckr", QString());
    run(admin, "DROP DATABASE IF EXISTS `" + s.db.toUtf8() + "`");
    if (!run(admin, "CREATE DATABASE `" + s.db.toUtf8() + "` DEFAULT CHARACTER SET euckr"))
        return 1;
    MYSQL *bare = benchdb::connectBare(s, "euckr", s.db);
    if (!DBInit(s.host, s.user, s.password, s.db, QString(), false, s.port))
        return 1;
    g_sLOfficeMCode = QStringLiteral("000001");
    g_sOfficeMCode = QStringLiteral("010003");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("customers.xls"));
    xlsfixture::Rows rows{{}};
    for (int i = 0; i < kImportFieldCount; ++i)
        rows[0].push_back(QStringLiteral("h%1").arg(i));
    for (int r = 1; r <= kImportRows; ++r) {
        std::vector<xlsfixture::Cell> row;
        for (int i = 0; i < kImportFieldCount; ++i)
            row.push_back(field(i, r));
        rows.push_back(row);
    }
    if (!xlsfixture::write(path, {{QStringLiteral("Sheet1"), rows}}))
        return 1;

    double bestImport = std::numeric_limits<double>::max(), bestBare = bestImport;
    for (int turn = 0; turn < kTurns; ++turn) {
        if (!makeTable(bare))
            return 1;
        bestImport = std::min(bestImport, importOnce(path));
        if (!makeTable(bare))
            return 1;
        bestBare = std::min(bestBare, bareOnce(bare));
    }
    const double ratio = bestImport / bestBare;
    std::printf("import of %d rows from .xls: %.3f s\n", kImportRows, bestImport);
    std::printf("single-row autocommit INSERTs: %.3f s\n", bestBare);
    std::printf("ratio: %.2f (limit 2.00)\n", ratio);

    DBClose();
    mysql_close(bare);
    run(admin, "DROP DATABASE IF EXISTS `" + s.db.toUtf8() + "`");
    mysql_close(admin);
    return ratio <= 2.0 ? 0 : 1;
}
