#pragma once

// The sales benches' database: the schema made afresh and a year of
// 1,000,000 sales (one line each) over 10 stores of one branch and 100,000
// customers, then connection 0 opened on it. Needs VDZ_SOURCE_DIR.
#include "bench/support/benchdb.h"
#include "common/appstate.h"
#include "database/modmysqlfunc.h"
#include "platform/portmap.h"
#include "platform/settingsstore.h"
#include "platform/userpaths.h"

#include <QDate>
#include <QTemporaryDir>

#include <algorithm>

#include <cstdio>

#include <mysql.h>

namespace salebench {

inline constexpr int kCustomers = 100000;
inline constexpr int kSales = 1000000;
inline constexpr int kStores = 10;
inline constexpr int kStore = 2; // the user's store; stores are 2 .. kStores + 1

// The server and database of the bench; defaultName when VDZ_BENCH_DB_NAME
// is unset. The first call fixes it.
inline const benchdb::Settings &settings(const char *defaultName = "vdz_salebench")
{
    return benchdb::settings(defaultName);
}

using benchdb::run;

inline QByteArray num(long long v)
{
    return QByteArray::number(v);
}

// A branch, the stores with a class and four products each and the
// customers (every other one a member).
inline bool addMasters(MYSQL *m)
{
    bool ok = run(m, "INSERT INTO local_office (code, mcode, mname, pointunit, repoint) VALUES (2, '000001', '서울지사', 100, 90)");
    for (int o = kStore; ok && o < kStore + kStores; ++o) {
        const QByteArray c = num(o);
        ok = run(m, "INSERT INTO office (code, mcode, c_loffice, mname, orate, crate, ncrate, justpoint) VALUES (" + c
                        + ", '01" + num(o).rightJustified(4, '0') + "', 2, '가맹점" + c + "', 6, 4, 2, 1000)")
             && run(m, "INSERT INTO t_prodclass (code, mname, c_office) VALUES (" + c + ", '치킨', " + c + ")");
        for (int p = 0; ok && p < 4; ++p)
            ok = run(m, "INSERT INTO t_product (mcode, c_office, c_prodclass, mname, sprice) VALUES ('"
                            + num(p).rightJustified(6, '0') + "', " + c + ", " + c + ", '메뉴" + num(p) + "', "
                            + num(15000 + 1000 * p) + ")");
    }
    for (int start = 0; ok && start < kCustomers; start += 2000) {
        QByteArray sql = "INSERT INTO t_customer (mcode, hid, name, hp) VALUES ";
        for (int i = start; i < start + 2000; ++i)
            sql += (i > start ? ",('" : "('") + QByteArray("20090312") + num(i).rightJustified(12, '0') + "','"
                   + (i % 2 ? QByteArray("H") + num(i) : QByteArray()) + "','고객" + num(i) + "','010-"
                   + num(i).rightJustified(8, '2').insert(4, '-') + "')";
        ok = run(m, sql);
    }
    return ok;
}

// The schema, the masters and the sales of the past year with one line
// each, paid in cash and points.
inline bool prepare()
{
    const benchdb::Settings &s = settings();
    MYSQL *m = benchdb::freshDatabase(s, QStringLiteral(VDZ_SOURCE_DIR "/db/schema.sql"));
    if (!m)
        return false;
    bool ok = addMasters(m);
    for (int start = 0; ok && start < kSales; start += 2000) {
        QByteArray sales = "INSERT INTO t_sale (code, mdate, mtime, c_office, c_customer, mcash, upoint, spoint, vpoint) VALUES ";
        QByteArray lines = "INSERT INTO t_saledetail (mtime, c_sale, c_product, sprice, qnt, mamount) VALUES ";
        for (int i = start; i < start + 2000; ++i) {
            const QByteArray code = num(i + 2);
            const QByteArray date = QDate(2008, 3, 12).addDays(i % 365).toString(Qt::ISODate).toLatin1();
            const int office = kStore + i % kStores;
            const int customer = 2 + int((qint64(i) * 7919) % kCustomers);
            const int amount = 15000 + 1000 * (i % 4);
            const int used = i % 5 ? 0 : 1000;
            sales += (i > start ? ",(" : "(") + code + ",'" + date + "','12:00:00'," + num(office) + ","
                     + num(customer) + "," + num(amount - used) + "," + num(used) + "," + num(amount * 4 / 100) + ","
                     + num((amount - used) * 6 / 100) + ")";
            lines += (i > start ? ",('12:00:00'," : "('12:00:00',") + code + "," + num(2 + 4 * (office - kStore))
                     + "," + num(amount) + ",1," + num(amount) + ")";
        }
        ok = run(m, sales) && run(m, lines);
    }
    ok = ok && run(m, "ANALYZE TABLE t_customer, t_sale, t_saledetail") && benchdb::salesReferToRows(m);
    mysql_close(m);
    return ok && DBInit(s.host, s.user, s.password, s.db, QString(), false, s.port);
}

// All sales in kStore, as many a day as each store has above (the day's
// list on the last day as long), going back day by day from 2009-03-11: a
// busy store after some years. The sales from-th to to-th (from 0, sale
// codes from + 2 on), then the tables analysed; connection 0 is not
// touched.
inline constexpr int kOneStorePerDay = kSales / kStores / 365;
inline bool addOneStoreSales(int from, int to)
{
    MYSQL *m = benchdb::connectBare(settings(), "utf8mb4", settings().db);
    bool ok = true;
    const QDate last(2009, 3, 11);
    for (int start = from; ok && start < to; start += 2000) {
        QByteArray sales = "INSERT INTO t_sale (code, mdate, mtime, c_office, c_customer, mcash, upoint, spoint, vpoint) VALUES ";
        QByteArray lines = "INSERT INTO t_saledetail (mtime, c_sale, c_product, sprice, qnt, mamount) VALUES ";
        for (int i = start; i < std::min(start + 2000, to); ++i) {
            const QByteArray code = num(i + 2);
            const QByteArray date = last.addDays(-i / kOneStorePerDay).toString(Qt::ISODate).toLatin1();
            const int customer = 2 + int((qint64(i) * 7919) % kCustomers);
            const int amount = 15000 + 1000 * (i % 4);
            const int used = i % 5 ? 0 : 1000;
            sales += (i > start ? ",(" : "(") + code + ",'" + date + "','12:00:00'," + num(kStore) + ","
                     + num(customer) + "," + num(amount - used) + "," + num(used) + "," + num(amount * 4 / 100) + ","
                     + num((amount - used) * 6 / 100) + ")";
            lines += (i > start ? ",('12:00:00'," : "('12:00:00',") + code + "," + num(2 + i % 4) + ","
                     + num(amount) + ",1," + num(amount) + ")";
        }
        ok = run(m, sales) && run(m, lines);
    }
    ok = ok && run(m, "ANALYZE TABLE t_customer, t_sale, t_saledetail") && benchdb::salesReferToRows(m);
    mysql_close(m);
    return ok;
}

// The schema and the masters, no sales yet, then connection 0 opened on it.
inline bool prepareOneStore()
{
    const benchdb::Settings &s = settings();
    MYSQL *m = benchdb::freshDatabase(s, QStringLiteral(VDZ_SOURCE_DIR "/db/schema.sql"));
    if (!m)
        return false;
    const bool ok = addMasters(m);
    mysql_close(m);
    return ok && DBInit(s.host, s.user, s.password, s.db, QString(), false, s.port);
}

// The order screen's user (benchapp::startSignedIn()) at kStore of
// branch 2, as the login would set it. The receipt printer's mapping and
// the window's layout go to scratch, not the user's settings; the printer
// is a missing device, so printing costs nothing.
inline void signInAtTheStore(const QTemporaryDir &scratch)
{
    platform::settings::setRootFolder(scratch.filePath(QStringLiteral("settings")));
    platform::paths::setUserDataFolder(scratch.filePath(QStringLiteral("data")));
    platform::settings::set(platform::ports::kSettingsApp, platform::ports::kSettingsSection, QStringLiteral("COM1"),
                            QStringLiteral("/nonexistent/ttyVDZbench"));
    g_iLOfficeCode = 2;
    g_iOfficeCode = kStore;
    g_sLOfficeMCode = QStringLiteral("000001");
    g_sOfficeMCode = QStringLiteral("010002");
    g_dORate = 0.06;
    g_dCRate = 0.04;
    g_dNCRate = 0.02;
}

} // namespace salebench
