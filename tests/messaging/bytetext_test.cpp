/*
 * Checks the CP949 byte helpers: LenByte counts the bytes a text takes in CP949, LeftByte keeps
 * the longest head of at most n such bytes without ending inside a double-byte character, and
 * NumberOnly keeps only the ASCII digits. Each test runs a table of cases and reports the failing
 * input. LeftByte's heads are also checked against LenByte and against the encoder's own bytes, so
 * that the helpers and the encoder agree.
 */
#include "messaging/bytetext.h"

#include "platform/cp949.h"

#include <gtest/gtest.h>

using messaging::LeftByte;
using messaging::LenByte;
using messaging::NumberOnly;

// A Hangul syllable counts two bytes and an ASCII character one: "ab가c" is 1+1+2+1 = 5, and eight
// syllables make 16.
TEST(ByteText, LenByteCountsCp949Bytes)
{
    struct Case {
        QString text;
        int bytes;
    } cases[] = {
        {QString(), 0},
        {QStringLiteral("가나다라마바사아"), 16},
        {QString(80, QLatin1Char('a')), 80},
        {QStringLiteral("ab가c"), 5},
        {QStringLiteral("뷁똠햏"), 6}, // outside strict EUC-KR, still two bytes in CP949
        {QStringLiteral("\r\n"), 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LenByte(c.text), c.bytes) << c.text.toStdString();
}

TEST(ByteText, LeftByteNeverSplitsADoubleByteCharacter)
{
    // Ten syllables make 20 bytes. With n=11 the head is five syllables (10 bytes), because the
    // 11th byte would be the first half of the sixth syllable.
    const QString ten = QStringLiteral("가나다라마바사아자차");
    // The byte totals run 1, 3, 4, 6. So n=2 keeps only "a", n=3 adds "가", and n=5 stops before
    // "나", which would reach 6.
    const QString mixed = QStringLiteral("a가b나");
    struct Case {
        QString text;
        int n;
        QString expected;
    } cases[] = {
        {ten, 10, QStringLiteral("가나다라마")},
        {ten, 11, QStringLiteral("가나다라마")},
        {ten, 12, QStringLiteral("가나다라마바")},
        {ten, 20, ten},
        {ten, 1024, ten},
        {ten, 1, QString()},
        {ten, 0, QString()},
        {ten, -3, QString()},
        {mixed, 2, QStringLiteral("a")},
        {mixed, 3, QStringLiteral("a가")},
        {mixed, 4, QStringLiteral("a가b")},
        {mixed, 5, QStringLiteral("a가b")},
        {QString(), 5, QString()},
    };
    for (const Case &c : cases) {
        const QString got = LeftByte(c.text, c.n);
        EXPECT_EQ(got, c.expected) << c.text.toStdString() << " n=" << c.n;
        // std::max holds the bound at 0 for a negative n, where the head must be empty.
        EXPECT_LE(LenByte(got), std::max(c.n, 0));
        // The head's bytes are exactly the first bytes of the whole text's bytes.
        EXPECT_TRUE(platform::cp949::encode(c.text).startsWith(platform::cp949::encode(got)));
    }
}

TEST(ByteText, LeftByteCutsAPastedMessageToTheVoiceLimit)
{
    // 1023 ASCII bytes followed by Hangul: the 1024th byte would halve a syllable.
    const QString pasted = QString(1023, QLatin1Char('x')) + QStringLiteral("한글입니다");
    const QString cut = LeftByte(pasted, 1024);
    EXPECT_EQ(cut, QString(1023, QLatin1Char('x')));
    EXPECT_EQ(LenByte(cut), 1023);

    // 1022 ASCII bytes plus one syllable is exactly 1024, so this head reaches the limit and drops
    // only the second syllable.
    const QString even = QString(1022, QLatin1Char('x')) + QStringLiteral("한글");
    EXPECT_EQ(LenByte(LeftByte(even, 1024)), 1024);
}

// A character CP949 lacks never reaches the gateway (the send refuses the
// text), so it counts nothing, rather than the one byte of a '?'.
TEST(ByteText, ACharacterCp949LacksCountsNothing)
{
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const QString loneHalf = QString(QChar(0xD83D));
    // A character CP949 lacks adds 0 bytes and so joins the head before it. In "é가" with n=1 the
    // head is "é", because adding "가" would make 2 bytes. In "ß°" each sign is two bytes, so n=2
    // keeps only "ß".
    struct Case {
        const char *name;
        QString text;
        int bytes;
        int n;
        QString head; // LeftByte(text, n)
    } cases[] = {
        {"an emoji between letters", QStringLiteral("a") + emoji + QStringLiteral("b"), 2, 1,
         QStringLiteral("a") + emoji}, // the pair stays whole
        {"an accented letter", QStringLiteral("café"), 3, 3, QStringLiteral("café")},
        {"an accented letter before Hangul", QStringLiteral("é가"), 2, 1, QStringLiteral("é")},
        {"half a surrogate pair", QStringLiteral("a") + loneHalf, 1, 1, QStringLiteral("a") + loneHalf},
        {"a sign CP949 holds", QStringLiteral("ß°"), 4, 2, QStringLiteral("ß")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LenByte(c.text), c.bytes);
        EXPECT_EQ(LeftByte(c.text, c.n), c.head);
    }
}

TEST(ByteText, NumberOnlyKeepsDigitsInOrder)
{
    struct Case {
        QString text;
        QString expected;
    } cases[] = {
        {QStringLiteral("(02) 123-4567"), QStringLiteral("021234567")},
        {QStringLiteral(" 010-1234-5678 "), QStringLiteral("01012345678")},
        {QStringLiteral("홍길동"), QString()},
        {QString(), QString()},
        {QStringLiteral("１２3"), QStringLiteral("3")}, // full-width digits are not 0 to 9
    };
    for (const Case &c : cases)
        EXPECT_EQ(NumberOnly(c.text), c.expected) << c.text.toStdString();
}
