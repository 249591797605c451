#include "calendar/convlunar.h"

#include "calendar/lunarmonthcodes.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <charconv>

namespace {

constexpr int kYearCount = lunar::kLastYear - lunar::kFirstYear + 1;

// Day 1 of the count both conversions use is solar 1841-01-23, lunar 1841-01-01.
constexpr qint64 kDayCountOffset = 672068;

// Days before each lunar year, counted from the table's first day; the last
// entry is the number of days the table covers. Built once from the codes, so
// a conversion no longer sums every year from 1841 on each call.
const std::array<qint64, kYearCount + 1> &yearStarts()
{
    static const std::array<qint64, kYearCount + 1> starts = [] {
        std::array<qint64, kYearCount + 1> s{};
        for (int y = 0; y < kYearCount; ++y) {
            qint64 days = 0;
            for (int m = 0; m < 12; ++m)
                days += lunar::spanDays(lunar::kMonthCodes[y * 12 + m]);
            s[y + 1] = s[y] + days;
        }
        return s;
    }();
    return starts;
}

int monthLength(int year, int month)
{
    static constexpr int lengths[12] = {31, 0, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2)
        return Convlunar::IsYoon(year) ? 29 : 28;
    return lengths[month - 1];
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Converters run over whole tables of dates; one buffer, no temporaries.
void appendNumber(QString &out, qint64 value, bool twoDigits)
{
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    Q_UNUSED(ec);
    if (twoDigits && end - buf == 1)
        out += QLatin1Char('0');
    out += QLatin1String(buf, end - buf);
}

} // namespace

bool Convlunar::IsYoon(int ChkYear)
{
    return ChkYear % 4 == 0 && (ChkYear % 100 != 0 || ChkYear % 400 == 0);
}

QString Convlunar::formatDate(qint64 year, int month, int day, int shape)
{
    char sep = '-';
    bool padded = true;
    bool dayFirst = false;
    switch (shape) {
    case 2: sep = '/'; break;
    case 4: sep = '.'; break;
    case 8: sep = 0; break;
    case 16: padded = false; break;
    case 32: sep = '/'; padded = false; break;
    case 64: sep = '.'; padded = false; break;
    case 128: dayFirst = true; break;
    case 256: dayFirst = true; sep = '/'; break;
    case 512: dayFirst = true; sep = '.'; break;
    case 1024: dayFirst = true; padded = false; break;
    case 2048: dayFirst = true; sep = '/'; padded = false; break;
    case 4056: dayFirst = true; sep = '.'; padded = false; break;
    default: break;
    }
    QString out;
    out.reserve(16);
    const qint64 parts[3] = {dayFirst ? day : year, month, dayFirst ? year : day};
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && sep)
            out += QLatin1Char(sep);
        appendNumber(out, parts[i], padded && i != (dayFirst ? 2 : 0));
    }
    return out;
}

QString Convlunar::Sol2Lun(int yy, int mm, int dd, int OutFormat) const
{
    if (mm >= 14)
        return {};
    const qint64 y1 = qint64(yy) - 1;
    qint64 n = 365 * y1 + floorDiv(y1, 4) - floorDiv(y1, 100) + floorDiv(y1, 400);
    for (int m = 1; m < mm; ++m)
        n += monthLength(yy, m);
    n += dd - kDayCountOffset;

    const auto &starts = yearStarts();
    if (n < 1 || n > starts[kYearCount])
        return {};

    // The lunar year whose days include n; a count equal to a year's length
    // stays in that year.
    const int year = int(std::lower_bound(starts.begin() + 1, starts.end(), n) - starts.begin()) - 1;
    n -= starts[year];

    for (int m = 0; m < 12; ++m) {
        const int code = lunar::kMonthCodes[year * 12 + m];
        const int regular = lunar::regularDays(code);
        if (n <= regular)
            return formatDate(lunar::kFirstYear + year, m + 1, int(n), OutFormat ? OutFormat : m_outputFormat);
        n -= regular;
        const int leap = lunar::leapDays(code);
        if (n <= leap)
            return formatDate(lunar::kFirstYear + year, m + 1, int(n), OutFormat ? OutFormat : m_outputFormat);
        n -= leap;
    }
    return {}; // the year starts above make this unreachable
}

QString Convlunar::Lun2Sol(int yy, int mm, int dd, int OutFormat) const
{
    if (yy < lunar::kFirstYear || yy > lunar::kLastYear)
        return {};
    const int year = yy - lunar::kFirstYear;
    const qint64 entry = qint64(year) * 12 + (qint64(mm) - 1);
    if (entry < 0 || entry >= lunar::kMonthCodeCount)
        return {};

    qint64 n = yearStarts()[year] + dd;
    for (int m = 1; m < mm; ++m)
        n += lunar::spanDays(lunar::kMonthCodes[year * 12 + m - 1]);
    if (n < 1)
        return {}; // before the table's first day

    const QDate solar = QDate::fromJulianDay(QDate(1841, 1, 23).toJulianDay() + n - 1);
    if (!solar.isValid())
        return {};
    return formatDate(solar.year(), solar.month(), solar.day(), OutFormat ? OutFormat : m_outputFormat);
}
