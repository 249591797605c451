/*
 * Tests number formatting. GetDecFormat builds a pattern from the decimal places, the thousands
 * flag and whether zero shows as 0. FormatNum formats values through those patterns. Whole values
 * show without decimals, and halves round away from zero on the decimal digits.
 */
#include "common/numberformat.h"

#include <gtest/gtest.h>

TEST(GetDecFormat, PatternsByPlacesThousandsAndZero)
{
    struct Case { int places; bool thousands; bool zero; const char *pattern; };
    // In each case with decimals the pattern has a leading 0 whatever the zero flag says, and a
    // negative count of places acts as 0.
    const Case cases[] = {
        {0, true, false, "#,###"}, {0, true, true, "#,##0"}, {2, true, false, "#,##0.00"},
        {2, true, true, "#,##0.00"}, {0, false, false, "#"}, {0, false, true, "0"},
        {3, false, false, "0.000"}, {3, false, true, "0.000"}, {-1, false, false, "#"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetDecFormat(c.places, c.thousands, c.zero), QString::fromLatin1(c.pattern)) << c.places;
}

TEST(FormatNum, ValuesThroughThePatterns)
{
    struct Case { double value; int places; bool thousands; bool zero; const char *expected; };
    // A lone "#" or "#,###" pattern shows zero, and any value that rounds to zero, as an empty
    // string. By contrast, 0.6 rounds to 1 and shows.
    const Case cases[] = {
        {0, 0, true, false, ""},
        {0, 0, false, true, "0"},
        {0, 2, true, true, "0"},             // zero is whole: no decimals
        {1234567, 0, true, false, "1,234,567"},
        {-1234567, 0, true, false, "-1,234,567"},
        {1234567, 0, false, false, "1234567"},
        {12, 2, true, false, "12"},          // whole values never show decimals
        {12.5, 2, true, false, "12.50"},
        {1234.5, 2, true, false, "1,234.50"},
        {-0.5, 2, false, false, "-0.50"},
        {0.4, 0, false, false, ""},          // the lone "#" shows nothing
        {0.4, 0, true, false, ""},
        {0.4, 0, false, true, "0"},
        {0.6, 0, true, false, "1"},
        {2.5, 0, false, false, "3"},         // halves away from zero
        {-2.5, 0, false, false, "-3"},
        {1.005, 2, false, false, "1.01"},    // decimal digits, not the binary value
        {0.005, 2, false, false, "0.01"},
        {-0.001, 2, false, true, "0.00"},    // no minus in front of a zero
        {999.999, 2, true, false, "1,000.00"},
        {100, 0, true, false, "100"},
        {1000, 0, true, false, "1,000"},
        {1e15, 0, true, false, "1,000,000,000,000,000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatNum(c.value, c.places, c.thousands, c.zero), QString::fromLatin1(c.expected))
            << c.value << " " << c.places;
}
