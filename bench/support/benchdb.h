#pragma once

// What the database benches share: the server named by the environment,
// bare client connections. Header only, so the bench folders need nothing
// more in their CMake.
#include "bench/support/benchapp.h"
#include "database/sqlscript.h"
#include "platform/cp949.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <mysql.h>

#include <cstdio>
#include <cstdlib>

namespace benchdb {

// The environment variable, or fallback when it is unset or empty.
inline QString env(const char *name, const char *fallback)
{
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? QString::fromLatin1(fallback) : QString::fromLocal8Bit(v);
}

// The server from VDZ_BENCH_DB_HOST (default 127.0.0.1), _PORT (3306),
// _USER (root) and _PASSWORD (empty); the database from VDZ_BENCH_DB_NAME,
// else defaultName.
struct Settings {
    explicit Settings(const char *defaultName) : db(env("VDZ_BENCH_DB_NAME", defaultName)) {}

    QString host = env("VDZ_BENCH_DB_HOST", "127.0.0.1");
    int port = env("VDZ_BENCH_DB_PORT", "3306").toInt();
    QString user = env("VDZ_BENCH_DB_USER", "root");
    QString password = env("VDZ_BENCH_DB_PASSWORD", "");
    QString db;
};

// The bench's settings, defaultName the database when VDZ_BENCH_DB_NAME is
// unset. The first call fixes them.
inline const Settings &settings(const char *defaultName)
{
    static const Settings s(defaultName);
    return s;
}

// A bare client connection in charset, to database db (none when empty);
// a refused connection ends the bench.
inline MYSQL *connectBare(const Settings &s, const char *charset, const QString &db, unsigned long flags = 0)
{
    MYSQL *m = mysql_init(nullptr);
    mysql_options(m, MYSQL_SET_CHARSET_NAME, charset);
    const QByteArray name = db.toUtf8();
    if (!mysql_real_connect(m, s.host.toUtf8().constData(), s.user.toUtf8().constData(),
                            s.password.toUtf8().constData(), db.isEmpty() ? nullptr : name.constData(),
                            static_cast<unsigned>(s.port), nullptr, flags)) {
        std::fprintf(stderr, "cannot connect: %s\n", mysql_error(m));
        std::exit(1);
    }
    return m;
}

// Runs a statement text, every result of a multi-statement text drained;
// false (the error printed) when one failed.
inline bool run(MYSQL *m, const QByteArray &sql)
{
    if (mysql_real_query(m, sql.constData(), static_cast<unsigned long>(sql.size())) != 0) {
        std::fprintf(stderr, "%s\n", mysql_error(m));
        return false;
    }
    do {
        if (MYSQL_RES *res = mysql_store_result(m))
            mysql_free_result(res);
    } while (mysql_next_result(m) == 0);
    return mysql_errno(m) == 0;
}

// The number a one-value statement gives, -1 (the error printed) when it
// failed.
inline long long count(MYSQL *m, const QByteArray &sql)
{
    long long n = -1;
    if (mysql_real_query(m, sql.constData(), static_cast<unsigned long>(sql.size())) != 0) {
        std::fprintf(stderr, "%s\n", mysql_error(m));
        return n;
    }
    if (MYSQL_RES *res = mysql_store_result(m)) {
        if (MYSQL_ROW row = mysql_fetch_row(res); row && row[0])
            n = QByteArray(row[0]).toLongLong();
        mysql_free_result(res);
    }
    return n;
}

// Whether every sale names a customer that exists and every sale line a
// product that exists, as the data a bench built must; what is amiss is
// printed. A bench whose data point nowhere times something no store has.
inline bool salesReferToRows(MYSQL *m)
{
    const long long customers = count(m, "SELECT COUNT(*) FROM t_sale s LEFT JOIN t_customer c ON c.code = "
                                         "s.c_customer WHERE c.code IS NULL");
    const long long products = count(m, "SELECT COUNT(*) FROM t_saledetail d LEFT JOIN t_product p ON p.code = "
                                        "d.c_product WHERE p.code IS NULL");
    if (customers != 0)
        std::fprintf(stderr, "bench data wrong: %lld sales name a customer that does not exist\n", customers);
    if (products != 0)
        std::fprintf(stderr, "bench data wrong: %lld sale lines name a product that does not exist\n", products);
    return customers == 0 && products == 0;
}

// Runs a file of the mariadb client's statements (DELIMITER lines and
// trigger bodies included) on a connection that runs multi-statement
// texts; false (the error printed) when it failed.
inline bool runFile(MYSQL *m, const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", file.toUtf8().constData());
        return false;
    }
    return run(m, sqlscript::ServerBatch(f.readAll()));
}

// The bench's database dropped and made afresh (euckr) with the schema from
// schemaFile and, as every new database gets them, the stores' kept point
// accounts (pointaccount.sql beside it); the connection to it, which runs
// multi-statement texts, or nullptr (the error printed) when any step
// failed.
inline MYSQL *freshDatabase(const Settings &s, const QString &schemaFile)
{
    MYSQL *admin = connectBare(s, "utf8mb4", QString());
    const QByteArray db = s.db.toUtf8();
    const bool made = run(admin, "DROP DATABASE IF EXISTS `" + db + "`")
                      && run(admin, "CREATE DATABASE `" + db + "` DEFAULT CHARACTER SET euckr");
    mysql_close(admin);
    if (!made)
        return nullptr;
    MYSQL *m = connectBare(s, "utf8mb4", s.db, CLIENT_MULTI_STATEMENTS);
    if (!runFile(m, schemaFile)
        || !runFile(m, QFileInfo(schemaFile).dir().filePath(QStringLiteral("pointaccount.sql")))) {
        mysql_close(m);
        return nullptr;
    }
    return m;
}

// What a window must at least do with a result: the statement, the whole
// result fetched, every field decoded from CP949 once. The decoded
// characters and the rows.
struct DecodedRead {
    qsizetype chars = 0;
    int rows = 0;
};
inline DecodedRead readDecoded(MYSQL *m, const QByteArray &sql)
{
    DecodedRead out;
    mysql_real_query(m, sql.constData(), static_cast<unsigned long>(sql.size()));
    MYSQL_RES *res = mysql_store_result(m);
    if (!res) {
        // A failed statement reads as no rows, never as a crash.
        std::fprintf(stderr, "bare query failed: %s\n", mysql_error(m));
        return out;
    }
    const unsigned n = mysql_num_fields(res);
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long *len = mysql_fetch_lengths(res);
        for (unsigned j = 0; j < n; ++j)
            out.chars += platform::cp949::decode(row[j], row[j] ? static_cast<qsizetype>(len[j]) : 0).size();
        ++out.rows;
    }
    mysql_free_result(res);
    return out;
}

} // namespace benchdb
