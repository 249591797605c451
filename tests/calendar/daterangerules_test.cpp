/*
 * Tests the pure date-range rules behind a date picker's buttons. Period buttons build a range
 * around a given today, and move buttons shift an existing range. Text rules check strict
 * "yyyy-MM-dd" validity and step a text field by days. Further rules choose which quarter and
 * half-year button applies to a date. The helper d parses test text and show formats a range for
 * failure messages.
 */
#include "calendar/daterangerules.h"

#include <gtest/gtest.h>

using daterange::Range;

namespace {

// Any text not in exact yyyy-MM-dd form parses to an invalid QDate.
QDate d(const char *text)
{
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd"));
}

std::string show(const Range &r)
{
    return (daterange::formatDate(r.start) + QStringLiteral(" .. ") + daterange::formatDate(r.end)).toStdString();
}

} // namespace

// Buttons 0 to 3 are single days from two days back to tomorrow. Buttons 4 to 15 are weeks, months
// and years from two back to next. Buttons 16 to 21 are the quarters and halves of today's year.
// Buttons 22 to 26 end today and reach back 30, 60, 90, 180 and 365 days, so from 2008-03-12
// button 26 starts at 2007-03-13, because of February 29.
TEST(DateRangeRules, PeriodButtons)
{
    const struct {
        const char *today;
        int button;
        const char *start;
        const char *end;
    } cases[] = {
        // Thursday 2009-03-12
        {"2009-03-12", 0, "2009-03-10", "2009-03-10"},
        {"2009-03-12", 1, "2009-03-11", "2009-03-11"},
        {"2009-03-12", 2, "2009-03-12", "2009-03-12"},
        {"2009-03-12", 3, "2009-03-13", "2009-03-13"},
        {"2009-03-12", 4, "2009-02-22", "2009-02-28"},
        {"2009-03-12", 5, "2009-03-01", "2009-03-07"},
        {"2009-03-12", 6, "2009-03-08", "2009-03-14"},
        {"2009-03-12", 7, "2009-03-15", "2009-03-21"},
        {"2009-03-12", 8, "2009-01-01", "2009-01-31"},
        {"2009-03-12", 9, "2009-02-01", "2009-02-28"},
        {"2009-03-12", 10, "2009-03-01", "2009-03-31"},
        {"2009-03-12", 11, "2009-04-01", "2009-04-30"},
        {"2009-03-12", 12, "2007-01-01", "2007-12-31"},
        {"2009-03-12", 13, "2008-01-01", "2008-12-31"},
        {"2009-03-12", 14, "2009-01-01", "2009-12-31"},
        {"2009-03-12", 15, "2010-01-01", "2010-12-31"},
        {"2009-03-12", 16, "2009-01-01", "2009-03-31"},
        {"2009-03-12", 17, "2009-04-01", "2009-06-30"},
        {"2009-03-12", 18, "2009-07-01", "2009-09-30"},
        {"2009-03-12", 19, "2009-10-01", "2009-12-31"},
        {"2009-03-12", 20, "2009-01-01", "2009-06-30"},
        {"2009-03-12", 21, "2009-07-01", "2009-12-31"},
        {"2009-03-12", 22, "2009-02-10", "2009-03-12"},
        {"2009-03-12", 23, "2009-01-11", "2009-03-12"},
        {"2009-03-12", 24, "2008-12-12", "2009-03-12"},
        {"2009-03-12", 25, "2008-09-13", "2009-03-12"},
        {"2009-03-12", 26, "2008-03-12", "2009-03-12"},
        // weeks run Sunday to Saturday
        {"2009-03-15", 6, "2009-03-15", "2009-03-21"},
        {"2009-03-14", 6, "2009-03-08", "2009-03-14"},
        // across year ends and short months
        {"2009-01-15", 9, "2008-12-01", "2008-12-31"},
        {"2009-01-15", 8, "2008-11-01", "2008-11-30"},
        {"2009-01-15", 4, "2008-12-28", "2009-01-03"},
        {"2009-12-10", 11, "2010-01-01", "2010-01-31"},
        {"2008-03-31", 9, "2008-02-01", "2008-02-29"},
        {"2009-03-31", 9, "2009-02-01", "2009-02-28"},
        {"2008-03-12", 26, "2007-03-13", "2008-03-12"},
    };
    for (const auto &t : cases) {
        // today is passed in, so the result does not depend on the clock.
        const Range r = daterange::period(t.button, d(t.today));
        EXPECT_EQ(r, (Range{d(t.start), d(t.end)})) << t.today << " button " << t.button << ": " << show(r);
    }
}

