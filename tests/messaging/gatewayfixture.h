/*
 * Base fixture for the gateway tests. Each test gets a temporary folder holding the gateway
 * configuration and the call log, and the global login values are reset to the demo account. The
 * terminate handler counts calls instead of ending the process, and the clock sync server points
 * at an unused loopback port. Helpers rewrite the configuration and parse the log into LoggedCall
 * records. TearDown clears the configuration variable, installs a terminate handler that exits,
 * and restores the sync server saved at construction.
 */
#pragma once

// Points Pallux at the stand-in gateway library of the build, with a
// configuration and call log of the test's own.
#include "messaging/frmsynctime.h"
#include "messaging/gatewaylibrary.h"
#include "messaging/modmain.h"
#include "messaging/systemclock.h"
#include "platform/cp949.h"
#include "platform/messagebox.h"

#include <QFile>
#include <QMap>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

namespace messaging::testing {

// One log line: the operation's name, then its fields by name.
struct LoggedCall {
    QString operation;
    QMap<QString, QString> fields;
};

class GatewayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        GatewayLibrary::instance().setPath(QStringLiteral(MSGGATE_LIBRARY_PATH));
        GatewayLibrary::setTerminateHandler([this] { ++terminated; });
        // The configuration path reaches the library through MSGGATE_CONFIG. A child process given
        // this variable uses the same file.
        qputenv("MSGGATE_CONFIG", configPath().toLocal8Bit());
        writeConfig();
        resetValues();
        // The send window syncs the clock when it opens: never outside
        // loopback, and never the machine's real clock.
        FrmSyncTime::setServer(QStringLiteral("127.0.0.1"), unusedLoopbackPort());
    }

    void TearDown() override
    {
        qunsetenv("MSGGATE_CONFIG");
        // After the test, a terminate ends the process with status 1.
        GatewayLibrary::setTerminateHandler([] { std::exit(1); });
        FrmSyncTime::setServer(m_daytimeHost, m_daytimePort);
    }

    // The port comes from the system for a listener on port 0. Nothing listens on it once probe is
    // destroyed at return.
    static quint16 unusedLoopbackPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    QString configPath() const { return m_dir.filePath(QStringLiteral("gate.ini")); }
    QString logPath() const { return m_dir.filePath(QStringLiteral("calls.log")); }

    // gateway: extra lines of [gateway]; the demo account always exists.
    void writeConfig(const QString &gateway = QString(), const QString &user = QString())
    {
        QFile f(configPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The log path and a 50 ms callback delay are always written. The gateway text goes after
        // these lines and the user text after the demo account, so each adds keys to its own
        // section.
        QByteArray text = "[gateway]\nlog=" + logPath().toLocal8Bit() + "\ncallback_delay_ms=50\n";
        text += gateway.toUtf8() + "\n";
        text += "[user:demo]\npassword=demo1234\nstatus=0\nsender=0212345678\n";
        text += user.toUtf8() + "\n";
        f.write(text);
    }

    static void resetValues()
    {
        // InitApp runs first; the globals that tests read back are then set to known values.
        InitApp();
        g_sUserID = QStringLiteral("demo");
        g_sPassword = QStringLiteral("demo1234");
        g_sDomain = kServiceDomain;
        g_sAgentCode = kAgentCode;
        g_sClientIP = kClientIP;
        g_nPartnerStatus = 0;
        g_nSendSeq = 1;
        g_sUserInfo4.clear();
        g_sTelNoFile.clear();
        g_sMsgFile.clear();
    }

    QList<LoggedCall> calls(const QString &operation = QString()) const
    {
        QList<LoggedCall> out;
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return out;
        // Each line is the operation, then tab-separated name=value fields, whose values are
        // unescaped and then decoded from CP949. For example,
        // "fn_x_money_status\tagent=51847zzzzzzz" gives the operation fn_x_money_status with agent
        // set to 51847zzzzzzz.
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            const QList<QByteArray> parts = line.split('\t');
            LoggedCall call{QString::fromLatin1(parts.first()), {}};
            for (int i = 1; i < parts.size(); ++i) {
                const qsizetype eq = parts[i].indexOf('=');
                call.fields.insert(QString::fromLatin1(parts[i].left(eq)),
                                   platform::cp949::decode(unescape(parts[i].mid(eq + 1))));
            }
            if (operation.isEmpty() || call.operation == operation)
                out << call;
        }
        return out;
    }

    static QByteArray unescape(const QByteArray &s)
    {
        QByteArray out;
        for (qsizetype i = 0; i < s.size(); ++i) {
            // A lone backslash at the end is kept as it is. \r, \n and \t become control
            // characters, and any other escaped character stands for itself, so "\\\\" becomes one
            // backslash.
            if (s[i] != '\\' || i + 1 == s.size()) {
                out += s[i];
                continue;
            }
            const char c = s[++i];
            out += c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c;
        }
        return out;
    }

    QByteArray rawLog() const
    {
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    platform::ScopedMessageRecorder boxes;
    ScopedClockRecorder clockSets;
    // These are saved at construction, before SetUp points the sync server at loopback, so that
    // TearDown can restore them.
    const QString m_daytimeHost = FrmSyncTime::serverHost();
    const quint16 m_daytimePort = FrmSyncTime::serverPort();
    int terminated = 0;
};

} // namespace messaging::testing
