/*
 * Normalises the business or resident number field and reads number fields as values.
 */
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
    // The resident number test comes first, so text valid as both keeps the resident form; for a
    // valid "8001011234567" the result is "800101-1234567".
    if (IDNo_Check(sTyped)) {
        if (sTyped.size() == 13)
            return {true, sTyped.left(6).trimmed() + QLatin1Char('-') + sTyped.right(7).trimmed()};
        return {true, sTyped};
    }
    if (!BizNo_Check(sTyped))
        return {false, sTyped};
    // Dashes are dropped before regrouping, so a valid "1234567890" and "123-45-67890" both come
    // out as "123-45-67890".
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

} // namespace organisation
