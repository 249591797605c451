/*
 * Tests the lunar month-code table and the Convlunar solar/lunar converter. The table tests check
 * each year's codes, leap months and day counts against the solar span the table covers. The
 * conversion tests pass lists of Conversion records through the convert helper. They check known
 * dates, refusal of out-of-range input, output shapes chosen by a shape value, and the default
 * shape stored through setOutputFormat. The last test walks every day with a lunar cursor built
 * only from the codes, so the converter is checked against the table without using the converter
 * itself.
 */
#include "calendar/convlunar.h"
#include "calendar/lunarmonthcodes.h"

#include <QDate>

#include <cstdio>

#include <gtest/gtest.h>

namespace {

// One conversion case: toLunar picks Sol2Lun or Lun2Sol, and the three numbers are that call's
// year, month and day arguments.
struct Conversion {
    const char *name;
    bool toLunar; // Sol2Lun, else Lun2Sol
    int yy, mm, dd;
    const char *expected; // "" for a refused date
};

// No shape argument is passed, so the result uses the converter's default shape, the "yyyy-mm-dd"
// form (OutputFormat 1).
QString convert(const Convlunar &c, const Conversion &t)
{
    return t.toLunar ? c.Sol2Lun(t.yy, t.mm, t.dd) : c.Lun2Sol(t.yy, t.mm, t.dd);
}

} // namespace

TEST(MonthCodeTable, YearsLeapMonthsAndTotalDays)
{
    // 2436 is 203 years times 12 codes, one per regular month of lunar years 1841 to 2043.
    ASSERT_EQ(lunar::kMonthCodes.size(), 2436u);
    int leapYears = 0;
    long total = 0;
    for (int y = lunar::kFirstYear; y <= lunar::kLastYear; ++y) {
        int days = 0;
        int leaps = 0;
        for (int m = 0; m < 12; ++m) {
            // A leap month has no slot of its own: it is counted inside the code of the regular
            // month it follows.
            const int code = lunar::kMonthCodes[(y - lunar::kFirstYear) * 12 + m];
            // Only codes 1 to 6 exist, matching the six rows of the CodeLengths table.
            ASSERT_GE(code, 1) << y;
            ASSERT_LE(code, 6) << y;
            days += lunar::spanDays(code);
            // Codes 3 to 6 have a nonzero leapDays, so they mark the month that a leap month
            // follows; codes 1 and 2 do not.
            leaps += code >= 3;
        }
        // Twelve 29- or 30-day months give about 354 days, and a leap month adds 29 or 30, so any
        // year outside 353 to 385 points to a bad code.
        EXPECT_GE(days, 353) << y;
        EXPECT_LE(days, 385) << y;
        EXPECT_LE(leaps, 1) << y;
        leapYears += leaps;
        total += days;
    }
    // The day total must equal the solar days counted just below, so one wrong code anywhere
    // breaks the match.
    EXPECT_EQ(leapYears, 75);
    EXPECT_EQ(total, 74151);
    // The table runs from solar 1841-01-23 to 2044-01-29 inclusive.
    EXPECT_EQ(QDate(1841, 1, 23).daysTo(QDate(2044, 1, 29)) + 1, total);
}

TEST(MonthCodeTable, CodeLengths)
{
    // code: regular, leap, span
    const int table[6][3] = {{29, 0, 29}, {30, 0, 30}, {29, 29, 58}, {29, 30, 59}, {30, 29, 59}, {30, 30, 60}};
    // Each row, at index code minus 1, gives regular, leap and span lengths, and the span is their
    // sum; for code 4 that is 29 + 30 = 59.
    for (int code = 1; code <= 6; ++code) {
        EXPECT_EQ(lunar::regularDays(code), table[code - 1][0]) << code;
        EXPECT_EQ(lunar::leapDays(code), table[code - 1][1]) << code;
        EXPECT_EQ(lunar::spanDays(code), table[code - 1][2]) << code;
    }
}

