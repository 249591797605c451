/*
 * Checks the customer code helpers against a test database. It covers the code prefix built from
 * the day and the two office-code globals, the four-digit serial that NewCustCode finds from
 * existing mcode values, the stored and shown card forms, and the member test on hid. The
 * fixture's box recorder shows whether any message appeared.
 */
#include "records/customercode.h"

#include "customertestsupport.h"

// Codes are 20 characters: date, branch part, store part, 4-digit serial.
class CustomerCodeTest : public CustomerDbTest {};

// Each office code is trimmed, then its last four characters are kept and left-padded with zeros.
// For example, "1" gives "0001", " 12 " gives "0012" and "123456789" gives "6789".
TEST_F(CustomerCodeTest, PrefixTakesTheLastFourOfEachOfficeCode)
{
    struct Case {
        const char *name;
        QString lofficeMCode, officeMCode, prefix;
    } cases[] = {
        {"six-character codes", "000001", "010003", "2009031200010003"},
        {"short branch code", "1", "000123", "2009031200010123"},
        {"blanks trimmed first", " 12 ", "  7777  ", "2009031200127777"},
        {"empty codes give 0000", "", "", "2009031200000000"},
        {"long codes keep the last four", "ABCDEFGH", "123456789", "20090312EFGH6789"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_sLOfficeMCode = c.lofficeMCode;
        g_sOfficeMCode = c.officeMCode;
        EXPECT_EQ(CustCodePrefix(), c.prefix);
    }
}

// The serial is one more than the greatest four-digit ending among today's codes for this branch
// and store pair. So stored endings 0001 and 0009 give 0010, not a count. Other days, other pairs
// and letter endings are ignored, so those cases start at 0001.
TEST_F(CustomerCodeTest, SerialRunsPerDayAndPair)
{
    struct Case {
        const char *name;
        QByteArray stored; // mcode values already in the table
        QString next;
    } cases[] = {
        {"first of the day", "", "20090312000100030001"},
        {"earlier days do not count", "'20090311000100030007'", "20090312000100030001"},
        {"after the greatest of the day", "'20090312000100030001'),('20090312000100030009'", "20090312000100030010"},
        {"a typed code with the prefix counts", "'20090312000100030042'", "20090312000100030043"},
        {"another store's pair is apart", "'20090312000100040005'", "20090312000100030001"},
        {"letters at the end are not a serial", "'2009031200010003ABCD'", "20090312000100030001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rows with code 1 or lower stay, so only the seeded values can shape the serial.
        ASSERT_TRUE(db.exec("DELETE FROM t_customer WHERE code > 1"));
        if (!c.stored.isEmpty()) {
            // stored may hold several quoted values already joined with "),(", so one INSERT adds
            // them all.
            ASSERT_TRUE(db.exec("INSERT INTO t_customer (mcode) VALUES (" + c.stored + ")"));
        }
        EXPECT_EQ(NewCustCode(), c.next);
    }
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

// Once 9999 is taken, NewCustCode shows exactly one box and returns an empty string, which callers
// have to handle.
TEST_F(CustomerCodeTest, UsedUpSeriesGivesEmptyCodeAfterItsBox)
{
    ASSERT_TRUE(db.exec("INSERT INTO t_customer (mcode) VALUES ('20090312000100039999')"));
    EXPECT_EQ(NewCustCode(), QString());
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->lastText(), q("해당 순번이 최대값을 넘어 자동으로 값을 구할 수가 없습니다."));
}

// CardIdStored removes each '-' and nothing else, so blanks and letters survive.
TEST(CustomerCardId, StoredFormDropsEveryDash)
{
    struct Case {
        const char *name;
        QString typed, stored;
    } cases[] = {
        {"grouped card", "1234-5678-1234-5678", "1234567812345678"},
        {"odd dashes", "-12--3-", "123"},
        {"letters kept", "AB-12 x", "AB12 x"},
        {"empty", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CardIdStored(c.typed), c.stored);
    }
}

// Only all-ASCII-digit text is rewritten. It is zero-padded to sixteen digits and grouped in fours
// from the right, and any digits past sixteen widen the first group. Any other text comes back
// untouched.
TEST(CustomerCardId, ShownFormGroupsDigitsOnly)
{
    struct Case {
        const char *name;
        QString stored, shown;
    } cases[] = {
        {"sixteen digits", "1234567812345678", "1234-5678-1234-5678"},
        {"short number padded", "12345", "0000-0000-0001-2345"},
        {"zero", "0", "0000-0000-0000-0000"},
        {"beyond sixteen widens the first group", "123456781234567890", "123456-7812-3456-7890"},
        {"twenty digits, as many as the column holds", "12345678901234567890", "12345678-9012-3456-7890"},
        {"leading zeros beyond sixteen drop", "0001234567812345678", "1234-5678-1234-5678"},
        {"empty stays empty", "", ""},
        {"letters unchanged", "12AB34", "12AB34"},
        {"dashes unchanged", "1234-5678", "1234-5678"},
        {"blank inside unchanged", "12 34", "12 34"},
        {"non-ASCII digits unchanged", q("１２３"), q("１２３")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CardIdShown(c.stored), c.shown);
    }
}

// Any non-blank character in hid makes a member, so " 0 " counts.
TEST(CustomerMember, HidWithTextMakesAMember)
{
    EXPECT_FALSE(IsMember(QString()));
    EXPECT_FALSE(IsMember(QStringLiteral("   ")));
    EXPECT_TRUE(IsMember(QStringLiteral("x")));
    EXPECT_TRUE(IsMember(QStringLiteral(" 0 ")));
}
