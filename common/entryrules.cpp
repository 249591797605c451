#include "common/entryrules.h"

namespace {

bool allDigits(const QString &s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString digitsOf(const QString &s)
{
    QString out;
    for (QChar c : s)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

// Dashes out, then the blanks around what is left (the blanks a trim removes).
QString stripped(const QString &s)
{
    QString t = s;
    t.remove(QLatin1Char('-'));
    qsizetype b = 0, e = t.size();
    while (b < e && t.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && t.at(e - 1) == QLatin1Char(' '))
        --e;
    return t.mid(b, e - b);
}

int digit(const QString &s, qsizetype i)
{
    return s.at(i).unicode() - '0';
}

} // namespace

QString FormatTelNo(const QString &sTelNo, QString &sLocal)
{
    if (sTelNo.size() <= 5)
        return sTelNo;
    const QString digits = allDigits(sTelNo) ? sTelNo : digitsOf(sTelNo);
    if (digits.size() < 5)
        return digits;

    qsizetype area = 0;
    if (digits.startsWith(QLatin1String("02")))
        area = 2;
    else if (digits.size() > 8 && digits.startsWith(QLatin1Char('0')))
        area = 3;

    const qsizetype n = digits.size();
    if (area == 0) {
        const QString out = digits.left(n - 4) + QLatin1Char('-') + digits.right(4);
        sLocal = out;
        return out;
    }
    // "02" with five or six digits leaves nothing between the area code and
    // the last four: no sensible layout, so the digits stay as they are.
    if (n - area - 4 < 1)
        return digits;
    const QString local = digits.mid(area, n - area - 4) + QLatin1Char('-') + digits.right(4);
    sLocal = local;
    return digits.left(area) + QLatin1Char('-') + local;
}

QString FormatTelNo(const QString &sTelNo)
{
    QString unused;
    return FormatTelNo(sTelNo, unused);
}

bool IDNo_Check(const QString &sIDNo)
{
    const QString s = stripped(sIDNo);
    if (s.size() != 13 || !allDigits(s))
        return false;
    static const int weights[12] = {2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5};
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += digit(s, i) * weights[i];
    int check = 11 - sum % 11;
    if (check == 10)
        check = 0;
    else if (check == 11)
        check = 1;
    return digit(s, 12) == check;
}

bool BizNo_Check(const QString &sBizNo)
{
    const QString s = stripped(sBizNo);
    // Letters would count as zeros in the sum and pass; a number has digits only.
    if (s.size() != 10 || !allDigits(s))
        return false;
    static const int weights[8] = {1, 3, 7, 1, 3, 7, 1, 3};
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += digit(s, i) * weights[i];
    const int ninth = digit(s, 8) * 5;
    sum += ninth / 10 + ninth % 10 + digit(s, 9);
    return sum % 10 == 0;
}
