/*
 * Tests LoopbackLineServer over a real QTcpSocket: a reply in pieces that then closes, a reply
 * that leaves the connection open, and answering only after the client's line, or never when there
 * are no pieces. readToEnd() keeps reading until the server's close is seen.
 */
#include "support/loopbacklineserver.h"

#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Reads until the server closes (or a generous limit passes).
QByteArray readToEnd(QTcpSocket &client)
{
    QByteArray got;
    const bool closed = QTest::qWaitFor(
        [&] {
            // Reads inside the wait and once more after it, so bytes still buffered when the state
            // changes are kept.
            got += client.readAll();
            return client.state() == QAbstractSocket::UnconnectedState;
        },
        20000);
    EXPECT_TRUE(closed);
    return got + client.readAll();
}

} // namespace

TEST(LineServerTest, SendsTheReplyInPiecesThenCloses)
{
    struct Case {
        const char *name;
        QList<QByteArray> pieces;
        QByteArray reply;
    };
    const Case cases[] = {
        {"in pieces", {"Mon Jan  5 ", "12:34:56", " 2004\r\n"}, "Mon Jan  5 12:34:56 2004\r\n"},
        {"one empty piece closes without a word", {QByteArray()}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackLineServer server(c.pieces);
        QTcpSocket client;
        client.connectToHost(server.host(), server.port());
        EXPECT_EQ(readToEnd(client), c.reply);
        // The empty piece counts as sent too, so the count equals the list's size in both cases.
        EXPECT_EQ(server.piecesSent(), c.pieces.size());
        EXPECT_EQ(server.connections(), 1);
    }
}

TEST(LineServerTest, StaysOpenWhenAsked)
{
    LoopbackLineServer server({"hello\r\n"}, false);
    QTcpSocket client;
    client.connectToHost(server.host(), server.port());
    // Seven bytes is the whole of "hello\r\n".
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.bytesAvailable() >= 7; }, 20000));
    EXPECT_EQ(client.readAll(), "hello\r\n");
    client.disconnectFromHost();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.clientsGone() == 1; }, 20000));
}

TEST(LineServerTest, AnswersAfterTheClientsLineOrNever)
{
    struct Case {
        const char *name;
        QList<QByteArray> pieces;
        QByteArray reply;
    };
    const Case cases[] = {
        {"answers", {"0000", "OK\n"}, "0000OK\n"},
        {"silent", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackLineServer server(c.pieces);
        server.setAnswerAfterLine(true);
        QTcpSocket client;
        client.connectToHost(server.host(), server.port());
        ASSERT_TRUE(client.waitForConnected(20000));
        // Waits until the server has counted the client, so the check that nothing was sent comes
        // after the server knows of the connection.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.connections() == 1; }, 20000));
        EXPECT_EQ(server.piecesSent(), 0) << "nothing before the request";
        // The line comes in two writes; the answer is due only on a read that holds the LF.
        client.write("REQ 1");
        client.write("23\n");
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.received() == "REQ 123\n"; }, 20000));
        if (c.reply.isEmpty()) {
            // With no pieces, nothing arrives within 300 ms and the server keeps the connection
            // open.
            EXPECT_FALSE(client.waitForReadyRead(300));
            EXPECT_EQ(client.state(), QAbstractSocket::ConnectedState);
        } else {
            EXPECT_EQ(readToEnd(client), c.reply);
        }
    }
}
