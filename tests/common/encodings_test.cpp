/*
 * Checks the base64 and hex codecs. Base64Encode and Base64Decode return an empty optional on
 * failure. StrToHexUni writes each UTF-16 unit as four hex digits, and HexUniToStr has to guess
 * each group's byte order when reading it back.
 */
#include "common/encodings.h"

#include <gtest/gtest.h>

namespace {

struct Base64Case {
    const char *plain;
    const char *encoded;
};

} // namespace

// Each three bytes become four characters. A last group of one or two bytes ends with two or one
// '=', and tab, CR and LF encode like any other byte.
TEST(Base64Test, RoundTripsAndPadding)
{
    const Base64Case cases[] = {
        {"", ""},
        {"A", "QQ=="},
        {"AB", "QUI="},
        {"ABC", "QUJD"},
        {"pass;word!", "cGFzczt3b3JkIQ=="},
        {"vdz\tpw\r\n", "dmR6CXB3DQo="},
    };
    for (const auto &c : cases) {
        const QString plain = QString::fromLatin1(c.plain);
        const auto enc = Base64Encode(plain);
        ASSERT_TRUE(enc.has_value()) << c.plain;
        EXPECT_EQ(*enc, QString::fromLatin1(c.encoded)) << c.plain;
        const auto dec = Base64Decode(QString::fromLatin1(c.encoded));
        ASSERT_TRUE(dec.has_value()) << c.encoded;
        EXPECT_EQ(*dec, plain) << c.encoded;
    }
}

// Text with Korean syllables fails to encode. Decoding fails on blanks, line breaks, characters
// outside the alphabet, '=' before a group's end, and non-Latin-1 text.
TEST(Base64Test, FailuresGoToTheCaller)
{
    EXPECT_FALSE(Base64Encode(QStringLiteral("비밀번호")).has_value());
    EXPECT_FALSE(Base64Encode(QStringLiteral("abc가")).has_value());
    const char *bad[] = {"QU JD", "QUJD\r\n", "QUJD*", "Q=JD", "=QJD", "QU=D"};
    for (const char *b : bad)
        EXPECT_FALSE(Base64Decode(QString::fromLatin1(b)).has_value()) << b;
    EXPECT_FALSE(Base64Decode(QStringLiteral("QUJD가")).has_value());
}

TEST(Base64Test, GroupsAfterPaddingAndTrailingCharacters)
{
    // A padded group may stand before other groups; an incomplete tail is ignored.
    EXPECT_EQ(Base64Decode(QStringLiteral("QQ==QUJD")), QStringLiteral("AABC"));
    EXPECT_EQ(Base64Decode(QStringLiteral("QUJDRE")), QStringLiteral("ABC"));
    // High bytes come back as their Latin-1 character.
    EXPECT_EQ(Base64Decode(QStringLiteral("/w==")), QString(QChar(0xFF)));
}

// 'A', ';' and '1' are written high byte first, giving 0041. Tab, CR, LF and the other units shown
// go low byte first: U+AC00 is 00AC and U+0100 is 0001.
TEST(HexUniTest, WritesPerUnitByteOrder)
{
    EXPECT_EQ(StrToHexUni(QStringLiteral("A;1")), QStringLiteral("0041003B0031"));
    EXPECT_EQ(StrToHexUni(QStringLiteral("\r\n")), QStringLiteral("0D000A00"));
    EXPECT_EQ(StrToHexUni(QStringLiteral("\t")), QStringLiteral("0900"));
    EXPECT_EQ(StrToHexUni(QStringLiteral("가한")), QStringLiteral("00AC5CD5"));
    EXPECT_EQ(StrToHexUni(QString(QChar(0x0100))), QStringLiteral("0001"));
    EXPECT_EQ(StrToHexUni(QString()), QString());
}

// A group naming printable ASCII, or in upper case only a line break, is read as that; any other
// group is read low byte first. That is why 0060 comes back as U+6000 and U+4E00 does not survive.
TEST(HexUniTest, ReadsAmbiguousGroups)
{
    struct {
        const char *hex;
        QString text;
    } cases[] = {
        {"0041", QStringLiteral("A")},
        {"4100", QStringLiteral("A")},
        {"00AC", QStringLiteral("가")},
        {"00ac", QStringLiteral("가")},
        {"0D0A", QStringLiteral("\r\n")},
        {"0d0a", QString(QChar(0x0A0D))}, // the line break is known in upper case only
        {"0060", QString(QChar(0x6000))}, // the backquote is not an ASCII group
        {"004E", QStringLiteral("N")},    // U+4E00 is written this way and cannot come back
        {"0001", QString(QChar(0x0100))},
        {"00410", QStringLiteral("A")},    // partial group skipped
        {"00G10041", QStringLiteral("A")}, // non-hex group skipped
    };
    for (const auto &c : cases)
        EXPECT_EQ(HexUniToStr(QString::fromLatin1(c.hex)), c.text) << c.hex;
}

// Runs the SQL punctuation, control units 0 to 15 and Korean text through both directions; the
// writer and reader agree on all of them.
TEST(HexUniTest, RoundTripOfTheRepertoire)
{
    QString text = QStringLiteral("SELECT * FROM t WHERE a = '값' AND b <> \"x\" -- _=+\\|[]{}<>,./?~!@$#%^&*():;");
    for (char16_t u = 0; u < 0x10; ++u)
        text.append(QChar(u));
    text.append(QStringLiteral("똠햏뷁 가나다 한글"));
    EXPECT_EQ(HexUniToStr(StrToHexUni(text)), text);
}
