/*
 * Turns a client-library result into a Recordset. Column labels are read and decoded first, and
 * names that collide are qualified with their table. Rows are then pulled one at a time from a row
 * source and appended, and finish rewinds the cursor. The one-argument makeRecordset supplies
 * mysql_fetch_row as that source; the two-argument form lets a caller supply its own.
 */
#include "database/mysqlresult.h"

#include "database/dberror.h"
#include "platform/cp949.h"

#include <cstring>

QString libraryText(const char *text)
{
    // Empty input gives a null QString. Only spaces are trimmed, so " ab " gives "ab" while a tab
    // stays.
    if (!text || !*text)
        return {};
    QString s = platform::cp949::decode(text, static_cast<qsizetype>(std::strlen(text)));
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

std::vector<QString> qualifyColumnNames(const std::vector<ColumnLabel> &columns)
{
    std::vector<QString> names;
    std::vector<bool> qualified;
    names.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const QString &name = columns[i].name;
        bool repeated = false;
        for (std::size_t j = 0; j < i; ++j) {
            if (names[j] != name)
                continue;
            repeated = true;
            if (!qualified[j]) {
                names[j] = columns[j].table + QLatin1Char('.') + columns[j].name;
                qualified[j] = true;
            }
        }
        names.push_back(repeated ? columns[i].table + QLatin1Char('.') + name : name);
        qualified.push_back(repeated);
    }
    return names;
}

RecordsetPtr makeRecordset(MYSQL_RES *result)
{
    return makeRecordset(result, [result] { return mysql_fetch_row(result); });
}

RecordsetPtr makeRecordset(MYSQL_RES *result, const std::function<MYSQL_ROW()> &nextRow)
{
    const unsigned n = mysql_num_fields(result);
    const MYSQL_FIELD *fields = mysql_fetch_fields(result);

    std::vector<ColumnLabel> labels;
    labels.reserve(n);
    for (unsigned i = 0; i < n; ++i)
        labels.push_back({libraryText(fields[i].name), libraryText(fields[i].table)});
    const std::vector<QString> names = qualifyColumnNames(labels);

    // The table keeps the bytes in CP949 as they came and decodes them only when read. Each row's
    // lengths come from mysql_fetch_lengths, called for the row just fetched.
    auto rs = std::make_unique<Recordset>(Recordset::TextEncoding::Cp949);
    for (unsigned i = 0; i < n; ++i) {
        // Qualifying can still leave duplicates: two computed columns x both become ".x", and two
        // columns code of one table both become "a.code". Either case raises here, before any row
        // is read.
        for (unsigned j = 0; j < i; ++j)
            if (names[j] == names[i])
                throw DbError(DbError::ObjectAlreadyInCollection, QStringLiteral("MakeRecordset"),
                              QStringLiteral("Object is already in collection. Cannot append."));
        // fields[i].length, the column width the library reports, becomes the column's FieldSize.
        rs->addColumn(names[i], static_cast<int>(fields[i].length));
    }
    // Read as the rows come (mysql_use_result): the table grows with them.
    while (MYSQL_ROW row = nextRow())
        rs->appendRow(row, mysql_fetch_lengths(result));
    rs->finish();
    return rs;
}
