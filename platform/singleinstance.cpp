#include "platform/singleinstance.h"

#include "platform/settingsstore.h"

#include <QLockFile>

namespace platform {

SingleInstance::SingleInstance(const QString &name)
{
    m_folder = settings::privateRootFolder();
    m_lock = std::make_unique<QLockFile>(m_folder + QLatin1Char('/') + name + QStringLiteral(".lock"));
    // A lock whose process is gone is stale at once; a live one never is.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryAcquire()
{
    m_failure.clear();
    if (m_lock->isLocked() || m_lock->tryLock(0))
        return true;
    // A lock file that cannot be made is no other copy; nor is a stale one
    // a folder closed to writes keeps from being taken over.
    m_failure = settings::folderWriteFailure(m_folder);
    if (m_failure.isEmpty() && m_lock->error() != QLockFile::LockFailedError)
        m_failure = settings::whyNotWritten(m_lock->fileName());
    return false;
}

QString SingleInstance::failure() const
{
    return m_failure;
}

void SingleInstance::release()
{
    if (m_lock->isLocked())
        m_lock->unlock();
}

} // namespace platform