TEST(Convlunar, KnownDates)
{
    // Overflowing input is carried forward rather than refused: solar 2021-02-30 gives the same
    // result as 2021-03-02. Lun2Sol always lands in the regular month: lunar 2017-06-01 is
    // 2017-07-23, after leap month 5. An empty expected string marks a refused date.
    const Conversion cases[] = {
        {"first day of the table", true, 1841, 1, 23, "1841-01-01"},
        {"new year 2000", true, 2000, 2, 5, "2000-01-01"},
        {"new year 2024", true, 2024, 2, 10, "2024-01-01"},
        {"harvest moon 2023", true, 2023, 9, 29, "2023-08-15"},
        {"month 5 of 2017", true, 2017, 5, 26, "2017-05-01"},
        {"first day of leap month 5 of 2017", true, 2017, 6, 24, "2017-05-01"},
        {"last day of leap month 5 of 2017", true, 2017, 7, 22, "2017-05-29"},
        {"month 6 of 2017", true, 2017, 7, 23, "2017-06-01"},
        {"30th day of the 30-day leap month of 1841", true, 1841, 5, 20, "1841-03-30"},
        {"February 30 counts on", true, 2021, 2, 30, "2021-01-19"},
        {"March 2 for comparison", true, 2021, 3, 2, "2021-01-19"},
        {"month 13 counts on", true, 2020, 13, 5, "2020-11-22"},
        {"last day of the table", true, 2044, 1, 29, "2043-12-30"},
        {"regular month, never the leap month", false, 2017, 5, 1, "2017-05-26"},
        {"leap month counted before month 6", false, 2017, 6, 1, "2017-07-23"},
        {"lunar 1841-01-01", false, 1841, 1, 1, "1841-01-23"},
        {"lunar 2043-12-30", false, 2043, 12, 30, "2044-01-29"},
        {"day past month end counts on", false, 2023, 8, 31, "2023-10-15"},
        // Korean new-year and harvest-moon holidays, as a check of the copied codes.
        {"new year 2020", true, 2020, 1, 25, "2020-01-01"},
        {"new year 2023", true, 2023, 1, 22, "2023-01-01"},
        {"harvest moon 2020", true, 2020, 10, 1, "2020-08-15"},
        {"harvest moon 2022", true, 2022, 9, 10, "2022-08-15"},
        {"new year 2025", false, 2025, 1, 1, "2025-01-29"},
        {"harvest moon 2025", false, 2025, 8, 15, "2025-10-06"},
        // Outside the table: refused, never another year converted instead.
        {"solar year before the table", true, 1800, 5, 5, ""},
        {"the day before the table", true, 1841, 1, 22, ""},
        {"the day after the table", true, 2044, 1, 30, ""},
        {"far after the table", true, 2100, 6, 1, ""},
        {"month 14", true, 2021, 14, 1, ""},
        {"day count below the table", true, 1841, 1, -5, ""},
        {"lunar year 1840", false, 1840, 12, 1, ""},
        {"lunar year 2044", false, 2044, 1, 1, ""},
        {"month 13 of the last year", false, 2043, 13, 1, ""},
        {"month 0 of the first year", false, 1841, 0, 10, ""},
        {"day far below 1", false, 1841, 1, -30, ""},
    };
    // The conversions are called on a const object, so they must be const members.
    const Convlunar c;
    for (const Conversion &t : cases)
        EXPECT_EQ(convert(c, t), QString::fromLatin1(t.expected)) << t.name;
}

