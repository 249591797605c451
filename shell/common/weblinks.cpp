/*
 * Reads the home-page, remote-support and installer addresses from the "Config" section of the
 * application's settings, falling back to built-in defaults, and opens web addresses in the
 * desktop's browser. GoHomePage and GoRemoteSupport pass an address and a question to GoURL, which
 * asks unless told not to and hands over to NavigateURL. NavigateURL converts the text with
 * WebAddressToUrl and does nothing when that gives an invalid URL.
 */
#include "shell/common/weblinks.h"

#include "platform/desktopopener.h"
#include "platform/settingsstore.h"
#include "shell/common/appstate.h"
#include "shell/common/msgbox.h"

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
    return configValue("HomePageURL", "https://www.keltrov.co.kr");
}

QString RemoteSupportAddress()
{
    return configValue("RemoteSupportURL", "https://remote.keltrov.co.kr/keltrov");
}

QString InstallerAddress()
{
    // This default has no scheme; through WebAddressToUrl it becomes an https address.
    return configValue("InstallerURL", "www.keltrov.co.kr/download/brenk.exe");
}

QUrl WebAddressToUrl(const QString &sURL)
{
    QString address = sURL.trimmed();
    static const QRegularExpression hasScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    static const QRegularExpression webScheme(QStringLiteral("^https?://"), QRegularExpression::CaseInsensitiveOption);
    // "host:port/path" reads like a scheme too; only "name://" counts as one.
    if (!address.contains(QStringLiteral("://")) || !hasScheme.match(address).hasMatch())
        address.prepend(QStringLiteral("https://"));
    if (!webScheme.match(address).hasMatch())
        return QUrl();
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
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
    // Only a Yes answer goes on; any other answer, or a closed box, opens nothing.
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
