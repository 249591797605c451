/*
 * Counts and cuts text by its CP949 width, one character at a time, using heldWidthAt for the
 * character's byte width and the UTF-16 units it takes.
 */
#include "messaging/bytetext.h"

#include "platform/cp949.h"

namespace messaging {

QString NumberOnly(const QString &text)
{
    QString digits;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    return digits;
}

int LenByte(const QString &text)
{
    int bytes = 0;
    qsizetype units = 1;
    for (qsizetype i = 0; i < text.size(); i += units)
        bytes += platform::cp949::heldWidthAt(text, i, &units);
    return bytes;
}

QString LeftByte(const QString &text, int n)
{
    if (n <= 0)
        return {};
    qsizetype used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype units = 1;
        const int width = platform::cp949::heldWidthAt(text, i, &units);
        // Stops before a character that would overflow: with n = 3 and "가가" the second syllable
        // would make 4, so only "가" is kept.
        if (used + width > n)
            break;
        used += width;
        i += units;
    }
    return text.left(i);
}

} // namespace messaging
