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
    return static_cast<int>(platform::cp949::byteLength(text));
}

QString LeftByte(const QString &text, int n)
{
    if (n <= 0)
        return {};
    qsizetype used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // A surrogate pair is one character that CP949 writes as a single '?'.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const int width = pair ? 1 : platform::cp949::charWidth(text[i]);
        if (used + width > n)
            break;
        used += width;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

} // namespace messaging
