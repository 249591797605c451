#pragma once

#include <QList>
#include <QString>

// The check before a branch or store is deleted: the rows of other tables
// that still refer to it, and the delete itself.
namespace organisation {

// A table that refers to a record, and its column holding the record's code.
struct ReferringTable {
    QString table;
    QString column;
};
// Branches: office, local_user, specialzip (c_loffice).
QList<ReferringTable> BranchReferences();
// Stores: local_user, t_prodclass, t_product, t_point (c_office).
QList<ReferringTable> StoreReferences();

// The rows of the tables that refer to the record with this code. Raises
// DbError when a count fails, so a record whose references could not be
// counted is never taken for free.
int CountReferences(const QList<ReferringTable> &tables, int iCode);

// Deletes the row of table whose code is iCode; the rows deleted.
int DeleteRecordRow(const QString &sTable, int iCode);

} // namespace organisation
