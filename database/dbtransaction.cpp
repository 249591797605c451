#include "database/dbtransaction.h"

#include "database/dberror.h"
#include "database/modmysqlfunc.h"

namespace {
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

DbTransaction::DbTransaction(Mode mode)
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
    const bool contended = mode != Plain;
    m_conn->beginTransaction(contended, contended);
    if (mode == BackOffice)
        m_conn->boundLockWaits(BackOfficeLockWaitSeconds());
}

DbTransaction::~DbTransaction()
{
    rollback();
}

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
    const bool kept = c && c->commitTransaction();
    end();
    return kept;
}

void DbTransaction::rollback()
{
    if (cMySQL *c = live())
        c->rollbackTransaction();
    end();
}

void DbTransaction::end()
{
    if (cMySQL *c = live())
        m_lockConflict = c->lockConflict();
    m_ended = true;
    // The server has let go of the scope's locks: what waited shows now.
    m_boxes.reset();
}

bool DbTransaction::lockConflict() const
{
    if (cMySQL *c = live())
        return c->lockConflict();
    return m_lockConflict;
}

void DbTransaction::boundWaitsOfOpenScope(int seconds)
{
    if (cMySQL *c = g_oMySQL[0].get(); c && c->inTransaction())
        c->boundLockWaits(seconds);
}
