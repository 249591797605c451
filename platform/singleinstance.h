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

    // True when this object holds the lock (taken now or before). False
    // when another copy holds it, or when the lock cannot be made in the
    // settings folder: failure() tells which.
    bool tryAcquire();
    // Why the last tryAcquire() could not make the lock, naming the folder
    // or file (as settings::whyNotWritten() words it); empty when it took
    // the lock or another copy holds it.
    QString failure() const;
    void release();

private:
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QString m_failure;
};

} // namespace platform
