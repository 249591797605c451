#include "common/loginsettings.h"

#include "platform/secretstore.h"
#include "platform/settingsstore.h"
#include "common/appstate.h"
#include "common/encodings.h"

namespace loginsettings {

QString get(const QString &key, const QString &defaultValue)
{
    return platform::settings::get(g_sAppTitle, kSection, key, defaultValue);
}

void set(const QString &key, const QString &value)
{
    platform::settings::set(g_sAppTitle, kSection, key, value);
}

QString ProtectPassword(const QString &plain)
{
    return plain.isEmpty() ? QString() : platform::secrets::protect(plain.toUtf8());
}

QString ReadRememberedPassword(const QString &stored)
{
    if (stored.isEmpty())
        return QString();
    if (const auto plain = platform::secrets::unprotect(stored))
        return QString::fromUtf8(*plain);
    return Base64Decode(stored).value_or(QString());
}

QString LauncherDBPassword()
{
    const QString stored = get(kLauncherDBPwd);
    if (stored.isEmpty())
        return QString();
    if (const auto plain = platform::secrets::unprotect(stored))
        return QString::fromUtf8(*plain);
    return Base64Decode(stored).value_or(stored);
}

void SetLauncherDBPassword(const QString &plain)
{
    set(kLauncherDBPwd, ProtectPassword(plain));
}

} // namespace loginsettings
