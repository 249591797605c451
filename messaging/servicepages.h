#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// Requests for the messaging service's pages: the addresses, and for the
// partner pages that are posted, the form body. No browser is involved here.
namespace messaging {

struct ServiceSites {
    QString partnerSite;   // ends with "/"
    QString serviceSite;   // the service's home page, without a trailing "/"
    QString makerHomePage;

    static ServiceSites builtIn();
};

// Who asks: the partner values and the login. The posted pages identify the
// user by id alone; nothing else of the login goes to them.
struct PartnerIdentity {
    QString partnerPath;
    QString partnerCode;
    QString partnerSubCode;
    QString userId;
    QString domain;
};

enum class ServicePage { ServiceHome, Register, Lost, MemberInfo, SendResult, Charges };

struct WebPageRequest {
    QUrl url;
    bool post = false;
    QByteArray body;      // posted pages only
    QString caption;      // of the web window
    bool needsPartnerStatus = false;
};

// Every page of the web window goes with this Content-Type header.
inline constexpr char kWebPageContentType[] = "application/x-www-form-urlencoded";

// A value as application/x-www-form-urlencoded writes it, from its CP949 bytes.
QByteArray formUrlEncode(const QString &value);

// "code=<partner code><sub code>&userid=<id>&domain=<domain>", each value encoded.
QByteArray partnerFormBody(const PartnerIdentity &who);

WebPageRequest buildServicePage(ServicePage page, const ServiceSites &sites, const PartnerIdentity &who);

QUrl voicePreviewPage(const ServiceSites &sites);
QUrl makerHomePage(const ServiceSites &sites);

// The partner pages open only for an account that may send (status 0);
// otherwise the user is told to finish the service's check first.
bool checkPartnerStatus(int partnerStatus);

} // namespace messaging
