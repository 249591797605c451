/*
 * Tests datetext::readWrittenDate, which takes only a four-digit year followed by month and day
 * using a single kind of separator, and storedForm.
 */
#include "controls/date/datetext.h"

#include <gtest/gtest.h>

TEST(DateTextTest, ReadsOnlyWrittenOutPossibleDates)
{
    struct Case {
        const char *name;
        QString text;
        QDate date;
    };
    // Parts may have one or two digits, but mixed separators, no separators, a two-digit year or
    // any '_' give an invalid QDate.
    const Case cases[] = {
        {"stored form", "2004-01-05", QDate(2004, 1, 5)},
        {"slashes, short parts", "2004/1/5", QDate(2004, 1, 5)},
        {"dots", "2004.12.31", QDate(2004, 12, 31)},
        {"leap day", "2004-02-29", QDate(2004, 2, 29)},
        {"no leap day", "2003-02-29", QDate()},
        {"month 13", "2004-13-01", QDate()},
        {"day 0", "2004-01-00", QDate()},
        {"mixed separators", "2004-01/05", QDate()},
        {"digits only", "20040105", QDate()},
        {"two-digit year", "04-01-05", QDate()},
        {"mask left blank", "____-__-__", QDate()},
        {"half typed", "2004-01-0_", QDate()},
        {"empty", "", QDate()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(datetext::readWrittenDate(c.text), c.date);
    }
    EXPECT_EQ(datetext::storedForm(QDate(2004, 1, 5)), "2004-01-05");
}
