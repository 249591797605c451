#include "database/keptcheck.h"

#include "database/dberror.h"

#include <QHash>

#include <errmsg.h>

#include <optional>

namespace {

// A name without the quotes a caller may put around it.
QString unquoted(const QString &name)
{
    QString n = name.trimmed();
    n.remove(QLatin1Char('`'));
    return n;
}

// The same in one letter case, to match names by.
QString bareName(const QString &name)
{
    return unquoted(name).toLower();
}

const QString kBeforePrefix = QStringLiteral("was_");

// What information_schema says of a column: enough to turn a literal into
// what the column keeps of it.
struct ColumnType {
    QString dataType; // "decimal", "varchar", ...
    QString precision, scale, fraction;
};

using ColumnTypes = QHash<QString, ColumnType>; // by bareName

ColumnTypes readColumnTypes(const QString &table, const std::function<RecordsetPtr(const QString &)> &read)
{
    QString name = unquoted(table);
    name.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    // The program's account sees the columns of its own tables.
    const RecordsetPtr rs = read(QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, NUMERIC_PRECISION, NUMERIC_SCALE, "
                                                "DATETIME_PRECISION FROM information_schema.COLUMNS WHERE "
                                                "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '")
                                 + name + QLatin1Char('\''));
    ColumnTypes types;
    for (; rs && !rs->Eof(); rs->MoveNext())
        types.insert(bareName(rs->Fields(0)),
                     {rs->Fields(1).toLower(), rs->Fields(2), rs->Fields(3), rs->Fields(4)});
    return types;
}

// 1 when column holds literal as the column keeps it, 0 when not (NULL
// and NULL are equal).
QString holdsExpression(const QString &column, const QString &literal, const ColumnType *type)
{
    const QString eq = column + QStringLiteral(" <=> ");
    const auto cast = [&](const QString &as) {
        return eq + QStringLiteral("CAST(") + literal + QStringLiteral(" AS ") + as + QLatin1Char(')');
    };
    // Text byte for byte as the connection sends it, whatever the column's
    // own set: a change of letter case or of a trailing blank counts.
    const QString asText = QStringLiteral("BINARY CONVERT(") + column + QStringLiteral(" USING euckr) <=> BINARY ");
    if (!type) {
        // Not told: as written.
        return literal.startsWith(QLatin1Char('\'')) ? asText + literal : eq + literal;
    }
    const QString &t = type->dataType;
    if (t == QLatin1String("decimal"))
        return cast(QStringLiteral("DECIMAL(%1,%2)").arg(type->precision.toInt()).arg(type->scale.toInt()));
    if (t == QLatin1String("tinyint") || t == QLatin1String("smallint") || t == QLatin1String("mediumint")
        || t == QLatin1String("int") || t == QLatin1String("bigint"))
        return cast(QStringLiteral("DECIMAL(65,0)")); // a fraction rounded, as the column does
    if (t == QLatin1String("float"))
        return cast(QStringLiteral("FLOAT"));
    if (t == QLatin1String("double") || t == QLatin1String("real"))
        return cast(QStringLiteral("DOUBLE"));
    if (t == QLatin1String("date"))
        return cast(QStringLiteral("DATE"));
    if (t == QLatin1String("datetime") || t == QLatin1String("timestamp"))
        return cast(QStringLiteral("DATETIME(%1)").arg(type->fraction.toInt()));
    if (t == QLatin1String("time"))
        return cast(QStringLiteral("TIME(%1)").arg(type->fraction.toInt()));
    // CHAR gives its value back without the blanks at its end.
    if (t == QLatin1String("char"))
        return asText + QStringLiteral("RTRIM(CONVERT(") + literal + QStringLiteral(" USING euckr))");
    if (t.contains(QLatin1String("char")) || t.contains(QLatin1String("text")) || t == QLatin1String("enum")
        || t == QLatin1String("set"))
        return asText + QStringLiteral("CONVERT(") + literal + QStringLiteral(" USING euckr)");
    return eq + literal;
}

QString allHold(const KeptCheck &c, const QStringList &literals, const ColumnTypes &types)
{
    QStringList parts;
    for (qsizetype i = 0; i < c.columns.size() && i < literals.size(); ++i) {
        const auto it = types.constFind(bareName(c.columns.at(i)));
        const ColumnType *type = it == types.constEnd() ? nullptr : &*it;
        parts << QLatin1Char('(') + holdsExpression(c.columns.at(i), literals.at(i), type) + QLatin1Char(')');
    }
    return parts.isEmpty() ? QStringLiteral("1") : parts.join(QStringLiteral(" AND "));
}

// The select list with a name of its own for each column: unnamed, the
// server names a column by its expression's first 255 characters, and two
// alike (a row written as it was: what was written and what was there
// before) would make a table with one name twice, which cannot be built.
QString selectNamed(const QStringList &expressions)
{
    QString sql = QStringLiteral("SELECT ");
    for (qsizetype i = 0; i < expressions.size(); ++i) {
        if (i > 0)
            sql += QStringLiteral(", ");
        sql += expressions.at(i) + QStringLiteral(" AS c") + QString::number(i);
    }
    return sql;
}

