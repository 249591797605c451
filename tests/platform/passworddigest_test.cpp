/*
 * Checks how stored passwords are read and made. A stored value is either a digest of the form
 * pbkdf2-sha256$rounds$salt$hash or an older plain value. isDigest tells the two apart. verify
 * hashes the password for a digest and compares a plain value as exact text. makeDigest makes a
 * new salted digest, and isEmptyPassword accepts empty text or a digest of the empty password. A
 * value that starts like a digest but is malformed counts as neither kind, so it matches no
 * password.
 */
#include "platform/passworddigest.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace platform::password;

namespace {

// Digests made independently (Python's hashlib.pbkdf2_hmac), so the program
// and the demo data agree on the format, the encoding and the arithmetic.
struct KnownDigest {
    // Read with fromUtf8, so the Korean entry reaches verify as the same characters it was hashed
    // from; stored is ASCII and read with fromLatin1.
    const char *plain; // UTF-8
    const char *stored;
};
// The test at 107 picks entries by index: entry 2 must stay the empty password and entry 0 a
// non-empty one. The last entry uses one round and is reused as the good value of the
// malformed-digest test.
const KnownDigest kKnown[] = {
    {"admin", "pbkdf2-sha256$120000$AAECAwQFBgcICQoLDA0ODw==$QPTZSEF5d5udkSAGJqItkvnw5yhEfU3/nK9itB9XP8Q="},
    {"비밀번호", "pbkdf2-sha256$120000$dmFkaWRlenUtdGVzdC0wMQ==$4D+P6WzLA5jQiIChx/MpJqmos/wJ3uvWF4mCy2lPkoA="},
    {"", "pbkdf2-sha256$120000$dmFkaWRlenUtdGVzdC0wMg==$FmTaXZJcQIwdxnt3B4KCgEpW1tfGrjT6GwvFg31XwSc="},
    {"pw", "pbkdf2-sha256$1$AAAAAAAAAAAAAAAAAAAAAA==$ww4SWtYWsvVgc6ynC/DAAJF37KXiVTJjocjejhxj1oQ="},
};

} // namespace

TEST(PasswordDigest, AcceptsIndependentlyMadeDigestsAndOnlyTheirPassword)
{
    // Each known digest must be recognised as a digest, accept exactly its own password, and
    // refuse both a password one character longer and its own stored text.
    for (const auto &k : kKnown) {
        const QString plain = QString::fromUtf8(k.plain);
        const QString stored = QString::fromLatin1(k.stored);
        SCOPED_TRACE(k.stored);
        EXPECT_TRUE(isDigest(stored));
        EXPECT_TRUE(verify(plain, stored));
        EXPECT_FALSE(verify(plain + QLatin1Char('x'), stored));
        // The stored text itself is no password.
        EXPECT_FALSE(verify(stored, stored));
    }
}

TEST(PasswordDigest, MadeDigestsAreSaltedAndVerify)
{
    // New digests always use 120000 rounds. Base64 of a 16-byte salt is 24 characters with two of
    // them padding (22 + "=="). A 32-byte SHA-256 hash is 44 characters with one padding (43 +
    // "=").
    const QRegularExpression form(QStringLiteral(
        "^pbkdf2-sha256\\$120000\\$([A-Za-z0-9+/]{22}==)\\$([A-Za-z0-9+/]{43}=)$"));
    // The inputs cover a null QString, ASCII, Korean with a blank, and a 64-character password.
    for (const QString &plain : {QString(), QStringLiteral("seoul1234"), QStringLiteral("똠햏뷁 비번"),
                                QString(64, QLatin1Char('z'))}) {
        SCOPED_TRACE(plain.toStdString());
        const QString a = makeDigest(plain);
        const QString b = makeDigest(plain);
        const auto m = form.match(a);
        ASSERT_TRUE(m.hasMatch()) << a.toStdString();
        EXPECT_EQ(QByteArray::fromBase64(m.captured(1).toLatin1()).size(), 16);
        // Both digests come from the same password, so they differ only if each call draws its own
        // salt.
        EXPECT_NE(a, b); // fresh salt each time
        EXPECT_TRUE(isDigest(a));
        EXPECT_TRUE(verify(plain, a));
        EXPECT_TRUE(verify(plain, b));
        EXPECT_FALSE(verify(plain + QStringLiteral("1"), a));
    }
}

