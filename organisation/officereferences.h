#pragma once

#include "database/guardeddelete.h"

#include <QList>
#include <QString>

// The check before a branch or store is deleted: the rows of other tables
// that still refer to it, and the delete itself.
namespace organisation {

// Branches: office, local_user, specialzip (c_loffice).
QList<RowReference> BranchReferences();
// Stores: local_user, t_prodclass, t_product, t_point (c_office).
QList<RowReference> StoreReferences();

using ::CountReferences;

// Deletes the branch (the store) unless a row of BranchReferences()
// (StoreReferences()) refers to it, counted again with its row locked.
DeleteOutcome DeleteBranch(int iCode);
DeleteOutcome DeleteStore(int iCode);

} // namespace organisation
