#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <mysql.h>

// A fresh database on the suite's throwaway MariaDB, with the schema and
// the stores' kept point accounts loaded (and the demo data when asked);
// dropped again when the object goes. OlderSchema is the schema of a
// database made before the kept accounts (db/schema.sql alone).
class TestDatabase {
public:
    enum Content { SchemaOnly, WithDemoData, Empty, OlderSchema };
    explicit TestDatabase(Content content = SchemaOnly);
    // Another session on the same database (a further workstation); it
    // leaves the database to its owner.
    struct Session {};
    TestDatabase(const TestDatabase &owner, Session);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

    static QString host() { return QStringLiteral("127.0.0.1"); }
    // The suite's server, or with VDZ_TEST_SERVER=binlog in the environment
    // the second one, which writes a statement-based binary log, or with
    // VDZ_TEST_SERVER=shortwait the third, whose usual wait for a lock
    // (innodb_lock_wait_timeout) is kShortWaitSeconds from its start.
    static int port();
    static bool statementBinlogServer();
    static bool shortWaitServer();
    static constexpr int kShortWaitSeconds = VDZ_TEST_SHORT_WAIT_SECONDS;
    // The folder the start script was given for that server.
    static QString serverDir();
    // That server's socket, where its administrator (the operating-system
    // user) gets in: the start script records it in the server's folder,
    // as a long folder puts it elsewhere.
    static QString adminSocket();
    static QString user() { return QStringLiteral(VDZ_TEST_DB_USER); }
    static QString password() { return QStringLiteral(VDZ_TEST_DB_PASSWORD); }
    QString name() const { return m_name; }

    // A raw connection of its own (UTF-8 off: bytes as stored, euckr),
    // for checking what the layer wrote.
    MYSQL *raw() const { return m_conn; }
    bool exec(const QByteArray &sql);
    // First field of the first row, as raw bytes.
    QByteArray value(const QByteArray &sql);
    QList<QList<QByteArray>> rows(const QByteArray &sql);

    // Runs a file of the mariadb client's statements (the schema, the demo
    // data), DELIMITER lines and trigger bodies included.
    bool runFile(const QString &path);

    static QString sourceDir() { return QStringLiteral(VDZ_SOURCE_DIR); }
    static QString fixturesDir() { return QStringLiteral(VDZ_FIXTURES_DIR); }

private:
    MYSQL *m_conn = nullptr;
    QString m_name;
    QString m_error;
    bool m_ok = false;
    bool m_owner = true;
};

// Use at the top of a test: fails it when the database could not be made.
#define VDZ_REQUIRE_DB(db) \
    ASSERT_TRUE((db).ok()) << (db).error().toStdString()
