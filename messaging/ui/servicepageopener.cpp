/*
 * Opens the service pages. It builds the request from the configured sites and partner identity,
 * checks the partner status when the page needs it, then shows the page in a shared web window if
 * the web engine is usable. Otherwise it opens the page in the desktop browser or shows a warning.
 * The web window is made on first use and deleted at application quit or with the opener.
 * servicePages and setServicePages reach one process-wide opener through ServiceHandle.
 */
#include "messaging/ui/servicepageopener.h"

#include "messaging/modmain.h"
#include "messaging/ui/frmweb.h"
#include "platform/desktopopener.h"
#include "platform/messagebox.h"
#include "platform/servicehandle.h"

#include <QCoreApplication>
#include <QWindow>

namespace messaging {

ServicePageOpener::ServicePageOpener(ServiceSites sites) : m_sites(std::move(sites)) {}

ServicePageOpener::~ServicePageOpener()
{
    // If the window was already deleted, data() reads null and the delete does nothing.
    delete m_web.data();
}

frmWeb *ServicePageOpener::webWindow()
{
    if (!m_web) {
        m_web = new frmWeb;
        // The engine must be gone before the application is.
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, m_web.data(), &QObject::deleteLater);
    }
    return m_web.data();
}

bool ServicePageOpener::openPage(ServicePage page, const PartnerIdentity &who, int partnerStatus, QWidget *owner)
{
    const WebPageRequest request = buildServicePage(page, m_sites, who);
    // false only when the status check refuses; every other path returns true, even if the page
    // could not be shown.
    if (request.needsPartnerStatus && !checkPartnerStatus(partnerStatus))
        return false;
    // The engine environment is looked up once and cached.
    if (!m_engine)
        m_engine = WebEngineEnvironment::current();
    // An empty refusal means the embedded engine can be used.
    const QString refusal = webEngineRefusal(*m_engine);
    if (refusal.isEmpty())
        showInWebWindow(request, owner);
    else
        showElsewhere(request, refusal);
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
        // winId forces a native window, so windowHandle is not null below.
        web->winId();
        web->windowHandle()->setTransientParent(owner->window()->windowHandle());
    }
    // Blocks as a modal loop until the web window is closed.
    web->exec();
}

void ServicePageOpener::showElsewhere(const WebPageRequest &request, const QString &why)
{
    // A GET page can go to the desktop browser, but a POST body cannot, so POST pages only get the
    // warning with the reason.
    if (!request.post) {
        openInDesktopBrowser(request.url);
        return;
    }
    platform::messageBoxes().show({request.caption,
                                   QStringLiteral("이 페이지는 Pallux 안에서만 열 수 있어 지금은 표시할 수 없습니다.\r\n")
                                       + why,
                                   platform::MsgIcon::Warning});
}

void ServicePageOpener::openMakerHomePage()
{
    openInDesktopBrowser(makerHomePage(m_sites));
}

void ServicePageOpener::openVoicePreview()
{
    openInDesktopBrowser(voicePreviewPage(m_sites));
}

bool openInDesktopBrowser(const QUrl &url)
{
    // On failure the user is told and the URL shown, and false is returned.
    if (platform::desktopOpener().openUrl(url))
        return true;
    platform::messageBoxes().show(
        {kAppTitle, QStringLiteral("웹 브라우저를 실행할 수 없어 페이지를 열지 못했습니다.\r\n") + url.toString(),
         platform::MsgIcon::Warning});
    return false;
}

namespace {

using Pages = platform::ServiceHandle<ServicePageOpener, ServicePageOpener>;

} // namespace

ServicePageOpener &servicePages()
{
    return Pages::get();
}

std::unique_ptr<ServicePageOpener> setServicePages(std::unique_ptr<ServicePageOpener> opener)
{
    return Pages::swap(std::move(opener));
}

} // namespace messaging
