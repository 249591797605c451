/*
 * Reads and writes the caller-ID keys in the settings store, turning each stored text into the
 * number at its start. The port texts fall back to fixed defaults only when their key is missing,
 * which storedPortText tells apart from a stored empty value.
 */
#include "callerid/seeidsettings.h"

#include "common/values.h"
#include "platform/settingsstore.h"

#include <cmath>
#include <limits>

namespace callerid {

const QString SeeIDSettings::kApp = QStringLiteral("Vadidezu");
const QString SeeIDSettings::kSection = QStringLiteral("환경설정");
const QString SeeIDSettings::kTypeKey = QStringLiteral("SeeIDType");

QString SeeIDSettings::portKey(int unit)
{
    return unit == 0 ? QStringLiteral("OpenSeeIDPort1") : QStringLiteral("OpenSeeIDPort2");
}

int SeeIDSettings::leadingInteger(const QString &text)
{
    // trunc cuts toward zero, so "-3.7" gives -3; NaN, infinity and anything outside int become 0.
    const double value = std::trunc(LeadingNumber(text));
    if (!std::isfinite(value) || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return 0;
    return int(value);
}

std::optional<QString> SeeIDSettings::storedPortText(int unit)
{
    if (!platform::settings::contains(kApp, kSection, portKey(unit)))
        return std::nullopt;
    return platform::settings::get(kApp, kSection, portKey(unit));
}

QString SeeIDSettings::portText(int unit)
{
    return storedPortText(unit).value_or(unit == 0 ? QStringLiteral("1") : QStringLiteral("0"));
}

int SeeIDSettings::portNumber(int unit)
{
    return leadingInteger(portText(unit));
}

qint16 SeeIDSettings::deviceKind()
{
    // Unlike the ports, an out-of-range kind such as 40000 reads as -1, not 0, so it matches no
    // device kind.
    const double value = std::trunc(LeadingNumber(platform::settings::get(kApp, kSection, kTypeKey, QStringLiteral("0"))));
    if (!std::isfinite(value) || value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        return -1;
    return qint16(value);
}

void SeeIDSettings::storePort(int unit, const QString &text)
{
    // Stored normalised: "3abc" is written back as "3".
    platform::settings::set(kApp, kSection, portKey(unit), QString::number(leadingInteger(text)));
}

void SeeIDSettings::storeDeviceKind(int kind)
{
    platform::settings::set(kApp, kSection, kTypeKey, QString::number(kind));
}

} // namespace callerid
