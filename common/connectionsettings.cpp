/*
 * Reads and writes the database connection settings kept in the platform settings store under one
 * application and section, plus a one-time hand-over value the launcher leaves under another. The
 * server type tells the two modes apart. In direct mode, ReadDirect gathers host, user, database,
 * password and port. In launcher mode, TakeHandOver consumes the hand-over. Passwords and the
 * hand-over pass through the base64 and hex helpers of encodings, and WriteDirect is the writing
 * side of ReadDirect.
 */
#include "common/connectionsettings.h"

#include "platform/settingsstore.h"
#include "common/encodings.h"
#include "common/values.h"

#include <QStringList>

namespace connsettings {

namespace {
QString value(const QString &key, const QString &defaultValue = QString())
{
    return platform::settings::get(kApp, kSection, key, defaultValue);
}
} // namespace

bool IsLauncherMode()
{
    // An absent key reads as "0", so a missing setting means launcher mode.
    return LeadingNumber(value(kServerType, QStringLiteral("0"))) == 0;
}

int ReadPort()
{
    bool ok = false;
    // toInt fails on empty or non-numeric text, and ok stays false then; for example "  5432 "
    // gives 5432, while "70000", "0" or "abc" give kDefaultPort.
    const int port = value(kPort).trimmed().toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : kDefaultPort;
}

Connection ReadDirect()
{
    Connection c;
    c.host = value(kHost, QStringLiteral("localhost"));
    c.user = value(kUser, QStringLiteral("keltrov"));
    c.database = value(kDatabase, QStringLiteral("keltrovdb"));
    const QString pwd = value(kPassword);
    // A damaged value cannot be told from a password; it connects with none.
    c.password = pwd.isEmpty() ? QString() : Base64Decode(pwd).value_or(QString());
    c.port = ReadPort();
    return c;
}

std::optional<HandOver> ParseHandOver(const QString &stored)
{
    if (stored.isEmpty())
        return std::nullopt;
    const std::optional<QString> hex = Base64Decode(stored);
    if (!hex)
        return std::nullopt;
    // The field before the host (index 0) is never read, and fields after index 4 are ignored.
    const QStringList fields = HexUniToStr(*hex).split(QLatin1Char(';'));
    if (fields.size() < 5)
        return std::nullopt;
    return HandOver{fields.at(1), fields.at(2), fields.at(3), fields.at(4)};
}

std::optional<HandOver> TakeHandOver()
{
    const QString stored = platform::settings::get(kLauncherApp, kLauncherSection, kHandOver);
    if (stored.isEmpty())
        return std::nullopt;
    // The value is removed before parsing, so one that cannot be parsed is still consumed.
    platform::settings::remove(kLauncherApp, kLauncherSection, kHandOver);
    return ParseHandOver(stored);
}

bool WriteDirect(const Connection &c, int serverType)
{
    const std::optional<QString> pwd = c.password.isEmpty() ? std::optional<QString>(QString())
                                                            : Base64Encode(c.password);
    // Base64Encode refuses non-ASCII, and this check comes before the first write, so a refused
    // password leaves every stored value unchanged.
    if (!pwd)
        return false;
    platform::settings::set(kApp, kSection, kServerType, QString::number(serverType));
    platform::settings::set(kApp, kSection, kHost, c.host);
    platform::settings::set(kApp, kSection, kPort, QString::number(c.port));
    platform::settings::set(kApp, kSection, kUser, c.user);
    platform::settings::set(kApp, kSection, kDatabase, c.database);
    platform::settings::set(kApp, kSection, kPassword, *pwd);
    return true;
}

} // namespace connsettings
