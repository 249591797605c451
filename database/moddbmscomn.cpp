/*
 * Checks whether a value is still referenced in a table by building an equality condition and
 * counting matching rows through RecCount, optionally showing the in-use box.
 */
#include "database/moddbmscomn.h"

#include "database/dberror.h"
#include "database/modmysqlfunc.h"
#include "common/msgbox.h"

QString DataInUseText(const QString &sPlace)
{
    return QStringLiteral("해당 데이터가 「") + sPlace + QStringLiteral("」에서 사용중이기 때문에 삭제할 수 없습니다.");
}

bool IsDataInUse(const QString &sTable, const QString &sField, const QString &sValue, bool bQuote,
                 const QString &sPlace, bool bMsg, const QString &sWhere)
{
    QString condition = sField + QStringLiteral(" = ");
    if (bQuote) {
        condition += QLatin1Char('\'') + SQLEscape(sValue) + QLatin1Char('\'');
    } else {
        // A number goes in as its decimal text; anything else never reaches the SQL.
        bool ok = false;
        // Example: " 42 " parses to 42 and goes in as "42"; 17 significant digits keep every
        // double exact, so 0.1 becomes 0.10000000000000001.
        const double number = sValue.trimmed().toDouble(&ok);
        if (!ok)
            throw DbError(DbError::TypeMismatch, QStringLiteral("IsDataInUse"), QStringLiteral("Type mismatch"));
        condition += QString::number(number, 'g', 17);
    }
    if (!sWhere.isEmpty())
        condition += QStringLiteral(" AND ") + sWhere;
    // A count of zero or less means not in use, and no box is shown.
    if (RecCount(sTable, condition) <= 0)
        return false;
    if (bMsg)
        MsgInfo(DataInUseText(sPlace));
    return true;
}
