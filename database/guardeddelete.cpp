#include "database/guardeddelete.h"

#include "database/dberror.h"
#include "database/dbtransaction.h"
#include "database/lockretry.h"
#include "database/modmysqlfunc.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

// The rows every till of a store waits on (the store's; the branch's
// scopes lock before it): a scope holding one bounds its waits.
bool isStoreOrBranch(const QString &table)
{
    return table.compare(QLatin1String("office"), Qt::CaseInsensitive) == 0
           || table.compare(QLatin1String("local_office"), Qt::CaseInsensitive) == 0;
}

} // namespace

int CountReferences(const QList<RowReference> &tables, int iCode)
{
    int sum = 0;
    for (const RowReference &t : tables)
        sum += RecCount(t.table, t.column + QStringLiteral(" = ") + QString::number(iCode));
    return sum;
}

DeleteOutcome DeleteUnlessReferenced(const QString &table, const QString &codeColumn, int iCode,
                                     const QList<RowReference> &references)
{
    const QString row = QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + codeColumn
                        + QStringLiteral(" = ") + QString::number(iCode);
    const bool storeOrBranch = isStoreOrBranch(table);
    DeleteOutcome outcome = DeleteOutcome::NotDeleted;
    std::optional<DbError> failure;
    const auto tryOnce = [&] {
        outcome = DeleteOutcome::NotDeleted;
        failure.reset();
        DbTransaction tx(storeOrBranch ? DbTransaction::BackOffice : DbTransaction::Contended);
        try {
            // The lock first: the counts after it see every writer that
            // locked the row before us.
            if (GetSQLValue(QStringLiteral("SELECT ") + codeColumn + row + QStringLiteral(" FOR UPDATE")).isEmpty())
                outcome = DeleteOutcome::NotDeleted;
            else if (CountReferences(references, iCode) > 0)
                outcome = DeleteOutcome::InUse;
            else if (ExecSQL(QStringLiteral("DELETE") + row) > 0) {
                tx.keptIf(KeptIfRowGone(table, iCode, codeColumn));
                if (tx.commit())
                    outcome = DeleteOutcome::Deleted;
                else if (tx.lostCommit())
                    outcome = tx.lostCommit() == LostCommit::NotKept ? DeleteOutcome::AnswerLostNotKept
                                                                     : DeleteOutcome::AnswerLostUnknown;
            }
        } catch (const DbError &e) {
            failure = e;
        }
        if (outcome != DeleteOutcome::Deleted)
            tx.rollback();
        if (!tx.lockConflict())
            return false;
        outcome = DeleteOutcome::LockConflict;
        failure.reset();
        return true;
    };
    // The other records' rows hold no till up: their first try waits as
    // the server does, and only a deadlock the server broke before the
    // usual wait was over leaves time for another.
    RetriedWhileHeld(tryOnce);
    if (failure)
        throw *failure;
    return outcome;
}

QString DeleteAnswerLostText(DeleteOutcome outcome)
{
    return LostCommitText(outcome == DeleteOutcome::AnswerLostNotKept ? LostCommit::NotKept : LostCommit::Unknown);
}

QString DeleteConflictText()
{
    return QStringLiteral("다른 작업이 같은 자료를 처리하고 있어 삭제하지 않았습니다.\r\n잠시 후 다시 하십시오.");
}

WriteRefused::WriteRefused(const char *what, QString text) : std::runtime_error(what), m_text(std::move(text)) {}

ReferredRowGone::ReferredRowGone(const QString &what)
    : WriteRefused("referred row gone", what + QStringLiteral("정보가 다른 곳에서 삭제되어 자료를 저장하지 않았습니다."))
{
}

HeldElsewhere::HeldElsewhere() : WriteRefused("held elsewhere", LockConflictText()) {}

CommitAnswerLost::CommitAnswerLost(LostCommit outcome)
    : WriteRefused("commit answer lost", LostCommitText(outcome)), m_outcome(outcome)
{
}