// A failure of the client library is one of the connection: the caller
// connects again and asks anew. Any other (the server refused the
// statement, the answer could not be made a table) is this check's alone.
bool connectionFailure(const DbError &e)
{
    return e.number() >= CR_MIN_ERROR && e.number() <= CR_MAX_ERROR;
}

QString rowOf(const KeptCheck &c)
{
    return QStringLiteral(" FROM ") + c.table + QStringLiteral(" WHERE ") + c.keyColumn + QStringLiteral(" = ")
           + QString::number(c.key);
}

} // namespace

bool KeptCheck::sameRow(const KeptCheck &other) const
{
    if (kind == Read || other.kind == Read)
        return kind == other.kind && read == other.read;
    return key == other.key && bareName(table) == bareName(other.table)
           && bareName(keyColumn) == bareName(other.keyColumn);
}

QString BeforeColumns(const QStringList &columns)
{
    QString sql;
    for (const QString &c : columns)
        sql += QStringLiteral(", QUOTE(") + c + QStringLiteral(") AS ") + kBeforePrefix + bareName(c);
    return sql;
}

QStringList BeforeValues(const Recordset &rs, const QStringList &columns)
{
    QStringList values;
    if (rs.Eof())
        return values;
    for (const QString &c : columns) {
        const int i = rs.FieldIndex(kBeforePrefix + bareName(c));
        if (i < 0)
            return {};
        // QUOTE gives the word NULL, or the text in quotes: its blanks
        // survive the table's trimming.
        values << rs.Fields(i);
    }
    return values;
}

void KeptChecks::clear()
{
    m_checks.clear();
    m_before.clear();
}

void KeptChecks::add(KeptCheck check)
{
    if (check.kind == KeptCheck::RowHolds && check.before.isEmpty()) {
        for (const KeptCheck &row : m_before) {
            if (!row.sameRow(check))
                continue;
            QStringList before;
            for (const QString &c : check.columns) {
                qsizetype at = -1;
                for (qsizetype i = 0; i < row.columns.size() && at < 0; ++i)
                    if (bareName(row.columns.at(i)) == bareName(c))
                        at = i;
                if (at < 0 || at >= row.before.size())
                    break;
                before << row.before.at(at);
            }
            if (before.size() == check.columns.size())
                check.before = before;
        }
    }
    for (KeptCheck &c : m_checks) {
        if (!c.sameRow(check))
            continue;
        // What the scope added tells by being there, whatever it then wrote.
        if (!(c.kind == KeptCheck::RowExists && check.kind == KeptCheck::RowHolds))
            c = std::move(check);
        return;
    }
    m_checks.push_back(std::move(check));
}

void KeptChecks::noteBefore(const KeptCheck &row)
{
    if (row.before.isEmpty() || row.before.size() != row.columns.size())
        return;
    for (KeptCheck &r : m_before) {
        if (r.sameRow(row)) {
            r = row;
            return;
        }
    }
    m_before.push_back(row);
}

LostCommit KeptChecks::judge(const std::function<RecordsetPtr(const QString &)> &read) const
{
    QHash<QString, ColumnTypes> typesOf;
    const auto tell = [&](const KeptCheck &c) -> std::optional<LostCommit> {
        switch (c.kind) {
        case KeptCheck::Read: {
            // Whatever the read selects, only whether it gives a row counts.
            const RecordsetPtr rs = read(selectNamed({QStringLiteral("EXISTS(") + c.read + QLatin1Char(')')}));
            if (!rs || rs->Eof())
                return std::nullopt;
            return rs->Fields(0) == QLatin1String("1") ? LostCommit::Kept : LostCommit::NotKept;
        }
        case KeptCheck::RowExists:
        case KeptCheck::RowGone: {
            const RecordsetPtr rs = read(selectNamed({QStringLiteral("1")}) + rowOf(c));
            const bool there = rs && !rs->Eof();
            return there == (c.kind == KeptCheck::RowExists) ? LostCommit::Kept : LostCommit::NotKept;
        }
        case KeptCheck::RowHolds: {
            const QString table = bareName(c.table);
            if (!typesOf.contains(table))
                typesOf.insert(table, readColumnTypes(c.table, read));
            const ColumnTypes &types = typesOf[table];
            const bool known = c.before.size() == c.columns.size();
            const RecordsetPtr rs =
                read(selectNamed({allHold(c, c.written, types), known ? allHold(c, c.before, types) : QStringLiteral("0")})
                     + rowOf(c));
            // Gone: neither this scope nor the one before it left it so.
            if (!rs || rs->Eof())
                return std::nullopt;
            const bool written = rs->Fields(0) == QLatin1String("1");
            const bool before = rs->Fields(1) == QLatin1String("1");
            if (written && !before)
                return LostCommit::Kept;
            if (before && !written)
                return LostCommit::NotKept;
            return std::nullopt;
        }
        }
        return std::nullopt;
    };
    for (const KeptCheck &c : m_checks) {
        std::optional<LostCommit> told;
        try {
            told = tell(c);
        } catch (const DbError &e) {
            if (connectionFailure(e))
                throw;
            // A check the server could not answer tells nothing; the next may.
        }
        if (told)
            return *told;
    }
    return LostCommit::Unknown;
}
