#include "messaging/ui/servicepageopener.h"

#include "messaging/ui/frmweb.h"
#include "platform/desktopopener.h"

#include <QWindow>

namespace messaging {

ServicePageOpener::ServicePageOpener(ServiceSites sites) : m_sites(std::move(sites)) {}

ServicePageOpener::~ServicePageOpener() = default;

frmWeb *ServicePageOpener::webWindow()
{
    if (!m_web)
        m_web = std::make_unique<frmWeb>();
    return m_web.get();
}

bool ServicePageOpener::openPage(ServicePage page, const PartnerIdentity &who, int partnerStatus, QWidget *owner)
{
    const WebPageRequest request = buildServicePage(page, m_sites, who);
    if (request.needsPartnerStatus && !checkPartnerStatus(partnerStatus))
        return false;
    showInWebWindow(request, owner);
    return true;
}

void ServicePageOpener::showInWebWindow(const WebPageRequest &request, QWidget *owner)
{
    frmWeb *web = webWindow();
    web->navigate(request);
    web->setWindowTitle(request.caption);
    // The window is shared by the login and the send window, so the owner
    // lends only its place on the desktop, not its lifetime.
    if (owner && owner->window()->windowHandle()) {
        web->winId();
        web->windowHandle()->setTransientParent(owner->window()->windowHandle());
    }
    web->exec();
}

void ServicePageOpener::openMakerHomePage()
{
    platform::desktopOpener().openUrl(makerHomePage(m_sites));
}

void ServicePageOpener::openVoicePreview()
{
    platform::desktopOpener().openUrl(voicePreviewPage(m_sites));
}

} // namespace messaging
