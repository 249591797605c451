/*
 * Converts between QString and CP949 bytes through iconv, with a shortcut for all-ASCII text both
 * ways. Encoding goes one character at a time through appendChar, so a character CP949 lacks
 * becomes one '?' instead of failing the text; decoding converts in runs and puts U+FFFD for each
 * bad byte. Each thread keeps its own converter pair, reset each time it is fetched, and the width
 * helpers measure with encode or appendChar so their counts match what encode writes.
 */
#include "platform/cp949.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace platform::cp949 {
namespace {

// iconv handles are not thread-safe; one pair per thread.
class Converter {
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert between CP949 and UTF-16");
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    iconv_t handle() const { return m_cd; }

private:
    iconv_t m_cd;
};

iconv_t toCp949()
{
    thread_local Converter c("CP949", "UTF-16LE");
    // Flushes any shift state left by an earlier conversion on this thread, so each text starts
    // clean.
    iconv(c.handle(), nullptr, nullptr, nullptr, nullptr);
    return c.handle();
}

iconv_t fromCp949()
{
    thread_local Converter c("UTF-16LE", "CP949");
    iconv(c.handle(), nullptr, nullptr, nullptr, nullptr);
    return c.handle();
}

bool isAscii(const char *p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
    return true;
}

// Appends the CP949 bytes of the character at text[i] (a surrogate pair is
// one character of two units, *units); false, appending nothing, when
// CP949 lacks it.
bool appendChar(iconv_t cd, const QString &text, qsizetype i, qsizetype *units, QByteArray &out)
{
    const char16_t u = text.at(i).unicode();
    *units = 1;
    if (u < 0x80) {
        out.append(static_cast<char>(u));
        return true;
    }
    // CP949 has nothing beyond the Basic Multilingual Plane, nor half a pair.
    if (QChar::isSurrogate(u)) {
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            *units = 2;
        return false;
    }
    char in[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    char buf[8];
    char *inp = in, *outp = buf;
    size_t inLeft = 2, outLeft = sizeof buf;
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1)) {
        // A failed conversion may leave state behind; resetting keeps the next character
        // unaffected.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        return false;
    }
    out.append(buf, static_cast<qsizetype>(outp - buf));
    return true;
}

} // namespace

QByteArray encode(const QString &text)
{
    QByteArray out;
    // At most two bytes per unit, so the common case needs no regrowth.
    out.reserve(text.size() * 2);
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) { ascii = false; break; }
    if (ascii)
        return text.toLatin1();

    iconv_t cd = toCp949();
    for (qsizetype i = 0; i < text.size();) {
        qsizetype units = 1;
        if (!appendChar(cd, text, i, &units, out))
            out.append('?');
        i += units;
    }
    return out;
}

QString decode(const char *bytes, qsizetype length)
{
    if (length <= 0)
        return {};
    if (isAscii(bytes, length))
        return QString::fromLatin1(bytes, length);

    iconv_t cd = fromCp949();
    // Each CP949 byte yields at most one UTF-16 unit of two bytes, so twice the length plus slack
    // holds a whole pass.
    std::vector<char> buf(static_cast<size_t>(length) * 2 + 4);
    QString out;
    out.reserve(length);
    const char *p = bytes;
    qsizetype left = length;
    while (left > 0) {
        char *inp = const_cast<char *>(p);
        size_t inLeft = static_cast<size_t>(left);
        char *outp = buf.data();
        size_t outLeft = buf.size();
        size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        out.append(QString::fromUtf16(reinterpret_cast<const char16_t *>(buf.data()),
                                      static_cast<qsizetype>((outp - buf.data()) / 2)));
        qsizetype consumed = static_cast<qsizetype>(inp - p);
        p += consumed;
        left -= consumed;
        // iconv stops before the bad or cut-off byte with the text before it already appended;
        // dropping exactly that byte lets the loop resume after it.
        if (r == static_cast<size_t>(-1) && left > 0) {
            // An invalid or cut-off byte: show it as U+FFFD and go on.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            out.append(QChar::ReplacementCharacter);
            ++p;
            --left;
        }
    }
    return out;
}

QString decode(const QByteArray &bytes)
{
    return decode(bytes.constData(), bytes.size());
}

int charWidth(QChar c)
{
    // A surrogate on its own is written as one '?', whichever half it is.
    if (c.unicode() < 0x80 || c.isSurrogate())
        return 1;
    // Other units are measured by encoding them alone: 2 for a character CP949 holds, 1 for one
    // written as '?'.
    return static_cast<int>(encode(QString(c)).size());
}

qsizetype byteLength(const QString &text)
{
    return encode(text).size();
}

int heldWidthAt(const QString &text, qsizetype i, qsizetype *units)
{
    QByteArray bytes;
    if (text.at(i).unicode() < 0x80) {
        *units = 1;
        return 1;
    }
    // The scratch bytes exist only to be counted; appendChar sets *units to 2 for a whole
    // surrogate pair.
    return appendChar(toCp949(), text, i, units, bytes) ? static_cast<int>(bytes.size()) : 0;
}

qsizetype firstUnheld(const QString &text)
{
    qsizetype units = 1;
    // Stepping by the reported units keeps each index on a character's start, never a pair's low
    // half.
    for (qsizetype i = 0; i < text.size(); i += units)
        if (heldWidthAt(text, i, &units) == 0)
            return i;
    return -1;
}

} // namespace platform::cp949
