/*
 * Checks the typed date and time normalisers against a clock fixed by clock::ScopedFixedClock,
 * with every message box caught by ScopedMessageRecorder. An accepted entry is rewritten in place
 * as yyyy-MM-dd or HH:mm. A refused one keeps its text and shows one information box under the
 * program title.
 */
#include "common/dateentry.h"

#include "platform/clock.h"
#include "platform/messagebox.h"
#include "support/qtext.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

QDateTime at(int y, int m, int d, int h = 10, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Tail of the date refusal message, which is '[' plus the typed text plus this.
const char *const kDateHelp =
    "]는 날짜형식이 아닙니다.             \r\n\r\n 가능한 형식은 아래와 같습니다.\r\n\r\n"
    "   * 2004-01-01\r\n   * 20040101\r\n   * 040101\r\n   * 0101\r\n"
    "   * 101 (※10월1일은 1001)\r\n   * 1 (당월의 일자지정시)";
} // namespace

// A day typed alone comes from the previous month when it is 25 or more and today falls in the
// month's first five days. On March 3 or 5, "28" and "25" fall in February; on March 6, "28" stays
// in March. Three digits are a one-digit month and a day, a six-digit date's year is 20yy, and
// '-', '/' or '.' may separate unpadded parts.
TEST(MyFormatDate, ShortFormsAgainstAFixedToday)
{
    struct Case { QDate today; const char *typed; const char *expected; };
    const Case cases[] = {
        {QDate(2026, 3, 3), "28", "2026-02-28"}, // early in the month: day 25+ is last month's
        {QDate(2026, 3, 6), "28", "2026-03-28"},
        {QDate(2026, 3, 3), "24", "2026-03-24"},
        {QDate(2026, 3, 5), "25", "2026-02-25"},
        {QDate(2026, 1, 2), "31", "2025-12-31"}, // January reaches back into December
        {QDate(2026, 3, 10), "7", "2026-03-07"},
        {QDate(2026, 3, 10), "07", "2026-03-07"},
        {QDate(2026, 3, 10), "101", "2026-01-01"},
        {QDate(2026, 3, 10), "0101", "2026-01-01"},
        {QDate(2026, 3, 10), "1001", "2026-10-01"},
        {QDate(2026, 3, 10), "1231", "2026-12-31"},
        {QDate(2026, 3, 10), "040101", "2004-01-01"},
        {QDate(2026, 3, 10), "20040101", "2004-01-01"},
        {QDate(2026, 3, 10), "2004-01-01", "2004-01-01"},
        {QDate(2026, 3, 10), "2004/1/1", "2004-01-01"},
        {QDate(2026, 3, 10), "2004.1.1", "2004-01-01"},
    };
    ScopedMessageRecorder rec;
    for (const Case &c : cases) {
        // The clock is fixed anew for each case because each case has its own today.
        clock::ScopedFixedClock fixed(QDateTime(c.today, QTime(9, 0)));
        QString text = q(c.typed);
        EXPECT_TRUE(MyFormatDate(text)) << c.typed;
        EXPECT_EQ(text, q(c.expected)) << c.typed;
    }
    EXPECT_TRUE(rec->shown.isEmpty());
}

// Impossible dates such as February 30, day 0 or 32, and month 13 are refused, as are five digits
// and trailing characters.
TEST(MyFormatDate, RefusalListsTheFormsAndKeepsTheText)
{
    const char *const refused[] = {"0230", "0", "32", "1332", "abc", "2004-13-01", "12345", "20040230", "2004-1-1x"};
    clock::ScopedFixedClock fixed(at(2026, 3, 10));
    for (const char *typed : refused) {
        ScopedMessageRecorder rec;
        QString text = q(typed);
        EXPECT_FALSE(MyFormatDate(text)) << typed;
        EXPECT_EQ(text, q(typed));
        ASSERT_EQ(rec->shown.size(), 1) << typed;
        EXPECT_EQ(rec->shown[0].text, q("[") + q(typed) + q(kDateHelp));
        EXPECT_EQ(rec->shown[0].icon, MsgIcon::Information);
        EXPECT_EQ(rec->shown[0].title, q("Vadidezu"));
    }
}

// One or two digits are the hour, three are one hour digit and two minute digits, and four are
// HHMM. Empty text, six digits and a seconds part fail without a box. The other refusals quote the
// text as split into hour and minute, so "975" is shown as 09:75.
TEST(MyFormatTime, ShortFormsAndRefusals)
{
    struct Case { const char *typed; const char *expected; };
    const Case accepted[] = {
        {"7", "07:00"}, {"9", "09:00"}, {"23", "23:00"}, {"105", "01:05"},
        {"0105", "01:05"}, {"1425", "14:25"}, {"14:25", "14:25"}, {"14.25", "14:25"}, {"00:00", "00:00"},
    };
    ScopedMessageRecorder rec;
    for (const Case &c : accepted) {
        QString text = q(c.typed);
        EXPECT_TRUE(MyFormatTime(text)) << c.typed;
        EXPECT_EQ(text, q(c.expected));
    }
    EXPECT_TRUE(rec->shown.isEmpty());

    for (const char *silent : {"", "142500", "14:25:00"}) {
        QString text = q(silent);
        EXPECT_FALSE(MyFormatTime(text));
        EXPECT_EQ(text, q(silent));
    }
    EXPECT_TRUE(rec->shown.isEmpty());

    const Case refused[] = {{"2460", "24:60"}, {"24", "24:00"}, {"975", "09:75"}, {"ab", "ab:00"}, {"1a:2b", "1a:2b"}};
    for (const Case &c : refused) {
        QString text = q(c.typed);
        EXPECT_FALSE(MyFormatTime(text)) << c.typed;
        EXPECT_EQ(text, q(c.typed));
        EXPECT_EQ(rec->lastText(), q("[") + q(c.expected)
                                       + q("]는 시간형식이 아닙니다.\r\n시:분 방식으로 입력하세요.\r\n"
                                           "예) 14:25 또는 1425\r\n     01:05 또는 0105 또는 105"));
        EXPECT_EQ(rec->shown.last().icon, MsgIcon::Information);
        EXPECT_EQ(rec->shown.last().title, q("Vadidezu"));
    }
}

TEST(GetWeekdayName, KoreanNamesLongAndShort)
{
    // December 14, 2026 is a Monday and December 20 a Sunday; the short form is the long form's
    // first syllable.
    EXPECT_EQ(GetWeekdayName(QDate(2026, 12, 14)), q("월요일"));
    EXPECT_EQ(GetWeekdayName(QDate(2026, 12, 14), true), q("월"));
    EXPECT_EQ(GetWeekdayName(QDate(2026, 12, 20), true), q("일"));
}
