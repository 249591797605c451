#pragma once

#include "database/mdbtable.h"
#include "database/recordset.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The small part of Jet SQL that the zip-code windows send:
//   SELECT cols | * FROM table [WHERE condition] [ORDER BY col [ASC|DESC], ...] [;]
// where a condition joins with AND, OR, NOT and parentheses comparisons
// (=, <>, <, >, <=, >=) of columns, 'texts' and numbers, col [NOT] LIKE
// 'pattern' (% and _ wildcards, [..] sets, as through the OLE DB provider) and col [NOT] IN (values).
// Texts compare without regard to letter case, as Jet does.
class MdbQuery {
public:
    // Raises MdbError for anything outside that shape.
    static MdbQuery parse(const QString &sql);

    const QString &table() const { return m_table; }
    // Runs the query on the table's rows; the result table reads UTF-8.
    // Raises MdbError for a column the table lacks or a type mismatch.
    RecordsetPtr run(const MdbTableData &data) const;

    struct Node; // condition tree, opaque here

private:
    QStringList m_columns; // empty: every column
    QString m_table;
    std::shared_ptr<Node> m_where;
    struct OrderKey {
        QString column;
        bool descending;
    };
    std::vector<OrderKey> m_order;
};

// Whether a text matches a Jet LIKE pattern (ignoring letter case).
bool mdbLike(const QString &text, const QString &pattern);
