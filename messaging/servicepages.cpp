/*
 * Builds addresses and requests for the service's web pages. Partner pages sit under the partner
 * site, followed by the form-encoded partner path. They take the partner identity either as a code
 * in the query string or as a form body. checkPartnerStatus shows the same refusal box as a send
 * when the account status is not 0.
 */
#include "messaging/servicepages.h"

#include "messaging/serviceaddresses.h"
#include "platform/cp949.h"
#include "platform/messagebox.h"

namespace messaging {

ServiceSites ServiceSites::builtIn()
{
    return {QString::fromLatin1(service::kPartnerSite), QString::fromLatin1(service::kServiceSite),
            QString::fromLatin1(service::kMakerHomePage)};
}

QByteArray formUrlEncode(const QString &value)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    // Encodes to CP949 first, so each byte of a two-byte character is escaped on its own.
    for (char ch : platform::cp949::encode(value)) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '*' || b == '-'
            || b == '.' || b == '_') {
            out.append(ch);
        } else if (b == ' ') {
            // Space becomes a plus sign, so the text a b/ encodes to a+b%2F.
            out.append('+');
        } else {
            out.append('%');
            // High nibble then low nibble in upper-case hex: byte 0x2F gives %2F.
            out.append(hex[b >> 4]);
            out.append(hex[b & 0x0F]);
        }
    }
    return out;
}

QByteArray partnerFormBody(const PartnerIdentity &who)
{
    // The code value joins the partner code and sub-code with nothing between them.
    return "code=" + formUrlEncode(who.partnerCode + who.partnerSubCode) + "&userid=" + formUrlEncode(who.userId)
           + "&domain=" + formUrlEncode(who.domain);
}

namespace {

QUrl partnerPage(const ServiceSites &sites, const PartnerIdentity &who, const char *path, const QByteArray &query = {})
{
    QByteArray address = sites.partnerSite.toUtf8() + formUrlEncode(who.partnerPath) + path;
    if (!query.isEmpty())
        address += "?" + query;
    // fromEncoded takes the bytes as already encoded, so the escapes made by formUrlEncode are not
    // encoded a second time.
    return QUrl::fromEncoded(address);
}

} // namespace

WebPageRequest buildServicePage(ServicePage page, const ServiceSites &sites, const PartnerIdentity &who)
{
    const QByteArray code = "code=" + formUrlEncode(who.partnerCode + who.partnerSubCode);
    switch (page) {
    case ServicePage::ServiceHome:
        // The home page is the service site as it stands, with no partner path or identity.
        return {QUrl(sites.serviceSite), false, {}, QStringLiteral("Zintaro 홈페이지"), false};
    case ServicePage::Register:
        return {partnerPage(sites, who, "/htm/register/default.jsp", code), false, {},
                QStringLiteral("Zintaro 신규 가입"), false};
    case ServicePage::Lost:
        return {partnerPage(sites, who, "/htm/lost/default.jsp", code), false, {},
                QStringLiteral("Zintaro 개인정보 분실"), false};
    case ServicePage::MemberInfo:
        // The account pages carry the identity in a form body instead of the query string.
        return {partnerPage(sites, who, "/htm/member/default.jsp"), true, partnerFormBody(who),
                QStringLiteral("Zintaro 가입자 정보 변경"), true};
    case ServicePage::SendResult:
        return {partnerPage(sites, who, "/htm/result/default.jsp"), true, partnerFormBody(who),
                QStringLiteral("Zintaro 전송결과 조회"), true};
    case ServicePage::Charges:
        return {partnerPage(sites, who, "/htm/charge/default.jsp"), true, partnerFormBody(who),
                QStringLiteral("Zintaro 사용요금 조회"), true};
    }
    // Reached only for a value outside the enumerators, and gives an empty request.
    return {};
}

QUrl voicePreviewPage(const ServiceSites &sites)
{
    return QUrl(sites.serviceSite + QLatin1String(service::kVoicePreviewPath));
}

QUrl makerHomePage(const ServiceSites &sites)
{
    return QUrl(sites.makerHomePage);
}

bool checkPartnerStatus(int partnerStatus)
{
    if (partnerStatus == 0)
        return true;
    platform::MessageBoxRequest box;
    box.title = QStringLiteral("Zintaro 프로/파트너 상태");
    box.text = QStringLiteral("Zintaro 인증과정을 거쳐야 합니다.");
    platform::messageBoxes().show(box);
    return false;
}

} // namespace messaging
