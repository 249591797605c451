/*
 * Names, for branches and stores, the tables and columns whose rows refer to them, and deletes a
 * row through DeleteUnlessReferenced with those lists.
 */
#include "organisation/officereferences.h"


namespace organisation {

QList<RowReference> BranchReferences()
{
    return {{QStringLiteral("office"), QStringLiteral("c_loffice")},
            {QStringLiteral("local_user"), QStringLiteral("c_loffice")},
            {QStringLiteral("specialzip"), QStringLiteral("c_loffice")}};
}

QList<RowReference> StoreReferences()
{
    return {{QStringLiteral("local_user"), QStringLiteral("c_office")},
            {QStringLiteral("t_prodclass"), QStringLiteral("c_office")},
            {QStringLiteral("t_product"), QStringLiteral("c_office")},
            {QStringLiteral("t_point"), QStringLiteral("c_office")}};
}

// Branch and store rows are both keyed by code; office.c_loffice holding a branch's code is the
// same link the store list's join uses.
DeleteOutcome DeleteBranch(int iCode)
{
    return DeleteUnlessReferenced(QStringLiteral("local_office"), QStringLiteral("code"), iCode, BranchReferences());
}

DeleteOutcome DeleteStore(int iCode)
{
    return DeleteUnlessReferenced(QStringLiteral("office"), QStringLiteral("code"), iCode, StoreReferences());
}

} // namespace organisation
