/*
 * Hosts one web view in a resizable dialog, loads a WebPageRequest into it as GET or POST, and
 * keeps the view covering the whole window.
 */
#include "messaging/ui/frmweb.h"

#include "messaging/servicepages.h"

#include <QResizeEvent>
#include <QWebEngineHttpRequest>
#include <QWebEngineView>

namespace messaging {

frmWeb::frmWeb(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_browser(new QWebEngineView(this))
{
    setObjectName(QStringLiteral("frmWeb"));
    m_browser->setObjectName(QStringLiteral("WebBrowser"));
    resize(845, 706); // 12675 by 10590 twips
}

void frmWeb::navigate(const WebPageRequest &request)
{
    QWebEngineHttpRequest http(request.url,
                               request.post ? QWebEngineHttpRequest::Post : QWebEngineHttpRequest::Get);
    // The form content type is sent on both methods; only POST carries a body.
    http.setHeader("Content-Type", kWebPageContentType);
    if (request.post)
        http.setPostData(request.body);
    m_browser->load(http);
}

void frmWeb::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // While minimized the view keeps its last size.
    if (!isMinimized())
        m_browser->setGeometry(QRect(QPoint(0, 0), event->size()));
}

} // namespace messaging
