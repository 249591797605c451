/*
 * Makes one database of its own per test on the throwaway MariaDB server and drops it again when
 * the object goes. VDZ_TEST_SERVER picks which of three servers is used, which also fixes its
 * port, folder and admin socket. The constructor creates the database over a short-lived
 * connection, reconnects into it and loads the schema files that Content asks for. exec, rows and
 * value then run statements on that one connection, and a Session object shares the database
 * without dropping it.
 */
#include "testdb.h"

#include "database/sqlscript.h"

#include <QAtomicInt>
#include <QFile>
#include <QRandomGenerator>

#include <unistd.h>

namespace {

// Connects over TCP to the chosen port. On failure it records the reason in error, closes the
// handle and returns null.
MYSQL *connectServer(QString *error, const char *db = nullptr, unsigned long flags = 0)
{
    MYSQL *m = mysql_init(nullptr);
    // Set before connecting so the session speaks euckr from its first statement.
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "euckr");
    const QByteArray user = TestDatabase::user().toUtf8();
    const QByteArray pw = TestDatabase::password().toUtf8();
    if (!mysql_real_connect(m, "127.0.0.1", user.constData(), pw.constData(), db,
                            static_cast<unsigned>(TestDatabase::port()), nullptr, flags)) {
        *error = QStringLiteral("cannot reach the test MariaDB on 127.0.0.1:%1: %2")
                     .arg(TestDatabase::port())
                     .arg(QString::fromUtf8(mysql_error(m)));
        mysql_close(m);
        return nullptr;
    }
    return m;
}

} // namespace

bool TestDatabase::statementBinlogServer()
{
    return qEnvironmentVariable("VDZ_TEST_SERVER") == QLatin1String("binlog");
}

bool TestDatabase::shortWaitServer()
{
    return qEnvironmentVariable("VDZ_TEST_SERVER") == QLatin1String("shortwait");
}

// shortwait is checked first, then binlog; an unset or any other value gives the main server.
int TestDatabase::port()
{
    if (shortWaitServer())
        return VDZ_TEST_SHORTWAIT_DB_PORT;
    return statementBinlogServer() ? VDZ_TEST_BINLOG_DB_PORT : VDZ_TEST_DB_PORT;
}

QString TestDatabase::serverDir()
{
    if (shortWaitServer())
        return QStringLiteral(VDZ_TEST_SHORTWAIT_DB_DIR);
    return statementBinlogServer() ? QStringLiteral(VDZ_TEST_BINLOG_DB_DIR) : QStringLiteral(VDZ_TEST_DB_DIR);
}

QString TestDatabase::adminSocket()
{
    QFile record(serverDir() + QStringLiteral("/socket"));
    // The file holds the path the start script wrote. An unreadable file gives an empty path, on
    // which ServerAdmin does not connect.
    return record.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(record.readAll()).trimmed() : QString();
}

TestDatabase::TestDatabase(Content content)
{
    static QAtomicInt counter;
    // Process id, per-process counter and a random number, such as vdzt_4242_0_123456, keep names
    // apart both across processes and within one.
    m_name = QStringLiteral("vdzt_%1_%2_%3")
                 .arg(::getpid())
                 .arg(counter.fetchAndAddRelaxed(1))
                 .arg(QRandomGenerator::global()->bounded(1000000));
    MYSQL *admin = connectServer(&m_error);
    if (!admin)
        return;
    const QByteArray create = "CREATE DATABASE `" + m_name.toUtf8() + "` DEFAULT CHARACTER SET euckr";
    if (mysql_query(admin, create.constData())) {
        m_error = QString::fromUtf8(mysql_error(admin));
        mysql_close(admin);
        return;
    }
    mysql_close(admin);
    const QByteArray db = m_name.toUtf8();
    // Multi-statements are on so runFile can send a whole script as one batch.
    m_conn = connectServer(&m_error, db.constData(), CLIENT_MULTI_STATEMENTS);
    if (!m_conn)
        return;
    m_ok = true;
    // Empty loads nothing, OlderSchema loads schema.sql only, SchemaOnly also loads
    // pointaccount.sql, and WithDemoData loads all three. Loading stops at the first failing file.
    if (content != Empty)
        m_ok = runFile(sourceDir() + QStringLiteral("/db/schema.sql"));
    if (m_ok && content != Empty && content != OlderSchema)
        m_ok = runFile(sourceDir() + QStringLiteral("/db/pointaccount.sql"));
    if (m_ok && content == WithDemoData)
        m_ok = runFile(sourceDir() + QStringLiteral("/db/demo.sql"));
}

