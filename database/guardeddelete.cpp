#include "database/guardeddelete.h"

#include "database/dberror.h"
#include "database/dbtransaction.h"
#include "database/modmysqlfunc.h"

#include <optional>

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
    DeleteOutcome outcome = DeleteOutcome::NotDeleted;
    std::optional<DbError> failure;
    {
        DbTransaction tx(DbTransaction::Contended);
        try {
            // The lock first: the counts after it see every writer that
            // locked the row before us.
            if (GetSQLValue(QStringLiteral("SELECT ") + codeColumn + row + QStringLiteral(" FOR UPDATE")).isEmpty())
                outcome = DeleteOutcome::NotDeleted;
            else if (CountReferences(references, iCode) > 0)
                outcome = DeleteOutcome::InUse;
            else if (ExecSQL(QStringLiteral("DELETE") + row) > 0 && tx.commit())
                outcome = DeleteOutcome::Deleted;
        } catch (const DbError &e) {
            failure = e;
        }
        if (outcome != DeleteOutcome::Deleted)
            tx.rollback();
        if (tx.lockConflict()) {
            outcome = DeleteOutcome::LockConflict;
            failure.reset();
        }
    }
    if (failure)
        throw *failure;
    return outcome;
}

QString DeleteConflictText()
{
    return QStringLiteral("다른 작업이 같은 자료를 처리하고 있어 삭제하지 않았습니다.\r\n잠시 후 다시 하십시오.");
}
