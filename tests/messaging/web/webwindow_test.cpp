/*
 * Drives the real embedded browser against a loopback HTTP server. For each service page, openPage
 * shows the frmWeb window modally. A timer polling from inside that modal loop waits for the
 * server to log the request, checks the window's caption, then closes the window so openPage
 * returns. The logged request's method, target, content type, body and absence of cookies are then
 * compared. A second test checks that the browser view keeps filling the window as it is resized.
 */
#include "messaging/servicepages.h"
#include "messaging/ui/frmweb.h"
#include "messaging/ui/servicepageopener.h"
#include "support/loopbackhttpserver.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <QWidget>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace messaging;

// The browser engine's prebuilt library frees some of its objects with a
// sized delete of another size and keeps caches to the end of the process;
// AddressSanitizer would stop on either. Only this program relaxes that.
extern "C" __attribute__((used, visibility("default"))) const char *__asan_default_options()
{
    return "detect_leaks=0:new_delete_type_mismatch=0";
}

namespace {

// What the browser asked for, leaving out its own icon requests.
QList<HttpRequest> pageRequests(const LoopbackHttpServer &server)
{
    // Favicon requests are left out, so counts taken before and after a page compare page loads
    // only.
    QList<HttpRequest> pages;
    for (const HttpRequest &r : server.requests())
        if (!r.path().startsWith("/favicon"))
            pages.append(r);
    return pages;
}

class WebWindow : public ::testing::Test {
protected:
    // Runs once before the suite. A value the user set for the variable is left as it stands.
    static void SetUpTestSuite()
    {
        // The browser engine refuses to start its sandbox as root.
        if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }

    ServiceSites sites() const
    {
        // All three sites point at the same server. Service home targets "/", partner pages
        // "/keltrov/...", and maker pages fall under "/maker/".
        return {server.base() + QStringLiteral("/"), server.base(), server.base() + QStringLiteral("/maker/")};
    }

    LoopbackHttpServer server;
};

// The user id "kim&x=1" must reach the wire as "kim%26x%3D1".
const PartnerIdentity kWho{QStringLiteral("keltrov"), QStringLiteral("51847265"), QString(),
                           QStringLiteral("kim&x=1"), QStringLiteral("zintaro.test")};

} // namespace

TEST_F(WebWindow, EachPageReachesTheServerWithItsMethodHeaderAndBody)
{
    struct Case {
        ServicePage page;
        QByteArray method;
        QByteArray target;
        QByteArray body;
        QString caption;
    } cases[] = {
        {ServicePage::ServiceHome, "GET", "/", "", QStringLiteral("Zintaro 홈페이지")},
        {ServicePage::Register, "GET", "/keltrov/htm/register/default.jsp?code=51847265", "",
         QStringLiteral("Zintaro 신규 가입")},
        {ServicePage::Lost, "GET", "/keltrov/htm/lost/default.jsp?code=51847265", "",
         QStringLiteral("Zintaro 개인정보 분실")},
        {ServicePage::MemberInfo, "POST", "/keltrov/htm/member/default.jsp",
         "code=51847265&userid=kim%26x%3D1&domain=zintaro.test", QStringLiteral("Zintaro 가입자 정보 변경")},
        {ServicePage::SendResult, "POST", "/keltrov/htm/result/default.jsp",
         "code=51847265&userid=kim%26x%3D1&domain=zintaro.test", QStringLiteral("Zintaro 전송결과 조회")},
        {ServicePage::Charges, "POST", "/keltrov/htm/charge/default.jsp",
         "code=51847265&userid=kim%26x%3D1&domain=zintaro.test", QStringLiteral("Zintaro 사용요금 조회")},
    };

    QWidget owner;
    owner.show();
    ServicePageOpener opener(sites());
    QPointer<frmWeb> first;
    for (const Case &c : cases) {
        // The query is cut off for routing. With no "?", indexOf gives -1 and left returns the
        // whole target.
        const QByteArray path = c.target.left(c.target.indexOf('?'));
        server.route(QString::fromLatin1(path), 200, "<p>page</p>\r\n", "text/html");
        // The page's own request will sit at index before in the filtered list.
        const qsizetype before = pageRequests(server).size();
        bool sawModalCaption = false;
        bool timedOut = false;
        // The page is shown modally: look at it from inside, then close it as the user would.
        QTimer poll;
        QElapsedTimer waited;
        waited.start();
        // Fires every 20 ms while openPage blocks. It records visibility and caption once the
        // request arrives. After 20 s it closes the window anyway and marks a timeout, so the test
        // cannot hang.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            frmWeb *web = opener.webWindow();
            if (pageRequests(server).size() > before) {
                sawModalCaption = web->isVisible() && web->windowTitle() == c.caption;
                web->close();
            } else if (waited.elapsed() > 20000) {
                timedOut = true;
                web->close();
            }
        });
        poll.start(20);
        EXPECT_TRUE(opener.openPage(c.page, kWho, 0, &owner));
        poll.stop();
        ASSERT_FALSE(timedOut) << c.target.constData();
        EXPECT_TRUE(sawModalCaption) << c.target.constData();

        const HttpRequest r = pageRequests(server)[before];
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.target, c.target);
        // Expected even for GET pages.
        EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded") << c.target.constData();
        EXPECT_EQ(r.body, c.body);
        EXPECT_TRUE(r.header("Cookie").isEmpty());

        // One web window serves every page.
        if (!first)
            first = opener.webWindow();
        // QPointer goes null if the first window is deleted, so a window rebuilt per page fails
        // this comparison.
        EXPECT_EQ(opener.webWindow(), first.data());
    }
}

TEST_F(WebWindow, TheBrowserFillsTheWindow)
{
    frmWeb web;
    web.show();
    // Includes a shrink. The wait lets the resize settle through the event loop before the
    // geometry is compared.
    for (QSize size : {QSize(845, 706), QSize(400, 300), QSize(1000, 800)}) {
        web.resize(size);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return web.WebBrowser()->geometry() == QRect(QPoint(0, 0), web.size()); }, 20000))
            << size.width() << "x" << size.height();
    }
}