bool RetriedWhileHeld(const std::function<bool()> &tryOnce)
{
    LockRetry retry;
    while (tryOnce()) {
        if (!retry.again())
            return !retry.expired(); // a failed wait for a row has shown its box
    }
    return true;
}

namespace {

// Where a table's rows come in the one lock order: parents before
// children, so two scopes that lock rows of several tables never wait on
// each other in a ring (a user save and a store save met by a branch
// delete deadlocked when one locked the store first and the other the
// branch). Tables not named here come last, in the order given.
int lockRank(const QString &table)
{
    static const QStringList order = {
        QStringLiteral("local_office"), QStringLiteral("office"),    QStringLiteral("t_prodclass"),
        QStringLiteral("t_customer"),   QStringLiteral("t_product"), QStringLiteral("t_sale"),
        QStringLiteral("t_saledetail"), QStringLiteral("t_point"),   QStringLiteral("t_pointlog"),
    };
    const int i = order.indexOf(table.toLower());
    return i < 0 ? int(order.size()) : i;
}

} // namespace

QList<ReferredRow> InLockOrder(QList<ReferredRow> rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const ReferredRow &a, const ReferredRow &b) {
        const int ra = lockRank(a.table);
        const int rb = lockRank(b.table);
        return ra != rb ? ra < rb : a.code < b.code;
    });
    return rows;
}

std::optional<ReferredRow> LockReferredRows(const QList<ReferredRow> &rows)
{
    bool storeHeld = false;
    for (const ReferredRow &row : InLockOrder(rows)) {
        if (row.code == 0)
            continue;
        const bool parent = isStoreOrBranch(row.table);
        if (parent)
            DbTransaction::boundWaitsOfOpenScope();
        // Shared: writers referring to one record do not wait on each other.
        const QString lock = QStringLiteral("SELECT code FROM ") + row.table + QStringLiteral(" WHERE code = ")
                             + QString::number(row.code) + QStringLiteral(" LOCK IN SHARE MODE");
        // Past a store's or a branch's row, a row held elsewhere is waited
        // for with the store let go of.
        const QString code = storeHeld && !parent ? TakeRowAtOnce(lock) : GetSQLValue(lock);
        if (code.isEmpty())
            return row;
        storeHeld = storeHeld || parent;
    }
    return std::nullopt;
}

QString OwnRow::lockingRead() const
{
    return QStringLiteral("SELECT ") + codeColumn + BeforeColumns(columns) + QStringLiteral(" FROM ") + table
           + QStringLiteral(" WHERE ") + codeColumn + QStringLiteral(" = ") + QString::number(code)
           + QStringLiteral(" FOR UPDATE");
}

int WriteReferring(const QList<ReferredRow> &rows, const std::function<int()> &write,
                   const std::optional<OwnRow> &ownRow)
{
    std::optional<ReferredRow> gone;
    std::optional<LostCommit> lost;
    int written = 0;
    const bool ended = RetriedWhileHeld([&] {
        gone.reset();
        lost.reset();
        written = 0;
        // Bounded from the first lock on: every try lets go of the store's
        // or branch's row within about a second, whatever it waits for.
        DbTransaction tx(DbTransaction::BackOffice);
        try {
            gone = LockReferredRows(rows);
            if (!gone) {
                // Held elsewhere, the record is waited for with the rows
                // above let go of; a record already gone is left to write.
                if (ownRow) {
                    const RecordsetPtr rs = TakeRowAtOnceRead(ownRow->lockingRead());
                    DbTransaction::rowReadInOpenScope(ownRow->table, ownRow->code, ownRow->columns, *rs,
                                                      ownRow->codeColumn);
                }
                written = write();
            }
            if (gone || written <= 0 || !tx.commit()) {
                written = 0;
                lost = tx.lostCommit();
            }
        } catch (const DbError &) {
            written = 0; // the failed statement has shown its box, or a lock conflict ended the scope
        }
        tx.rollback();
        return tx.lockConflict();
    });
    if (!ended)
        throw HeldElsewhere();
    if (gone)
        throw ReferredRowGone(gone->what);
    if (lost)
        throw CommitAnswerLost(*lost);
    return written;
}
