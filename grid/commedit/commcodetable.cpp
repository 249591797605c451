/*
 * Builds and runs the SQL for one code/name table chosen at run time. setTable must succeed before
 * any query runs, and until then each call reports nothing done. Table and column names are
 * checked against a pattern and backtick-quoted. Typed names are escaped, and the filter is pasted
 * in as given. Inserts and renames run through WriteReferring, which locks the store a product
 * class refers to. Each write registers a check that tells, after a lost commit answer, whether
 * the change took hold.
 */
#include "grid/commedit/commcodetable.h"

#include "database/closers.h"
#include "database/dbtransaction.h"
#include "database/modmysqlfunc.h"

#include <QRegularExpression>

bool CommCodeTable::IsPlainIdentifier(const QString &name)
{
    // 1 to 64 ASCII letters, digits or underscores, not starting with a digit.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    return plain.match(name).hasMatch();
}

bool CommCodeTable::setTable(const QString &table, const QString &codeField, const QString &nameField,
                             const QString &filter)
{
    // All three are checked before any field is assigned, so a refusal leaves the previous table
    // in place.
    if (!IsPlainIdentifier(table) || !IsPlainIdentifier(codeField) || !IsPlainIdentifier(nameField))
        return false;
    m_table = table;
    m_codeField = codeField;
    m_nameField = nameField;
    m_filter = filter.trimmed();
    return true;
}

void CommCodeTable::clear()
{
    // The filter stays; isSet only looks at the table name, so clearing it is enough to stop all
    // SQL.
    m_table.clear();
    m_codeField.clear();
    m_nameField.clear();
}

QString CommCodeTable::quoted(const QString &identifier) const
{
    // MySQL identifier quoting; the pattern check keeps backticks out of the names.
    return QLatin1Char('`') + identifier + QLatin1Char('`');
}

bool CommCodeTable::list(QList<Row> *rows) const
{
    // Emptied first, so every false return leaves no rows.
    rows->clear();
    if (!isSet())
        return false;
    QString sql = QStringLiteral("SELECT %1, %2 FROM %3").arg(quoted(m_codeField), quoted(m_nameField), quoted(m_table));
    if (!m_filter.isEmpty())
        sql += QStringLiteral(" WHERE ") + m_filter;
    sql += QStringLiteral(" ORDER BY ") + quoted(m_nameField);
    RecordsetPtr rs;
    if (OpenRecordset(rs, sql) < 0 || !rs) {
        CloseRS(rs);
        return false;
    }
    const int count = rs->RecordCount();
    rows->reserve(count);
    for (int i = 0; i < count; ++i)
        rows->append({rs->Value(i, 0).toInt(), rs->Value(i, 1)});
    CloseRS(rs);
    return true;
}

QList<ReferredRow> CommCodeTable::referred(int officeCode) const
{
    // Only product classes are counted when their store is deleted.
    if (m_table.compare(QStringLiteral("t_prodclass"), Qt::CaseInsensitive) != 0)
        return {};
    return {{QStringLiteral("office"), officeCode, QStringLiteral("가맹점")}};
}

bool CommCodeTable::rename(int code, const QString &name, int officeCode) const
{
    if (!isSet())
        return false;
    // The row is also moved to the given store.
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = '%3', c_office = %4 WHERE %5 = %6")
                            .arg(quoted(m_table), quoted(m_nameField), SQLEscape(name), QString::number(officeCode),
                                 quoted(m_codeField), QString::number(code));
    const QStringList columns{quoted(m_nameField), QStringLiteral("c_office")};
    const OwnRow row{quoted(m_table), code, columns, quoted(m_codeField)};
    // The values the row should hold after the update, so a lost commit answer can be checked
    // against the table.
    const KeptCheck kept = KeptIfRowHolds(quoted(m_table), code, columns,
                                          {SQLText(name), QString::number(officeCode)}, quoted(m_codeField));
    return WriteReferring(referred(officeCode),
                          [&] {
                              // Registered inside the lambda, so the check joins the transaction
                              // scope that WriteReferring opens.
                              DbTransaction::keptIfInOpenScope(kept);
                              return ExecSQL(sql);
                          },
                          row)
           > 0;
}

int CommCodeTable::insert(const QString &name, int officeCode) const
{
    if (!isSet())
        return 0;
    const QString sql = QStringLiteral("INSERT INTO %1 (%2, c_office) VALUES ('%3', %4)")
                            .arg(quoted(m_table), quoted(m_nameField), SQLEscape(name), QString::number(officeCode));
    // The id is read inside the scope, before the commit resets it.
    int code = 0;
    // The lambda writes code by reference, so it is still 0 when nothing was inserted.
    const int rows = WriteReferring(referred(officeCode), [&] {
        const int inserted = ExecSQL(sql);
        if (inserted > 0) {
            code = GetInsertID();
            // After a lost answer, the check looks for the new code itself.
            DbTransaction::keptIfInOpenScope(KeptIfRowExists(quoted(m_table), code, quoted(m_codeField)));
        }
        return inserted;
    });
    // Example: one row inserted with id 17 returns 17; a refused or empty insert returns 0.
    return rows > 0 ? code : 0;
}

DeleteOutcome CommCodeTable::remove(int code) const
{
    if (!isSet())
        return DeleteOutcome::NotDeleted;
    // Product classes are what products point at; other tables have no users.
    QList<RowReference> references;
    if (m_table.compare(QStringLiteral("t_prodclass"), Qt::CaseInsensitive) == 0)
        references.append({QStringLiteral("t_product"), QStringLiteral("c_prodclass")});
    // With no references, the delete goes ahead unless the row is locked or missing.
    return DeleteUnlessReferenced(quoted(m_table), quoted(m_codeField), code, references);
}
