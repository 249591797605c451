// The customer import as the user starts it, against the same rows sent
// bare.
//
// Writes 9,999 customers (all a day's code series holds) into an .xls and opens it in the import window
// (FrmTool_ImpData, offscreen unless QT_QPA_PLATFORM names a platform), as
// a stored path opens it. Then, turn about in each round, each time into
// an emptied t_customer:
//   bare    the same rows as single-row INSERTs through the C API,
//           committed every 200 rows (as the import commits);
//   import  a click on "가져오기": the check pass and the import pass
//           (duplicate tests, drawn codes, inserts, bold rows), the
//           questions answered Yes.
// Both must leave the same table (CHECKSUM TABLE). Prints min / median /
// max of each and of the ratio import / bare; goal: median ratio at most
// 2. Server settings as the database bench (VDZ_BENCH_DB_HOST, _PORT,
// _USER, _PASSWORD, _NAME); it works in its own database <name>_import,
// made and dropped here. VDZ_BENCH_ROUNDS sets the rounds (default 5).
#include "bench/support/benchdb.h"
#include "bench/support/benchrounds.h"
#include "common/appstate.h"
#include "common/entryrules.h"
#include "database/modmysqlfunc.h"
#include "grid/xlsfixture.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "platform/settingsstore.h"
#include "platform/userpaths.h"
#include "records/importfields.h"
#include "records/ui/frmtool_impdata.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kImportRows = 9999;
constexpr int kCommitRows = 200;

bool run(MYSQL *m, const QByteArray &sql)
{
    if (mysql_real_query(m, sql.constData(), static_cast<unsigned long>(sql.size())) == 0)
        return true;
    std::fprintf(stderr, "%s: %s\n", sql.left(80).constData(), mysql_error(m));
    return false;
}

// A one-value answer ("" when the statement failed).
QByteArray value(MYSQL *m, const QByteArray &sql, int column = 0)
{
    QByteArray out;
    if (!run(m, sql))
        return out;
    if (MYSQL_RES *res = mysql_store_result(m)) {
        if (MYSQL_ROW row = mysql_fetch_row(res))
            out = row[column] ? QByteArray(row[column]) : QByteArray();
        mysql_free_result(res);
    }
    return out;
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

// The rows as the import stores them: headers named after the fields, so
// every list matches its column.
xlsfixture::Rows sheetRows()
{
    xlsfixture::Rows rows{{}};
    for (int i = 0; i < kImportFieldCount; ++i)
        rows[0].push_back(ImportFields()[i].label.chopped(1));
    for (int r = 1; r <= kImportRows; ++r) {
        std::vector<xlsfixture::Cell> row;
        for (int i = 0; i < kImportFieldCount; ++i)
            row.push_back(field(i, r));
        rows.push_back(row);
    }
    return rows;
}

// The same rows as plain statements, with the codes and the stamp the
// import gives them on 12 March 2009 at 14:05:09.
std::vector<QByteArray> bareStatements()
{
    std::vector<QByteArray> statements;
    for (int r = 1; r <= kImportRows; ++r) {
        QByteArray sql = "INSERT INTO t_customer (mcode, updatechk";
        for (int i = 0; i < kImportFieldCount; ++i)
            sql += ", " + ImportFields()[i].column.toLatin1();
        sql += ") VALUES ('2009031200010003" + QByteArray::number(r).rightJustified(4, '0') + "', '20090312 140509'";
        for (int i = 0; i < kImportFieldCount; ++i) {
            const QString v = ImportFields()[i].phone ? FormatTelNo(field(i, r)) : field(i, r);
            sql += ", '" + platform::cp949::encode(v) + "'";
        }
        statements.push_back(sql + ")");
    }
    return statements;
}

bool bareOnce(MYSQL *m, const std::vector<QByteArray> &statements)
{
    for (std::size_t i = 0; i < statements.size(); ++i) {
        if (i % kCommitRows == 0 && !run(m, "START TRANSACTION"))
            return false;
        if (!run(m, statements[i]))
            return false;
        if ((i + 1) % kCommitRows == 0 || i + 1 == statements.size())
            if (!run(m, "COMMIT"))
                return false;
    }
    return true;
}

// The questions answered Yes, the rest printed and acknowledged.
class YesBoxes : public platform::MessageBoxService {
public:
    int show(const platform::MessageBoxRequest &r) override
    {
        if (r.buttons == platform::MsgButtons::YesNo)
            return platform::IdYes;
        std::fprintf(stderr, "[box] %s\n", r.text.toUtf8().constData());
        return platform::defaultResult(r);
    }
};

} // namespace