// Months where the printed codes were a day off the Korean calendar (and
// 2033, whose leap month follows month 11). Each month must begin on its real
// day, with the day before still in the month ahead of it.
TEST(Convlunar, CorrectedMonthsStartOnTheirKoreanDays)
{
    const struct {
        const char *name;
        QDate firstDay;
        const char *lunarFirst; // Sol2Lun of firstDay
        const char *lunarBefore; // Sol2Lun of the day before
        // Lun2Sol never reaches a leap month, so a 0 here skips the reverse check.
        int month; // regular month that Lun2Sol(year, month, 1) must find, 0 for a leap month
    } cases[] = {
        {"new year 1966", QDate(1966, 1, 22), "1966-01-01", "1965-12-30", 1},
        {"month 9 of 1990", QDate(1990, 10, 19), "1990-09-01", "1990-08-30", 9},
        {"month 10 of 2004", QDate(2004, 11, 12), "2004-10-01", "2004-09-29", 10},
        {"new year 2016", QDate(2016, 2, 8), "2016-01-01", "2015-12-29", 1},
        {"month 2 of 2017", QDate(2017, 2, 26), "2017-02-01", "2017-01-29", 2},
        {"month 8 of 2033, no leap month before it", QDate(2033, 8, 25), "2033-08-01", "2033-07-30", 8},
        {"month 11 of 2033", QDate(2033, 11, 22), "2033-11-01", "2033-10-30", 11},
        {"leap month 11 of 2033", QDate(2033, 12, 22), "2033-11-01", "2033-11-30", 0},
        {"month 12 of 2033, after the 29-day leap month", QDate(2034, 1, 20), "2033-12-01", "2033-11-29", 12},
        {"month 11 of 2036", QDate(2036, 12, 18), "2036-11-01", "2036-10-30", 11},
        {"month 11 of 2042", QDate(2042, 12, 12), "2042-11-01", "2042-10-29", 11},
    };
    const Convlunar c;
    for (const auto &t : cases) {
        SCOPED_TRACE(t.name);
        const QDate before = t.firstDay.addDays(-1);
        // The day before the first day must end the previous month, and its day number (29 or 30)
        // shows that month's length.
        EXPECT_EQ(c.Sol2Lun(t.firstDay.year(), t.firstDay.month(), t.firstDay.day()).toStdString(), t.lunarFirst);
        EXPECT_EQ(c.Sol2Lun(before.year(), before.month(), before.day()).toStdString(), t.lunarBefore);
        if (t.month > 0) {
            // The lunar year is read from the first four characters of the lunar text, not from
            // the solar date, because month 12 of 2033 starts in solar 2034.
            EXPECT_EQ(c.Lun2Sol(QByteArray(t.lunarFirst, 4).toInt(), t.month, 1).toStdString(),
                      t.firstDay.toString(Qt::ISODate).toStdString());
        }
    }
    // The holidays a user looks up.
    EXPECT_EQ(c.Lun2Sol(1966, 1, 1).toStdString(), "1966-01-22");
    EXPECT_EQ(c.Lun2Sol(2016, 1, 1).toStdString(), "2016-02-08");
    EXPECT_EQ(c.Lun2Sol(2033, 8, 15).toStdString(), "2033-09-08");
}

// Shape values 1 to 2048, in powers of two, select the forms shown: year first padded or unpadded,
// then day first. The values 4096, 3 and -1 give the dash form.
TEST(Convlunar, OutputShapes)
{
    const struct {
        int shape;
        const char *text;
    } cases[] = {
        {1, "2023-08-15"},  {2, "2023/08/15"},  {4, "2023.08.15"},  {8, "20230815"},   {16, "2023-8-15"},
        {32, "2023/8/15"},  {64, "2023.8.15"},  {128, "15-08-2023"}, {256, "15/08/2023"}, {512, "15.08.2023"},
        {1024, "15-8-2023"}, {2048, "15/8/2023"}, {4056, "15.8.2023"}, {4096, "2023-08-15"}, {3, "2023-08-15"},
        {-1, "2023-08-15"},
    };
    const Convlunar c;
    for (const auto &t : cases) {
        EXPECT_EQ(c.Sol2Lun(2023, 9, 29, t.shape), QString::fromLatin1(t.text)) << t.shape;
        // Lunar 2023-06-29 is solar 2023-08-15, so both directions yield the same text for each
        // shape.
        EXPECT_EQ(c.Lun2Sol(2023, 6, 29, t.shape), QString::fromLatin1(t.text)) << t.shape; // solar 2023-08-15
    }
}