// A stored value without the digest form is compared as exact text, so case and a trailing blank
// matter. "pbkdf2-sha256" without any '$' is still plain text.
TEST(PasswordDigest, PlainValuesFromOlderAccountsCompareAsText)
{
    struct Case {
        const char *plain;
        const char *stored;
        bool match;
    } cases[] = {
        {"abc", "abc", true},      {"abc", "ABC", false}, {"abc", "abc ", false},
        {"", "", true},            {"", "abc", false},    {"암호", "암호", true},
        {"pbkdf2-sha256", "pbkdf2-sha256", true}, // no '$': an ordinary password
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.plain) + " / " + c.stored);
        EXPECT_FALSE(isDigest(QString::fromUtf8(c.stored)));
        EXPECT_EQ(verify(QString::fromUtf8(c.plain), QString::fromUtf8(c.stored)), c.match);
    }
}

// Every bad value fails isDigest, yet it is not then compared as plain text: verify(stored,
// stored) stays false. The cases cover zero, negative, zero-padded, oversized and non-numeric
// rounds, an empty or non-base64 salt, lost padding, a short hash and a trailing '$'.
TEST(PasswordDigest, MalformedDigestMatchesNothingNotEvenItsOwnText)
{
    const char *good = "pbkdf2-sha256$1$AAAAAAAAAAAAAAAAAAAAAA==$ww4SWtYWsvVgc6ynC/DAAJF37KXiVTJjocjejhxj1oQ=";
    const char *bad[] = {
        "pbkdf2-sha256$",
        "pbkdf2-sha256$1$AAAAAAAAAAAAAAAAAAAAAA==",                                            // no hash
        "pbkdf2-sha256$0$AAAAAAAAAAAAAAAAAAAAAA==$ww4SWtYWsvVgc6ynC/DAAJF37KXiVTJjocjejhxj1oQ=", // no rounds
        "pbkdf2-sha256$-5$AAAAAAAAAAAAAAAAAAAAAA==$ww4SWtYWsvVgc6ynC/DAAJF37KXiVTJjocjejhxj1oQ=",
        "pbkdf2-sha256$01$AAAAAAAAAAAAAAAAAAAAAA==$ww4SWtYWsvVgc6ynC/DAAJF37KXiVTJjocjejhxj1oQ=",
        "pbkdf2-sha256$99999999$AAAAAAAAAAAAAAAAAAAAAA==$ww4SWtYWsvVgc6ynC/DAAJF37KXiVTJjocjejhxj1oQ=",
        "pbkdf2-sha256$x$AAAAAAAAAAAAAAAAAAAAAA==$ww4SWtYWsvVgc6ynC/DAAJF37KXiVTJjocjejhxj1oQ=",
        "pbkdf2-sha256$1$$ww4SWtYWsvVgc6ynC/DAAJF37KXiVTJjocjejhxj1oQ=",                         // no salt
        "pbkdf2-sha256$1$AA*AAAAAAAAAAAAAAAAAAA==$ww4SWtYWsvVgc6ynC/DAAJF37KXiVTJjocjejhxj1oQ=", // not base64
        "pbkdf2-sha256$1$AAAAAAAAAAAAAAAAAAAAAA$ww4SWtYWsvVgc6ynC/DAAJF37KXiVTJjocjejhxj1oQ=",   // padding lost
        "pbkdf2-sha256$1$AAAAAAAAAAAAAAAAAAAAAA==$ww4SWtYWsvVgc6ynC/DAAJF37KXiVTJjocjejhxj1o=",  // hash too short
        "pbkdf2-sha256$1$AAAAAAAAAAAAAAAAAAAAAA==$ww4SWtYWsvVgc6ynC/DAAJF37KXiVTJjocjejhxj1oQ=$",
    };
    // Checking that the intact value verifies first shows that each failure below comes only from
    // what was changed.
    ASSERT_TRUE(verify(QStringLiteral("pw"), QString::fromLatin1(good)));
    for (const char *b : bad) {
        const QString stored = QString::fromLatin1(b);
        SCOPED_TRACE(b);
        EXPECT_FALSE(isDigest(stored));
        EXPECT_FALSE(verify(QStringLiteral("pw"), stored));
        EXPECT_FALSE(verify(stored, stored));
        // A broken digest is not taken as the empty password either.
        EXPECT_FALSE(isEmptyPassword(stored));
    }
}

TEST(PasswordDigest, EmptyPasswordIsEmptyTextOrTheDigestOfNothing)
{
    EXPECT_TRUE(isEmptyPassword(QString()));
    EXPECT_TRUE(isEmptyPassword(makeDigest(QString())));
    EXPECT_TRUE(isEmptyPassword(QString::fromLatin1(kKnown[2].stored)));
    EXPECT_FALSE(isEmptyPassword(makeDigest(QStringLiteral(" "))));
    EXPECT_FALSE(isEmptyPassword(QString::fromLatin1(kKnown[0].stored)));
    EXPECT_FALSE(isEmptyPassword(QStringLiteral("admin"))); // an older plain password
}
