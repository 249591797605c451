#pragma once

#include <QString>

#include <functional>

// Drawing the next automatic code and inserting its row as one step. The
// draw reads the largest stored code, so two workstations drawing at the
// same moment would both get the same one: here the draw and the insert
// run under a named server lock (one per table and database) inside a
// DbTransaction, and the lock is released by the statement that ends it,
// commit or rollback (DbTransaction::releaseLockAtEnd): never held by a
// session outside a transaction, where the server would keep it for hours
// after a cut path. Boxes shown on the way wait until the lock is released.
//
// draw gives the code ("" when the series is used up: the row is still
// stored, with an empty code, as a typed empty code would be); insert runs
// the statement with it and gives the affected rows. insert must read
// GetInsertID() itself: the commit and the release that follow reset it.
//
// The scope waits about a second at most for any row or table lock
// (DbTransaction::BackOffice). A try held up by what another holds rolls
// back, releases the named lock and starts again with a fresh draw, until
// the session's usual wait is over (LockRetry): draw and insert may run
// more than once, each time afresh.
//
// Returns what insert gave when the scope was committed, otherwise 0 (the
// named lock not had within its wait, a failed statement, a failed commit;
// each has shown its box). A DbError from draw or insert rolls back,
// releases the lock and goes on to the caller.
// Raises HeldElsewhere (database/guardeddelete.h), once everything is let
// go of, when the usual wait ran out; no box has been shown for it. insert
// names how the server shows the row was kept (DbTransaction::
// keptIfInOpenScope): a commit whose answer is lost is told as the server
// kept it, and raises CommitAnswerLost when it did not (or could not say).
int InsertWithDrawnCode(const QString &sTable, const std::function<QString()> &draw,
                        const std::function<int(const QString &sCode)> &insert);

// Seconds InsertWithDrawnCode waits for another workstation's draw.
inline constexpr int kCodeLockWaitSeconds = 10;
