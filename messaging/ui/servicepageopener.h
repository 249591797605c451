#pragma once

#include "messaging/servicepages.h"

#include <QList>

#include <memory>

class QWidget;

namespace messaging {

class frmWeb;

// Opens the service's pages: six in the one web window, shown modally over
// the window that holds the command, and two in the desktop's browser.
// Keep one for the whole run; destroying it closes the web window.
class ServicePageOpener {
public:
    explicit ServicePageOpener(ServiceSites sites = ServiceSites::builtIn());
    virtual ~ServicePageOpener();
    ServicePageOpener(const ServicePageOpener &) = delete;
    ServicePageOpener &operator=(const ServicePageOpener &) = delete;

    // Returns when the user closes the web window; false, with the status
    // message, when a partner page is asked for and the account may not send.
    bool openPage(ServicePage page, const PartnerIdentity &who, int partnerStatus, QWidget *owner);

    void openMakerHomePage();
    void openVoicePreview();

    // The web window, made when first needed.
    frmWeb *webWindow();
    bool hasWebWindow() const { return m_web != nullptr; }
    const ServiceSites &sites() const { return m_sites; }

protected:
    // Sends the web window to the page and shows it modally over the owner.
    virtual void showInWebWindow(const WebPageRequest &request, QWidget *owner);

private:
    ServiceSites m_sites;
    std::unique_ptr<frmWeb> m_web;
};

// Keeps the pages asked for instead of showing them; for the tests of the
// windows that hold the commands.
class RecordingServicePageOpener : public ServicePageOpener {
public:
    using ServicePageOpener::ServicePageOpener;
    QList<WebPageRequest> shown;

protected:
    void showInWebWindow(const WebPageRequest &request, QWidget *) override { shown.append(request); }
};

} // namespace messaging
