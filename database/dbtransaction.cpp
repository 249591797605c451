/*
 * Opens, checks and ends a unit of work on connection 0, and stays tied to the connection it
 * opened on, so a replaced or closed connection leaves the scope doing nothing. The constructor
 * refuses a second open scope and holds boxes back (m_boxes) until end() runs. Both commit() and
 * rollback() pass through end(), which keeps the lock-conflict flag before marking the scope
 * ended. The static helpers act on whatever scope is open on connection 0, and the free functions
 * build the KeptCheck values that a lost commit is settled with.
 */
#include "database/dbtransaction.h"

#include "database/dberror.h"
#include "database/lockretry.h"
#include "database/modmysqlfunc.h"

namespace {
// Shared by every BackOffice scope; it is read only when a scope opens, so a change leaves scopes
// already open as they were.
int g_backOfficeWait = 1;
} // namespace

int BackOfficeLockWaitSeconds()
{
    return g_backOfficeWait;
}

void SetBackOfficeLockWaitSeconds(int seconds)
{
    g_backOfficeWait = seconds;
}

DbTransaction::DbTransaction(Mode mode, bool readAgainOnLoss)
{
    cMySQL *c = g_oMySQL[0].get();
    if (!c)
        throw DbError(DbError::ObjectNotSet, QStringLiteral("DbTransaction"),
                      QStringLiteral("Object variable or With block variable not set"));
    if (c->inTransaction())
        throw DbError(DbError::InvalidCall, QStringLiteral("DbTransaction"),
                      QStringLiteral("A transaction is open on this connection already"));
    m_conn = c;
    m_boxes.emplace();
    // Only Snapshot opens for reads alone. Snapshot with readAgainOnLoss true gives
    // SnapshotReadAgain; Plain opens for writes but uncontended.
    const bool contended = mode == Contended || mode == BackOffice;
    using Scope = cMySQL::Scope;
    const Scope scope = mode != Snapshot ? Scope::Writes : readAgainOnLoss ? Scope::SnapshotReadAgain : Scope::Snapshot;
    m_conn->beginTransaction(contended, contended, scope);
    // BackOffice waits are always bounded; a Contended scope's waits only when
    // TryAgainWaitSeconds() gives more than zero; Plain and Snapshot keep the server's wait.
    if (mode == BackOffice)
        m_conn->boundLockWaits(BackOfficeLockWaitSeconds());
    else if (const int left = mode == Contended ? TryAgainWaitSeconds() : 0; left > 0)
        m_conn->boundLockWaits(left);
}

DbTransaction::~DbTransaction()
{
    rollback();
}

bool DbTransaction::readInSnapshot(const std::function<bool()> &read)
{
    // The first pass opens with readAgainOnLoss true and the second with false, so read runs at
    // most twice. Each snapshot rolls back at the end of its pass, before the next one opens.
    for (bool again = false;; again = true) {
        DbTransaction snapshot(Snapshot, !again);
        if (read())
            return true;
        const cMySQL *c = snapshot.live();
        if (again || !c || !c->lostToReadAgain())
            return false;
    }
}

// Null once the scope has ended or connection 0 is another object or gone; every member that goes
// through it then does nothing.
cMySQL *DbTransaction::live() const
{
    // DBClose ends the session, and the transaction with it.
    return !m_ended && g_oMySQL[0].get() == m_conn ? m_conn : nullptr;
}

bool DbTransaction::ok() const
{
    cMySQL *c = live();
    return c && c->inTransaction() && !c->transactionFailed();
}

bool DbTransaction::commit()
{
    cMySQL *c = live();
    bool kept = c && c->commitTransaction();
    // This is checked before end(), which makes live() null; settling then uses the pointer
    // already taken. m_lost is set only for NotKept or Unknown.
    const bool lost = c && !kept && c->commitAnswerLost();
    end();
    if (lost) {
        // Nothing is held any more: the session that held it is gone.
        const LostCommit outcome = c->settleLostCommit();
        kept = outcome == LostCommit::Kept;
        if (!kept)
            m_lost = outcome;
    }
    return kept;
}