int main(int argc, char **argv)
{
    benchapp::startHeadless();
    QApplication app(argc, argv);
    platform::setMessageBoxes(std::make_unique<YesBoxes>());
    const int rounds = std::max(1, benchdb::env("VDZ_BENCH_ROUNDS", "5").toInt());
    QTemporaryDir dir;
    platform::settings::setRootFolder(dir.filePath(QStringLiteral("settings")));
    platform::paths::setUserDataFolder(dir.filePath(QStringLiteral("data")));
    platform::clock::ScopedFixedClock clock(QDateTime(QDate(2009, 3, 12), QTime(14, 5, 9)));
    g_sAppTitle = QStringLiteral("FennaroVadidezu");
    g_sLOfficeMCode = QStringLiteral("000001");
    g_sOfficeMCode = QStringLiteral("010003");

    benchdb::Settings s("vdz_bench");
    s.db += QStringLiteral("_import");
    MYSQL *admin = benchdb::connectBare(s, "euckr", QString());
    run(admin, "DROP DATABASE IF EXISTS `" + s.db.toUtf8() + "`");
    if (!run(admin, "CREATE DATABASE `" + s.db.toUtf8() + "` DEFAULT CHARACTER SET euckr"))
        return 1;
    MYSQL *bare = benchdb::connectBare(s, "euckr", s.db);
    if (!makeTable(bare) || !DBInit(s.host, s.user, s.password, s.db, QString(), false, s.port))
        return 1;

    const QString path = dir.filePath(QStringLiteral("customers.xls"));
    if (!xlsfixture::write(path, {{QStringLiteral("Sheet1"), sheetRows()}}))
        return 1;
    platform::settings::set(g_sAppTitle, QStringLiteral("DataImp"), QStringLiteral("ExcelFilePath"), path);
    const std::vector<QByteArray> statements = bareStatements();

    std::vector<double> bareTimes, importTimes, ratios;
    bool same = true;
    {
        FrmTool_ImpData w;
        w.show(); // opens the stored path: the sheet is loaded before any click
        for (int i = 0; i < kImportFieldCount; ++i)
            same = same && w.cmbColumn(i)->currentIndex() == i + 1;
        for (int round = 0; round < rounds && same; ++round) {
            bool ok = makeTable(bare);
            const double b = benchrounds::timed([&] { ok = bareOnce(bare, statements) && ok; });
            const QByteArray bareSum = value(bare, "CHECKSUM TABLE t_customer", 1);
            ok = makeTable(bare) && ok;
            const double i = benchrounds::timed([&] { w.btnImport()->click(); });
            const QByteArray importSum = value(bare, "CHECKSUM TABLE t_customer", 1);
            same = ok && !bareSum.isEmpty() && bareSum == importSum
                   && value(bare, "SELECT COUNT(*) FROM t_customer").toInt() == kImportRows + 1;
            bareTimes.push_back(b);
            importTimes.push_back(i);
            ratios.push_back(i / b);
        }
        w.close();
    }
    DBClose();
    mysql_close(bare);
    run(admin, "DROP DATABASE IF EXISTS `" + s.db.toUtf8() + "`");
    mysql_close(admin);
    if (bareTimes.empty()) {
        std::fprintf(stderr, "the sheet's columns were not matched\n");
        return 1;
    }

    std::printf("\ncustomer import, %d rows from .xls, %d rounds turn about (min / median / max):\n", kImportRows,
                rounds);
    benchrounds::printMillis("INSERTs, commit every 200", bareTimes);
    benchrounds::printMillis("import click", importTimes);
    const bool met = benchrounds::printRatios("import / INSERTs", ratios, 2.0);
    std::printf("  same rows on both sides: %s\n", same ? "yes" : "NO");
    return met && same ? 0 : 1;
}
