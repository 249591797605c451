#include "loopbacklineserver.h"

#include <QTcpSocket>
#include <QTimer>

namespace {
constexpr int kPieceGapMs = 30;
}

LoopbackLineServer::LoopbackLineServer(QList<QByteArray> pieces, bool closeAfter)
    : m_pieces(std::move(pieces)), m_closeAfter(closeAfter)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *peer = m_server.nextPendingConnection()) {
            ++m_connections;
            m_peers.append(peer);
            connect(peer, &QTcpSocket::readyRead, this, [this, peer] { onReadyRead(peer); });
            connect(peer, &QTcpSocket::disconnected, this, [this] { ++m_clientsGone; });
            if (answersAtOnce())
                sendNext(peer, 0);
        }
    });
}

LoopbackLineServer::~LoopbackLineServer()
{
    // The peers are the listening server's children; they must not call
    // back into members that are already gone.
    m_server.close();
    for (QTcpSocket *peer : m_server.findChildren<QTcpSocket *>()) {
        peer->disconnect(this);
        delete peer;
    }
}

void LoopbackLineServer::setReply(QList<QByteArray> pieces, bool closeAfter)
{
    m_pieces = std::move(pieces);
    m_closeAfter = closeAfter;
}

void LoopbackLineServer::onReadyRead(QTcpSocket *peer)
{
    const QByteArray data = peer->readAll();
    m_received += data;
    // A running total per client: with answerAfterBytes 8, a client sending 5 and then 3 bytes is
    // answered on the second read.
    const qsizetype from = m_readFrom[peer] += data.size();
    const bool due = m_answerAfterLine ? data.contains('\n') : m_answerAfterBytes > 0 && from >= m_answerAfterBytes;
    // The answered list keeps a client from being answered again when it sends more.
    if (due && !m_answered.contains(peer)) {
        m_answered.append(peer);
        sendNext(peer, 0);
    }
}

void LoopbackLineServer::sendNext(QTcpSocket *peer, int i)
{
    // An empty list never writes; a list of one empty piece counts one piece sent and then closes.
    if (m_pieces.isEmpty())
        return; // a peer that never answers
    if (i == m_pieces.size()) {
        if (m_closeAfter)
            peer->disconnectFromHost();
        return;
    }
    peer->write(m_pieces[i]);
    peer->flush();
    ++m_piecesSent;
    QTimer::singleShot(kPieceGapMs, peer, [this, peer, i] { sendNext(peer, i + 1); });
}
