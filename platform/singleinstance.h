#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One running copy of a program per user: a lock file in the user's settings
// folder, held while this object lives. A copy that died leaves a stale lock
// that the next start takes over.
namespace platform {

class SingleInstance {
public:
    explicit SingleInstance(const QString &name);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this object holds the lock (taken now or before).
    bool tryAcquire();
    void release();

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace platform
