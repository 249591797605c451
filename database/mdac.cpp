/*
 * Reports the data-access version and gives the install question its download address and a way to
 * open it. Each has a test hook: function-local statics hold an optional version and an optional
 * opener, and an empty hook falls back to the fixed version or to the desktop's handler.
 */
#include "database/mdac.h"

#include "platform/settingsstore.h"
#include "common/appstate.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

// Held in a function-local static so that tests can set it before any call, and every later call
// sees it.
std::optional<QString> &versionOverride()
{
    static std::optional<QString> v;
    return v;
}

std::function<void(const QString &)> &opener()
{
    static std::function<void(const QString &)> f;
    return f;
}

} // namespace

QString GetMDACVersion()
{
    if (versionOverride())
        return *versionOverride();
    return QStringLiteral("2.8");
}

void setMDACVersionForTest(std::optional<QString> version)
{
    versionOverride() = std::move(version);
}

QString mdacDownloadAddress()
{
    // The address default is used when the setting is absent.
    return platform::settings::get(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("MDACDownloadURL"),
                                   QStringLiteral("http://localhost/download/mdac.exe"));
}

void openAddress(const QString &address)
{
    // An opener set by a test replaces the desktop call, so nothing is launched during tests.
    if (opener())
        opener()(address);
    else
        QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

void setAddressOpenerForTest(std::function<void(const QString &)> f)
{
    opener() = std::move(f);
}
