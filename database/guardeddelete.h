#pragma once

#include "database/lostcommit.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

// A delete that a reference count guards. The list windows count before
// their question; while the question is open another workstation may write
// a row that refers to the record (a till pays the customer's first sale).
// So the delete counts again in its own scope, with the record's row
// locked, and deletes nothing when a reference appeared. A writer that
// locks the same row first (a payment locks its customer) has either
// committed, and is counted, or waits until the row is gone.

// A table that refers to a record, and its column holding the record's code.
struct RowReference {
    QString table;
    QString column;
};

// The rows of the tables that refer to iCode. Raises DbError when a count
// fails, so a record whose references could not be counted is never taken
// for free.
int CountReferences(const QList<RowReference> &tables, int iCode);

enum class DeleteOutcome {
    Deleted,
    InUse,        // a reference was found; nothing deleted
    NotDeleted,   // no such row, or a statement failed after its box
    LockConflict, // the server gave up waiting for the row; nothing deleted, no box shown
    // The commit's answer was lost (DbTransaction::lostCommit) and the row
    // is still there, or the server could not be asked; no box shown, the
    // box is LostCommitText().
    AnswerLostNotKept,
    AnswerLostUnknown,
};

// Locks the row of table whose codeColumn is iCode (SELECT ... FOR UPDATE,
// a Contended scope), counts the references, and deletes the row when there
// are none. The scope has ended when this returns, so the caller's box
// never holds the lock. Names come from the program, not from input.
// The delete of a store or a branch (office, local_office) holds a row the
// tills wait on: it runs in tries whose waits last about a second
// (DbTransaction::BackOffice), letting go of everything between them. Any
// other delete's try waits as the server does; a deadlock the server broke
// is tried again, holding nothing meanwhile. Either ends as a LockConflict
// only once a row or table held elsewhere has kept it past the session's
// usual wait (LockRetry).
// Raises DbError (after the scope ended) when a count fails.
// A commit whose answer was lost is told as the server kept it (DbTransaction).
DeleteOutcome DeleteUnlessReferenced(const QString &table, const QString &codeColumn, int iCode,
                                     const QList<RowReference> &references);

// The box for LockConflict.
QString DeleteConflictText();
// The box for AnswerLostNotKept and AnswerLostUnknown (LostCommitText).
QString DeleteAnswerLostText(DeleteOutcome outcome);

// The writer's side: one that makes a row refer to a record locks the
// record's row first, shared, in the scope of its write. A delete that
// holds the row has committed by then, and the writer finds it gone and
// writes nothing; or the delete waits and counts the writer's row.
struct ReferredRow {
    QString table; // keyed by code
    int code = 0;  // 0 refers to nothing and is not locked
    QString what;  // the record as the box names it ("가맹점")
};

// Thrown after a write's scope has ended when it wrote nothing and showed
// no box: text() is the one box to show.
class WriteRefused : public std::runtime_error {
public:
    QString text() const { return m_text; }

protected:
    WriteRefused(const char *what, QString text);

private:
    QString m_text;
};

// A referred row was gone.
class ReferredRowGone : public WriteRefused {
public:
    explicit ReferredRowGone(const QString &what);
};

// A row or table held elsewhere kept the write waiting past the session's
// usual wait (LockRetry); the box is LockConflictText().
class HeldElsewhere : public WriteRefused {
public:
    HeldElsewhere();
};

// The answer to the write's commit was lost, and the server did not keep
// it or could not be asked (DbTransaction::lostCommit); the box is
// LostCommitText().
class CommitAnswerLost : public WriteRefused {
public:
    explicit CommitAnswerLost(LostCommit outcome);
    LostCommit outcome() const { return m_outcome; }

private:
    LostCommit m_outcome;
};

// Runs tryOnce, which opens and ends a scope of its own and gives whether
// that scope ended in a lock conflict (nothing of it kept), and runs it
// again after each such try until one ends otherwise or the session's
// usual wait is over (LockRetry); a try held up at a row it took at once
// (TakeRowAtOnce) is followed by a wait for that row, holding nothing.
// False when the last try was still held up once the usual wait was over;
// true too when a wait for a row failed (its box shown; the last try,
// held up, kept nothing).
bool RetriedWhileHeld(const std::function<bool()> &tryOnce);

// The rows in the one lock order of every scope: by table, branch
// (local_office), store (office), product class, customer, product, sale,
// then the rest; rows of one table by code.
QList<ReferredRow> InLockOrder(QList<ReferredRow> rows);

// Inside an open scope: locks rows in the lock order (LOCK IN SHARE MODE,
// whatever order they are given in) and gives the first that is gone, else
// nothing. A store's or a branch's row among them bounds the scope's waits
// from there on (DbTransaction::boundWaitsOfOpenScope), unless the scope
// bounds them as short already (a BackOffice one, as WriteReferring's and
// InsertWithDrawnCode's are); the rows after it that are neither are taken
// at once (TakeRowAtOnce: held elsewhere, the try's retry waits for them
// with the store let go of). Raises DbError when a read fails.
std::optional<ReferredRow> LockReferredRows(const QList<ReferredRow> &rows);

// The record a write changes and the columns it changes: locked before the
// write, its values before come with the lock (BeforeColumns), so that a
// commit whose answer is lost can be told not kept (KeptIfRowHolds).
struct OwnRow {
    QString table;
    qint64 code = 0;
    QStringList columns;
    QString codeColumn = QStringLiteral("code");
    // "SELECT code, QUOTE(mname) AS was_mname FROM t_product WHERE code = 7 FOR UPDATE"
    QString lockingRead() const;
};

// Opens a BackOffice scope, locks rows, then the record write changes when
// ownRow is given, runs write (it gives the affected rows) and commits. A try
// held up by a row or table held elsewhere lets go of everything and
// starts again (RetriedWhileHeld), so write may run more than once, each
// time afresh; held up at the record, or at a referred row past the
// store's, it waits for that row holding nothing before the next try, so
// the store's tills never wait behind the save meanwhile. Returns what
// write gave when committed, else 0 (a failed statement has shown its
// box). write names how the server shows it was kept (DbTransaction::
// keptIfInOpenScope), for a commit whose answer is lost. Raises, after the
// scope: ReferredRowGone when a row was gone, HeldElsewhere when the usual
// wait ran out, CommitAnswerLost when the commit's answer was lost and the
// server did not say it kept the write.
int WriteReferring(const QList<ReferredRow> &rows, const std::function<int()> &write,
                   const std::optional<OwnRow> &ownRow = std::nullopt);
