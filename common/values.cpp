/*
 * Small value helpers that read the number a text starts with, supply defaults for empty or
 * non-positive entries, and format dates and times from the platform clock.
 */
#include "common/values.h"

#include "platform/clock.h"

#include <QRegularExpression>

double LeadingNumber(const QString &s)
{
    // Capture 1 holds the sign, mantissa and exponent without the leading blanks, so "  -1.5e2kg"
    // gives -150 and "abc" gives 0.
    static const QRegularExpression number(
        QStringLiteral("^\\s*([-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?)"));
    const QRegularExpressionMatch m = number.match(s);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

QVariant NzNum(const QVariant &vValue, const QVariant &vDefault)
{
    const QString text = vValue.toString();
    // Only the text is judged: "0", "-2" and "x" all give vDefault.
    if (text.isEmpty() || LeadingNumber(text) <= 0)
        return vDefault;
    return vValue;
}

QString IfEmpty(const QString &s, const QString &sDefault)
{
    return s.isEmpty() ? sDefault : s;
}

QString GetNowStamp()
{
    return platform::clock::now().toString(QStringLiteral("yyyyMMdd HHmmss"));
}

QString GetDateStr(long lDays)
{
    return platform::clock::today().addDays(lDays).toString(QStringLiteral("yyyy-MM-dd"));
}

QString GetTimeStr()
{
    return platform::clock::now().toString(QStringLiteral("HH:mm:ss"));
}
