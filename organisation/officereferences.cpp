#include "organisation/officereferences.h"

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

int CountReferences(const QList<ReferringTable> &tables, int iCode)
{
    int sum = 0;
    for (const ReferringTable &t : tables)
        sum += RecCount(t.table, t.column + QStringLiteral(" = ") + QString::number(iCode));
    return sum;
}

int DeleteRecordRow(const QString &sTable, int iCode)
{
    return ExecSQL(QStringLiteral("DELETE FROM ") + sTable + QStringLiteral(" WHERE code = ") + QString::number(iCode));
}

} // namespace organisation
