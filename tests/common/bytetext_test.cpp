#include "common/bytetext.h"

#include "platform/messagebox.h"
#include "support/qtext.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(ByteText, LenHCountsCp949Bytes)
{
    EXPECT_EQ(LenH(q("가a")), 3);
    EXPECT_EQ(LenH(QString()), 0);
    EXPECT_EQ(LenH(q("똠햏뷁")), 6); // CP949-only syllables are two bytes too
    EXPECT_EQ(LenH(q("a😀b")), 3);   // what CP949 cannot hold is one '?'
}

TEST(ByteText, LeftHNeverSplitsACharacter)
{
    struct Case { const char *text; int n; bool noPad; const char *expected; };
    const Case cases[] = {
        {"가나다", 3, false, "가 "},
        {"가나다", 3, true, "가"},
        {"가나다", 4, false, "가나"},
        {"가나다", 10, false, "가나다"},
        {"가나다", 0, false, ""},
        {"가나다", 1, false, " "},
        {"a가b", 2, false, "a "},
        {"a가b", 3, false, "a가"},
        {"abc", -2, false, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LeftH(q(c.text), c.n, c.noPad), q(c.expected)) << c.text << " " << c.n;
}

TEST(ByteText, RightHAndMidH)
{
    EXPECT_EQ(RightH(q("가나"), 3), q("나"));
    EXPECT_EQ(RightH(q("가나"), 4), q("가나"));
    EXPECT_EQ(RightH(q("가나"), 9), q("가나"));
    EXPECT_EQ(RightH(q("가나"), 0), QString());
    EXPECT_EQ(RightH(q("ab가"), 1), QString());

    struct Case { const char *text; int start; int n; const char *expected; };
    const Case cases[] = {
        {"a가b", 3, 2, "가"},  // starts on the second byte: the whole syllable
        {"a가b", 2, 0, "가b"}, // 0 bytes: to the end
        {"a가b", 5, 1, ""},    // beyond the text
        {"a가b", 1, 2, "a"},   // cut inside the syllable: left out, no blank
        {"a가b", 4, 1, "b"},
        {"가나다", 3, 4, "나다"},
        {"가나다", 2, 3, "가"},
        {"abc", 0, 2, "ab"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MidH(q(c.text), c.start, c.n), q(c.expected)) << c.text << " " << c.start << " " << c.n;
}

TEST(ByteText, PaddingToAByteWidth)
{
    struct Case { bool left; const char *text; int width; const char *fill; const char *expected; };
    const Case cases[] = {
        {true, "7", 4, "0", "0007"},
        {true, "12345", 4, "0", "1234"},  // a longer text keeps its start
        {true, "가나", 3, " ", "가 "},     // the cut syllable becomes a blank
        {true, "가나", 4, "", "가나"},     // exactly as wide: no fill needed
        {true, "가", 4, "-", "--가"},
        {false, "가", 5, " ", "가   "},
        {false, "ab", 5, "xy", "abxxx"}, // only the first fill character repeats
        {false, "가나다", 5, " ", "가나 "},
    };
    for (const Case &c : cases) {
        const QString got = c.left ? LPad(q(c.text), c.width, q(c.fill)) : rpad(q(c.text), c.width, q(c.fill));
        EXPECT_EQ(got, q(c.expected)) << c.text << " " << c.width;
    }
}

// Text cut in the middle of a surrogate pair keeps a surrogate on its own,
// which CP949 writes as one '?': every cut stays within its bytes and every
// pad is exactly as wide as asked, measured on the encoded text.
TEST(ByteText, LoneSurrogatesCountAsTheOneByteTheyAreWritten)
{
    const QChar high(char16_t(0xD83D)), low(char16_t(0xDE00));
    const struct {
        const char *name;
        QString text;
        int bytes;
    } cases[] = {
        {"lone low surrogate between syllables", q("가") + low + q("나"), 5},
        {"lone low surrogates only", QString(3, low), 3},
        {"lone low surrogate first", low + q("ab"), 3},
        {"lone high surrogate last", q("a가") + high, 4},
        {"pair and lone halves", QString(low) + high + low + high, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(LenH(c.text), c.bytes);
        for (int n = 0; n <= c.bytes + 1; ++n) {
            SCOPED_TRACE(n);
            EXPECT_LE(LenH(LeftH(c.text, n, true)), n);
            EXPECT_EQ(LenH(LeftH(c.text, n)), qMin(n, c.bytes));
            EXPECT_LE(LenH(RightH(c.text, n)), n);
            if (n > 0) { // 0 takes the rest
                EXPECT_LE(LenH(MidH(c.text, 2, n)), n);
            }
            EXPECT_EQ(LenH(LPad(c.text, n, q("*"))), n);
            EXPECT_EQ(LenH(rpad(c.text, n, q("*"))), n);
        }
    }
    EXPECT_EQ(LeftH(QString(3, low), 2), QString(2, low));
    EXPECT_EQ(LPad(q("가") + low, 5, q("*")), q("**가") + low);
}

TEST(ByteText, PaddingFailuresShowTheTrappedErrorAndGiveEmptyText)
{
    ScopedMessageRecorder rec;
    EXPECT_EQ(LPad(q("7"), 4, QString()), QString());
    EXPECT_EQ(rec->lastText(),
              q("Error 5 (Invalid procedure call or argument) in procedure LPad of Class Module CKoreanString"));
    EXPECT_EQ(rpad(q("7"), -1, q(" ")), QString());
    EXPECT_TRUE(rec->lastText().endsWith(q(") in procedure rpad of Class Module CKoreanString")));
    EXPECT_EQ(rpad(QString(32768, QLatin1Char('a')), 4, q(" ")), QString());
    EXPECT_TRUE(rec->lastText().startsWith(q("Error 6 (Overflow)")));
    EXPECT_EQ(rec->shown.size(), 3);
}

TEST(ByteText, ContainsStrIsExact)
{
    EXPECT_TRUE(ContainsStr(q("abc"), q("b")));
    EXPECT_FALSE(ContainsStr(q("abc"), q("B")));
    EXPECT_FALSE(ContainsStr(q("abc"), QString()));
    EXPECT_TRUE(ContainsStr(q("홍길동"), q("길")));
}
