#pragma once

#include "database/recordset.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include <mysql.h>

// Conversions between the client library and the result table.

// A library text: up to its first zero byte, from CP949, without leading
// and trailing blanks; a null pointer gives the empty text.
QString libraryText(const char *text);

// A 64-bit count as the desktop handed it out: its low 32 bits, signed,
// so the library's "no count" (all bits set) reads -1.
inline int low32(std::uint64_t value)
{
    return static_cast<int>(static_cast<std::uint32_t>(value));
}

struct ColumnLabel {
    QString name;
    QString table; // empty for a computed column
};

// Names a repeated column name "table.name": each column that repeats an
// earlier column's name as it stands at that moment is qualified, together
// with the earlier plain ones. So code, code, code from a, b, c gives
// a.code, b.code and code.
std::vector<QString> qualifyColumnNames(const std::vector<ColumnLabel> &columns);

// Turns a result set read as it comes (mysql_use_result) into a result
// table (MakeRecordset). The fetch may stop at a failure, which the caller
// then finds in mysql_errno. Two columns that end up with one name raise
// DbError 3367.
RecordsetPtr makeRecordset(MYSQL_RES *result);
// The same, each row read by nextRow (null at the end or at a failure).
RecordsetPtr makeRecordset(MYSQL_RES *result, const std::function<MYSQL_ROW()> &nextRow);
