#pragma once

// Whether other sessions wait for a lock, as the test server's administrator
// sees them (over its socket): a session merely running a statement is not
// waiting. A wait for a table another holds (LOCK TABLES, a table change)
// or for a named lock (GET_LOCK) shows in the session's state; a wait for
// a row shows only in InnoDB's list of transactions (INNODB_TRX), which
// needs the administrator's right to read.
//
// InnoDB refreshes that list only when it has gone unread for a tenth of a
// second: read more often it would show the same moment forever. So every
// reading of it on a server, by any test program, takes its turn (a lock
// on a file in the server's folder) and comes at least 150 ms after the
// last; a session whose state already says it waits is seen without it.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

#include <mysql.h>

class LockWaits {
public:
    LockWaits();
    ~LockWaits();
    LockWaits(const LockWaits &) = delete;
    LockWaits &operator=(const LockWaits &) = delete;

    bool ok() const { return m_conn != nullptr; }
    QString error() const { return m_error; }

    // Sessions of database dbName waiting for a lock in a statement like
    // pattern (LIKE; see infoLike), now.
    int inDatabase(const QString &dbName, const QByteArray &pattern);
    // Whether session id waits for a lock in a statement like pattern, now.
    bool bySession(qulonglong id, const QByteArray &pattern);

    // Until `count` sessions of dbName wait so: false once over() says the
    // wait can no longer come (the session went past that statement), or
    // after limitMs.
    bool seenInDatabase(const QString &dbName, const QByteArray &pattern, int count = 1,
                        const std::function<bool()> &over = {}, int limitMs = 60000);
    // Until session id waits so; false as above.
    bool seenBySession(qulonglong id, const QByteArray &pattern, const std::function<bool()> &over = {},
                       int limitMs = 60000);

    // Sessions that wait for a row lock held by a session that waits for
    // one itself: session id (or any session of dbName) keeping others
    // waiting behind its own wait, now (not one merely queued behind its
    // request for the same row). Who held what, not how long.
    int keptWaitingBySession(qulonglong id);
    int keptWaitingInDatabase(const QString &dbName);
    // The statement of the last such waiting holder seen.
    QByteArray waitingHolderSeen() const { return m_holderSeen; }

private:
    // The sessions that `which` (a condition on PROCESSLIST p) selects,
    // running a statement like pattern and waiting for a lock.
    int waiting(const QByteArray &which, const QByteArray &pattern);
    int keptWaiting(const QByteArray &which);
    bool seen(const std::function<bool()> &enough, const std::function<bool()> &over, int limitMs);
    QByteArray value(const QByteArray &sql);
    QList<QByteArray> row(const QByteArray &sql);

    MYSQL *m_conn = nullptr;
    QString m_error;
    QByteArray m_holderSeen;
};

// Until it goes, a thread that keeps looking (LockWaits::keptWaiting...)
// whether a waiting session keeps another waiting behind it: session id,
// or with id 0 any session of dbName. Each look takes its turn at InnoDB's
// list, so a wait of a second or more is seen many times over.
class WaitingHolderWatch {
public:
    WaitingHolderWatch(const QString &dbName, qulonglong id);
    ~WaitingHolderWatch();
    WaitingHolderWatch(const WaitingHolderWatch &) = delete;
    WaitingHolderWatch &operator=(const WaitingHolderWatch &) = delete;

    // Stops looking; what it saw stays.
    void stop();
    int looks() const;
    int sightings() const; // looks that saw one
    QString what() const;  // the holder's statement first seen, or why nothing was looked at

private:
    struct State;
    std::unique_ptr<State> m_state;
};
