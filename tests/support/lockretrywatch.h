#pragma once

// Header only, for tests that link the shell and the database layer: work
// that retries while a lock is held elsewhere (LockRetry), watched from the
// program's side and from another till's.
#include "shell/ui/lockretrywait.h"
#include "support/lockwaits.h"
#include "support/testdb.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

// The program's waits (LockRetryWait: the wait cursor, the windows
// repainted, nothing else run), installed while the object lives, counting
// the pauses between tries and running onPause(n) at the n-th, so that a
// holder can let go once the work has tried and let go a given number of
// times, with no clock.
class WatchedRetryWait : public LockRetryView {
public:
    WatchedRetryWait() { SetLockRetryView(this); }
    ~WatchedRetryWait() override
    {
        SetLockRetryView(nullptr);
        m_wait.ended();
    }
    WatchedRetryWait(const WatchedRetryWait &) = delete;
    WatchedRetryWait &operator=(const WatchedRetryWait &) = delete;

    void pause(int msecs) override
    {
        m_wait.pause(msecs);
        ++pauses;
        const QCursor *cursor = QGuiApplication::overrideCursor();
        waitCursorAtEachPause = waitCursorAtEachPause && cursor && cursor->shape() == Qt::WaitCursor;
        if (onPause)
            onPause(pauses);
    }
    void ended() override
    {
        m_wait.ended();
        ++ends;
    }
    // A statement's answer awaited, as the program shows it.
    void stillAwaitingAnswer() override { m_wait.stillAwaitingAnswer(); }
    void answered() override { m_wait.answered(); }

    // Counts from nothing again, for the next case.
    void reset()
    {
        pauses = 0;
        ends = 0;
        waitCursorAtEachPause = true;
        onPause = nullptr;
    }

    int pauses = 0;
    int ends = 0;
    bool waitCursorAtEachPause = true;
    std::function<void(int)> onPause;

private:
    LockRetryWait m_wait;
};

// The thread of another till, beside the test: its body runs once; the
// object going stops and joins it. Declared last in its owner, so that it
// goes first, before what the body touches.
class TillThread {
public:
    TillThread() = default;
    ~TillThread()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    TillThread(const TillThread &) = delete;
    TillThread &operator=(const TillThread &) = delete;

