/*
 * Keeps the program's own settings under g_sAppTitle and kSection, storing passwords through
 * platform::secrets. storeProtected writes either the protected form or "". The readers try
 * unprotect first, then base64. For the launcher database password, the stored text itself is the
 * last resort. SaveRememberedPassword shows a warning when the key cannot be used, while
 * SetLauncherDBPassword leaves that to its caller.
 */
#include "common/loginsettings.h"

#include "platform/secretstore.h"
#include "platform/settingsstore.h"
#include "common/appstate.h"
#include "common/encodings.h"
#include "common/msgbox.h"

namespace loginsettings {

QString get(const QString &key, const QString &defaultValue)
{
    return platform::settings::get(g_sAppTitle, kSection, key, defaultValue);
}

void set(const QString &key, const QString &value)
{
    platform::settings::set(g_sAppTitle, kSection, key, value);
}

namespace {

// Writes the protected form of plain under key; "" for an empty one.
bool storeProtected(const QString &key, const QString &plain)
{
    // An empty password is stored as "" without calling protect, so forgetting works even when the
    // key cannot be used.
    if (plain.isEmpty()) {
        set(key, QString());
        return true;
    }
    const std::optional<QString> stored = platform::secrets::protect(plain.toUtf8());
    if (!stored)
        return false;
    set(key, *stored);
    return true;
}

} // namespace

QString ProtectPassword(const QString &plain)
{
    return plain.isEmpty() ? QString() : platform::secrets::protect(plain.toUtf8()).value_or(QString());
}

bool SaveRememberedPassword(const QString &plain)
{
    if (storeProtected(kPasswd, plain))
        return true;
    MsgWarning(platform::secrets::unusableKeyText());
    return false;
}

QString ReadRememberedPassword(const QString &stored)
{
    if (stored.isEmpty())
        return QString();
    if (const auto plain = platform::secrets::unprotect(stored))
        return QString::fromUtf8(*plain);
    // A value that is neither protected nor base64 gives "", unlike LauncherDBPassword, which
    // returns the stored text.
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

bool SetLauncherDBPassword(const QString &plain)
{
    return storeProtected(kLauncherDBPwd, plain);
}

} // namespace loginsettings
