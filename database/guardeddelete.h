#pragma once

#include <QList>
#include <QString>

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
};

// Locks the row of table whose codeColumn is iCode (SELECT ... FOR UPDATE,
// a Contended scope), counts the references, and deletes the row when there
// are none. The scope has ended when this returns, so the caller's box
// never holds the lock. Names come from the program, not from input.
// Raises DbError (after the scope ended) when a count fails.
DeleteOutcome DeleteUnlessReferenced(const QString &table, const QString &codeColumn, int iCode,
                                     const QList<RowReference> &references);

// The box for LockConflict.
QString DeleteConflictText();
