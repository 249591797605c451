#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One purchase of points by a store: a row of t_point as the purchase
// window's grid row stores it.
struct PointPurchase {
    QString mdate;      // 'yyyy-mm-dd'
    QString mtime;      // 'hh:mm:ss'
    int officeCode = 1; // the placeholder store 1 when none was chosen
    double spoint = 0;
    QString bigo;
};

// The branch of a store.
struct StoreBranch {
    int code = 1;
    QString name;
};

// What the purchase list shows: a period (both days included), the login's
// scope and the search field with its text.
struct PointPurchaseFilter {
    QString firstDay;
    QString lastDay;
    // False: only the stores of branchCode (every login but "ADMIN").
    bool allBranches = false;
    int branchCode = 1;
    QString searchField; // one of SearchFields(); "전체" matches store name or memo
    QString text;        // taken literally: % and _ match only themselves
};

// Every statement on t_point of the point-purchase window. Values go into
// SQL as numbers we format or escaped text. Failures of the database layer
// have shown their boxes by the time these return; reads that must give a
// value raise DbError.
class PointPurchaseTable {
public:
    // The search-field list, "전체" first.
    static QStringList SearchFields();

    // Columns in the grid's order: mdate, mtime, lname (branch name), oname
    // (store name), spoint, bigo, pcode (the key), lcode (branch code), ocode
    // (store code); by date, then time.
    static QString ListQuery(const PointPurchaseFilter &filter);
    // The rows of ListQuery, one text per column; nothing when the query
    // failed (its box shown), which is no empty list.
    static std::optional<std::vector<QStringList>> List(const PointPurchaseFilter &filter);
    // The stored purchase as a row of List; nothing when it is gone.
    // Raises DbError when the read failed.
    static std::optional<QStringList> Stored(int code);

    // A grid row's texts as stored: the store code through NzNum with the
    // default 1, the points as their numeric value (0 when empty).
    static PointPurchase FromCells(const QString &date, const QString &time, const QString &storeCode,
                                   const QString &points, const QString &memo);

    static QString InsertStatement(const PointPurchase &p, const QString &stamp);
    static QString UpdateStatement(int code, const PointPurchase &p, const QString &stamp);

    // A purchase moves its store's point account, which a payment decides
    // on under the store's row lock: each change runs in a scope of its own
    // that locks the stores whose accounts it moves first (in code order:
    // the old and the new one of an update), then the purchase's row, as
    // every scope locks a store before anything else. Boxes of a failed
    // statement show once the scope is over. No wait of the scope lasts
    // longer than about a second (DbTransaction::BackOffice), so the
    // store's tills never wait long behind it: a scope held up lets go of
    // everything and tries again, until the session's usual wait is over
    // (LockRetry); one held up at the purchase's own row waits for it
    // holding no store. Then nothing is written, no box is shown (the
    // purchase's store, read before the scope, is read quietly too) and
    // *lockConflict is set: the caller says it once (LockConflictText).

    // Each raises CommitAnswerLost (database/guardeddelete.h), no box shown,
    // when the answer to its commit was lost and the server did not keep
    // it or could not be asked; kept, it counts as any commit.
    // The new key; 0 when no row was inserted.
    static int Insert(const PointPurchase &p, bool *lockConflict = nullptr);
    // True when the statement changed the row (false too when it is gone).
    static bool Update(int code, const PointPurchase &p, bool *lockConflict = nullptr);
    // True when the row was deleted.
    static bool Remove(int code, bool *lockConflict = nullptr);

    // The branch of a store (two reads); the placeholder branch for a store
    // that has none. Raises DbError when a read fails.
    static StoreBranch BranchOfStore(int officeCode);
};
