#include "sales/ui/form1.h"

#include "platform/cp949.h"
#include "sales/cashcard.h"

#include <QPushButton>
#include <QSignalBlocker>

Form1::Form1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    resize(312, 213);
    m_command1 = new QPushButton(QStringLiteral("연결"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setGeometry(104, 80, 104, 40);
    connect(m_command1, &QPushButton::clicked, this, &Form1::Command1_Click);

    connect(&m_tcpServer, &QTcpSocket::connected, this, &Form1::TCPServer_Connect);
    connect(&m_tcpServer, &QTcpSocket::readyRead, this, &Form1::TCPServer_DataArrival);
    connect(&m_tcpServer, &QTcpSocket::disconnected, this, &Form1::TCPServer_Close);
    // A socket error shows nothing and leaves the window open: the user may
    // try again, and the time limit ends the wait.

    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, &Form1::finish);
    m_limitMs = CashCardTimeLimitMs();
}

Form1::~Form1()
{
    disconnect(&m_tcpServer, nullptr, this, nullptr);
    m_tcpServer.abort();
}

void Form1::Connect()
{
    m_received.clear();
    {
        // Dropping an earlier attempt is not the server closing.
        const QSignalBlocker quiet(&m_tcpServer);
        m_tcpServer.abort();
    }
    m_limit.start(m_limitMs);
    const QString host = CashCardServerHost();
    const quint16 port = CashCardServerPort();
    if (!host.isEmpty() && port != 0)
        m_tcpServer.connectToHost(host, port);
}

void Form1::Command1_Click()
{
    m_command1->setText(QStringLiteral("대기"));
    Connect();
}

void Form1::TCPServer_Connect()
{
    m_tcpServer.write(platform::cp949::encode(g_sData));
    // Out at once: a reply that arrives first ends the wait and drops the socket.
    m_tcpServer.flush();
}

void Form1::TCPServer_DataArrival()
{
    m_received += m_tcpServer.readAll();
    if (m_received.size() >= kCashCardReplyBytes)
        finish();
}

void Form1::TCPServer_Close()
{
    // Whatever the server sent before closing is its whole reply.
    m_received += m_tcpServer.readAll();
    finish();
}

void Form1::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_limit.stop();
    if (!m_received.isEmpty())
        SetCashCardReply(platform::cp949::decode(m_received.left(kCashCardReplyBytes)));
    accept();
}

void Form1::done(int r)
{
    m_finished = true;
    m_limit.stop();
    disconnect(&m_tcpServer, nullptr, this, nullptr);
    m_tcpServer.abort();
    QDialog::done(r);
}
