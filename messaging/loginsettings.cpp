/*
 * Reads and writes the login window's remembered id, password and auto-login flag as settings
 * values in one section. The password goes through the platform secret store, so only its
 * protected form or an empty value is written.
 */
#include "messaging/loginsettings.h"

#include "messaging/modmain.h"
#include "platform/secretstore.h"
#include "platform/settingsstore.h"

namespace messaging {
namespace {

const QString kSection = QStringLiteral("Login");

QString value(const QString &key, const QString &fallback = QString())
{
    return platform::settings::get(kAppTitle, kSection, key, fallback);
}

} // namespace

RememberedLogin LoginSettings::load()
{
    RememberedLogin r;
    r.id = value(QStringLiteral("LoginID")).trimmed();
    const QString stored = value(QStringLiteral("LoginPW"));
    // A value that does not open (another user's, or altered) is as good as none.
    if (!stored.isEmpty())
        r.password = QString::fromUtf8(platform::secrets::unprotect(stored).value_or(QByteArray())).trimmed();
    r.autoLogin = autoLogin();
    return r;
}

void LoginSettings::saveId(const QString &id)
{
    platform::settings::set(kAppTitle, kSection, QStringLiteral("LoginID"), id);
}

bool LoginSettings::savePassword(const QString &password)
{
    // Stays empty for an empty password, which writes an empty value and so forgets the stored
    // one.
    QString stored;
    if (!password.isEmpty()) {
        const std::optional<QString> protectedForm = platform::secrets::protect(password.toUtf8());
        // Returns before writing anything, so the value stored earlier stays as it was.
        if (!protectedForm)
            return false;
        stored = *protectedForm;
    }
    platform::settings::set(kAppTitle, kSection, QStringLiteral("LoginPW"), stored);
    return true;
}

void LoginSettings::setAutoLogin(bool on)
{
    platform::settings::set(kAppTitle, kSection, QStringLiteral("LoginAuto"),
                            on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool LoginSettings::autoLogin()
{
    // Only the exact text 1 counts as on; a missing key reads as 0.
    return value(QStringLiteral("LoginAuto"), QStringLiteral("0")) == QStringLiteral("1");
}

} // namespace messaging
