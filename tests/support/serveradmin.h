#pragma once

#include "support/testdb.h"

#include <QByteArray>
#include <QFile>

#include <mysql.h>
#include <pwd.h>
#include <unistd.h>

// The test server's administrator, over its socket, for what the program's
// account may not do (a server-wide setting); one statement at a time.
// socket: another server's (a test's own, OwnServer::adminSocket()).
class ServerAdmin {
public:
    explicit ServerAdmin(const QString &socketPath = TestDatabase::adminSocket())
    {
        const QByteArray socket = QFile::encodeName(socketPath);
        const passwd *me = getpwuid(getuid());
        m_conn = mysql_init(nullptr);
        if (!me || socket.isEmpty()
            || !mysql_real_connect(m_conn, nullptr, me->pw_name, nullptr, nullptr, 0, socket.constData(), 0)) {
            m_error = mysql_error(m_conn);
            mysql_close(m_conn);
            m_conn = nullptr;
        }
    }
    ~ServerAdmin()
    {
        if (m_conn)
            mysql_close(m_conn);
    }
    ServerAdmin(const ServerAdmin &) = delete;
    ServerAdmin &operator=(const ServerAdmin &) = delete;
    bool ok() const { return m_conn != nullptr; }
    // The last failure's text.
    QByteArray error() const { return m_conn ? QByteArray(mysql_error(m_conn)) : m_error; }
    // The first field of the answer (empty when none); false when it failed.
    bool run(const QByteArray &sql, QByteArray *value = nullptr)
    {
        if (!m_conn || mysql_real_query(m_conn, sql.constData(), static_cast<unsigned long>(sql.size())) != 0)
            return false;
        if (MYSQL_RES *res = mysql_store_result(m_conn)) {
            const MYSQL_ROW row = mysql_fetch_row(res);
            if (value && row && row[0])
                *value = row[0];
            mysql_free_result(res);
        }
        return mysql_errno(m_conn) == 0;
    }

private:
    MYSQL *m_conn = nullptr;
    QByteArray m_error;
};
