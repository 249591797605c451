#pragma once

#include <QDate>
#include <QString>

#include <optional>

// The date arithmetic of the date-range picker: which texts are dates, the
// named periods, the moves of a range and the day steps of one field.
namespace daterange {

constexpr int kPeriodCount = 27;
constexpr int kMoveCount = 12;

struct Range {
    QDate start;
    QDate end;
    bool operator==(const Range &) const = default;
};

// "YYYY-MM-DD" naming a day that exists, years 1000 to 9999.
bool isValidDate(const QString &text);
QDate parseDate(const QString &text); // invalid unless isValidDate
QString formatDate(const QDate &date);

// The range of period button `index` (0 to 26) for the given today.
Range period(int index, const QDate &today);

// The range that move button `index` (0 to 11) makes of start and end; empty
// when the result would leave the years that count as dates.
std::optional<Range> move(int index, const QDate &start, const QDate &end);

// A field's text after a day step: a date moves by `step` days, an empty
// text becomes today, anything else stays as it is.
QString stepDay(const QString &fieldText, int step, const QDate &today);

// The period buttons shown bold for today's quarter and half-year.
int quarterButton(const QDate &today);
int halfYearButton(const QDate &today);

} // namespace daterange