    void start(std::function<void()> body)
    {
        m_thread = std::thread([this, body = std::move(body)] {
            body();
            m_done = true;
        });
    }
    // Asked to stop: the owner is going.
    bool stopping() const { return m_stop; }
    bool done() const { return m_done; }
    // Waits for the body to be done; false after withinMs.
    bool finishes(qint64 withinMs) const
    {
        QElapsedTimer t;
        t.start();
        while (!m_done) {
            if (t.elapsed() > withinMs)
                return false;
            QThread::msleep(5);
        }
        return true;
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// Another till of the store, on a session of its own: once the program's
// session (ours) is seen waiting for a lock in a statement like `waitingOn`
// (a LIKE pattern: our try holds the store's row and waits behind it), it
// takes the row lockingRead locks, as a payment takes its store's, and lets
// go at once. waitedMs() is how long that took; -1 while it has not happened
// (or when ours was never seen waiting within 20 s, or the read failed:
// error()). triedAgain(): ours was then seen waiting so once more, its next
// try holding the row again, so the till had it between two tries and not
// only once the work was over (looked for until 20 s have passed).
class TillMeanwhile {
public:
    TillMeanwhile(const TestDatabase &owner, qulonglong ours, QByteArray waitingOn, QByteArray lockingRead)
        : m_till(owner, TestDatabase::Session{})
    {
        m_run.start([this, ours, waitingOn, lockingRead] {
            LockWaits waits;
            const QByteArray running =
                "SELECT INFO FROM information_schema.PROCESSLIST WHERE ID = " + QByteArray::number(ours);
            QElapsedTimer looking;
            looking.start();
            while (!waits.bySession(ours, waitingOn)) {
                if (const QByteArray info = m_till.value(running); !info.isEmpty())
                    m_lastSeen = QString::fromUtf8(info);
                if (m_run.stopping() || looking.elapsed() > 20000) {
                    m_error = QStringLiteral("never seen waiting; last seen running: ") + m_lastSeen + u' '
                              + waits.error();
                    return;
                }
                QThread::msleep(5);
            }
            if (m_till.exec("SET SESSION innodb_lock_wait_timeout = 30") && m_till.exec("START TRANSACTION")) {
                QElapsedTimer t;
                t.start();
                const bool locked = m_till.exec(lockingRead);
                const qint64 waited = t.elapsed();
                if (locked)
                    m_waited = waited;
                else
                    m_error = m_till.error();
                m_till.exec("ROLLBACK");
                if (locked)
                    m_triedAgain =
                        waits.seenBySession(ours, waitingOn, [this] { return m_run.stopping(); }, 20000);
            }
        });
    }

    bool done() const { return m_run.done(); }
    // Waits for the till to be done (it may have met the work's last try,
    // whose end lets it through); false after 20 s.
    bool finishes() const { return m_run.finishes(20000); }
    qint64 waitedMs() const { return m_waited; }
    bool triedAgain() const { return m_triedAgain; }
    QString error() const { return done() ? m_error : QString(); }

private:
    TestDatabase m_till;
    std::atomic<qint64> m_waited{-1};
    std::atomic<bool> m_triedAgain{false};
    QString m_error;
    QString m_lastSeen;
    TillThread m_run;
};

// Another till of the store, on a session of its own, while the program's
// work (ours) waits for a row held elsewhere: each time ours is seen
// waiting for a lock in a statement like `waitingOn` (a LIKE pattern; a
// try's statements that take a row at once never wait: the try holds its
// store for that moment only), it takes the row lockingRead locks at once
// (NOWAIT), as a payment would find its store's row free, and lets go.
// After `sightings` sightings it runs letGo (the holder lets go; on this
// thread, while ours waits) and stops. Counting sightings, not time: a
// busy machine only makes it slower.
class TakenAtOnceMeanwhile {
public:
    TakenAtOnceMeanwhile(const TestDatabase &owner, qulonglong ours, QByteArray waitingOn, QByteArray lockingRead,
                         int sightings, std::function<void()> letGo)
        : m_till(owner, TestDatabase::Session{})
    {
        m_run.start([this, ours, waitingOn, lockingRead, sightings, letGo] {
            LockWaits waits;
            QElapsedTimer looking;
            looking.start();
            while (m_seen < sightings) {
                // Each look at a wait for a row takes its turn with the
                // other test programs': generous.
                if (m_run.stopping() || looking.elapsed() > 40000) {
                    m_error = QStringLiteral("seen waiting %1 times of %2 %3")
                                  .arg(QString::number(m_seen), QString::number(sightings), waits.error());
                    break;
                }
                if (!waits.bySession(ours, waitingOn)) {
                    QThread::msleep(5);
                    continue;
                }
                ++m_seen;
                const bool locked = m_till.exec("START TRANSACTION") && m_till.exec(lockingRead + " NOWAIT");
                if (locked)
                    ++m_taken;
                else if (m_error.isEmpty())
                    m_error = QStringLiteral("sighting %1: %2").arg(QString::number(m_seen), m_till.error());
                m_till.exec("ROLLBACK");
                QThread::msleep(20);
            }
            if (letGo)
                letGo();
        });
    }

    // Waits for the till to be done; false after 45 s.
    bool finishes() const { return m_run.finishes(45000); }
    int seen() const { return m_seen; }
    int taken() const { return m_taken; }
    // The first NOWAIT refused, or why the sightings fell short.
    QString error() const { return m_run.done() ? m_error : QString(); }

private:
    TestDatabase m_till;
    std::atomic<int> m_seen{0};
    std::atomic<int> m_taken{0};
    QString m_error;
    TillThread m_run;
};
