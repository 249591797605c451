#include "records/customercode.h"

#include "common/appstate.h"
#include "common/bytetext.h"
#include "database/modmysqlfunc.h"
#include "platform/clock.h"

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
    QString digits = sStored;
    while (digits.size() > kCardDigits && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    digits = digits.rightJustified(kCardDigits, QLatin1Char('0'));
    const int head = static_cast<int>(digits.size()) - 12;
    return digits.left(head) + QLatin1Char('-') + digits.mid(head, 4) + QLatin1Char('-') + digits.mid(head + 4, 4)
           + QLatin1Char('-') + digits.mid(head + 8, 4);
}

bool IsMember(const QString &sHid)
{
    return !sHid.trimmed().isEmpty();
}
