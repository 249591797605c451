// The customer list (F5 with no search text) over 100,000 customers and
// 1,000,000 sales, against the same SQL through the bare client library.
//
// Each round times, turn about:
//   bare      mysql_real_query + mysql_store_result + every field decoded
//             from CP949 once (what any window must at least do);
//   rows      CustomerTable::ListRows: the result table and the grid's rows
//             (kept past the clock, as the window keeps them);
//   bare      again;
//   window    fBCust_Admin's 조회 (F5): the rows and the grid filled.
// Each of ours is divided by the bare run just before it. Prints min /
// median / max of every series; goal: each ratio's median at most 1.5 with
// the server's cache warm (one untimed round first). Ours and bare are
// checked to give the same customers in the same order with the same
// balances.
//
// Server settings as bench/database (VDZ_BENCH_DB_HOST, _PORT, _USER,
// _PASSWORD); VDZ_BENCH_DB_NAME names a database this bench makes afresh
// with the schema (default vdz_custbench; the suite's throwaway server
// admits vdzt_... names only) and drops at the end unless VDZ_BENCH_KEEP_DB
// is set; with VDZ_BENCH_REUSE_DB set, a kept database with the full data
// is used as it stands. VDZ_BENCH_ROUNDS sets the rounds (default 9).
#include "bench/support/benchdb.h"
#include "bench/support/benchrounds.h"
#include "common/appstate.h"
#include "controls/spread/spreadgrid.h"
#include "controls/spread/spreadmodel.h"
#include "database/modmysqlfunc.h"
#include "platform/cp949.h"
#include "records/customertable.h"
#include "records/ui/fbcust_admin.h"

#include <QApplication>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kCustomers = 100000;
constexpr int kSales = 1000000;

const benchdb::Settings &settings()
{
    return benchdb::settings("vdz_custbench");
}

using benchdb::run;

// The schema as the program's database has it, then customers with names,
// phones and addresses, and sales spread over them (every tenth customer
// has none, so the balance is empty there).
bool prepare()
{
    const benchdb::Settings &s = settings();
    MYSQL *m = benchdb::freshDatabase(s, QStringLiteral(VDZ_SOURCE_DIR "/db/schema.sql"));
    if (!m)
        return false;
    bool ok = true;
    const char *family[] = {"김", "이", "박", "최", "정", "강", "조", "윤", "장", "임"};
    const char *given[] = {"민준", "서연", "지훈", "수아", "우진", "하은", "도윤", "지우", "시우", "예은"};
    for (int start = 0; ok && start < kCustomers; start += 1000) {
        QByteArray sql = "INSERT INTO t_customer (mcode, cardid, name, nickname, tel1, hp, addr1, addr2, bigo) VALUES ";
        for (int i = start; i < start + 1000; ++i) {
            const QByteArray n = QByteArray::number(i);
            const QByteArray name = QByteArray(family[i % 10]) + given[(i / 10) % 10] + n.right(2);
            sql += (i > start ? ",('" : "('") + QByteArray("20090312") + n.rightJustified(12, '0') + "','"
                   + (i % 3 ? n.rightJustified(16, '1') : QByteArray()) + "','" + name + "','" + name.left(6)
                   + "','02-" + n.rightJustified(7, '5').insert(3, '-') + "','010-" + n.rightJustified(8, '2').insert(4, '-')
                   + "','서울 강남구 역삼동','" + n + "번지','단골 " + n.right(3) + "')";
        }
        ok = run(m, sql);
    }
    for (int start = 0; ok && start < kSales; start += 2000) {
        QByteArray sql = "INSERT INTO t_sale (mdate, c_office, c_customer, mcash, spoint, upoint) VALUES ";
        for (int i = start; i < start + 2000; ++i) {
            int customer = 2 + int((qint64(i) * 7919) % kCustomers);
            if ((customer - 2) % 10 == 9)
                customer -= 1;
            sql += (i > start ? ",('2009-03-12',2," : "('2009-03-12',2,") + QByteArray::number(customer) + ","
                   + QByteArray::number(10000 + i % 5000) + "," + QByteArray::number(100 + i % 50) + ","
                   + QByteArray::number(i % 7 ? 0 : 30) + ")";
        }
        ok = run(m, sql);
    }
    ok = ok && run(m, "ANALYZE TABLE t_customer, t_sale") && benchdb::salesReferToRows(m);
    mysql_close(m);
    return ok && DBInit(s.host, s.user, s.password, s.db, QString(), false, s.port);
}

const QString kAll = QStringLiteral("전체");

// The database kept from an earlier run, when asked for and complete.
bool reusable()
{
    if (qEnvironmentVariableIsEmpty("VDZ_BENCH_REUSE_DB"))
        return false;
    const benchdb::Settings &s = settings();
    MYSQL *m = benchdb::connectBare(s, "euckr", QString());
    const QByteArray sql = "SELECT COUNT(*) FROM `" + s.db.toUtf8() + "`.t_sale";
    bool full = false;
    if (mysql_real_query(m, sql.constData(), static_cast<unsigned long>(sql.size())) == 0) {
        if (MYSQL_RES *res = mysql_store_result(m)) {
            MYSQL_ROW row = mysql_fetch_row(res);
            full = row && row[0] && QByteArray(row[0]).toInt() >= kSales;
            mysql_free_result(res);
        }
    }
    mysql_close(m);
    if (full) {
        // Kept by an earlier run, perhaps one whose data were wrong.
        MYSQL *kept = benchdb::connectBare(s, "euckr", s.db);
        full = benchdb::salesReferToRows(kept);
        mysql_close(kept);
    }
    return full && DBInit(s.host, s.user, s.password, s.db, QString(), false, s.port);
}

