#include "database/dbtransaction.h"

#include "database/dberror.h"
#include "database/modmysqlfunc.h"

DbTransaction::DbTransaction()
{
    cMySQL *c = g_oMySQL[0].get();
    if (!c)
        throw DbError(DbError::ObjectNotSet, QStringLiteral("DbTransaction"),
                      QStringLiteral("Object variable or With block variable not set"));
    if (c->inTransaction())
        throw DbError(DbError::InvalidCall, QStringLiteral("DbTransaction"),
                      QStringLiteral("A transaction is open on this connection already"));
    m_conn = c;
    m_conn->beginTransaction();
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
    m_ended = true;
    return c && c->commitTransaction();
}

void DbTransaction::rollback()
{
    if (cMySQL *c = live())
        c->rollbackTransaction();
    m_ended = true;
}
