#include "ptypair.h"

#include <QFileInfo>
#include <QTest>

namespace {
constexpr int kStartLimitMs = 20000;
}

PtyPair::PtyPair(const QString &parent)
    : m_dir(parent.isEmpty() ? QTemporaryDir() : QTemporaryDir(parent + QStringLiteral("/pty-XXXXXX")))
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    m_socat.setProcessChannelMode(QProcess::MergedChannels);
    // The links named from inside their folder: socat reads quotes, commas
    // and brackets in an address as its own, and a clone's folder may hold
    // them ("새 폴더 (2)", "a, b").
    m_socat.setWorkingDirectory(m_dir.path());
    m_socat.start(QStringLiteral("socat"),
                  {QStringLiteral("-d"), QStringLiteral("-d"), QStringLiteral("pty,raw,echo=0,link=a"),
                   QStringLiteral("pty,raw,echo=0,link=b")});
    if (!m_socat.waitForStarted(kStartLimitMs)) {
        m_error = QStringLiteral("socat did not start: ") + m_socat.errorString();
        return;
    }
    m_ready = QTest::qWaitFor(
        [this] {
            return m_socat.state() != QProcess::Running
                   || (QFileInfo::exists(first()) && QFileInfo::exists(second()));
        },
        kStartLimitMs);
    m_ready = m_ready && m_socat.state() == QProcess::Running;
    if (!m_ready)
        m_error = QStringLiteral("socat made no pair: ") + QString::fromLocal8Bit(m_socat.readAll());
}

PtyPair::~PtyPair()
{
    if (m_socat.state() == QProcess::NotRunning)
        return;
    m_socat.terminate();
    if (!m_socat.waitForFinished(kStartLimitMs)) {
        m_socat.kill();
        m_socat.waitForFinished(kStartLimitMs);
    }
}