// The list as the bare side reads it, every field decoded: for the check.
std::vector<QStringList> bareRows(MYSQL *m, const QByteArray &sql)
{
    std::vector<QStringList> rows;
    if (mysql_real_query(m, sql.constData(), static_cast<unsigned long>(sql.size())) != 0)
        return rows;
    MYSQL_RES *res = mysql_store_result(m);
    if (!res)
        return rows;
    const unsigned n = mysql_num_fields(res);
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long *len = mysql_fetch_lengths(res);
        QStringList fields;
        for (unsigned j = 0; j < n; ++j)
            fields << platform::cp949::decode(row[j], row[j] ? static_cast<qsizetype>(len[j]) : 0);
        rows.push_back(fields);
    }
    mysql_free_result(res);
    return rows;
}

// Same customers, same order, same codes and balances: the bare row's
// fields (mcode, ..., code at 10, sump at 11) against the grid's cells
// (mcode at 1, name at 4, balance at 10, code at 11).
bool sameRows(const std::vector<QStringList> &bare, const spread::SpreadModel &grid)
{
    if (static_cast<int>(bare.size()) != grid.maxRows()) {
        std::fprintf(stderr, "rows: bare %zu, window %d\n", bare.size(), grid.maxRows());
        return false;
    }
    for (int r = 1; r <= grid.maxRows(); ++r) {
        const QStringList &b = bare[static_cast<std::size_t>(r - 1)];
        if (b.value(0) != grid.text(1, r) || b.value(3) != grid.text(4, r) || b.value(10) != grid.text(11, r)
            || b.value(11) != grid.text(10, r)) {
            std::fprintf(stderr, "row %d differs: bare code %s, window code %s\n", r, qPrintable(b.value(10)),
                         qPrintable(grid.text(11, r)));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    benchapp::startHeadless();
    QApplication app(argc, argv);
    g_sAppTitle = QStringLiteral("FennaroVadidezu");
    const int rounds = std::max(1, benchdb::env("VDZ_BENCH_ROUNDS", "9").toInt());
    if (!reusable() && !prepare()) {
        std::fprintf(stderr, "cannot prepare the benchmark database\n");
        DBClose();
        return 1;
    }
    MYSQL *m = benchdb::connectBare(settings(), "euckr", settings().db);
    const QByteArray sql = platform::cp949::encode(CustomerTable::listQuery(kAll, QString()));

    std::vector<double> bare, rows, window, rowsRatio, windowRatio;
    int rowCount = 0;
    bool same = true;
    {
        fBCust_Admin w;
        w.show(); // loads: the first query runs here, untimed, and warms the cache
        benchdb::readDecoded(m, sql);
        for (int round = 0; round < rounds; ++round) {
            benchdb::DecodedRead read;
            const double b1 = benchrounds::timed([&] { read = benchdb::readDecoded(m, sql); });
            // The rows are kept past the clock, as the window keeps them.
            std::vector<QStringList> listed;
            const double r = benchrounds::timed(
                [&] { listed = CustomerTable::ListRows(kAll, QString()).value_or(std::vector<QStringList>()); });
            const double b2 = benchrounds::timed([&] { read = benchdb::readDecoded(m, sql); });
            const double win = benchrounds::timed([&] { w.btnQuery()->click(); });
            rowCount = read.rows;
            same = same && static_cast<int>(listed.size()) == read.rows && w.spList()->sheet()->maxRows() == read.rows;
            bare.push_back(b1);
            bare.push_back(b2);
            rows.push_back(r);
            window.push_back(win);
            rowsRatio.push_back(r / b1);
            windowRatio.push_back(win / b2);
        }
        same = same && sameRows(bareRows(m, sql), *w.spList()->sheet());
        w.close();
    }
    mysql_close(m);
    if (qEnvironmentVariableIsEmpty("VDZ_BENCH_KEEP_DB"))
        ExecSQL(QStringLiteral("DROP DATABASE `") + settings().db + QLatin1Char('`'));
    DBClose();

    std::printf("\ncustomer list, %d customers over %d sales, %d rounds turn about (min / median / max):\n", rowCount,
                kSales, rounds);
    benchrounds::printMillis("bare SQL + decode", bare);
    benchrounds::printMillis("ListRows", rows);
    benchrounds::printMillis("window F5", window);
    bool met = benchrounds::printRatios("ListRows / bare", rowsRatio, 1.5);
    met = benchrounds::printRatios("window F5 / bare", windowRatio, 1.5) && met;
    std::printf("  same rows on both sides: %s\n", same ? "yes" : "NO");
    return met && same ? 0 : 1;
}
