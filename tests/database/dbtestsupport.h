#pragma once

#include "database/lockretry.h"
#include "database/modmysqlfunc.h"
#include "platform/messagebox.h"
#include "support/connecteddb.h"
#include "support/lockwaits.h"
#include "support/testdb.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <optional>
#include <ostream>
#include <set>
#include <thread>

// Polls until the condition holds; false when it has not after 20 s.
template <class Condition>
bool waitFor(Condition condition)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > 20000)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// The first line of every connect box.
inline const QString kNoServer = QStringLiteral("데이터베이스 서버에 접속할 수 없습니다.");

// Work tried, each try in a scope of its own (tryOnce says whether it was
// kept and whether a lock conflict ended it), again after every conflict
// for as long as a LockRetry allows.
struct RetriedWork {
    bool kept = false;
    bool expired = false; // the usual wait ran out
};
inline RetriedWork retryWhileHeld(const std::function<bool(bool *conflict)> &tryOnce)
{
    RetriedWork work;
    LockRetry retry;
    bool conflict = false;
    while (!(work.kept = tryOnce(&conflict)) && conflict && retry.again()) {
    }
    work.expired = retry.expired();
    return work;
}

// A session's waits as the server holds them: for a row, for a table, and
// before it ends a transaction left idle.
struct SessionWaits {
    qint64 row = 0, table = 0, idleTransaction = 0;
    bool operator==(const SessionWaits &) const = default;
};
inline void PrintTo(const SessionWaits &w, std::ostream *os)
{
    *os << "{row " << w.row << ", table " << w.table << ", idle transaction " << w.idleTransaction << "}";
}
// None when they could not be read.
inline std::optional<SessionWaits> sessionWaits(cMySQL &c)
{
    const RecordsetPtr rs = c.query(QStringLiteral("SELECT @@SESSION.innodb_lock_wait_timeout, "
                                                   "@@SESSION.lock_wait_timeout, @@SESSION.idle_transaction_timeout"));
    if (!rs || rs->Eof())
        return std::nullopt;
    return SessionWaits{rs->Fields(0).toLongLong(), rs->Fields(1).toLongLong(), rs->Fields(2).toLongLong()};
}

// Whether the server still holds the session.
inline bool sessionAlive(TestDatabase &db, qulonglong id)
{
    return db.value("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + QByteArray::number(id))
           != "0";
}

// A fresh empty database, connection 0 opened on it through DBInit, and
// every box recorded.
class ConnectedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(connectTestDatabase(db, *rec));
    }
    void TearDown() override { DBClose(); }

    // Ends the session of connection 0 from the outside, as an idle
    // timeout or a restarted server would, and waits until it is gone.
    void killSession()
    {
        const qulonglong id = static_cast<qulonglong>(g_oMySQL[0]->thread_id());
        ASSERT_TRUE(db.exec("KILL " + QByteArray::number(id))) << db.error().toStdString();
        ASSERT_TRUE(waitFor([&] { return !sessionAlive(db, id); }));
    }

    // A name of a server-wide lock that no other test uses.
    QByteArray lockName() const { return db.name().toUtf8(); }

    TestDatabase db{TestDatabase::Empty};
    platform::ScopedMessageRecorder rec;
};

// Holds a named lock on a connection of its own, so a statement that asks
// for it (GET_LOCK('name', 60)) waits: a statement caught mid-way without
// any timing. Every session the server shows waiting in such a statement is
// killed, until `kills` of them are; once those sessions are gone the lock
// is released and a further run goes through. Released any sooner, a
// killed session that had not yet woken from its wait could still take the
// lock and finish its statement.
class StatementKiller {
public:
    StatementKiller(const QByteArray &lockName, int kills)
        : m_thread([this, lockName, kills] { run(lockName, kills); })
    {
        m_ready = m_readyPromise.get_future().get();
    }
    ~StatementKiller() { finish(); }

    // Whether the lock is held and the watch is on.
    bool ready() const { return m_ready; }
    // Stops the watch; the sessions killed.
    int finish()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_kills;
    }

private:
    void run(const QByteArray &lockName, int kills)
    {
        MYSQL *m = mysql_init(nullptr);
        const QByteArray user = TestDatabase::user().toUtf8(), pw = TestDatabase::password().toUtf8();
        const bool connected = mysql_real_connect(m, "127.0.0.1", user.constData(), pw.constData(), nullptr,
                                                  static_cast<unsigned>(TestDatabase::port()), nullptr, 0);
        const bool locked = connected && value(m, "SELECT GET_LOCK('" + lockName + "', 0)") == "1";
        m_readyPromise.set_value(locked);
        std::set<QByteArray> killed;
        // Waiting for the lock, not merely on its way there.
        const QByteArray find = "SELECT ID FROM information_schema.PROCESSLIST WHERE INFO LIKE '%GET\\_LOCK(''"
                                + lockName + "''%' AND ID <> CONNECTION_ID() AND COMMAND <> 'Killed' "
                                "AND STATE = 'User lock'";
        while (locked && !m_stop && m_kills < kills) {
            if (mysql_query(m, find.constData()) == 0) {
                MYSQL_RES *res = mysql_store_result(m);
                while (MYSQL_ROW row = res ? mysql_fetch_row(res) : nullptr) {
                    if (killed.insert(row[0]).second && mysql_query(m, (QByteArray("KILL ") + row[0]).constData()) == 0)
                        ++m_kills;
                }
                if (res)
                    mysql_free_result(res);
            }
            QThread::msleep(5);
        }
        if (!killed.empty()) {
            QByteArray ids;
            for (const QByteArray &id : killed)
                ids += (ids.isEmpty() ? "" : ",") + id;
            const QByteArray alive = "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID IN (" + ids + ")";
            QElapsedTimer t;
            t.start();
            while (value(m, alive) != "0" && t.elapsed() < 20000)
                QThread::msleep(5);
        }
        if (locked)
            value(m, "SELECT RELEASE_LOCK('" + lockName + "')");
        mysql_close(m);
    }

    static QByteArray value(MYSQL *m, const QByteArray &sql)
    {
        if (mysql_query(m, sql.constData()) != 0)
            return QByteArray();
        MYSQL_RES *res = mysql_store_result(m);
        MYSQL_ROW row = res ? mysql_fetch_row(res) : nullptr;
        const QByteArray v = row && row[0] ? QByteArray(row[0]) : QByteArray();
        if (res)
            mysql_free_result(res);
        return v;
    }

    std::promise<bool> m_readyPromise;
    bool m_ready = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_kills{0};
    std::thread m_thread;
};
