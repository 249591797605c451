#include "database/dbtransaction.h"

#include "database/dberror.h"
#include "database/lockretry.h"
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
    bool kept = c && c->commitTransaction();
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

void DbTransaction::keptIf(const QString &read)
{
    if (cMySQL *c = live())
        c->keptIf(read);
}

void DbTransaction::keptEitherWay()
{
    if (cMySQL *c = live())
        c->keptEitherWay();
}

void DbTransaction::keptIfInOpenScope(const QString &read)
{
    if (cMySQL *c = g_oMySQL[0].get(); c && c->inTransaction())
        c->keptIf(read);
}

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

QString rowOf(const QString &table, qint64 code, const QString &codeColumn)
{
    return QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + codeColumn + QStringLiteral(" = ")
           + QString::number(code);
}

} // namespace

QString KeptIfRowExists(const QString &table, qint64 code, const QString &codeColumn)
{
    return QStringLiteral("SELECT 1") + rowOf(table, code, codeColumn);
}

QString KeptIfRowGone(const QString &table, qint64 code, const QString &codeColumn)
{
    return QStringLiteral("SELECT 1 FROM DUAL WHERE NOT EXISTS (SELECT 1") + rowOf(table, code, codeColumn)
           + QLatin1Char(')');
}

QString KeptIfRowHolds(const QString &table, qint64 code, const QStringList &columns, const QStringList &literals,
                       const QString &codeColumn)
{
    QString sql = KeptIfRowExists(table, code, codeColumn);
    for (qsizetype i = 0; i < columns.size() && i < literals.size(); ++i) {
        const QString &v = literals.at(i);
        // Text as the connection sends it, whatever the column's own set.
        if (v.startsWith(QLatin1Char('\'')))
            sql += QStringLiteral(" AND BINARY CONVERT(") + columns.at(i) + QStringLiteral(" USING euckr) = BINARY ") + v;
        else
            sql += QStringLiteral(" AND ") + columns.at(i) + QStringLiteral(" = ") + v;
    }
    return sql;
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
