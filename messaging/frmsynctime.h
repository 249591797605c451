#pragma once

#include "messaging/serviceaddresses.h"

#include <QObject>
#include <QString>
#include <QTcpSocket>

namespace messaging {

class SystemClock;

// Sets the machine's clock from a Daytime server when the send window opens.
// It never shows anything: an unreachable server, a reply it cannot read or a
// refusal to set the clock all leave the clock as it was. Everything runs on
// socket signals; destroying it cancels a sync under way.
class FrmSyncTime : public QObject {
    Q_OBJECT
public:
    // clock: null means the process-wide one (messaging::systemClock()).
    explicit FrmSyncTime(const QString &host = serverHost(), quint16 port = serverPort(),
                         SystemClock *clock = nullptr, QObject *parent = nullptr);
    ~FrmSyncTime() override;

    // Connects and waits for the server to send the time and close.
    void SyncTime();
    // Stops a sync: closes the connection and forgets what arrived.
    void endsync();
    // Sets the clock from a whole reply when it reads as a date and time.
    void SetClockFromReply(const QString &reply);

    bool isPending() const { return m_bSyncPending; }
    // What has arrived of the reply so far.
    QByteArray received() const { return m_sDaytimeReply; }

    // The time server a new sync asks; the build's one unless a test points
    // it at a server of its own.
    static QString serverHost();
    static quint16 serverPort();
    static void setServer(const QString &host, quint16 port);

signals:
    // The sync is over: the reply was applied or could not be, or no
    // connection came about. The connection is closed.
    void finished();

private:
    void ws_DataArrival();
    void ws_Close();
    void ws_Error(QAbstractSocket::SocketError error);

    QTcpSocket ws;
    QString m_host;
    quint16 m_port;
    SystemClock *m_clock;
    QByteArray m_sDaytimeReply;
    bool m_bSyncPending = false;
};

} // namespace messaging
