/*
 * Builds the SQL text sent to the Post table of the zip-code file and runs the three searches on
 * it. Typed text goes into the SQL only through literal, which escapes and quotes it; SEQ values
 * are formatted as integers. The lookup search first reads the branch's area SEQs and confines its
 * query to them. The multi-pick search is never confined. The special-area listing reads only the
 * rows of the branch's SEQs. RecordsetRows converts an open recordset into string rows for the
 * grids.
 */
#include "zipcode/zipquery.h"

#include "database/modadodb.h"
#include "shell/searchorregister.h"
#include "zipcode/specialzipstore.h"

namespace zipcode {

namespace {

bool isSixDigits(const QString &s)
{
    // Stricter than IsSixDigitZipCodeText: dashes are not removed and only ASCII digits count, so
    // "135-080" fails here.
    if (s.size() != 6)
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString literal(const QString &text)
{
    return QLatin1Char('\'') + MDBEscape(text) + QLatin1Char('\'');
}

QString prefixCondition(const QString &column, const QString &text)
{
    // The '%' is appended before escaping, making it a prefix match: text Sam gives DONG LIKE
    // 'Sam%' when escaping leaves it unchanged.
    return column + QStringLiteral(" LIKE ") + literal(text + QLatin1Char('%'));
}

QString columnName(NameColumn column)
{
    switch (column) {
    case NameColumn::Sido:
        return QStringLiteral("SIDO");
    case NameColumn::Gugun:
        return QStringLiteral("GUGUN");
    case NameColumn::Bunji:
        return QStringLiteral("BUNJI");
    // Dong and any value outside the enum fall through to DONG.
    case NameColumn::Dong:
        break;
    }
    return QStringLiteral("DONG");
}

} // namespace

QString SeqList(const QList<int> &seqs)
{
    QStringList parts;
    parts.reserve(seqs.size());
    for (int seq : seqs)
        parts << QString::number(seq);
    return parts.join(QStringLiteral(", "));
}

bool IsZipCodeText(const QString &text)
{
    // Dashes are removed first, so "135-080" is checked as "135080".
    return IsNumericText(QString(text).remove(QLatin1Char('-')));
}

bool IsSixDigitZipCodeText(const QString &text)
{
    const QString bare = QString(text).remove(QLatin1Char('-'));
    return bare.size() == 6 && IsNumericText(bare);
}

QString ZipCodeCondition(const QString &text)
{
    // The file keeps its codes as "###-###", so six bare digits would
    // otherwise find nothing.
    if (isSixDigits(text))
        return QStringLiteral("ZIPCODE IN (") + literal(text) + QStringLiteral(", ")
               + literal(FormatPickedZip(text)) + QLatin1Char(')');
    return QStringLiteral("ZIPCODE = ") + literal(text);
}

QString LookupSql(const QList<int> &areas, const QString &text)
{
    // WHERE 1=1 lets each optional condition be appended with AND.
    QString sql = QStringLiteral("SELECT ZIPCODE, SIDO, GUGUN, DONG, BUNJI FROM Post WHERE 1=1");
    // Empty areas means no confinement.
    if (!areas.isEmpty())
        sql += QStringLiteral(" AND SEQ IN (") + SeqList(areas) + QLatin1Char(')');
    // Empty text lists every row, of the areas when they are given.
    if (!text.isEmpty())
        sql += QStringLiteral(" AND ")
               + (IsZipCodeText(text) ? ZipCodeCondition(text) : prefixCondition(QStringLiteral("DONG"), text));
    return sql + QStringLiteral(" ORDER BY ZIPCODE;");
}

QString MultiPickSql(NameColumn column, const QString &text)
{
    QString sql = QStringLiteral("SELECT ZIPCODE, SIDO, GUGUN, DONG, BUNJI, SEQ FROM Post");
    if (!text.isEmpty())
        sql += QStringLiteral(" WHERE ")
               + (IsSixDigitZipCodeText(text) ? ZipCodeCondition(text) : prefixCondition(columnName(column), text));
    return sql + QStringLiteral(" ORDER BY ZIPCODE, SEQ;");
}

QString SpecialAreaRowsSql(const QList<int> &seqs)
{
    return QStringLiteral("SELECT ZIPCODE, SIDO, GUGUN, DONG, BUNJI, SEQ FROM Post WHERE SEQ IN (") + SeqList(seqs)
           + QStringLiteral(") ORDER BY ZIPCODE, SEQ;");
}

QString FormatPickedZip(const QString &zip)
{
    // "135080" becomes "135-080"; "135-080" or a five-digit code is returned unchanged.
    return isSixDigits(zip) ? zip.left(3) + QLatin1Char('-') + zip.right(3) : zip;
}

LookupOutcome LookupSearch(MdbConnection *conn, int lOffice, const QString &text, RecordsetPtr &rs)
{
    QList<int> areas;
    // Zipseqs returning false means the branch's list could not be read.
    if (!SpecialZipStore::Zipseqs(lOffice, &areas)) {
        // Without the branch's list the confinement cannot hold: show nothing.
        CloseRS(rs);
        return LookupOutcome::AreasNotRead;
    }
    return OpenMDBRecordset(conn, rs, LookupSql(areas, text), adOpenForwardOnly, adLockReadOnly, adCmdText)
               ? LookupOutcome::Searched
               : LookupOutcome::FileFailed;
}

bool MultiPickSearch(MdbConnection *conn, NameColumn column, const QString &text, RecordsetPtr &rs)
{
    return OpenMDBRecordset(conn, rs, MultiPickSql(column, text), adOpenForwardOnly, adLockReadOnly, adCmdText);
}

bool SpecialAreaSearch(MdbConnection *conn, int lOffice, RecordsetPtr &rs)
{
    // rs is released first, so every early return below leaves no rows from an earlier search.
    CloseRS(rs);
    QList<int> seqs;
    if (!SpecialZipStore::Zipseqs(lOffice, &seqs))
        return false;
    // A branch with no entries counts as success without any query of the file.
    if (seqs.isEmpty())
        return true;
    return OpenMDBRecordset(conn, rs, SpecialAreaRowsSql(seqs), adOpenForwardOnly, adLockReadOnly, adCmdText);
}

std::vector<QStringList> RecordsetRows(Recordset &rs)
{
    std::vector<QStringList> rows;
    // Any state other than 1 (open) yields no rows.
    if (rs.State() != 1)
        return rows;
    // Rows are read by position through Value(r, c), up to RecordCount.
    const int n = rs.RecordCount(), cols = rs.FieldCount();
    rows.reserve(static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r) {
        QStringList row;
        row.reserve(cols);
        for (int c = 0; c < cols; ++c)
            row << rs.Value(r, c);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace zipcode
