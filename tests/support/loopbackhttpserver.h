#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// One request as the server read it.
struct HttpRequest {
    QByteArray method;
    QByteArray target; // as sent, query included
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray path() const; // target without its query
    QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
};

// What the server answers on one path.
struct HttpReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/octet-stream";
    QList<QPair<QByteArray, QByteArray>> headers; // extra header lines
    // Above 0: the body goes out in pieces of this many bytes, a little apart.
    qsizetype pieceSize = 0;
    // Never answers; the connection stays open until the client gives up.
    bool stall = false;
    // Above 0: sends only this many bytes of the body (the header still
    // announces all of it) and then closes, like a dropped download.
    qsizetype cutAfter = 0;
};

// An HTTP/1.1 server on 127.0.0.1 at a free port, for tests of anything that
// downloads or posts. Paths without a route answer 404. Every request is kept
// in requests(). Each reply closes its connection.
//
//     LoopbackHttpServer srv;
//     srv.route("/data.zip", 200, bytes);
//     srv.stall("/slow");
//     download(srv.url("/data.zip"));
class LoopbackHttpServer : public QObject {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer() override;

    void route(const QString &path, const HttpReply &reply);
    void route(const QString &path, int status, const QByteArray &body,
               const QByteArray &contentType = "application/octet-stream");
    void routeInPieces(const QString &path, const QByteArray &body, qsizetype pieceSize);
    void stall(const QString &path);

    QUrl url(const QString &path) const;
    QString base() const; // "http://127.0.0.1:port"
    quint16 port() const { return m_server.serverPort(); }

    const QList<HttpRequest> &requests() const { return m_requests; }
    int requestCount(const QString &path) const;
    // Requests that reached a stalled path and still wait.
    int stalledCount() const { return m_stalled; }

private:
    void read(QTcpSocket *peer);
    void answer(QTcpSocket *peer, const HttpRequest &request);
    void sendPieces(QTcpSocket *peer, QByteArray rest, qsizetype pieceSize);

    QTcpServer m_server;
    QHash<QByteArray, HttpReply> m_routes;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<HttpRequest> m_requests;
    int m_stalled = 0;
};
