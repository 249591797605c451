/*
 * Serves a fixed reply over loopback TCP in timed pieces, so that a Daytime client can be tested
 * on split and slow answers. Each new connection is added to peers and gets piece 0 at once. Each
 * later piece follows 30 ms after the one before it. After the last piece the socket is closed if
 * closeAfter is set. piecesSent and clientsGone are counted across all connections.
 */
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace messaging::testing {

// A Daytime server on loopback that sends its reply in the given pieces, a
// little apart, and then closes unless told to stay open.
class DaytimeServer : public QObject {
public:
    explicit DaytimeServer(QList<QByteArray> pieces, bool closeAfter = true)
        : m_pieces(std::move(pieces)), m_closeAfter(closeAfter)
    {
        // Port 0 lets the system choose a free port, which port() then reports.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *peer = m_server.nextPendingConnection();
            peers.append(peer);
            connect(peer, &QTcpSocket::disconnected, this, [this] { ++clientsGone; });
            sendNext(peer, 0);
        });
    }
    quint16 port() const { return m_server.serverPort(); }

    QList<QPointer<QTcpSocket>> peers;
    int piecesSent = 0;
    int clientsGone = 0;

private:
    void sendNext(QTcpSocket *peer, int i)
    {
        if (i == m_pieces.size()) {
            if (m_closeAfter)
                peer->disconnectFromHost();
            return;
        }
        peer->write(m_pieces[i]);
        peer->flush();
        ++piecesSent;
        // The timer's context is the socket, so a socket that is destroyed cancels the pieces it
        // still has pending.
        QTimer::singleShot(30, peer, [this, peer, i] { sendNext(peer, i + 1); });
    }

    QTcpServer m_server;
    QList<QByteArray> m_pieces;
    bool m_closeAfter;
};

} // namespace messaging::testing
