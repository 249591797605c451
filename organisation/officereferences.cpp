#include "organisation/officereferences.h"

#include "database/dberror.h"
#include "database/modmysqlfunc.h"

namespace organisation {

QList<ReferringTable> BranchReferences()
{
    return {{QStringLiteral("office"), QStringLiteral("c_loffice")},
            {QStringLiteral("local_user"), QStringLiteral("c_loffice")},
            {QStringLiteral("specialzip"), QStringLiteral("c_loffice")}};
}

QList<ReferringTable> StoreReferences()
{
    return {{QStringLiteral("local_user"), QStringLiteral("c_office")},
            {QStringLiteral("t_prodclass"), QStringLiteral("c_office")},
            {QStringLiteral("t_product"), QStringLiteral("c_office")},
            {QStringLiteral("t_point"), QStringLiteral("c_office")}};
}

ReferenceCount CountReferences(const QList<ReferringTable> &tables, int iCode)
{
    ReferenceCount result;
    long sum = 0;
    for (const ReferringTable &t : tables) {
        try {
            sum += RecCount(t.table, t.column + QStringLiteral(" = ") + QString::number(iCode));
        } catch (const DbError &e) {
            result.outcome = ReferenceCount::CountFailed;
            result.error = {e.number(), e.description()};
            return result;
        }
    }
    result.outcome = sum > 0 ? ReferenceCount::InUse : ReferenceCount::Free;
    return result;
}

int DeleteRecordRow(const QString &sTable, int iCode)
{
    return ExecSQL(QStringLiteral("DELETE FROM ") + sTable + QStringLiteral(" WHERE code = ") + QString::number(iCode));
}

} // namespace organisation
