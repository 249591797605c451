#pragma once

#include "database/guardeddelete.h"

#include <QList>
#include <QString>

// The SQL side of the code/name table editor: one table of names with
// server-assigned integer codes, narrowed by the caller's filter and kept
// per store (c_office). Table and column names come from the program's own
// call and must be plain identifiers; every typed name goes in escaped.
// Reads and writes raise DbError where the database layer does.
class CommCodeTable {
public:
    struct Row {
        int code = 0;
        QString name;
    };

    // False (and nothing set) when a name is not a plain identifier.
    bool setTable(const QString &table, const QString &codeField, const QString &nameField, const QString &filter);
    bool isSet() const { return !m_table.isEmpty(); }
    QString table() const { return m_table; }
    void clear();

    // The rows of the filter, by name; false when the query failed.
    bool list(QList<Row> *rows) const;
    // Renames the row for the store; true when a row was changed.
    bool rename(int code, const QString &name, int officeCode) const;
    // Adds a row for the store; its new code, 0 when nothing was added.
    // Both lock a product class's store first and raise ReferredRowGone,
    // writing nothing, when it was deleted; HeldElsewhere when a row held
    // elsewhere kept them past the usual wait.
    int insert(const QString &name, int officeCode) const;
    // Deletes the row unless something refers to it (products to a product
    // class), counted with the row locked, after the question. Tells
    // nothing: the scope has ended when it returns, and the caller tells.
    DeleteOutcome remove(int code) const;
    // Where the rows that refer to a record are kept, for the in-use box.
    static QString UsePlace() { return QStringLiteral("상품관리"); }

    static bool IsPlainIdentifier(const QString &name);

private:
    // The store an edited row of t_prodclass refers to; nothing for other tables.
    QList<ReferredRow> referred(int officeCode) const;
    QString quoted(const QString &identifier) const;

    QString m_table;
    QString m_codeField;
    QString m_nameField;
    QString m_filter;
};
