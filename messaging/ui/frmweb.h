#pragma once

#include <QDialog>

class QWebEngineView;

namespace messaging {

struct WebPageRequest;

// The web window: one embedded browser that fills the window. Links that
// open new windows, downloads and other browser events are left unhandled.
class frmWeb : public QDialog {
    Q_OBJECT
public:
    explicit frmWeb(QWidget *parent = nullptr);

    // Sends the browser to the page: GET or POST with the form header.
    void navigate(const WebPageRequest &request);

    QWebEngineView *WebBrowser() const { return m_browser; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWebEngineView *m_browser;
};

} // namespace messaging
