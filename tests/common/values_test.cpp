/*
 * Tests NzNum, IfEmpty and the date and time stamp functions, with ScopedFixedClock pinning the
 * time so that every stamp is exact.
 */
#include "common/values.h"

#include "platform/clock.h"
#include "support/qtext.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(NzNum, NonPositiveOrEmptyGivesTheDefault)
{
    const QVariant def(1);
    // By these cases, text is judged by the number it starts with. Zero, negative, blank and
    // letter-led text give the default, while "3abc" and " 0.5" pass unchanged.
    for (const char *text : {"", "0", "-3", "abc", " ", "0.0", "-0.5x"})
        EXPECT_EQ(NzNum(q(text), def), def) << text;
    EXPECT_EQ(NzNum(QVariant(), def), def);
    EXPECT_EQ(NzNum(QVariant(0), def), def);

    // A positive value comes back as it was given, text stays text.
    EXPECT_EQ(NzNum(q("12"), def), QVariant(q("12")));
    EXPECT_EQ(NzNum(q("3abc"), def), QVariant(q("3abc")));
    EXPECT_EQ(NzNum(q(" 0.5"), def), QVariant(q(" 0.5")));
    EXPECT_EQ(NzNum(QVariant(7), def), QVariant(7));
}

TEST(IfEmpty, DefaultOnlyForEmptyText)
{
    EXPECT_EQ(IfEmpty(QString(), q("지사직원")), q("지사직원"));
    // A single blank is not empty, so it is kept.
    EXPECT_EQ(IfEmpty(q(" "), q("지사직원")), q(" "));
    EXPECT_EQ(IfEmpty(q("본점"), q("지사직원")), q("본점"));
}

TEST(Stamps, FollowTheFixedClock)
{
    clock::ScopedFixedClock fixed(QDateTime(QDate(2026, 3, 1), QTime(7, 5, 9)));
    EXPECT_EQ(GetNowStamp(), q("20260301 070509"));
    EXPECT_EQ(GetTimeStr(), q("07:05:09"));
    EXPECT_EQ(GetDateStr(0), q("2026-03-01"));
    // Day offsets count from the fixed date. Since 2026 is no leap year, one day before March 1 is
    // Feb 28, and sixty days back reach 2025-12-31.
    EXPECT_EQ(GetDateStr(-1), q("2026-02-28")); // across the month end
    EXPECT_EQ(GetDateStr(31), q("2026-04-01"));
    EXPECT_EQ(GetDateStr(-60), q("2025-12-31"));

    // A second fixed clock overrides the first while it is alive, here for a year-end rollover.
    clock::ScopedFixedClock evening(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
    EXPECT_EQ(GetNowStamp(), q("20241231 235959"));
    EXPECT_EQ(GetDateStr(1), q("2025-01-01"));
}
