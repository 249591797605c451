/*
 * Table-driven tests for the entry helpers. FormatTelNo lays typed phone text out as dashed groups
 * and returns the part after the area code through its second argument. IDNo_Check and BizNo_Check
 * accept a number only when its length, its characters and its check digit all agree. Each case
 * puts its typed text in the failure message.
 */
#include "common/entryrules.h"
#include "support/qtext.h"

#include <gtest/gtest.h>

TEST(FormatTelNo, LaysOutNumbersAndTheirLocalPart)
{
    // Going by the cases, non-digits are dropped and "02" is a two-digit area code. Other leading
    // area codes take three digits. The last four digits form the final group and whatever lies
    // between is the middle. Eight digits or fewer carry no area code, so "01234567" splits four
    // and four.
    struct Case { const char *typed; const char *number; const char *local; };
    const Case cases[] = {
        {"0212345678", "02-1234-5678", "1234-5678"},
        {"021235678", "02-123-5678", "123-5678"},
        {"01012345678", "010-1234-5678", "1234-5678"},
        {"010-1234-5678", "010-1234-5678", "1234-5678"},
        {"0311235678", "031-123-5678", "123-5678"},
        {"(02)1234-5678", "02-1234-5678", "1234-5678"},
        {"02) 123 5678", "02-123-5678", "123-5678"},
        {"12345678", "1234-5678", "1234-5678"},
        {"01234567", "0123-4567", "0123-4567"}, // eight digits: no area code
        {"1235678", "123-5678", "123-5678"},
        {"02-12345", "02-1-2345", "1-2345"},
    };
    for (const Case &c : cases) {
        // Seeded with a marker so that a call which never writes the local part shows up in the
        // second check.
        QString local = q("untouched");
        EXPECT_EQ(FormatTelNo(q(c.typed), local), q(c.number)) << c.typed;
        EXPECT_EQ(local, q(c.local)) << c.typed;
    }
}

TEST(FormatTelNo, ShortOrDigitlessTextComesBackWithoutLocalPart)
{
    struct Case { const char *typed; const char *number; };
    // Text under six characters comes back as typed. Longer text loses its non-digits. When what
    // remains cannot be split into groups, those digits come back as they are and the local part
    // is not written.
    const Case cases[] = {
        {"12345", "12345"},   // five characters: unchanged
        {"1-2-3", "1-2-3"},
        {"abcdef", ""},       // six letters: no digits left
        {"tel 1234", "1234"}, // fewer than five digits remain
        {"021234", "021234"}, // "02" and no middle part
    };
    for (const Case &c : cases) {
        QString local = q("untouched");
        EXPECT_EQ(FormatTelNo(q(c.typed), local), q(c.number)) << c.typed;
        EXPECT_EQ(local, q("untouched")) << c.typed;
    }
}

TEST(IDNoCheck, CheckDigitOfResidentNumbers)
{
    struct Case { const char *typed; bool valid; };
    // Surrounding spaces and one dash are ignored, but any other character, or a digit count other
    // than thirteen, fails. The expected check digits fit 11 minus (sum mod 11), with 10 and 11
    // folded to 0 and 1. For example, a sum of 122 leaves 1, which gives 10, which folds to 0.
    const Case cases[] = {
        {"0000000000001", true}, // sum 0: check value 11 counts as 1
        {"000000-0000001", true},
        {" 000000-0000001 ", true},
        {"0000000000000", false},
        {"00000000000a1", false},
        {"00000000000001", false},
        {"000000000001", false},
        {"", false},
        {"0000000000016", true}, // sum 5: check 6
        {"0000000000017", false},
        {"800101-1234560", true}, // sum 122: check value 10 counts as 0
        {"800101-1234561", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IDNo_Check(q(c.typed)), c.valid) << c.typed;
}

TEST(BizNoCheck, CheckDigitOfBusinessNumbers)
{
    struct Case { const char *typed; bool valid; };
    // Dashes are dropped, but exactly ten digits are needed. The cases fit a check digit of (10
    // minus sum mod 10) mod 10, where the ninth digit's product also adds its tens digit. So 9 x 5
    // = 45 adds 4 + 5 = 9, and the check is 1. Taking 45 whole would call for 5 instead.
    const Case cases[] = {
        {"1234567891", true},
        {"123-45-67891", true},
        {"1234567890", false},
        {"0000000000", true},
        {"abcdefghij", false}, // letters are not digits, whatever the sum says
        {"12345a7891", false},
        {"123456789", false},
        {"12345678911", false},
        {"0000000090", false},
        {"0000000091", true}, // 9 x 5 = 45 enters as 4 + 5
        {"0000000095", false}, // ... not as 45
    };
    for (const Case &c : cases)
        EXPECT_EQ(BizNo_Check(q(c.typed)), c.valid) << c.typed;
}
