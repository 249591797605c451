#pragma once

#include "database/keptcheck.h"
#include "database/lostcommit.h"
#include "platform/messagebox.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class cMySQL;

// How long a back-office scope waits for a lock, in seconds: 1, unless a
// test that holds a row on purpose for a moment while such a scope waits
// for it sets a longer wait (a busy machine may take over a second to let
// go).
int BackOfficeLockWaitSeconds();
void SetBackOfficeLockWaitSeconds(int seconds);

// One unit of writes on connection 0 of g_oMySQL: all of them stay or none
// does. While it is open, every helper reads through connection 0 too, so
// a read sees the scope's own rows (the largest code so far, say), and
// the connection is never silently replaced: a lost connection fails its
// statement with the usual box and the scope with it (see cMySQL). Named
// locks (GET_LOCK) taken inside hold for the whole scope for that reason;
// one named with releaseLockAtEnd goes with the scope's end, in its own
// statement, whichever way it ends.
//
//     DbTransaction tx;
//     ExecSQL(...); ExecSQL(...);
//     if (!tx.commit()) return false; // each failure has shown its box
//
// Leaving the scope without commit() rolls back. Only data statements
// belong inside: the server commits by itself before a table change.
// Scopes do not nest: opening a second one while one is open raises.
//
// A scope where several tills meet (a payment, a delete, the reclaim)
// opens as Contended: every read sees what is committed when it runs
// (READ COMMITTED; a server that writes a statement-based binary log
// cannot write at that level and keeps its own), and when the server gives
// up waiting for a lock or breaks a deadlock the scope fails without the
// query's box: lockConflict() says so and the caller shows one box of its
// own. Such a scope locks the rows it decides on first (SELECT ... FOR
// UPDATE; store, then customer, then sale, everywhere) and reads after
// them, so that what it reads is right at either level. Opened for a try
// that follows one held up (LockRetry: a deadlock the server broke ends a
// try long before the usual wait), it waits for any lock only for what is
// left of that wait (TryAgainWaitSeconds).
//
// A back-office scope (the point reclaim, a point purchase, a delete of a
// store or a branch, a save that locks one) opens as BackOffice: Contended,
// and none of its lock waits lasts longer than BackOfficeLockWaitSeconds().
// It holds a store's row, or a branch's, on which every till of the store
// waits for its payments; a row another program holds for long makes the
// scope give up (a lock conflict) instead of keeping the tills waiting
// behind it. A till's payment and sale delete run their tries in such
// scopes too, and wait for their own customer holding nothing.
//
// A commit whose answer the connection lost (a network drop, a server
// going away) may have been kept or not: commit() then asks the server
// (cMySQL::settleLostCommit) with the checks the scope named (keptIf), once
// the lost session has ended, and gives true when the work is kept, as
// after any commit. Otherwise lostCommit() tells what to say, in one box
// (LostCommitText), and no box has been shown: not the library's.
//
// No box opens while a scope is open: its locks would keep every other
// till waiting for as long as the box stays up. A box with only OK waits
// and shows right after the scope ends (commit, rollback or leaving it),
// in order; a question inside a scope is a fault of its caller (see
// platform::MessageBoxHold). So a scope that needs an answer asks before
// it opens, and one that refuses ends first, then tells.
class DbTransaction {
public:
    enum Mode {
        Plain,     // the server's default isolation; every failure shows its box
        Contended, // READ COMMITTED where the server allows; lock conflicts left to the caller
        BackOffice, // Contended, every lock wait bounded (by each statement: no round trip of its own)
        Snapshot,   // Plain, for reads alone: a lost connection is told as a read not made
    };

    // Raises DbError when there is no connection 0 or a scope is open on it
    // already. A START that fails shows its box and leaves the scope failed:
    // its statements are not sent and commit() gives false.
    explicit DbTransaction(Mode mode = Plain) : DbTransaction(mode, false) {}

    // Runs read, which reads through the helpers and gives whether every
    // read went through, in one Snapshot: its reads see one moment, as one
    // statement would. A connection lost on the way is met as a lone read
    // meets it: at the start the connection is made again once; at a read
    // inside, read runs again from its start, once, in a fresh snapshot
    // on a new connection. When that fails too, one box says nothing was
    // read (LostConnectionNotReadText). Nothing is written; the snapshot
    // rolls back. False when read gave false (its box shown).
    static bool readInSnapshot(const std::function<bool()> &read);
    ~DbTransaction();
    DbTransaction(const DbTransaction &) = delete;
    DbTransaction &operator=(const DbTransaction &) = delete;

