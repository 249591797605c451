/*
 * Holds a per-name lock file in the settings root folder, which is created first when it is
 * absent.
 */
#include "messaging/singleinstance.h"

#include "platform/settingsstore.h"

#include <QDir>

namespace messaging {

SingleInstance::SingleInstance(const QString &name)
{
    const QString folder = platform::settings::rootFolder();
    QDir().mkpath(folder);
    m_lock = std::make_unique<QLockFile>(folder + u'/' + name + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0);
}

bool SingleInstance::tryAcquire()
{
    // When the lock is already held, this returns true without locking again; otherwise it makes
    // one attempt and does not wait.
    return m_lock->isLocked() || m_lock->tryLock(0);
}

} // namespace messaging
