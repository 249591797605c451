#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// One running copy per user: a lock file in the user's settings folder,
// held for the life of this object. A copy that crashed leaves a stale lock
// that the next start takes over.
namespace messaging {

class SingleInstance {
public:
    explicit SingleInstance(const QString &name);
    bool tryAcquire();

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace messaging
