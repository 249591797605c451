/*
 * Watches the test server, over an administrator connection of its own, for sessions held up by
 * locks. waiting() and its bySession and inDatabase forms count running statements matching a
 * pattern that wait on a table, a named lock or an InnoDB row. keptWaiting() counts lock holders
 * that are themselves waiting. Every reading of InnoDB's lists first takes an InnodbListTurn, a
 * file lock shared by all test programs on the machine, so readings come spaced apart. seen()
 * polls such a count until it is enough, and WaitingHolderWatch runs keptWaiting on a thread of
 * its own until stopped.
 */
#include "lockwaits.h"

#include "statementlike.h"
#include "testdb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

namespace {

// The states of a session that waits for a table another holds, or for a
// named lock.
const QByteArray kWaitingState = "p.STATE IN ('Waiting for table metadata lock', 'Waiting for table level lock', "
                                 "'User lock')";

// InnoDB's list is refreshed by a reading that comes more than 100 ms
// after the last one ended.
constexpr qint64 kInnodbListIdleNs = 150'000'000;

// CLOCK_MONOTONIC is system-wide, so a stamp written by one test program compares with another
// program's now.
qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

QString serverDir()
{
    return TestDatabase::serverDir();
}

// Holds the server's turn to read InnoDB's list: at least kInnodbListIdleNs
// after the last reading of any test program has ended; the end of this
// one is written down when the object goes.
class InnodbListTurn {
public:
    // Takes the exclusive file lock, then sleeps what is left of the idle span since the stored
    // stamp: with 40 ms gone, (150 - 40) ms gives 110 000 µs plus one. A fresh file (short read)
    // or a stamp ahead of now costs no sleep; a file that cannot be opened gives neither lock nor
    // wait.
    InnodbListTurn()
    {
        const QByteArray path = QFile::encodeName(serverDir() + QStringLiteral("/innodb-trx.turn"));
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        // Retried only while a signal interrupts the wait.
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        qint64 last = 0;
        if (::pread(m_fd, &last, sizeof last, 0) == sizeof last) {
            const qint64 idle = monotonicNs() - last;
            if (idle >= 0 && idle < kInnodbListIdleNs)
                QThread::usleep(static_cast<unsigned long>((kInnodbListIdleNs - idle) / 1000 + 1));
        }
    }
    // Stamps the end before unlocking, so the next holder measures its idle span from after this
    // reading.
    ~InnodbListTurn()
    {
        if (m_fd < 0)
            return;
        const qint64 now = monotonicNs();
        if (::pwrite(m_fd, &now, sizeof now, 0) != sizeof now) {
            // The next reading waits its full turn all the same: none written means none read.
        }
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    InnodbListTurn(const InnodbListTurn &) = delete;
    InnodbListTurn &operator=(const InnodbListTurn &) = delete;

private:
    int m_fd = -1;
};

} // namespace

LockWaits::LockWaits()
{
    // Logs in over the administrator's socket as the process's own user, with no password; on
    // failure the handle is closed and left null, so each later query fails at once and m_error
    // keeps why.
    m_conn = mysql_init(nullptr);
    const QByteArray socket = QFile::encodeName(TestDatabase::adminSocket());
    const passwd *me = getpwuid(getuid());
    if (!me || socket.isEmpty()
        || !mysql_real_connect(m_conn, nullptr, me->pw_name, nullptr, nullptr, 0, socket.constData(), 0)) {
        m_error = QStringLiteral("the test server's administrator cannot get in over %1: %2")
                      .arg(QString::fromLocal8Bit(socket), QString::fromUtf8(mysql_error(m_conn)));
        mysql_close(m_conn);
        m_conn = nullptr;
    }
}

LockWaits::~LockWaits()
{
    if (m_conn)
        mysql_close(m_conn);
}

// First row only, with NULL fields as empty; the list is empty both for no row and for a failed
// query, which leaves its text in m_error.
QList<QByteArray> LockWaits::row(const QByteArray &sql)
{
    QList<QByteArray> out;
    if (!m_conn || mysql_real_query(m_conn, sql.constData(), static_cast<unsigned long>(sql.size()))) {
        if (m_conn)
            m_error = QString::fromUtf8(mysql_error(m_conn));
        return out;
    }
    if (MYSQL_RES *r = mysql_store_result(m_conn)) {
        if (MYSQL_ROW fields = mysql_fetch_row(r)) {
            for (unsigned i = 0; i < mysql_num_fields(r); ++i)
                out << QByteArray(fields[i] ? fields[i] : "");
        }
        mysql_free_result(r);
    }
    return out;
}

QByteArray LockWaits::value(const QByteArray &sql)
{
    return row(sql).value(0);
}

// which is an SQL condition on p, inserted as given. The cheap PROCESSLIST count comes first;
// InnoDB's list is read, under its turn, only when some matching statements are not waiting by
// state. With 2 running and 1 waiting by state, the second query returns 2 if the other is in LOCK
// WAIT on a matching query.
int LockWaits::waiting(const QByteArray &which, const QByteArray &pattern)
{
    const QByteArray running = " FROM information_schema.PROCESSLIST p WHERE " + which
                               + " AND p.COMMAND = 'Query' AND " + statementLike("p.INFO", pattern);
    // Running, and of those waiting by their state alone.
    const QList<QByteArray> seen = row("SELECT COUNT(*), IFNULL(SUM(" + kWaitingState + "), 0)" + running);
    const int count = seen.value(0).toInt();
    const int waitingByState = seen.value(1).toInt();
    if (count == 0 || waitingByState == count)
        return waitingByState;
    // The rest may wait for a row: the same statement waiting in InnoDB.
    InnodbListTurn turn;
    return value("SELECT COUNT(*) FROM information_schema.PROCESSLIST p LEFT JOIN information_schema.INNODB_TRX t "
                 "ON t.trx_mysql_thread_id = p.ID WHERE "
                 + which + " AND p.COMMAND = 'Query' AND " + statementLike("p.INFO", pattern) + " AND ("
                 + kWaitingState + " OR (t.trx_state = 'LOCK WAIT' AND " + statementLike("t.trx_query", pattern)
                 + "))")
        .toInt();
}

int LockWaits::inDatabase(const QString &dbName, const QByteArray &pattern)
{
    return waiting("p.DB = '" + dbName.toUtf8() + "'", pattern);
}

bool LockWaits::bySession(qulonglong id, const QByteArray &pattern)
{
    return waiting("p.ID = " + QByteArray::number(id), pattern) > 0;
}

// Counts waits whose blocking transaction is itself in LOCK WAIT and belongs to a session matching
// which. The smallest such holder query goes to m_holderSeen; a count of zero leaves the one kept
// before.
int LockWaits::keptWaiting(const QByteArray &which)
{
    // One reading of InnoDB's list: the holder's wait and the other's on
    // it come from the same moment.
    InnodbListTurn turn;
    const QByteArray from = " FROM information_schema.INNODB_LOCK_WAITS w INNER JOIN information_schema.INNODB_TRX b "
                            "ON b.trx_id = w.blocking_trx_id INNER JOIN information_schema.PROCESSLIST p ON p.ID = "
                            "b.trx_mysql_thread_id WHERE b.trx_state = 'LOCK WAIT' AND "
                            // Not a request queued before the other's on the same row: a lock it holds.
                            "w.blocking_lock_id <> b.trx_requested_lock_id AND "
                            + which;
    const QList<QByteArray> seen = row("SELECT COUNT(*), MIN(b.trx_query)" + from);
    const int count = seen.value(0).toInt();
    if (count > 0)
        m_holderSeen = seen.value(1);
    return count;
}

int LockWaits::keptWaitingBySession(qulonglong id)
{
    return keptWaiting("p.ID = " + QByteArray::number(id));
}

int LockWaits::keptWaitingInDatabase(const QString &dbName)
{
    return keptWaiting("p.DB = '" + dbName.toUtf8() + "'");
}

// Polls every 5 ms and returns true as soon as enough() holds, even at the first check; false once
// the connection is gone, over() says so, or limitMs has passed.
bool LockWaits::seen(const std::function<bool()> &enough, const std::function<bool()> &over, int limitMs)
{
    QElapsedTimer t;
    t.start();
    while (!enough()) {
        if (!ok() || (over && over()) || t.elapsed() > limitMs)
            return false;
        QThread::msleep(5);
    }
    return true;
}

bool LockWaits::seenInDatabase(const QString &dbName, const QByteArray &pattern, int count,
                               const std::function<bool()> &over, int limitMs)
{
    return seen([&] { return inDatabase(dbName, pattern) >= count; }, over, limitMs);
}

bool LockWaits::seenBySession(qulonglong id, const QByteArray &pattern, const std::function<bool()> &over,
                              int limitMs)
{
    return seen([&] { return bySession(id, pattern); }, over, limitMs);
}

// Lives on the heap apart from the watch, so the thread's raw pointer stays valid until stop()
// joins it.
struct WaitingHolderWatch::State {
    std::atomic<bool> stop{false};
    std::atomic<int> looks{0};
    std::atomic<int> sightings{0};
    mutable std::mutex mutex;
    QString what;
    std::thread thread;
};

WaitingHolderWatch::WaitingHolderWatch(const QString &dbName, qulonglong id) : m_state(std::make_unique<State>())
{
    State *state = m_state.get();
    // what ends up holding either the error that ended the thread or the holder query of the first
    // sighting; sightings counts every look that found a held wait.
    state->thread = std::thread([state, dbName, id] {
        LockWaits waits;
        if (!waits.ok()) {
            const std::lock_guard lock(state->mutex);
            state->what = waits.error();
            return;
        }
        while (!state->stop) {
            const int kept = id ? waits.keptWaitingBySession(id) : waits.keptWaitingInDatabase(dbName);
            if (!waits.error().isEmpty()) {
                const std::lock_guard lock(state->mutex);
                state->what = waits.error();
                return;
            }
            ++state->looks;
            // The post-increment lets only the look that moves sightings from 0 store the holder.
            if (kept > 0 && state->sightings++ == 0) {
                const std::lock_guard lock(state->mutex);
                state->what = QString::fromUtf8(waits.waitingHolderSeen());
            }
            // Leaves turns to the other test programs' readings: a wait
            // worth seeing lasts a second or more.
            QThread::msleep(100);
        }
    });
}

WaitingHolderWatch::~WaitingHolderWatch()
{
    stop();
}

// A second call finds the thread no longer joinable, so the destructor's stop() after an explicit
// one does nothing.
void WaitingHolderWatch::stop()
{
    m_state->stop = true;
    if (m_state->thread.joinable())
        m_state->thread.join();
}

int WaitingHolderWatch::looks() const
{
    return m_state->looks;
}

int WaitingHolderWatch::sightings() const
{
    return m_state->sightings;
}

QString WaitingHolderWatch::what() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->what;
}
