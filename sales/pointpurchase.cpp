#include "sales/pointpurchase.h"

#include "common/values.h"
#include "database/closers.h"
#include "database/dberror.h"
#include "database/dbtransaction.h"
#include "database/guardeddelete.h"
#include "database/lockretry.h"
#include "database/modmysqlfunc.h"
#include "sales/points.h"

#include <algorithm>

namespace {

const QString kAll = QStringLiteral("전체");
const QString kStoreName = QStringLiteral("가맹점명");
const QString kMemo = QStringLiteral("메모");

QString contains(const QString &column, const QString &text)
{
    return column + QStringLiteral(" LIKE '%") + SQLEscapeLike(text) + QStringLiteral("%'");
}

QStringList valueList(const PointPurchase &p)
{
    return {SQLText(p.mdate), SQLText(p.mtime), QString::number(p.officeCode), SQLNumber(p.spoint), SQLText(p.bigo)};
}

// The columns Update writes: valueList's and the stamp.
QStringList purchaseColumns()
{
    return {QStringLiteral("mdate"),  QStringLiteral("mtime"), QStringLiteral("c_office"),
            QStringLiteral("spoint"), QStringLiteral("bigo"),  QStringLiteral("updatechk")};
}

QString valuesOf(const PointPurchase &p)
{
    return valueList(p).join(QStringLiteral(", "));
}

// The store a stored purchase counts for; -1 when there is no such row.
// Raises DbError when the read failed.
int purchaseStore(int code)
{
    const QString store = GetSQLValue(QStringLiteral("SELECT c_office FROM t_point WHERE code = ") + QString::number(code));
    return store.isEmpty() ? -1 : store.toInt();
}

// The same, with the purchase's row locked, taken at once (TakeRowAtOnce):
// the stores are held by then. What Update changes comes with the lock,
// for a commit whose answer is lost.
int lockedPurchaseStore(int code)
{
    const RecordsetPtr rs = TakeRowAtOnceRead(QStringLiteral("SELECT c_office") + BeforeColumns(purchaseColumns())
                                              + QStringLiteral(" FROM t_point WHERE code = ") + QString::number(code)
                                              + QStringLiteral(" FOR UPDATE"));
    if (rs->Eof())
        return -1;
    DbTransaction::rowReadInOpenScope(QStringLiteral("t_point"), code, purchaseColumns(), *rs);
    return rs->Fields(0).isEmpty() ? -1 : rs->Fields(0).toInt();
}

// Runs write (which gives the rows it changed, or the new key) in a
// BackOffice scope that locks the stores first: newStore (none when below
// 0) and, for a stored purchase (code > 0), the store it counts for now,
// then its row. The purchase's store is read before that scope, in a
// bounded scope of its own, and again under the locks; if another
// workstation moved it meanwhile, the scope starts again with the stores it
// has now. A try held up by a row or table held elsewhere lets go of
// everything and starts again, until the session's usual wait is over
// (LockRetry); held up at the purchase's row, it waits for that row
// holding no store first. Once the wait is over *lockConflict is set, no
// box shown. Returns what write gave when it was committed, else 0. write
// names how the server shows it was kept (DbTransaction::keptIfInOpenScope):
// a commit whose answer is lost is told as the server kept it, and raises
// CommitAnswerLost, no box shown, when it did not or could not say.
template <class Write>
int underStoreLocks(int code, int newStore, Write write, bool *lockConflict)
{
    if (lockConflict)
        *lockConflict = false;
    LockRetry retry;
    int oldStore = -1;
    bool known = code <= 0; // the purchase's store read
    int moves = 0;
    for (;;) {
        int result = 0;
        bool moved = false;
        bool conflict = false;
        if (!known) {
            // Quiet on a table held elsewhere: tried again with the rest,
            // one box at the end.
            DbTransaction peek(DbTransaction::BackOffice);
            try {
                oldStore = purchaseStore(code);
            } catch (const DbError &) {
                // Its box shows once the scope is over, or the conflict is told below.
            }
            known = peek.commit();
            conflict = !known && peek.lockConflict();
            if (!known && !conflict)
                return 0;
        }
        if (known) {
            std::vector<int> stores;
            if (newStore >= 0)
                stores.push_back(newStore);
            if (oldStore >= 0)
                stores.push_back(oldStore);
            std::sort(stores.begin(), stores.end());
            stores.erase(std::unique(stores.begin(), stores.end()), stores.end());

            // A back-office scope: it holds the stores' rows, on which
            // their tills wait, and lets go of them in a moment when it
            // meets a row held elsewhere.
            DbTransaction tx(DbTransaction::BackOffice);
            try {
                for (int store : stores)
                    LockStoreRow(store);
                const int locked = code > 0 ? lockedPurchaseStore(code) : -1;
                moved = locked >= 0 && !std::binary_search(stores.begin(), stores.end(), locked);
                if (moved) {
                    oldStore = locked;
                } else {
                    result = write();
                    if (result > 0 && !tx.commit()) {
                        result = 0;
                        if (tx.lostCommit())
                            throw CommitAnswerLost(*tx.lostCommit());
                    }
                }
            } catch (const DbError &) {
                // The failed read's box shows once the scope is over, or the
                // lock conflict is told by the caller.
            }
            tx.rollback();
            conflict = tx.lockConflict();
        }
        if (conflict) {
            if (retry.again())
                continue;
            if (lockConflict && retry.expired())
                *lockConflict = true;
            return 0;
        }
        if (!moved)
            return result;
        if (++moves == 3)
            return 0;
    }
}

} // namespace