// A shape of 0, or no shape, falls back to the stored format, while a nonzero shape such as 16
// overrides it for that call only.
TEST(Convlunar, OutputFormatIsTheDefaultShape)
{
    Convlunar c;
    EXPECT_EQ(c.OutputFormat(), 1);
    c.setOutputFormat(2);
    EXPECT_EQ(c.Sol2Lun(2023, 9, 29), QStringLiteral("2023/08/15"));
    EXPECT_EQ(c.Lun2Sol(2023, 8, 15, 0), QStringLiteral("2023/09/29"));
    EXPECT_EQ(c.Lun2Sol(2023, 8, 15, 16), QStringLiteral("2023-9-29"));
    c.setOutputFormat(77); // stored as given, shown as the first shape
    EXPECT_EQ(c.OutputFormat(), 77);
    EXPECT_EQ(c.Sol2Lun(2023, 9, 29), QStringLiteral("2023-08-15"));
}

// IsYoon is static and follows the Gregorian rule: 1900 and 2100 are not leap years, while 2000, 0
// and -4 are.
TEST(Convlunar, IsYoon)
{
    const struct {
        int year;
        bool leap;
    } cases[] = {{1900, false}, {2023, false}, {2000, true}, {2024, true}, {0, true}, {-4, true}, {2100, false}};
    for (const auto &t : cases)
        EXPECT_EQ(Convlunar::IsYoon(t.year), t.leap) << t.year;
}

// Walks every day of the table with a lunar cursor of its own: Sol2Lun must
// name the cursor's day, and Lun2Sol must give back the solar day for every
// day outside a leap month (a leap-month result carries no mark).
TEST(Convlunar, EveryDayOfTheTableRoundTrips)
{
    const Convlunar c;
    // The cursor (y, m, d, inLeap) is advanced by hand from the codes and never by the converter.
    int y = lunar::kFirstYear, m = 1, d = 1;
    bool inLeap = false;
    int checked = 0, leapDays = 0;
    const QDate last(2044, 1, 29);
    char solar[40], lunarText[40];
    for (QDate day(1841, 1, 23); day <= last; day = day.addDays(1)) {
        std::snprintf(solar, sizeof solar, "%04d-%02d-%02d", day.year(), day.month(), day.day());
        std::snprintf(lunarText, sizeof lunarText, "%04d-%02d-%02d", y, m, d);
        // ASSERT stops at the first mismatching day, instead of reporting each later day that is
        // shifted by it.
        ASSERT_TRUE(c.Sol2Lun(day.year(), day.month(), day.day()) == QLatin1String(lunarText))
            << solar << " gave " << c.Sol2Lun(day.year(), day.month(), day.day()).toStdString();
        // A leap-month day is only counted: Lun2Sol(y, m, d) would give the regular month m, not
        // this day.
        if (inLeap)
            ++leapDays;
        else
            ASSERT_TRUE(c.Lun2Sol(y, m, d) == QLatin1String(solar))
                << lunarText << " gave " << c.Lun2Sol(y, m, d).toStdString();
        ++checked;

        // m is 1-based here, hence m - 1 in the index.
        const int code = lunar::kMonthCodes[(y - lunar::kFirstYear) * 12 + m - 1];
        const int length = inLeap ? lunar::leapDays(code) : lunar::regularDays(code);
        if (++d <= length)
            continue;
        d = 1;
        // After a regular month whose code has a leap part, the leap month of the same number
        // follows without advancing m.
        if (!inLeap && lunar::leapDays(code) > 0) {
            inLeap = true;
            continue;
        }
        inLeap = false;
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    EXPECT_EQ(checked, 74151);
    EXPECT_EQ(y, lunar::kLastYear + 1); // the cursor ran exactly to the table's end
    // At least 75 × 29 leap days, since each of the 75 leap months has at least 29 days.
    EXPECT_GT(leapDays, 75 * 29 - 1);
}
