/*
 * Exercises LoopbackHttpServer through QNetworkAccessManager on the test's own event loop: routing
 * and 404s, what a POST leaves in requests(), a body sent in pieces, a body cut short, and a
 * stalled path the client times out of. Each test gets one server and one manager. fetch() waits
 * on the event loop for a reply to finish, so the server's slots run during that wait.
 */
#include "support/loopbackhttpserver.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class HttpServerTest : public ::testing::Test {
protected:
    // Waits for the reply to finish (generously) and hands it back.
    std::unique_ptr<QNetworkReply> fetch(QNetworkReply *raw)
    {
        std::unique_ptr<QNetworkReply> reply(raw);
        // A reply that has already finished will not signal again, so there is no spy then.
        if (!reply->isFinished()) {
            QSignalSpy done(reply.get(), &QNetworkReply::finished);
            // EXPECT rather than ASSERT, so the reply is still handed back after a timeout.
            EXPECT_TRUE(done.wait(20000));
        }
        return reply;
    }
    std::unique_ptr<QNetworkReply> get(const QString &path)
    {
        return fetch(net.get(QNetworkRequest(server.url(path))));
    }

    LoopbackHttpServer server;
    // Declared after server, so the manager is destroyed first, as members go in reverse order.
    QNetworkAccessManager net;
};

} // namespace

TEST_F(HttpServerTest, ServesRoutesAndAnswersOtherPaths404)
{
    server.route("/a.txt", 200, "first", "text/plain");
    server.route("/gone", 500, "broken");

    struct Case {
        const char *name;
        QString path;
        int status;
        QByteArray body;
    };
    const Case cases[] = {
        {"routed", "/a.txt", 200, "first"},
        {"query ignored for matching", "/a.txt?x=1", 200, "first"},
        {"error status", "/gone", 500, "broken"},
        {"unknown path", "/nothing", 404, "not found"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = get(c.path);
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), c.status);
        EXPECT_EQ(reply->readAll(), c.body);
    }
    EXPECT_EQ(server.requestCount("/a.txt"), 2);
    // The unmatched path was still recorded, as the last request.
    EXPECT_EQ(server.requests().last().target, "/nothing");
}

TEST_F(HttpServerTest, KeepsWhatWasPosted)
{
    server.route("/post", 200, "ok");
    // The query stays in the recorded target, while path() drops it.
    QNetworkRequest request(server.url("/post?k=v"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    request.setRawHeader("X-Probe", "yes");
    auto reply = fetch(net.post(request, QByteArray("a=1&b=2")));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);

    ASSERT_EQ(server.requests().size(), 1);
    const HttpRequest &seen = server.requests().first();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.target, "/post?k=v");
    EXPECT_EQ(seen.path(), "/post");
    // Asked in lower case, found as sent in mixed case.
    EXPECT_EQ(seen.header("x-probe"), "yes");
    EXPECT_EQ(seen.body, "a=1&b=2");
}

TEST_F(HttpServerTest, ServesABodyInPieces)
{
    QByteArray body;
    // Builds "0,1,...,49,", 140 bytes: with pieces of 16 that is 9 writes.
    for (int i = 0; i < 50; ++i)
        body += QByteArray::number(i) + ',';
    server.routeInPieces("/slowly", body, 16);

    std::unique_ptr<QNetworkReply> reply(net.get(QNetworkRequest(server.url("/slowly"))));
    int reads = 0;
    QByteArray got;
    // More than one readyRead shows that the pieces arrived apart.
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
        ++reads;
        got += reply->readAll();
    });
    QSignalSpy done(reply.get(), &QNetworkReply::finished);
    ASSERT_TRUE(done.wait(20000));
    // Picks up whatever arrived after the last readyRead.
    got += reply->readAll();
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    EXPECT_EQ(got, body);
    EXPECT_GT(reads, 1);
}

TEST_F(HttpServerTest, CutsABodyShortAndCloses)
{
    HttpReply r;
    r.body = QByteArray(1000, 'x');
    r.cutAfter = 300;
    server.route("/dropped", r);
    auto reply = get("/dropped");
    // Whether the client library calls the early close an error depends on
    // when it notices: only what was sent is certain.
    EXPECT_EQ(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), 1000);
    EXPECT_EQ(reply->readAll(), QByteArray(300, 'x'));
}

TEST_F(HttpServerTest, StallsUntilTheClientGivesUp)
{
    server.stall("/slow");
    QNetworkRequest request(server.url("/slow"));
    // Long enough for a loaded machine to get the request to the server
    // first; the spy listens from the start, as the end may come while the
    // test still waits for the stall.
    request.setTransferTimeout(1000);
    std::unique_ptr<QNetworkReply> reply(net.get(request));
    QSignalSpy done(reply.get(), &QNetworkReply::finished);
    // Waits first until the server holds the request, then for the client's transfer timeout,
    // which ends the reply as canceled with no body.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.stalledCount() == 1; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 1; }, 20000));
    EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
    EXPECT_TRUE(reply->readAll().isEmpty());
}