TestDatabase::TestDatabase(const TestDatabase &owner, Session) : m_name(owner.m_name), m_owner(false)
{
    const QByteArray db = m_name.toUtf8();
    m_conn = connectServer(&m_error, db.constData(), CLIENT_MULTI_STATEMENTS);
    m_ok = m_conn != nullptr;
}

TestDatabase::~TestDatabase()
{
    // Only the owner drops the database, and it does so over its own connection. A Session only
    // closes its connection.
    if (m_conn && !m_owner) {
        mysql_close(m_conn);
    } else if (m_conn) {
        const QByteArray drop = "DROP DATABASE IF EXISTS `" + m_name.toUtf8() + "`";
        mysql_query(m_conn, drop.constData());
        mysql_close(m_conn);
    }
}

bool TestDatabase::exec(const QByteArray &sql)
{
    if (mysql_real_query(m_conn, sql.constData(), static_cast<unsigned long>(sql.size()))) {
        m_error = QString::fromUtf8(mysql_error(m_conn));
        return false;
    }
    // Drain every result so the connection is ready for the next statement.
    do {
        if (MYSQL_RES *r = mysql_store_result(m_conn))
            mysql_free_result(r);
    } while (mysql_next_result(m_conn) == 0);
    // A failing later statement of a batch ends the loop above, and its error is still set here.
    if (mysql_errno(m_conn)) {
        m_error = QString::fromUtf8(mysql_error(m_conn));
        return false;
    }
    return true;
}

QList<QList<QByteArray>> TestDatabase::rows(const QByteArray &sql)
{
    QList<QList<QByteArray>> out;
    // A failing statement or one without a result set yields an empty list, and m_error is not
    // set.
    if (mysql_real_query(m_conn, sql.constData(), static_cast<unsigned long>(sql.size())))
        return out;
    MYSQL_RES *r = mysql_store_result(m_conn);
    if (!r)
        return out;
    const unsigned n = mysql_num_fields(r);
    while (MYSQL_ROW row = mysql_fetch_row(r)) {
        unsigned long *len = mysql_fetch_lengths(r);
        QList<QByteArray> fields;
        for (unsigned i = 0; i < n; ++i)
            fields << (row[i] ? QByteArray(row[i], static_cast<qsizetype>(len[i])) : QByteArray());
        out << fields;
    }
    mysql_free_result(r);
    return out;
}

QByteArray TestDatabase::value(const QByteArray &sql)
{
    const auto r = rows(sql);
    // No rows, a failure and NULL all give an empty result.
    return r.isEmpty() || r.first().isEmpty() ? QByteArray() : r.first().first();
}

bool TestDatabase::runFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    // The files are kept in UTF-8; the connection speaks euckr, so convert
    // through the server: tell it this batch is utf8.
    const QByteArray sql = sqlscript::ServerBatch(f.readAll());
    // Back to euckr afterwards whether or not the batch failed, so later calls read bytes as
    // stored.
    mysql_set_character_set(m_conn, "utf8mb4");
    const bool ok = exec(sql);
    mysql_set_character_set(m_conn, "euckr");
    if (!ok)
        m_error = QStringLiteral("%1: %2").arg(path, m_error);
    return ok;
}
