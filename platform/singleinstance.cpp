#include "platform/singleinstance.h"

#include "platform/settingsstore.h"

#include <QLockFile>

namespace platform {

SingleInstance::SingleInstance(const QString &name)
{
    const QString folder = settings::privateRootFolder();
    m_lock = std::make_unique<QLockFile>(folder + QLatin1Char('/') + name + QStringLiteral(".lock"));
    // A lock whose process is gone is stale at once; a live one never is.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryAcquire()
{
    return m_lock->isLocked() || m_lock->tryLock(0);
}

void SingleInstance::release()
{
    if (m_lock->isLocked())
        m_lock->unlock();
}

} // namespace platform
