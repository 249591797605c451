#pragma once

// A further till of the multi-till tests: sales_till run as a process of
// its own, with its own connection, the user's store, branch and rates of
// this process, and what it printed read back once it has ended.
#include "common/appstate.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryFile>

// The tills' back-office waits in the tests that hold a row on purpose
// and let go once they have seen a till wait for it: a busy machine may
// take over the usual second to do so.
constexpr int kHeldOnPurpose = 30;

class TillProcess {
public:
    // office 0: the user's store g_iOfficeCode. backOfficeWaitSeconds > 0:
    // the back-office scopes' bound on their waits, for a test that holds a
    // row on purpose while such a scope waits and lets go once it sees it.
    TillProcess(const QString &dbName, const QStringList &args, int lockWaitSeconds = 0, int office = 0,
                int backOfficeWaitSeconds = 0)
    {
        QProcessEnvironment env = environment(dbName, lockWaitSeconds, office, backOfficeWaitSeconds);
        // The till ends with this process (see till_main.cpp): a test starts
        // its tills from its main thread, which ends only with it.
        env.insert(QStringLiteral("VDZ_TILL_PARENT"), QString::number(QCoreApplication::applicationPid()));
        m_process.setProcessEnvironment(env);
        // What it prints goes to a file: a pipe that nobody reads while
        // the test waits for something else fills up and stops the till.
        if (m_out.open())
            m_process.setStandardOutputFile(m_out.fileName());
        m_process.start(QStringLiteral(VDZ_SALES_TILL), args);
    }
    ~TillProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    TillProcess(const TillProcess &) = delete;
    TillProcess &operator=(const TillProcess &) = delete;

    // What a till reads from its environment (see the constructor).
    static QProcessEnvironment environment(const QString &dbName, int lockWaitSeconds = 0, int office = 0,
                                           int backOfficeWaitSeconds = 0)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VDZ_TILL_HOST"), TestDatabase::host());
        env.insert(QStringLiteral("VDZ_TILL_PORT"), QString::number(TestDatabase::port()));
        env.insert(QStringLiteral("VDZ_TILL_USER"), TestDatabase::user());
        env.insert(QStringLiteral("VDZ_TILL_PASSWORD"), TestDatabase::password());
        env.insert(QStringLiteral("VDZ_TILL_DB"), dbName);
        env.insert(QStringLiteral("VDZ_TILL_OFFICE"), QString::number(office ? office : g_iOfficeCode));
        env.insert(QStringLiteral("VDZ_TILL_LOFFICE"), QString::number(g_iLOfficeCode));
        env.insert(QStringLiteral("VDZ_TILL_RATES"),
                   QStringLiteral("%1,%2,%3").arg(g_dORate * 100).arg(g_dCRate * 100).arg(g_dNCRate * 100));
        if (lockWaitSeconds > 0)
            env.insert(QStringLiteral("VDZ_TILL_LOCK_WAIT"), QString::number(lockWaitSeconds));
        if (backOfficeWaitSeconds > 0)
            env.insert(QStringLiteral("VDZ_TILL_BACKOFFICE_WAIT"), QString::number(backOfficeWaitSeconds));
        return env;
    }

    bool running()
    {
        m_process.waitForFinished(0); // no event loop runs here to notice the end
        return m_process.state() != QProcess::NotRunning;
    }
    // What the till has printed so far, while it runs.
    QString printedSoFar() const
    {
        QFile out(m_out.fileName());
        return out.open(QIODevice::ReadOnly) ? QString::fromUtf8(out.readAll()) : QString();
    }
    qint64 pid() const { return m_process.processId(); }
    // What the till printed, once it has ended (within a generous limit).
    QStringList lines()
    {
        if (m_lines.isEmpty()) {
            // running() may have seen the end already: waiting then fails.
            if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(120000))
                return {QStringLiteral("still running")};
            QFile out(m_out.fileName());
            const QByteArray printed = out.open(QIODevice::ReadOnly) ? out.readAll() : m_process.readAllStandardOutput();
            m_lines = QString::fromUtf8(printed).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (m_process.exitCode() != 0)
                m_lines << QStringLiteral("exit %1: ").arg(m_process.exitCode())
                               + QString::fromUtf8(m_process.readAllStandardError());
        }
        return m_lines;
    }
    QStringList starting(const QString &prefix)
    {
        QStringList out;
        for (const QString &l : lines())
            if (l.startsWith(prefix))
                out << l.mid(prefix.size());
        return out;
    }
    QStringList boxes() { return starting(QStringLiteral("box ")); }
    QString saved() { return starting(QStringLiteral("saved ")).value(0); }

private:
    QTemporaryFile m_out;
    QProcess m_process;
    QStringList m_lines;
};
