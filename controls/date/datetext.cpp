/*
 * Parses the shared written date form with one regular expression and writes dates back in the
 * stored form.
 */
#include "controls/date/datetext.h"

#include <QRegularExpression>

namespace datetext {

QDate readWrittenDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return {};
    const QDate d(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    // Years below 100 are refused as well, so "0099-01-01" matches the form but gives no date.
    return d.isValid() && d.year() >= 100 ? d : QDate();
}

QString storedForm(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace datetext
