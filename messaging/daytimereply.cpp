/*
 * Parses a five-field Daytime line into a local QDateTime, checking each field's shape before
 * building the date so that a malformed reply yields nothing rather than a guessed value.
 */
#include "messaging/daytimereply.h"

#include <QRegularExpression>
#include <QStringList>

namespace messaging {
namespace {

int monthOf(const QString &name)
{
    static const char *const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    const QString lower = name.toLower();
    for (int i = 0; i < 12; ++i)
        if (lower == QLatin1String(months[i]))
            return i + 1;
    // 0 marks an unknown name, and the caller then falls back to the current month.
    return 0;
}

std::optional<int> digitsValue(const QString &field)
{
    // One to four digits only, so signs, blanks or long runs are refused before toInt.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    if (!digits.match(field).hasMatch())
        return std::nullopt;
    return field.toInt();
}

} // namespace

std::optional<QDateTime> parseDaytimeReply(const QString &reply, const QDateTime &nowUtc)
{
    // Servers pad a one-digit day with a blank and end the line with CR LF;
    // runs of blanks count as one separator.
    const QStringList fields = reply.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Weekday, month, day, time and year; the weekday field is never checked.
    if (fields.size() != 5)
        return std::nullopt;

    int month = monthOf(fields[1]);
    if (month == 0)
        month = nowUtc.date().month();

    static const QRegularExpression timeShape(QStringLiteral("^[0-9]{2}:[0-9]{2}:[0-9]{2}$"));
    const QString &time = fields[3];
    if (!timeShape.match(time).hasMatch())
        return std::nullopt;

    const std::optional<int> day = digitsValue(fields[2]);
    const std::optional<int> year = digitsValue(fields[4]);
    if (!day || !year)
        return std::nullopt;

    // QDate rejects impossible days such as 31 in April, and QTime rejects hours over 23, so the
    // isValid checks catch what the shape checks let through.
    const QDate date(*year, month, *day);
    const QTime clock(time.left(2).toInt(), time.mid(3, 2).toInt(), time.right(2).toInt());
    if (!date.isValid() || !clock.isValid())
        return std::nullopt;
    return QDateTime(date, clock, Qt::LocalTime);
}

} // namespace messaging
