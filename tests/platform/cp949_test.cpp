#include "platform/cp949.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Cp949, EncodesTableOfCharacters)
{
    struct Case { QString text; QByteArray bytes; };
    const Case cases[] = {
        {QString(), QByteArray()},
        {QStringLiteral("abc 123"), QByteArrayLiteral("abc 123")},
        {QStringLiteral("가"), QByteArrayLiteral("\xB0\xA1")},
        {QStringLiteral("한글"), QByteArrayLiteral("\xC7\xD1\xB1\xDB")},
        // Outside EUC-KR but inside CP949: the reason we need CP949 at all.
        {QStringLiteral("똠"), QByteArrayLiteral("\x8C\x63")},
        {QStringLiteral("햏"), QByteArrayLiteral("\xC1\x64")},
        {QStringLiteral("뷁"), QByteArrayLiteral("\x94\xEE")},
        {QStringLiteral("A똠B"), QByteArrayLiteral("A\x8C\x63" "B")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(cp949::encode(c.text), c.bytes) << c.text.toStdString();
        EXPECT_EQ(cp949::decode(c.bytes), c.text) << c.text.toStdString();
        EXPECT_EQ(cp949::byteLength(c.text), c.bytes.size());
    }
}

TEST(Cp949, UnencodableCharactersBecomeQuestionMarks)
{
    EXPECT_EQ(cp949::encode(QStringLiteral("a€b")), QByteArrayLiteral("a\xA2\xE6" "b"));
    EXPECT_EQ(cp949::encode(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArrayLiteral("x?y"));
    EXPECT_EQ(cp949::encode(QString::fromUtf8("\xE0\xB8\x81")), QByteArrayLiteral("?")); // Thai
}

TEST(Cp949, InvalidBytesDecodeToReplacementAndGoOn)
{
    const QString s = cp949::decode(QByteArrayLiteral("a\xB0" "b\xFF"));
    EXPECT_TRUE(s.startsWith(u'a'));
    EXPECT_TRUE(s.contains(u'b') || s.contains(QChar::ReplacementCharacter));
    // A lead byte cut off at the end must not be lost silently.
    EXPECT_EQ(cp949::decode(QByteArrayLiteral("\xB0")), QString(QChar::ReplacementCharacter));
}

TEST(Cp949, CharWidth)
{
    EXPECT_EQ(cp949::charWidth(u'A'), 1);
    EXPECT_EQ(cp949::charWidth(QChar(0xAC00)), 2);
    EXPECT_EQ(cp949::charWidth(QChar(0x00B7)), 2); // middle dot is double-byte in CP949
}

// Byte-limited cuts add up charWidth and must land on what encode writes,
// also for a surrogate on its own (text cut in the middle of a pair).
TEST(Cp949, CharWidthIsWhatEncodeWritesForEveryCodeUnit)
{
    int mismatches = 0;
    for (int u = 0; u <= 0xFFFF; ++u) {
        const QChar c(static_cast<char16_t>(u));
        const qsizetype written = cp949::encode(QString(c)).size();
        if (cp949::charWidth(c) != written && ++mismatches <= 5)
            ADD_FAILURE() << std::hex << "U+" << u << ": width " << cp949::charWidth(c) << ", encoded " << written;
    }
    EXPECT_EQ(mismatches, 0);
}

// What a sender checks before text goes out: the first character the
// encoding lacks (what encode would write as '?'), and each character's
// bytes with 0 for such a one.
TEST(Cp949, FirstCharacterItLacks)
{
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    struct Case {
        const char *name;
        QString text;
        qsizetype first;
    } cases[] = {
        {"empty", QString(), -1},
        {"Hangul, letters, signs and a question mark", QStringLiteral("견적 a?€·뷁"), -1},
        {"an accented letter", QStringLiteral("café.txt"), 3},
        {"an emoji after Hangul", QStringLiteral("안녕") + emoji, 2},
        {"half a surrogate pair", QStringLiteral("a") + QChar(0xDE00), 1},
        {"Thai", QStringLiteral("ab") + QString::fromUtf8("\xE0\xB8\x81"), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cp949::firstUnheld(c.text), c.first);
        // Agrees with what encode does: only the lacking become '?'.
        const QByteArray encoded = cp949::encode(c.text);
        EXPECT_EQ(cp949::decode(encoded) == c.text, c.first < 0);
    }
}

TEST(Cp949, HeldWidthIsWhatEncodeWritesOrNothing)
{
    const QString text = QStringLiteral("a가") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("é€");
    struct Step {
        int width;
        qsizetype units;
    } expected[] = {{1, 1}, {2, 1}, {0, 2}, {0, 1}, {2, 1}};
    qsizetype i = 0;
    for (const Step &e : expected) {
        SCOPED_TRACE(i);
        qsizetype units = 0;
        EXPECT_EQ(cp949::heldWidthAt(text, i, &units), e.width);
        EXPECT_EQ(units, e.units);
        i += units;
    }
    EXPECT_EQ(i, text.size());
}
