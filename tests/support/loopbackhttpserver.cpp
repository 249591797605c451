/*
 * Serves canned HTTP replies on 127.0.0.1. Each accepted socket feeds read(), which buffers that
 * socket's bytes until a full header block and the body its Content-Length announces have arrived,
 * records the request and hands it to answer(). answer() looks the path up in the routes table and
 * writes a status line and headers. It then sends one of three things: the whole body, the body in
 * timed pieces through sendPieces(), or nothing at all for a stalled route. The buffers are kept
 * per socket and dropped when that socket disconnects.
 */
#include "loopbackhttpserver.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

// The delay between body pieces, so the client gets each piece apart from the next.
constexpr int kPieceGapMs = 20;

// The text for the reply's status line; a code not listed here still gets a well-formed line with
// the word Status.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

QByteArray HttpRequest::path() const
{
    // Cuts at the first '?': "/a.txt?x=1" gives "/a.txt", which is what routes and requestCount()
    // match on.
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

QByteArray HttpRequest::header(const QByteArray &name) const
{
    // Returns the first header of that name, compared without case, so "x-probe" finds a header
    // sent as "X-Probe".
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

LoopbackHttpServer::LoopbackHttpServer()
{
    // Port 0 lets the system pick a free port; base(), url() and port() read it back through
    // serverPort().
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // Drains every pending connection, as one signal may stand for several.
        while (QTcpSocket *peer = m_server.nextPendingConnection()) {
            connect(peer, &QTcpSocket::readyRead, this, [this, peer] { read(peer); });
            connect(peer, &QTcpSocket::disconnected, this, [this, peer] {
                // Drops the socket's partial input; deleteLater, as the socket is still inside its
                // own signal.
                m_buffers.remove(peer);
                peer->deleteLater();
            });
        }
    });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The peers are the listening server's children and outlive our other
    // members; cut them loose before those go.
    m_server.close();
    for (QTcpSocket *peer : m_server.findChildren<QTcpSocket *>()) {
        peer->disconnect(this);
        delete peer;
    }
}

void LoopbackHttpServer::route(const QString &path, const HttpReply &reply)
{
    // A later route for the same path replaces the earlier one; the key is the UTF-8 path without
    // any query.
    m_routes.insert(path.toUtf8(), reply);
}

void LoopbackHttpServer::route(const QString &path, int status, const QByteArray &body,
                               const QByteArray &contentType)
{
    HttpReply r;
    r.status = status;
    r.body = body;
    r.contentType = contentType;
    route(path, r);
}

void LoopbackHttpServer::routeInPieces(const QString &path, const QByteArray &body, qsizetype pieceSize)
{
    HttpReply r;
    r.body = body;
    r.pieceSize = pieceSize;
    route(path, r);
}

void LoopbackHttpServer::stall(const QString &path)
{
    HttpReply r;
    r.stall = true;
    route(path, r);
}

QString LoopbackHttpServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

QUrl LoopbackHttpServer::url(const QString &path) const
{
    return QUrl(base() + path);
}

int LoopbackHttpServer::requestCount(const QString &path) const
{
    const QByteArray p = path.toUtf8();
    // Counts by path, so requests that differ only in their query all count.
    int n = 0;
    for (const HttpRequest &r : m_requests)
        n += r.path() == p;
    return n;
}

void LoopbackHttpServer::read(QTcpSocket *peer)
{
    // Appends to this socket's own buffer, as one request may arrive over several readyRead
    // signals.
    QByteArray &buf = m_buffers[peer];
    buf += peer->readAll();
    const qsizetype end = buf.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    HttpRequest r;
    // Lines are split on LF alone; trimmed() then strips the CR from the request line and from
    // each header name and value.
    const QList<QByteArray> lines = buf.left(end).split('\n');
    const QList<QByteArray> start = lines.first().trimmed().split(' ');
    r.method = start.value(0);
    r.target = start.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // colon > 0 skips lines without a name; the loop starts past the request line at index 0.
        if (colon > 0)
            r.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    // A missing or unreadable Content-Length gives 0, a request without body. Example: with the
    // blank line at 100 and a length of 7, the request is complete at 111 bytes.
    const qsizetype length = r.header("Content-Length").toLongLong();
    if (buf.size() < end + 4 + length)
        return;
    r.body = buf.mid(end + 4, length);
    // Removes only this request and leaves any bytes after it in the buffer.
    buf.remove(0, end + 4 + length);
    m_requests.append(r);
    answer(peer, r);
}

void LoopbackHttpServer::answer(QTcpSocket *peer, const HttpRequest &request)
{
    const auto found = m_routes.constFind(request.path());
    HttpReply reply;
    if (found == m_routes.constEnd()) {
        reply.status = 404;
        reply.body = "not found";
        reply.contentType = "text/plain";
    } else {
        reply = *found;
    }
    // A stalled route writes nothing; the count drops again when the client closes, which is what
    // stalledCount() reports.
    if (reply.stall) {
        ++m_stalled;
        connect(peer, &QTcpSocket::disconnected, this, [this] { --m_stalled; });
        return;
    }

    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    // The full body's size is announced even when HEAD or cutAfter sends less, so the client sees
    // a short download.
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n";
    for (const auto &h : reply.headers)
        head += h.first + ": " + h.second + "\r\n";
    head += "\r\n";
    peer->write(head);

    QByteArray body = request.method == "HEAD" ? QByteArray() : reply.body;
    if (reply.cutAfter > 0)
        body.truncate(reply.cutAfter);
    // The flush sends the header before the first piece.
    if (reply.pieceSize > 0) {
        peer->flush();
        sendPieces(peer, body, reply.pieceSize);
        return;
    }
    peer->write(body);
    // Connection: close was announced, so closing ends the response.
    peer->disconnectFromHost();
}

void LoopbackHttpServer::sendPieces(QTcpSocket *peer, QByteArray rest, qsizetype pieceSize)
{
    // With nothing left, close the connection; an empty body closes at once.
    if (rest.isEmpty()) {
        peer->disconnectFromHost();
        return;
    }
    peer->write(rest.left(pieceSize));
    peer->flush();
    rest.remove(0, pieceSize);
    // The timer's context is the socket, so the next piece is dropped if the socket is gone first.
    // Example: 140 bytes in pieces of 16 go out as 8 writes of 16 and a last one of 12.
    QTimer::singleShot(kPieceGapMs, peer, [this, peer, rest, pieceSize] { sendPieces(peer, rest, pieceSize); });
}
