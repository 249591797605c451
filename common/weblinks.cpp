/*
 * Reads the web addresses from the settings and opens them in the browser. Each address function
 * reads one key of section "Config" and passes its built-in default along. WebAddressToUrl turns a
 * typed address into an http or https URL, or into an invalid one. NavigateURL opens only a valid
 * result, and GoURL can ask a Yes/No question first.
 */
#include "common/weblinks.h"

#include "platform/desktopopener.h"
#include "platform/settingsstore.h"
#include "common/appstate.h"
#include "common/msgbox.h"

#include <QRegularExpression>

namespace {

QString configValue(const char *key, const char *defaultValue)
{
    return platform::settings::get(g_sAppTitle, QStringLiteral("Config"), QString::fromLatin1(key),
                                   QString::fromUtf8(defaultValue));
}

} // namespace

QString HomePageAddress()
{
    return configValue("HomePageURL", "https://www.keltrov.example");
}

QString RemoteSupportAddress()
{
    return configValue("RemoteSupportURL", "https://remote.keltrov.example/keltrov");
}

QString InstallerAddress()
{
    return configValue("InstallerURL", "www.keltrov.example/download/brenk.exe");
}

QString ReceiptWebAddress()
{
    return configValue("ReceiptHomePageURL", "www.keltrov.example");
}

QUrl WebAddressToUrl(const QString &sURL)
{
    QString address = sURL.trimmed();
    if (address.isEmpty())
        return QUrl();
    // "name:" starts a scheme, unless digits follow: that is "host:port".
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?!\\d)"));
    if (!scheme.match(address).hasMatch())
        address.prepend(QStringLiteral("https://"));
    // StrictMode makes malformed text give an invalid URL rather than one that has been patched
    // up.
    const QUrl url(address, QUrl::StrictMode);
    const QString s = url.scheme().toLower();
    if (!url.isValid() || (s != QLatin1String("http") && s != QLatin1String("https")) || url.host().isEmpty())
        return QUrl();
    return url;
}

void NavigateURL(const QString &sURL)
{
    const QUrl url = WebAddressToUrl(sURL);
    if (url.isValid())
        platform::desktopOpener().openUrl(url);
}

void GoURL(const QString &sURL, const QString &sQuestion, bool bNoAsk)
{
    // Any answer other than Yes opens nothing.
    if (!bNoAsk && MsgPlain(sQuestion, platform::MsgIcon::Question, platform::MsgButtons::YesNo, 1) != platform::IdYes)
        return;
    NavigateURL(sURL);
}

void GoHomePage()
{
    GoURL(HomePageAddress(), QStringLiteral("고객지원센터 홈페이지로 이동하시겠습니까?"), false);
}

void GoRemoteSupport()
{
    GoURL(RemoteSupportAddress(), QStringLiteral("원격지원서비스를 실행하시겠습니까?"), false);
}
