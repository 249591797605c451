/*
 * Implements the CP949 byte-measured text helpers. A string is split into code-point pieces that
 * each know their byte width, and those pieces are walked so that cuts fall only between whole
 * characters. The two padding functions share one routine, which reports bad arguments through the
 * trapped-error box.
 */
#include "common/bytetext.h"

#include "platform/cp949.h"
#include "common/msgbox.h"

#include <QList>

namespace {

// One code point of the text and the bytes it takes in CP949.
struct Piece {
    qsizetype pos;
    qsizetype len;
    int width;
};

// Builds one piece per code point and keeps its QChar index, so join can turn piece ranges back
// into string ranges.
QList<Piece> pieces(const QString &s)
{
    QList<Piece> out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out.append({i, 2, 1}); // the codec writes it as one '?'
            ++i;
        } else {
            out.append({i, 1, platform::cp949::charWidth(c)});
        }
    }
    return out;
}

// Turns the half-open piece range [from, to) into the substring spanning it; for example, pieces 1
// to 3 of "a한b" give "한b".
QString join(const QString &s, const QList<Piece> &all, qsizetype from, qsizetype to)
{
    if (from >= to)
        return QString();
    const qsizetype begin = all.at(from).pos;
    const qsizetype end = all.at(to - 1).pos + all.at(to - 1).len;
    return s.mid(begin, end - begin);
}

// The errors the padding functions trap, with the runtime's numbers.
const TrappedError kInvalidCall{5, QStringLiteral("Invalid procedure call or argument")};
const TrappedError kOverflow{6, QStringLiteral("Overflow")};

QString pad(const QString &s, int iWidth, const QString &sFill, bool bLeft, const char *procedure)
{
    const int width = LenH(s);
    const TrappedError *fault = nullptr;
    // Overflow is checked first, so an over-long text fails even when the width and fill are
    // valid.
    if (width > 32767)
        fault = &kOverflow;
    else if (iWidth < 0 || (width < iWidth && sFill.isEmpty()))
        fault = &kInvalidCall;
    if (fault) {
        ShowTrappedError(*fault, QString::fromLatin1(procedure), QStringLiteral("Class Module CKoreanString"));
        return QString();
    }
    if (width > iWidth)
        return LeftH(s, iWidth, false);
    if (width == iWidth)
        return s; // nothing to fill, and the fill text may be empty
    // Only the first character of the fill is repeated; for example, LPad("ab", 5, "xy") gives
    // "xxxab".
    const QString fill(iWidth - width, sFill.at(0));
    return bLeft ? fill + s : s + fill;
}

} // namespace

int LenH(const QString &s)
{
    return static_cast<int>(platform::cp949::byteLength(s));
}

QString LeftH(const QString &s, int n, bool bNoPad)
{
    const QList<Piece> all = pieces(s);
    int taken = 0;
    qsizetype count = 0;
    while (count < all.size() && taken + all.at(count).width <= n)
        taken += all.at(count++).width;
    QString out = join(s, all, 0, count);
    // A trailing blank is added only when a character was dropped and a byte is still free; for
    // example, LeftH("a한", 2) gives "a ".
    if (count < all.size() && taken < n && !bNoPad)
        out += QLatin1Char(' ');
    return out;
}

QString RightH(const QString &s, int n)
{
    const QList<Piece> all = pieces(s);
    int taken = 0;
    qsizetype first = all.size();
    // Walks back from the end while the next character still fits, so RightH("한a", 2) stops before
    // 한 and returns "a".
    while (first > 0 && taken + all.at(first - 1).width <= n)
        taken += all.at(--first).width;
    return join(s, all, first, all.size());
}

QString MidH(const QString &s, int iStart, int n)
{
    const QList<Piece> all = pieces(s);
    const int start = qMax(iStart, 1);
    // Find the character that holds byte `start`; its first byte is where we begin.
    int byte = 1;
    qsizetype first = 0;
    // Skips the characters that end before byte start. With "한a" and start 2 nothing is skipped,
    // because 한 holds bytes 1 and 2.
    while (first < all.size() && byte + all.at(first).width <= start)
        byte += all.at(first++).width;
    if (first >= all.size())
        return QString();
    // A zero or negative count takes the rest of the text.
    if (n <= 0)
        return join(s, all, first, all.size());
    int taken = 0;
    qsizetype last = first;
    while (last < all.size() && taken + all.at(last).width <= n)
        taken += all.at(last++).width;
    return join(s, all, first, last);
}

QString LPad(const QString &s, int iWidth, const QString &sFill)
{
    return pad(s, iWidth, sFill, true, "LPad");
}

QString rpad(const QString &s, int iWidth, const QString &sFill)
{
    return pad(s, iWidth, sFill, false, "rpad");
}

bool ContainsStr(const QString &s, const QString &sFind)
{
    return !sFind.isEmpty() && s.contains(sFind, Qt::CaseSensitive);
}
