#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

class QPushButton;

// The cash-card link's wait window: connects to the approval server, sends
// g_sData once the connection is open and collects the reply until it is
// whole (kCashCardReplyBytes), the server closes or the time limit passes;
// then hands what arrived to SetCashCardReply and closes. A failed connection
// shows nothing: "연결" tries again, closing the window gives up.
class Form1 : public QDialog {
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    // The request to send; set before the window is shown.
    QString g_sData;

    // Opens the connection to the link's server; the request follows.
    void Connect();
    void Command1_Click();

    QPushButton *Command1() const { return m_command1; }
    QTcpSocket &TCPServer() { return m_tcpServer; }
    // The time limit of the wait, restarted by each attempt.
    void setTimeLimitMs(int ms) { m_limitMs = ms; }

protected:
    void done(int r) override;

private:
    void TCPServer_Connect();
    void TCPServer_DataArrival();
    void TCPServer_Close();
    void finish();

    QTcpSocket m_tcpServer;
    QTimer m_limit;
    QPushButton *m_command1 = nullptr;
    QByteArray m_received;
    int m_limitMs = 0;
    bool m_finished = false;
};