// Pairs move back or forward by the unit: 0/1 a day, 2/3 a week, 4/5 to the whole neighbouring
// month, 6/7 a year (6 back), 8/9 a quarter (8 back) and 10/11 a half-year. Start and end move
// independently, so an unordered range stays unordered.
TEST(DateRangeRules, MoveButtons)
{
    const struct {
        const char *start;
        const char *end;
        int button;
        const char *newStart;
        const char *newEnd;
    } cases[] = {
        {"2009-03-01", "2009-03-01", 0, "2009-02-28", "2009-02-28"},
        {"2009-12-31", "2009-12-31", 1, "2010-01-01", "2010-01-01"},
        {"2009-03-12", "2009-03-14", 2, "2009-03-05", "2009-03-07"},
        {"2009-03-12", "2009-03-14", 3, "2009-03-19", "2009-03-21"},
        {"2009-03-15", "2009-03-20", 4, "2009-02-01", "2009-02-28"},
        {"2009-03-15", "2009-03-20", 5, "2009-04-01", "2009-04-30"},
        {"2009-03-12", "2009-03-31", 7, "2010-03-12", "2010-03-31"},
        {"2009-03-12", "2009-03-31", 6, "2008-03-12", "2008-03-31"},
        {"2009-01-01", "2009-03-31", 9, "2009-04-01", "2009-06-30"},
        {"2009-01-01", "2009-03-31", 8, "2008-10-01", "2008-12-31"},
        {"2009-07-01", "2009-12-31", 10, "2009-01-01", "2009-06-30"},
        {"2009-07-01", "2009-12-31", 11, "2010-01-01", "2010-06-30"},
        // start after end stays unordered
        {"2009-03-31", "2009-01-15", 4, "2009-02-01", "2008-12-31"},
        // a year move from February 29 lands on February 28
        {"2008-02-29", "2012-02-29", 7, "2009-02-28", "2013-02-28"},
        {"2008-02-29", "2012-02-29", 6, "2007-02-28", "2011-02-28"},
        {"2012-02-29", "2012-02-29", 1, "2012-03-01", "2012-03-01"},
    };
    for (const auto &t : cases) {
        // move returns an optional, which is empty when the result would leave the supported
        // years.
        const auto r = daterange::move(t.button, d(t.start), d(t.end));
        ASSERT_TRUE(r.has_value()) << t.start << " button " << t.button;
        EXPECT_EQ(*r, (Range{d(t.newStart), d(t.newEnd)})) << t.start << " button " << t.button << ": " << show(*r);
    }
    // Past the last year that counts as a date: refused.
    EXPECT_FALSE(daterange::move(1, d("9999-12-31"), d("9999-12-31")).has_value());
    // Moving a year back from 1000 would give year 999, which is refused like 9999 plus a day.
    EXPECT_FALSE(daterange::move(6, d("1000-03-01"), d("1000-03-01")).has_value());
}

// Validity needs zero-padded yyyy-MM-dd with dashes, a real calendar day and no surrounding
// spaces. Underscore-filled text is refused, and so is year 0999, while 9999-12-31 is accepted.
TEST(DateRangeRules, ValidDates)
{
    const struct {
        const char *text;
        bool valid;
    } cases[] = {
        {"2009-03-12", true},  {"2008-02-29", true},  {"2009-02-29", false}, {"2009-02-30", false},
        {"2009-13-01", false}, {"2009-00-10", false}, {"2009-3-1", false},   {"2009/03/01", false},
        {"____-__-__", false}, {"2009-0_-__", false}, {"", false},           {" 2009-03-12", false},
        {"0999-12-31", false}, {"9999-12-31", true},
    };
    for (const auto &t : cases)
        EXPECT_EQ(daterange::isValidDate(QString::fromLatin1(t.text)), t.valid) << t.text;
}

// Valid text is stepped by whole days across month and year ends. Invalid or partly filled text
// comes back unchanged, and empty text becomes today.
TEST(DateRangeRules, DayStep)
{
    const QDate today = d("2009-05-12");
    const struct {
        const char *field;
        int step;
        const char *result;
    } cases[] = {
        {"2009-12-31", 1, "2010-01-01"}, {"2009-03-01", -1, "2009-02-28"}, {"____-__-__", 1, "____-__-__"},
        {"2009-02-30", 1, "2009-02-30"}, {"2009-0_-1_", -1, "2009-0_-1_"}, {"", 1, "2009-05-12"},
    };
    for (const auto &t : cases)
        EXPECT_EQ(daterange::stepDay(QString::fromLatin1(t.field), t.step, today), QString::fromLatin1(t.result))
            << t.field;
}

// The quarter button is 16 to 19 and the half-year button 20 or 21, chosen by the month of the
// given date, so June 30 still gives 17 and 20.
TEST(DateRangeRules, BoldQuarterAndHalfYear)
{
    const struct {
        const char *today;
        int quarter;
        int half;
    } cases[] = {{"2009-01-01", 16, 20}, {"2009-05-20", 17, 20}, {"2009-06-30", 17, 20},
                 {"2009-07-01", 18, 21}, {"2009-10-05", 19, 21}, {"2009-12-31", 19, 21}};
    for (const auto &t : cases) {
        EXPECT_EQ(daterange::quarterButton(d(t.today)), t.quarter) << t.today;
        EXPECT_EQ(daterange::halfYearButton(d(t.today)), t.half) << t.today;
    }
}
