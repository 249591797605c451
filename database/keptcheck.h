#pragma once

#include "database/lostcommit.h"
#include "database/recordset.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// How the server shows whether a scope's work was kept, should the answer
// to its COMMIT be lost: asked only then, over another connection, once the
// lost session is gone (cMySQL::settleLostCommit). Built by KeptIfRowExists
// and the like (dbtransaction.h).
//
// Kept is told only when something that only this commit can have made
// true holds, NotKept only when the server certainly did not keep it:
// - Read: the given read gives a row (Kept) or none (NotKept);
// - RowExists: a new row, whose key is never given again, is there or not;
// - RowGone: a deleted row is gone or still there;
// - RowHolds: a changed row holds what was written, as its columns keep it
//   (a DECIMAL(5,2) keeps 3.333 as 3.33; text byte for byte): Kept; it
//   still holds exactly what it held before the scope (`before`, when the
//   scope read it under its lock): NotKept; both (nothing changed) or
//   neither (another session changed it since): Unknown. Without `before`
//   a row not holding what was written is Unknown.
struct KeptCheck {
    enum Kind { Read, RowExists, RowGone, RowHolds };
    Kind kind = Read;
    QString read;
    QString table;
    QString keyColumn = QStringLiteral("code");
    qint64 key = 0;
    QStringList columns;
    QStringList written; // SQL literals, one a column
    QStringList before;  // SQL literals (BeforeValues), or none

    bool sameRow(const KeptCheck &other) const;
};

// For a scope's locking read of a row it is about to change: the columns
// it changes, selected as SQL literals (", QUOTE(c) AS was_c", ...), so
// that their values before the scope come with the lock at no round trip
// of their own. BeforeValues reads them back from rs's current row: none
// when rs lacks one.
QString BeforeColumns(const QStringList &columns);
QStringList BeforeValues(const Recordset &rs, const QStringList &columns);

// The checks one scope named, and the rows it read before changing them.
class KeptChecks {
public:
    void clear();
    bool isEmpty() const { return m_checks.empty(); }
    // A later check of the same row replaces the earlier one, except that a
    // row the scope added is still judged by being there. A RowHolds
    // without `before` takes what noteBefore() gave for its row.
    void add(KeptCheck check);
    // A row as the scope's lock found it: table, keyColumn, key, columns
    // and before.
    void noteBefore(const KeptCheck &row);

    // The outcome the checks show, asked with read (which raises DbError on
    // failure, as cMySQL::real_query): the first check that tells Kept or
    // NotKept tells it (the server keeps all of a scope or none of it);
    // Unknown when none does, or when there is none. Each column a check
    // selects has a name of its own, whatever its expression. A check the
    // server refuses tells nothing and the next is asked; a failure of the
    // connection (the client library's errors) goes on to the caller, who
    // connects again.
    LostCommit judge(const std::function<RecordsetPtr(const QString &)> &read) const;

private:
    std::vector<KeptCheck> m_checks;
    std::vector<KeptCheck> m_before;
};
