#pragma once

#include "database/recordset.h"

#include <QElapsedTimer>
#include <QString>

// Work that meets a row or a table another workstation or program holds.
//
// Each try runs in a scope whose lock waits last about a second at most
// (DbTransaction::BackOffice): a try that meets what another holds ends in
// a lock conflict and lets go of everything it held, so none of its rows
// keeps another till waiting longer than that. The work then tries again,
// until the session's usual wait (innodb_lock_wait_timeout) has passed
// since the first try: a holder that lets go within it is waited for, as
// the server itself would wait, and only a holder past it ends the work,
// nothing of it kept, with one box (LockConflictText). A try whose rows
// hold up no till may wait as the server does instead (a Contended scope):
// it ends sooner only at a deadlock the server broke, and the next try
// waits only for what is left of the usual wait (TryAgainWaitSeconds).
//
//     LockRetry retry;
//     do {
//         end = tryOnce(); // its own scope, rolled back on a conflict
//     } while (end == HeldElsewhere && retry.again());
//
// A try held up by a row of its own (a till's customer or sale, which only
// another's work on the same customer holds; a save's own record) waits for
// it with waitFor() before the next try, holding nothing meanwhile, rather
// than keeping the store's row while it waits: the try takes that row at
// once (TakeRowAtOnce), and again() then waits for it.
class LockRetry {
public:
    LockRetry();
    ~LockRetry();
    LockRetry(const LockRetry &) = delete;
    LockRetry &operator=(const LockRetry &) = delete;

    // After a try that ended in a lock conflict, with no scope open:
    // whether to try again. True while the usual wait has not passed since
    // this object was made; the windows repaint meanwhile, under the wait
    // cursor (SetLockRetryView). A try that ended at a row it took at once
    // (TakeRowAtOnce) is followed by waitFor() on that row: false too when
    // that wait failed (its box shown; expired() tells the two apart).
    bool again();

    // Waits for the row that lockingRead locks ("SELECT code FROM t_customer
    // WHERE code = 7 FOR UPDATE"), in a scope of its own that holds nothing
    // else, for what is left of the usual wait, and lets go of it at once.
    // False when the wait ran out or the read failed (its box shown once
    // the scope ended); again() gives false after a wait that ran out.
    bool waitFor(const QString &lockingRead);

    // Whether the usual wait has run out: the work ends with the conflict box.
    bool expired() const { return m_expired; }

    // Whether some of the usual wait is left, without a pause or a wait;
    // once none is, expired() too. With no scope open.
    bool timeLeft();

    // What is left of the usual wait, in whole seconds (1 at least): how
    // long a try after the first may wait for a lock, so that its wait
    // ends with the usual wait: a statement sent alone (ExecSQLAnswered),
    // a Contended scope (TryAgainWaitSeconds).
    int secondsLeft();

    // Whether work on this thread waits for what another holds: a retry
    // alive has paused (its view told).
    static bool waiting();

    // Another hold met after the last was let go: the usual wait counts
    // again from now, as for a new object, expired() false again. The
    // session's wait once read is kept.
    void restart();

    friend int TryAgainWaitSeconds();

private:
    friend RecordsetPtr TakeRowAtOnceRead(const QString &lockingRead);

    qint64 remainingMsecs();

    // The retries alive, newest innermost: linked both ways, so that one
    // may end before those made after it (the reclaim keeps several and
    // ends each as its part is done).
    LockRetry *m_outer = nullptr; // made before this one
    LockRetry *m_inner = nullptr; // made after it
    QString m_heldAt; // the row the try was taking at once, if it was
    QElapsedTimer m_started;
    QElapsedTimer m_lastTry;
    int m_usualWaitSeconds = -1; // the session's, as cMySQL tracks it, at the first conflict
    bool m_expired = false;
    bool m_waiting = false; // the view has been told
    bool m_triedAgain = false; // a try followed one held up
};

// Inside a try of the innermost LockRetry alive that follows one held up:
// what is left of its usual wait (secondsLeft()), which a Contended scope
// opened for the try waits at most for any lock (DbTransaction), so that a
// deadlock the server broke at once is tried again within the usual wait,
// not for a whole one more. 0 in a first try, or with no retry alive.
int TryAgainWaitSeconds();

// Inside a try of the innermost LockRetry alive: takes the row of
// lockingRead ("SELECT code FROM t_product WHERE code = 7 FOR UPDATE") at
// once (NOWAIT) and gives its first value, as GetSQLValue does. A row held
// elsewhere ends the try's scope in a lock conflict (DbError raised), and
// the next again() waits for that row holding nothing: a try takes the
// store's row again only once its own is free.
QString TakeRowAtOnce(const QString &lockingRead);
// The same, giving the whole answer (no row when there is none).
RecordsetPtr TakeRowAtOnceRead(const QString &lockingRead);

// How the program shows that work waits for what another holds: the wait
// cursor from the first retry to the end, and windows that repaint between
// tries. The shell sets one; without it a pause only sleeps. Every wait
// here keeps one rule: the windows may repaint, and nothing else runs (no
// event is handled: the step is not over, and what came meanwhile waits
// for its end).
class LockRetryView {
public:
    virtual ~LockRetryView() = default;
    // A retry begins after msecs (0: at once); the windows may repaint.
    virtual void pause(int msecs) = 0;
    // The work has ended, kept or not.
    virtual void ended() = 0;
    // The connection was lost at a commit and the program waits to reach
    // the server again (cMySQL::settleLostCommit): msecs as pause(), but
    // nothing is held then, not even by an outer scope whose session is
    // gone, so the windows may repaint whatever boxes wait.
    virtual void awaitServer(int msecs) { pause(msecs); }
    // A request has waited a while for its answer (a statement the server
    // takes long over, a look at a silent path): the windows may repaint
    // under the wait cursor, while nothing else runs (no event is handled:
    // the connection is in the middle of a request). Called again and
    // again until answered().
    virtual void stillAwaitingAnswer() {}
    virtual void answered() {}
};
void SetLockRetryView(LockRetryView *view);
// The view's awaitServer(), then its ended() once the server has answered.
void PauseAwaitingServer(int msecs);
void EndAwaitingServer();
// The view's stillAwaitingAnswer() and answered().
void RepaintAwaitingAnswer();
void EndAwaitingAnswer();

// The box of work that a lock held elsewhere past the usual wait ended, or
// that a deadlock ended for good: nothing was written, and the user may
// simply try again.
QString LockConflictText();
// The box of a read that such a lock ended: nothing was read (and nothing
// was written either way).
QString LockConflictReadText();

// The boxes of work whose commit lost its answer (cMySQL::settleLostCommit):
// the server says it kept nothing; the server could not be asked.
QString LostConnectionNotSavedText();
QString LostConnectionUnknownText();
// The box of a read the lost connection cut short (not made again, or lost
// again): nothing was read, so nothing may be taken for an empty answer.
QString LostConnectionNotReadText();
