#include "records/customercode.h"

#include "common/appstate.h"
#include "common/bytetext.h"
#include "database/modmysqlfunc.h"
#include "platform/clock.h"

#include <algorithm>

namespace {

constexpr int kCustCodeLen = 20;
constexpr int kCardDigits = 16;

// Last four characters of an organisation code, "0"-padded to four bytes.
QString officePart(const QString &sMCode)
{
    return LPad(sMCode.trimmed().right(4), 4, QStringLiteral("0"));
}

bool allDigits(const QString &s)
{
    for (const QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

QString CustCodePrefix()
{
    return platform::clock::today().toString(QStringLiteral("yyyyMMdd")) + officePart(g_sLOfficeMCode)
           + officePart(g_sOfficeMCode);
}

QString NewCustCode()
{
    return GetNextCode(QStringLiteral("t_customer"), QStringLiteral("mcode"), kCustCodeLen, CustCodePrefix());
}

QString CardIdStored(const QString &sTyped)
{
    QString s = sTyped;
    return s.remove(QLatin1Char('-'));
}

QString CardIdShown(const QString &sStored)
{
    if (sStored.isEmpty() || !allDigits(sStored))
        return sStored;
    // Laid out as a number: leading zeros beyond the 16 places drop away.
    qsizetype first = 0;
    while (sStored.size() - first > kCardDigits && sStored.at(first) == QLatin1Char('0'))
        ++first;
    const qsizetype digits = sStored.size() - first;
    const qsizetype width = std::max<qsizetype>(digits, kCardDigits);
    const qsizetype head = width - 12; // the first group takes what is beyond 12
    // Built in place: the list shows this for every customer.
    QString out(width + 3, Qt::Uninitialized);
    QChar *o = out.data();
    for (qsizetype i = 0, from = first; i < width; ++i) {
        if (i == head || i == head + 4 || i == head + 8)
            *o++ = QLatin1Char('-');
        *o++ = i < width - digits ? QLatin1Char('0') : sStored.at(from++);
    }
    return out;
}

bool IsMember(const QString &sHid)
{
    return !sHid.trimmed().isEmpty();
}
