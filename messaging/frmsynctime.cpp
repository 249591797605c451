#include "messaging/frmsynctime.h"

#include "messaging/daytimereply.h"
#include "messaging/systemclock.h"
#include "platform/clock.h"

namespace messaging {
namespace {

// A Daytime reply is one short line; anything longer is not one.
constexpr qsizetype kMaxReplyBytes = 1024;

QString &configuredHost()
{
    static QString host = QString::fromLatin1(service::kDaytimeHost);
    return host;
}

quint16 &configuredPort()
{
    static quint16 port = service::kDaytimePort;
    return port;
}

} // namespace

QString FrmSyncTime::serverHost()
{
    return configuredHost();
}

quint16 FrmSyncTime::serverPort()
{
    return configuredPort();
}

void FrmSyncTime::setServer(const QString &host, quint16 port)
{
    configuredHost() = host;
    configuredPort() = port;
}

FrmSyncTime::FrmSyncTime(const QString &host, quint16 port, SystemClock *clock, QObject *parent)
    : QObject(parent), m_host(host), m_port(port), m_clock(clock)
{
    connect(&ws, &QTcpSocket::readyRead, this, &FrmSyncTime::ws_DataArrival);
    connect(&ws, &QTcpSocket::disconnected, this, &FrmSyncTime::ws_Close);
    connect(&ws, &QTcpSocket::errorOccurred, this, &FrmSyncTime::ws_Error);
}

FrmSyncTime::~FrmSyncTime()
{
    disconnect(&ws, nullptr, this, nullptr);
    endsync();
}

void FrmSyncTime::SyncTime()
{
    // A sync under way gives way to the new one.
    m_bSyncPending = false;
    ws.abort();
    m_sDaytimeReply.clear();
    m_bSyncPending = true;
    ws.connectToHost(m_host, m_port);
}

void FrmSyncTime::endsync()
{
    m_bSyncPending = false;
    ws.abort();
    m_sDaytimeReply.clear();
}

void FrmSyncTime::ws_DataArrival()
{
    // The reply may come in several pieces; it is whole when the server closes.
    m_sDaytimeReply.append(ws.readAll());
    if (m_sDaytimeReply.size() > kMaxReplyBytes && m_bSyncPending) {
        endsync();
        emit finished();
    }
}

void FrmSyncTime::ws_Close()
{
    if (!m_bSyncPending)
        return;
    m_sDaytimeReply.append(ws.readAll());
    const QString reply = QString::fromLatin1(m_sDaytimeReply);
    m_bSyncPending = false;
    SetClockFromReply(reply);
}

void FrmSyncTime::ws_Error(QAbstractSocket::SocketError error)
{
    // A normal close also reports itself as an error; ws_Close handles it.
    if (error == QAbstractSocket::RemoteHostClosedError || !m_bSyncPending)
        return;
    if (ws.state() != QAbstractSocket::UnconnectedState)
        return;
    // No connection came about: nothing to apply, nothing to show.
    endsync();
    emit finished();
}

void FrmSyncTime::SetClockFromReply(const QString &reply)
{
    const std::optional<QDateTime> local = parseDaytimeReply(reply, platform::clock::now().toUTC());
    if (local)
        (m_clock ? *m_clock : systemClock()).setLocalDateTime(*local);
    endsync();
    emit finished();
}

} // namespace messaging
