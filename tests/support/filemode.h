#pragma once

// Header only: a file's or folder's mode bits, and a umask of the test's own.
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <sys/stat.h>

// The permission bits (07777), or 010000 when the path cannot be looked at.
inline mode_t modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 07777 + 1;
    return st.st_mode & 07777;
}

inline void setMode(const QString &path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// The process's umask while this object lives; the previous one after.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t m_previous;
};