void DbTransaction::keptIf(const KeptCheck &check)
{
    if (cMySQL *c = live())
        c->keptIf(check);
}

void DbTransaction::keptIf(const QString &read)
{
    keptIf(KeptIfRead(read));
}

void DbTransaction::keptEitherWay()
{
    if (cMySQL *c = live())
        c->keptEitherWay();
}

void DbTransaction::releaseLockAtEnd(const QString &name)
{
    if (cMySQL *c = live())
        c->releaseAtEnd(name);
}

// Unlike keptIf, this needs no scope object: any open transaction on connection 0 takes the check.
void DbTransaction::keptIfInOpenScope(const KeptCheck &check)
{
    if (cMySQL *c = g_oMySQL[0].get(); c && c->inTransaction())
        c->keptIf(check);
}

void DbTransaction::keptIfInOpenScope(const QString &read)
{
    keptIfInOpenScope(KeptIfRead(read));
}

void DbTransaction::rowReadInOpenScope(const QString &table, qint64 code, const QStringList &columns,
                                       const Recordset &rs, const QString &codeColumn)
{
    if (cMySQL *c = g_oMySQL[0].get(); c && c->inTransaction())
        c->rowBefore(KeptIfRowHolds(table, code, columns, QStringList(), codeColumn, BeforeValues(rs, columns)));
}

// Kept, or any value outside the switch, gives an empty text.
QString LostCommitText(LostCommit outcome)
{
    switch (outcome) {
    case LostCommit::Kept:
        break;
    case LostCommit::NotKept:
        return LostConnectionNotSavedText();
    case LostCommit::Unknown:
        return LostConnectionUnknownText();
    }
    return QString();
}

namespace {

// Shared by the three row checks; the read field stays empty.
KeptCheck rowCheck(KeptCheck::Kind kind, const QString &table, qint64 code, const QString &codeColumn)
{
    KeptCheck c;
    c.kind = kind;
    c.table = table;
    c.keyColumn = codeColumn;
    c.key = code;
    return c;
}

} // namespace

KeptCheck KeptIfRead(const QString &read)
{
    KeptCheck c;
    c.read = read;
    return c;
}

KeptCheck KeptIfRowExists(const QString &table, qint64 code, const QString &codeColumn)
{
    return rowCheck(KeptCheck::RowExists, table, code, codeColumn);
}

KeptCheck KeptIfRowGone(const QString &table, qint64 code, const QString &codeColumn)
{
    return rowCheck(KeptCheck::RowGone, table, code, codeColumn);
}

KeptCheck KeptIfRowHolds(const QString &table, qint64 code, const QStringList &columns, const QStringList &literals,
                         const QString &codeColumn, const QStringList &before)
{
    KeptCheck c = rowCheck(KeptCheck::RowHolds, table, code, codeColumn);
    c.columns = columns;
    c.written = literals;
    c.before = before;
    return c;
}

void DbTransaction::rollback()
{
    if (cMySQL *c = live())
        c->rollbackTransaction();
    end();
}

void DbTransaction::end()
{
    // The flag is taken before m_ended is set, since live() is null afterwards. A second end(),
    // such as the destructor's rollback after a commit, keeps the first value.
    if (cMySQL *c = live())
        m_lockConflict = c->lockConflict();
    m_ended = true;
    // The server has let go of the scope's locks: what waited shows now.
    m_boxes.reset();
}

bool DbTransaction::lockConflict() const
{
    // While the scope is live the connection answers; after end(), the value captured then.
    if (cMySQL *c = live())
        return c->lockConflict();
    return m_lockConflict;
}

void DbTransaction::boundWaitsOfOpenScope(int seconds)
{
    if (cMySQL *c = g_oMySQL[0].get(); c && c->inTransaction())
        c->boundLockWaits(seconds);
}
