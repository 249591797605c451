#pragma once

// Header only: an account of a test's own beside the suite's, with every
// right on the test's database and resource limits of the test's choosing
// (MAX_USER_CONNECTIONS 1, MAX_QUERIES_PER_HOUR 1), made and dropped by the
// server's administrator. Limits bind the account alone: no other test
// meets them.
#include "support/serveradmin.h"
#include "support/testdb.h"

#include <QByteArray>
#include <QString>

#include <mysql.h>

class LimitedAccount {
public:
    LimitedAccount(const TestDatabase &db, const QByteArray &limits) : m_name(db.name() + QStringLiteral("_l"))
    {
        const QByteArray database = db.name().toUtf8();
        m_ok = m_admin.ok()
               && m_admin.run("CREATE USER " + account() + " IDENTIFIED BY '" + TestDatabase::password().toUtf8()
                              + "' WITH " + limits)
               && m_admin.run("GRANT ALL PRIVILEGES ON `" + database + "`.* TO " + account());
    }
    ~LimitedAccount() { m_admin.run("DROP USER IF EXISTS " + account()); }
    LimitedAccount(const LimitedAccount &) = delete;
    LimitedAccount &operator=(const LimitedAccount &) = delete;

    bool ok() const { return m_ok; }
    QByteArray error() const { return m_admin.error(); }
    // The account's user name; it logs in over TCP with the suite's password.
    QString name() const { return m_name; }

    // New limits, at once for the account's open connections too, and its
    // count started again from nothing: by a GRANT, which starts this
    // account's alone (FLUSH USER_RESOURCES starts every account's, and
    // gave a test running beside this one statements it had used up).
    bool limit(const QByteArray &limits)
    {
        return m_admin.run("GRANT USAGE ON *.* TO " + account() + " WITH " + limits);
    }
    // Sessions of the account the server holds now.
    int sessions()
    {
        QByteArray n;
        return m_admin.run("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER = '" + m_name.toUtf8()
                               + "' AND COMMAND <> 'Killed'",
                           &n)
                   ? n.toInt()
                   : -1;
    }
    // One statement of the account's own, over a connection of its own;
    // error: the server's or the library's text when it failed.
    bool runAs(const QByteArray &sql, QByteArray *error = nullptr) const
    {
        MYSQL *m = mysql_init(nullptr);
        const QByteArray user = m_name.toUtf8(), pw = TestDatabase::password().toUtf8();
        const bool done = mysql_real_connect(m, "127.0.0.1", user.constData(), pw.constData(), nullptr,
                                             static_cast<unsigned>(TestDatabase::port()), nullptr, 0)
                          && mysql_query(m, sql.constData()) == 0;
        if (done)
            mysql_free_result(mysql_store_result(m));
        else if (error)
            *error = mysql_error(m);
        mysql_close(m);
        return done;
    }
    // Whether the account's statements for the hour are used up: a
    // question of its own is refused for that. The question counts: asked
    // until it is refused, it uses up what was left.
    bool outOfStatements() const
    {
        QByteArray error;
        return !runAs("SELECT 1", &error) && error.contains("'max_queries_per_hour'");
    }

private:
    QByteArray account() const { return "'" + m_name.toUtf8() + "'@'127.0.0.1'"; }

    ServerAdmin m_admin;
    QString m_name;
    bool m_ok = false;
};
