#pragma once

#include "messaging/servicepages.h"
#include "messaging/ui/frmweb.h"
#include "messaging/webenginecheck.h"
#include "platform/servicehandle.h"

#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

class QWidget;

namespace messaging {

// Opens the service's pages: six in the one web window, shown modally over
// the window that holds the command, and two in the desktop's browser. The
// program has one (servicePages()), shared by the login and the send window.
// When the embedded browser cannot run here, a page goes to the desktop's
// browser instead; a posted page cannot (it would lose its form), so a box
// says why it is not shown.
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

    // What decides whether the embedded browser may start; this process's
    // own unless set.
    void setWebEngineEnvironment(const WebEngineEnvironment &env) { m_engine = env; }

protected:
    // Sends the web window to the page and shows it modally over the owner.
    virtual void showInWebWindow(const WebPageRequest &request, QWidget *owner);

private:
    void showElsewhere(const WebPageRequest &request, const QString &why);

    ServiceSites m_sites;
    std::optional<WebEngineEnvironment> m_engine;
    QPointer<frmWeb> m_web;
};

// Keeps the pages asked for instead of showing them; for the tests of the
// windows that hold the commands. It takes the embedded browser as usable.
class RecordingServicePageOpener : public ServicePageOpener {
public:
    explicit RecordingServicePageOpener(ServiceSites sites = ServiceSites::builtIn())
        : ServicePageOpener(std::move(sites))
    {
        setWebEngineEnvironment(WebEngineEnvironment::usable());
    }
    QList<WebPageRequest> shown;

protected:
    void showInWebWindow(const WebPageRequest &request, QWidget *) override { shown.append(request); }
};

// The program's one opener, made when first asked for.
ServicePageOpener &servicePages();
// Installs another (tests); the previous one comes back.
std::unique_ptr<ServicePageOpener> setServicePages(std::unique_ptr<ServicePageOpener> opener);

using ScopedPageRecorder = platform::ScopedRecorder<RecordingServicePageOpener, &setServicePages>;

// Opens a page in the desktop's browser; when none can be started a box
// says so, with the address.
bool openInDesktopBrowser(const QUrl &url);

} // namespace messaging
