#pragma once

// Header only, with testdb: the server's own record of who waits for whose
// row lock (information_schema.INNODB_LOCK_WAITS), read as the server's
// administrator over its socket, as the tests' account may not read it. A
// test that means a session to wait on a lock sees that wait itself, not
// merely the session running a statement.
#include "support/testdb.h"

#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <functional>

#include <mysql.h>
#include <pwd.h>
#include <unistd.h>

class LockWaitWatch {
public:
    LockWaitWatch()
    {
        m_conn = mysql_init(nullptr);
        const passwd *me = getpwuid(getuid());
        const QByteArray socket = TestDatabase::adminSocket().toLocal8Bit();
        if (!me || socket.isEmpty()
            || !mysql_real_connect(m_conn, nullptr, me->pw_name, nullptr, nullptr, 0, socket.constData(), 0)) {
            m_error = QStringLiteral("no administrator's session on %1: %2")
                          .arg(QString::fromLocal8Bit(socket), QString::fromUtf8(mysql_error(m_conn)));
            mysql_close(m_conn);
            m_conn = nullptr;
        }
    }
    ~LockWaitWatch()
    {
        if (m_conn)
            mysql_close(m_conn);
    }
    LockWaitWatch(const LockWaitWatch &) = delete;
    LockWaitWatch &operator=(const LockWaitWatch &) = delete;

    bool ok() const { return m_conn != nullptr; }
    QString error() const { return m_error; }

    // Whether the session `waiting` waits now for a row lock that the
    // session `holding` holds (both by their connection ids). The server
    // refreshes these tables only when nobody read them for 0.1 s: read
    // more often, they keep showing an old moment (seesWaitFor paces it).
    bool waitsFor(qulonglong waiting, qulonglong holding)
    {
        if (!m_conn)
            return false;
        const QByteArray sql =
            "SELECT COUNT(*) FROM information_schema.INNODB_LOCK_WAITS w"
            " JOIN information_schema.INNODB_TRX r ON r.trx_id = w.requesting_trx_id"
            " JOIN information_schema.INNODB_TRX b ON b.trx_id = w.blocking_trx_id"
            " WHERE r.trx_mysql_thread_id = "
            + QByteArray::number(waiting) + " AND b.trx_mysql_thread_id = " + QByteArray::number(holding);
        if (mysql_query(m_conn, sql.constData())) {
            m_error = QString::fromUtf8(mysql_error(m_conn));
            return false;
        }
        MYSQL_RES *res = mysql_store_result(m_conn);
        MYSQL_ROW row = res ? mysql_fetch_row(res) : nullptr;
        const bool waits = row && row[0] && QByteArray(row[0]) != "0";
        if (res)
            mysql_free_result(res);
        return waits;
    }

    // Watches until `waiting` is seen waiting for `holding`'s lock: true
    // then; false once giveUp() says so or after withinMs.
    bool seesWaitFor(qulonglong waiting, qulonglong holding, const std::function<bool()> &giveUp,
                     qint64 withinMs = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (!giveUp() && t.elapsed() < withinMs) {
            if (waitsFor(waiting, holding))
                return true;
            QThread::msleep(200);
        }
        return false;
    }

    // The open transactions, for a failure's message: per session its id,
    // state, the lock it waits for and its statement.
    QString transactions()
    {
        if (!m_conn || mysql_query(m_conn, "SELECT trx_mysql_thread_id, trx_state, trx_requested_lock_id, trx_query"
                                           " FROM information_schema.INNODB_TRX"))
            return m_conn ? QString::fromUtf8(mysql_error(m_conn)) : m_error;
        QString out;
        MYSQL_RES *res = mysql_store_result(m_conn);
        while (MYSQL_ROW row = res ? mysql_fetch_row(res) : nullptr) {
            for (unsigned i = 0; i < 4; ++i)
                out += QString::fromUtf8(row[i] ? row[i] : "NULL") + (i < 3 ? QStringLiteral(", ") : QStringLiteral("; "));
        }
        if (res)
            mysql_free_result(res);
        return out;
    }

private:
    MYSQL *m_conn = nullptr;
    QString m_error;
};
