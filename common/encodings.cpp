/*
 * Converts between base64 and single-byte text, and between text and a four-hex-digit form of
 * UTF-16 code units. Base64Encode refuses the whole text at the first non-ASCII character.
 * Base64Decode validates every character before decoding complete four-character groups into
 * characters with codes 0 to 255. StrToHexUni picks the byte order per code unit. HexUniToStr
 * reverses that, and uses isPlainAscii to settle groups that begin with "00", which two different
 * units can produce.
 */
#include "common/encodings.h"

namespace {

// The position of each character is its 6-bit value.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0..63 for the alphabet, 64 for "=", -1 for anything else.
int base64Value(QChar c)
{
    // The value 64 lets the decoder tell padding apart from data; -1 makes it refuse the whole
    // input.
    const char16_t u = c.unicode();
    if (u >= 'A' && u <= 'Z')
        return u - 'A';
    if (u >= 'a' && u <= 'z')
        return u - 'a' + 26;
    if (u >= '0' && u <= '9')
        return u - '0' + 52;
    if (u == '+')
        return 62;
    if (u == '/')
        return 63;
    if (u == '=')
        return 64;
    return -1;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// The ASCII characters a "00XY" group stands for; anything else in that
// form is a code unit with a zero low byte.
bool isPlainAscii(char16_t u)
{
    // The ambiguity comes from the writer's byte order: 'A' (U+0041) is written "0041", and so is
    // U+4100, whose low byte is zero. Only the characters listed here read back as ASCII.
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' ')
        return true;
    // Any other "00XY" group decodes as the unit XY00; for example "00AC" gives U+AC00.
    static const char16_t kMarks[] = u"-_=+\\|[]{}<>,./?~!@$#%^&*():;'\"";
    for (const char16_t *p = kMarks; *p; ++p)
        if (*p == u)
            return true;
    return false;
}

const char kHex[] = "0123456789ABCDEF";

void appendByte(QString &out, unsigned b)
{
    // Two uppercase hex digits, high nibble first; callers pass values up to 0xFF.
    out.append(QLatin1Char(kHex[(b >> 4) & 0xF]));
    out.append(QLatin1Char(kHex[b & 0xF]));
}

} // namespace

std::optional<QString> Base64Encode(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        // Refusing here means no partial output is ever returned.
        if (c.unicode() >= 0x80)
            return std::nullopt;
        bytes.append(static_cast<char>(c.unicode()));
    }
    QString out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    qsizetype i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes make 24 bits, taken as four 6-bit indices from bit 18 down; "Man" (0x4D616E)
        // gives "TWFu".
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16)
                           | (static_cast<unsigned char>(bytes[i + 1]) << 8)
                           | static_cast<unsigned char>(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6)
            out.append(QLatin1Char(kAlphabet[(v >> s) & 63]));
    }
    const qsizetype rest = bytes.size() - i;
    // One leftover byte gives two characters and "==", as "M" gives "TQ=="; two leftover bytes
    // give three characters and "=".
    if (rest == 1) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out.append(QLatin1Char(kAlphabet[(v >> 18) & 63]));
        out.append(QLatin1Char(kAlphabet[(v >> 12) & 63]));
        out.append(QStringLiteral("=="));
    } else if (rest == 2) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16)
                           | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out.append(QLatin1Char(kAlphabet[(v >> 18) & 63]));
        out.append(QLatin1Char(kAlphabet[(v >> 12) & 63]));
        out.append(QLatin1Char(kAlphabet[(v >> 6) & 63]));
        out.append(QLatin1Char('='));
    }
    return out;
}

std::optional<QString> Base64Decode(const QString &text)
{
    std::vector<int> values;
    values.reserve(static_cast<size_t>(text.size()));
    // The whole input is scanned before decoding, so a blank or line break anywhere refuses it.
    for (QChar c : text) {
        const int v = base64Value(c);
        if (v < 0)
            return std::nullopt;
        values.push_back(v);
    }
    QString out;
    out.reserve(text.size() / 4 * 3);
    // Trailing characters that make no complete group are checked above and
    // otherwise ignored; a padded group may stand before further groups.
    const size_t complete = values.size() / 4 * 4;
    for (size_t g = 0; g < complete; g += 4) {
        const int a = values[g], b = values[g + 1], c = values[g + 2], d = values[g + 3];
        // Padding in the first two places, or a third "=" followed by data, is refused: "ab=c"
        // fails, while "ab==" yields one byte.
        if (a == 64 || b == 64 || (c == 64 && d != 64))
            return std::nullopt;
        // Masking with 63 turns the padding value 64 into 0, so padding adds no bits.
        const unsigned v = (a << 18) | (b << 12) | ((c & 63) << 6) | (d & 63);
        out.append(QChar(static_cast<char16_t>((v >> 16) & 0xFF)));
        if (c != 64)
            out.append(QChar(static_cast<char16_t>((v >> 8) & 0xFF)));
        if (d != 64)
            out.append(QChar(static_cast<char16_t>(v & 0xFF)));
    }
    return out;
}

QString StrToHexUni(const QString &text)
{
    QString out;
    out.reserve(text.size() * 4);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Examples: U+000A gives "0A00", 'A' gives "0041", U+D55C gives "5CD5", and U+AC00 gives
        // "00AC".
        if (u < 0x10) {
            appendByte(out, u);
            out.append(QStringLiteral("00"));
        } else if (u < 0x100) {
            out.append(QStringLiteral("00"));
            appendByte(out, u);
        } else {
            appendByte(out, u & 0xFF);
            appendByte(out, u >> 8);
        }
    }
    return out;
}

QString HexUniToStr(const QString &hex)
{
    QString out;
    out.reserve(hex.size() / 4);
    // Only complete four-digit groups are read; a trailing partial group is dropped.
    for (qsizetype i = 0; i + 4 <= hex.size(); i += 4) {
        const QStringView group = QStringView(hex).mid(i, 4);
        // This test must come first; otherwise "0D0A" would read by the general rule as the single
        // unit U+0A0D.
        if (group == u"0D0A") {
            out.append(QStringLiteral("\r\n"));
            continue;
        }
        int d[4];
        bool ok = true;
        // The && stops at the first non-hex digit, and the whole group is then skipped.
        for (int k = 0; k < 4; ++k)
            ok = ok && (d[k] = hexDigit(group[k])) >= 0;
        if (!ok)
            continue;
        const unsigned first = (d[0] << 4) | d[1];
        const unsigned second = (d[2] << 4) | d[3];
        // A nonzero first byte means low byte first: "5CD5" gives 0x5C | 0xD5 << 8, which is
        // U+D55C, and "0A00" gives U+000A.
        if (first != 0) {
            out.append(QChar(static_cast<char16_t>(first | (second << 8))));
        } else if (isPlainAscii(static_cast<char16_t>(second))) {
            out.append(QChar(static_cast<char16_t>(second)));
        } else {
            out.append(QChar(static_cast<char16_t>(second << 8)));
        }
    }
    return out;
}
