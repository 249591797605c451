#pragma once

// Header only: a throwaway MariaDB of a test's own, for a server-wide
// setting no other test may meet (its connections used up, say). The
// suite's start script makes it in a folder of its own, on a port free
// when asked, with the tests' account and the options given; it stops when
// the object goes, or when the test program ends without that.
#include "support/freeport.h"
#include "support/testdb.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>


class OwnServer {
public:
    explicit OwnServer(const QStringList &serverOptions = {})
    {
        m_port = freeLoopbackPort();
        if (!m_root.isValid() || m_port == 0) {
            m_error = QStringLiteral("no folder or no free port for a server of the test's own");
            return;
        }
        m_output = run(QStringLiteral("start-server.sh"),
                       QStringList{dir(), QString::number(m_port), TestDatabase::user(), TestDatabase::password()}
                           + serverOptions,
                       &m_ok);
        if (!m_ok)
            m_error = QStringLiteral("the server of the test's own did not start: ") + m_output;
    }
    ~OwnServer() { run(QStringLiteral("stop-server.sh"), {dir()}, nullptr); }
    OwnServer(const OwnServer &) = delete;
    OwnServer &operator=(const OwnServer &) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    int port() const { return m_port; }
    // Where its administrator gets in (see ServerAdmin).
    QString adminSocket() const
    {
        QFile record(dir() + QStringLiteral("/socket"));
        return record.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(record.readAll()).trimmed() : QString();
    }

private:
    QString dir() const { return m_root.filePath(QStringLiteral("server")); }

    // A script of tests/db/ to its end (a few minutes at most).
    static QString run(const QString &script, const QStringList &args, bool *ok)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("bash"),
                QStringList{TestDatabase::sourceDir() + QStringLiteral("/tests/db/") + script} + args);
        const bool ended = p.waitForFinished(180000);
        if (!ended)
            p.kill();
        if (ok)
            *ok = ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        return QString::fromLocal8Bit(p.readAll());
    }

    QTemporaryDir m_root;
    int m_port = 0;
    bool m_ok = false;
    QString m_output;
    QString m_error;
};
