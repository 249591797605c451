#include "organisation/officeentry.h"

#include "common/entryrules.h"
#include "common/values.h"
#include "database/modmysqlfunc.h"

#include <cmath>

namespace organisation {

ComNoEntry NormaliseComNo(const QString &sTyped)
{
    if (sTyped.isEmpty())
        return {true, sTyped};
    if (IDNo_Check(sTyped)) {
        if (sTyped.size() == 13)
            return {true, sTyped.left(6).trimmed() + QLatin1Char('-') + sTyped.right(7).trimmed()};
        return {true, sTyped};
    }
    if (!BizNo_Check(sTyped))
        return {false, sTyped};
    const QString digits = QString(sTyped).remove(QLatin1Char('-')).trimmed();
    return {true, digits.left(3) + QLatin1Char('-') + digits.mid(3, 2) + QLatin1Char('-') + digits.mid(5)};
}

double FieldNumber(const QString &sShown)
{
    return LeadingNumber(QString(sShown).remove(QLatin1Char(',')));
}

qint64 FieldWholeNumber(const QString &sShown)
{
    return static_cast<qint64>(std::llround(FieldNumber(sShown)));
}

QString SqlNumber(double dValue)
{
    if (!std::isfinite(dValue))
        return QStringLiteral("0");
    QString s = QString::number(dValue, 'f', 6);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

QString SqlText(const QString &s)
{
    return QLatin1Char('\'') + SQLEscape(s) + QLatin1Char('\'');
}

QString SqlAssignments(const QStringList &columns, const QStringList &values)
{
    QStringList sets;
    for (int i = 0; i < columns.size() && i < values.size(); ++i)
        sets << columns[i] + QStringLiteral(" = ") + values[i];
    return sets.join(QStringLiteral(", "));
}

} // namespace organisation
