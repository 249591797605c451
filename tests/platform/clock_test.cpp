/*
 * Checks that a fixed clock holds its time within its scope and real time returns after it.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

TEST(Clock, FixedForAScopeThenRealAgain)
{
    {
        platform::clock::ScopedFixedClock fixed(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
        EXPECT_EQ(platform::clock::today(), QDate(2024, 2, 29));
    }
    EXPECT_LE(qAbs(platform::clock::now().secsTo(QDateTime::currentDateTime())), 2);
}