    // Whether every statement so far succeeded.
    bool ok() const;
    // True when the writes are kept (also when the commit's answer was
    // lost and the server says it kept them); false when any statement of
    // the scope, or the commit itself, failed: nothing of the scope is kept
    // then, or the server could not say (lostCommit()).
    bool commit();
    // Before commit(): how the server shows that the scope's work was kept,
    // should the answer to the commit be lost (KeptIfRowExists and the
    // like; a bare read gives a row when it was kept and none when it was
    // not). Any one write of the scope tells, as the server keeps all or
    // none: every row named is asked until one tells (KeptChecks), the
    // last check of a row counting for it. A scope that writes and names
    // none is told as Unknown after such a loss.
    void keptIf(const KeptCheck &check);
    void keptIf(const QString &read);
    // The same for the scope open on connection 0, if any.
    static void keptIfInOpenScope(const KeptCheck &check);
    static void keptIfInOpenScope(const QString &read);
    // In the scope open on connection 0, if any: the row of table whose
    // codeColumn is code, as its locking read found it before the scope
    // changes it (the read selected BeforeColumns(columns); rs at that
    // row). A later KeptIfRowHolds of the row can then tell NotKept.
    static void rowReadInOpenScope(const QString &table, qint64 code, const QStringList &columns,
                                   const Recordset &rs, const QString &codeColumn = QStringLiteral("code"));
    // What the scope writes needs no telling (a stored figure that any
    // later save makes right again): a commit whose answer is lost counts
    // as kept, unasked.
    void keptEitherWay();
    // Before the GET_LOCK that takes it (the name as an SQL expression):
    // the commit or the rollback that ends the scope releases it in the
    // same statement (cMySQL::releaseAtEnd). A path cut at that end leaves
    // the lock as it leaves the scope's rows: released with the commit the
    // server made, or with the session the server ends, idle inside the
    // scope.
    void releaseLockAtEnd(const QString &name);
    // After a commit() that gave false because its answer was lost: what
    // the server said (NotKept), or that it could not be asked (Unknown).
    // No box has been shown for it.
    std::optional<LostCommit> lostCommit() const { return m_lost; }
    void rollback();
    // A Contended scope failed because of a lock wait time-out or a
    // deadlock (server errors 1205, 1213); nothing of it is kept and no
    // box has been shown for it.
    bool lockConflict() const;

    // The scope open on connection 0, whatever its mode, waits from here on
    // at most `seconds` for any lock, as a BackOffice scope does. Nothing
    // when no scope is open, or when its waits are bound as short already.
    static void boundWaitsOfOpenScope(int seconds = BackOfficeLockWaitSeconds());

private:
    // readAgainOnLoss: a Snapshot whose read lost at a read inside tells
    // nothing (readInSnapshot reads it again).
    DbTransaction(Mode mode, bool readAgainOnLoss);
    cMySQL *live() const;
    void end();

    cMySQL *m_conn = nullptr;
    std::optional<platform::MessageBoxHold> m_boxes;
    bool m_ended = false;
    bool m_lockConflict = false;
    std::optional<LostCommit> m_lost;
};

// The one box for a commit whose answer was lost and whose work the server
// did not keep, or could not be asked about.
QString LostCommitText(LostCommit outcome);

// Checks for keptIf (KeptCheck). The row of table whose code is code:
// exists (a new row; its key is never given again); is gone (a deleted
// one); holds what was written (a changed one: each column as it keeps its
// SQL literal, a text byte for byte, so that a change of letter case or of
// a trailing blank counts), or still what it held before (`before`, the
// literals BeforeValues read under the scope's lock; else what
// rowReadInOpenScope noted, if anything).
// codeColumn names the key where it is not code.
// A read of one's own: a row when kept, none when not.
KeptCheck KeptIfRead(const QString &read);
KeptCheck KeptIfRowExists(const QString &table, qint64 code, const QString &codeColumn = QStringLiteral("code"));
KeptCheck KeptIfRowGone(const QString &table, qint64 code, const QString &codeColumn = QStringLiteral("code"));
KeptCheck KeptIfRowHolds(const QString &table, qint64 code, const QStringList &columns, const QStringList &literals,
                         const QString &codeColumn = QStringLiteral("code"), const QStringList &before = {});