QStringList PointPurchaseTable::SearchFields()
{
    return {kAll, kStoreName, kMemo};
}

namespace {

// The grid's columns of the purchases, with their store and its branch.
const QString kPurchaseRows = QStringLiteral(
    "SELECT t_point.mdate, t_point.mtime, local_office.mname AS lname, office.mname AS oname, t_point.spoint, "
    "t_point.bigo, t_point.code AS pcode, local_office.code AS lcode, t_point.c_office AS ocode "
    "FROM t_point INNER JOIN office ON office.code = t_point.c_office "
    "INNER JOIN local_office ON local_office.code = office.c_loffice ");

std::vector<QStringList> rowsOf(Recordset &rs, int count)
{
    std::vector<QStringList> rows;
    rows.reserve(static_cast<std::size_t>(count));
    const int columns = rs.FieldCount();
    for (int r = 0; r < count; ++r) {
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << rs.Value(r, c);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

QString PointPurchaseTable::ListQuery(const PointPurchaseFilter &filter)
{
    QString sql = kPurchaseRows + QStringLiteral("WHERE t_point.mdate BETWEEN ") + SQLText(filter.firstDay)
                  + QStringLiteral(" AND ") + SQLText(filter.lastDay);
    if (!filter.allBranches)
        sql += QStringLiteral(" AND office.c_loffice = ") + QString::number(filter.branchCode);
    if (!filter.text.isEmpty()) {
        if (filter.searchField == kAll)
            sql += QStringLiteral(" AND (") + contains(QStringLiteral("office.mname"), filter.text)
                   + QStringLiteral(" OR ") + contains(QStringLiteral("t_point.bigo"), filter.text)
                   + QLatin1Char(')');
        else if (filter.searchField == kStoreName)
            sql += QStringLiteral(" AND ") + contains(QStringLiteral("office.mname"), filter.text);
        else if (filter.searchField == kMemo)
            sql += QStringLiteral(" AND ") + contains(QStringLiteral("t_point.bigo"), filter.text);
    }
    return sql + QStringLiteral(" ORDER BY t_point.mdate, t_point.mtime");
}

std::optional<std::vector<QStringList>> PointPurchaseTable::List(const PointPurchaseFilter &filter)
{
    RecordsetPtr rs;
    const int count = OpenRecordset(rs, ListQuery(filter));
    if (count < 0)
        return std::nullopt;
    std::vector<QStringList> rows;
    if (count > 0 && rs)
        rows = rowsOf(*rs, count);
    CloseRS(rs);
    return rows;
}

std::optional<QStringList> PointPurchaseTable::Stored(int code)
{
    RecordsetPtr rs;
    const int count = OpenRecordset(rs, kPurchaseRows + QStringLiteral("WHERE t_point.code = ") + QString::number(code));
    if (count < 0)
        throw DbError(DbError::ObjectNotSet, QStringLiteral("Stored"),
                      QStringLiteral("Object variable or With block variable not set"));
    std::optional<QStringList> row;
    if (count > 0 && rs)
        row = rowsOf(*rs, 1).front();
    CloseRS(rs);
    return row;
}

PointPurchase PointPurchaseTable::FromCells(const QString &date, const QString &time, const QString &storeCode,
                                            const QString &points, const QString &memo)
{
    PointPurchase p;
    p.mdate = date;
    p.mtime = time;
    p.officeCode = static_cast<int>(LeadingNumber(NzNum(storeCode, 1).toString()));
    p.spoint = LeadingNumber(points);
    p.bigo = memo;
    return p;
}

QString PointPurchaseTable::InsertStatement(const PointPurchase &p, const QString &stamp)
{
    return QStringLiteral("INSERT INTO t_point (mdate, mtime, c_office, spoint, bigo, updatechk) VALUES (")
           + valuesOf(p) + QStringLiteral(", ") + SQLText(stamp) + QLatin1Char(')');
}

QString PointPurchaseTable::UpdateStatement(int code, const PointPurchase &p, const QString &stamp)
{
    return QStringLiteral("UPDATE t_point SET mdate = ") + SQLText(p.mdate) + QStringLiteral(", mtime = ")
           + SQLText(p.mtime) + QStringLiteral(", c_office = ") + QString::number(p.officeCode)
           + QStringLiteral(", spoint = ") + SQLNumber(p.spoint) + QStringLiteral(", bigo = ") + SQLText(p.bigo)
           + QStringLiteral(", updatechk = ") + SQLText(stamp) + QStringLiteral(" WHERE code = ")
           + QString::number(code);
}

int PointPurchaseTable::Insert(const PointPurchase &p, bool *lockConflict)
{
    return underStoreLocks(0, p.officeCode, [&] {
        if (ExecSQL(InsertStatement(p, GetNowStamp())) <= 0)
            return 0;
        // The key before the commit, which resets it.
        const int key = GetInsertID();
        DbTransaction::keptIfInOpenScope(KeptIfRowExists(QStringLiteral("t_point"), key));
        return key;
    }, lockConflict);
}

bool PointPurchaseTable::Update(int code, const PointPurchase &p, bool *lockConflict)
{
    return underStoreLocks(code, p.officeCode, [&] {
        const QString stamp = GetNowStamp();
        DbTransaction::keptIfInOpenScope(
            KeptIfRowHolds(QStringLiteral("t_point"), code, purchaseColumns(), valueList(p) << SQLText(stamp)));
        return ExecSQL(UpdateStatement(code, p, stamp));
    }, lockConflict) > 0;
}

bool PointPurchaseTable::Remove(int code, bool *lockConflict)
{
    return underStoreLocks(code, -1, [&] {
        DbTransaction::keptIfInOpenScope(KeptIfRowGone(QStringLiteral("t_point"), code));
        return ExecSQL(QStringLiteral("DELETE FROM t_point WHERE code = ") + QString::number(code));
    }, lockConflict) > 0;
}

StoreBranch PointPurchaseTable::BranchOfStore(int officeCode)
{
    const QString from = QStringLiteral(" FROM local_office INNER JOIN office ON office.c_loffice = local_office.code "
                                        "WHERE office.code = ")
                         + QString::number(officeCode);
    StoreBranch branch;
    branch.code = static_cast<int>(LeadingNumber(NzNum(GetSQLValue(QStringLiteral("SELECT local_office.code") + from), 1).toString()));
    branch.name = GetSQLValue(QStringLiteral("SELECT local_office.mname") + from);
    return branch;
}
