/*
 * Parses and formats the picker's "YYYY-MM-DD" texts, maps period button indexes to ranges around
 * today, shifts an existing range by move buttons, and steps one field by days. Month, quarter and
 * year ranges are built by snapping to the first and last day of a month. The shared year gate
 * keeps parsed, moved and stepped dates within 1000 to 9999.
 */
#include "calendar/daterangerules.h"

#include <QRegularExpression>

namespace daterange {
namespace {

constexpr int kMinYear = 1000;
constexpr int kMaxYear = 9999;

bool inYears(const QDate &d)
{
    return d.isValid() && d.year() >= kMinYear && d.year() <= kMaxYear;
}

QDate firstOfMonth(const QDate &d, int months)
{
    return QDate(d.year(), d.month(), 1).addMonths(months);
}

// The last day of the month that firstOfMonth reaches, so lengths of 28 to 31 days come from the
// target month itself.
QDate lastOfMonth(const QDate &d, int months)
{
    const QDate first = firstOfMonth(d, months);
    return QDate(first.year(), first.month(), first.daysInMonth());
}

Range wholeMonth(const QDate &today, int months)
{
    return {firstOfMonth(today, months), lastOfMonth(today, months)};
}

Range months(int year, int firstMonth, int lastMonth)
{
    const QDate last(year, lastMonth, 1);
    return {QDate(year, firstMonth, 1), QDate(year, lastMonth, last.daysInMonth())};
}

} // namespace

QDate parseDate(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return {};
    // QDate is invalid for a day that does not exist, such as 2023-02-30, so the regex need only
    // check the shape.
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return inYears(d) ? d : QDate();
}

bool isValidDate(const QString &text)
{
    return parseDate(text).isValid();
}

QString formatDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

Range period(int index, const QDate &t)
{
    // dayOfWeek runs Monday 1 to Sunday 7, so weeks run Sunday to Saturday: for Wednesday
    // 2024-05-15, w is 3 and case 6 gives 05-12 to 05-18.
    const int w = t.dayOfWeek() % 7; // Sunday 0 .. Saturday 6
    const int y = t.year();
    switch (index) {
    case 0: return {t.addDays(-2), t.addDays(-2)};
    case 1: return {t.addDays(-1), t.addDays(-1)};
    case 2: return {t, t};
    case 3: return {t.addDays(1), t.addDays(1)};
    case 4: return {t.addDays(-14 - w), t.addDays(-8 - w)};
    case 5: return {t.addDays(-7 - w), t.addDays(-1 - w)};
    case 6: return {t.addDays(-w), t.addDays(6 - w)};
    case 7: return {t.addDays(7 - w), t.addDays(13 - w)};
    case 8: return wholeMonth(t, -2);
    case 9: return wholeMonth(t, -1);
    case 10: return wholeMonth(t, 0);
    case 11: return wholeMonth(t, 1);
    case 12: return months(y - 2, 1, 12);
    case 13: return months(y - 1, 1, 12);
    case 14: return months(y, 1, 12);
    case 15: return months(y + 1, 1, 12);
    case 16: return months(y, 1, 3);
    case 17: return months(y, 4, 6);
    case 18: return months(y, 7, 9);
    case 19: return months(y, 10, 12);
    case 20: return months(y, 1, 6);
    case 21: return months(y, 7, 12);
    // Today is included, so the range spans 31 days.
    case 22: return {t.addDays(-30), t};
    case 23: return {t.addDays(-60), t};
    case 24: return {t.addDays(-90), t};
    case 25: return {t.addDays(-180), t};
    case 26: return {t.addDays(-365), t};
    default: return {};
    }
}

std::optional<Range> move(int index, const QDate &s, const QDate &e)
{
    // Even indexes move back and odd ones forward; index / 2 picks the unit, e.g. index 5 moves a
    // month forward.
    const int dir = index % 2 == 0 ? -1 : 1;
    Range r;
    switch (index / 2) {
    case 0: r = {s.addDays(dir), e.addDays(dir)}; break;
    case 1: r = {s.addDays(7 * dir), e.addDays(7 * dir)}; break;
    // Snaps to whole months: 2024-01-15 to 2024-02-10 moved forward becomes 2024-02-01 to
    // 2024-03-31.
    case 2: r = {firstOfMonth(s, dir), lastOfMonth(e, dir)}; break;
    // addYears lands February 29 on February 28 of a common year.
    case 3: r = {s.addYears(dir), e.addYears(dir)}; break;
    case 4: r = {firstOfMonth(s, 3 * dir), lastOfMonth(e, 3 * dir)}; break;
    case 5: r = {firstOfMonth(s, 6 * dir), lastOfMonth(e, 6 * dir)}; break;
    default: return std::nullopt;
    }
    if (!inYears(r.start) || !inYears(r.end))
        return std::nullopt;
    return r;
}

QString stepDay(const QString &fieldText, int step, const QDate &today)
{
    if (fieldText.isEmpty())
        return formatDate(today);
    const QDate d = parseDate(fieldText);
    if (!d.isValid())
        return fieldText;
    const QDate next = d.addDays(step);
    // A step that would leave the valid years keeps the old text.
    return inYears(next) ? formatDate(next) : fieldText;
}

int quarterButton(const QDate &today)
{
    // Months 1 to 3 give 16 and months 10 to 12 give 19, matching the quarter periods.
    return 15 + (today.month() + 2) / 3;
}

int halfYearButton(const QDate &today)
{
    return today.month() <= 6 ? 20 : 21;
}

} // namespace daterange
