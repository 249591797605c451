#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

class QTcpSocket;

// A TCP server on 127.0.0.1 at a free port standing in for a line-protocol
// peer (time server, approval server). It answers each connection with the
// reply pieces, a little apart, and then closes unless told to stay open; a
// server without pieces never answers, while one empty piece closes without a
// word. With answerAfterLine it waits for the client's first line (ended by
// LF) before it answers; with answerAfterBytes, for that many bytes of the
// client's, as a peer that reads a fixed-size request does.
//
//     LoopbackLineServer srv({"12:00", ":00\r\n"});
//     connectTo(srv.host(), srv.port());
class LoopbackLineServer : public QObject {
public:
    explicit LoopbackLineServer(QList<QByteArray> pieces = {}, bool closeAfter = true);
    ~LoopbackLineServer() override;

    void setReply(QList<QByteArray> pieces, bool closeAfter = true);
    void setAnswerAfterLine(bool on) { m_answerAfterLine = on; }
    void setAnswerAfterBytes(int bytes) { m_answerAfterBytes = bytes; }

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_server.serverPort(); }

    QByteArray received() const { return m_received; } // all that clients sent
    int connections() const { return m_connections; }
    int piecesSent() const { return m_piecesSent; }
    int clientsGone() const { return m_clientsGone; }
    QList<QPointer<QTcpSocket>> peers() const { return m_peers; }

private:
    void onReadyRead(QTcpSocket *peer);
    bool answersAtOnce() const { return !m_answerAfterLine && m_answerAfterBytes <= 0; }
    void sendNext(QTcpSocket *peer, int i);

    QTcpServer m_server;
    QList<QByteArray> m_pieces;
    bool m_closeAfter = true;
    bool m_answerAfterLine = false;
    int m_answerAfterBytes = 0;
    QList<QPointer<QTcpSocket>> m_peers;
    QList<QTcpSocket *> m_answered;
    QHash<QTcpSocket *, qsizetype> m_readFrom; // bytes each client sent
    QByteArray m_received;
    int m_connections = 0;
    int m_piecesSent = 0;
    int m_clientsGone = 0;
};
