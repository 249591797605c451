#pragma once

// Header only: a file's or folder's mode bits, a umask of the test's own,
// and modes that bind root too.
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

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

// While this object lives, the thread that made it meets files' and folders'
// modes as a plain account does: root's rights to pass them are put down,
// and taken up again after (a plain account has none). Capabilities are
// each thread's own, so the rest of the test program keeps them.
class ScopedModesBindRoot {
public:
    ScopedModesBindRoot()
    {
        m_ok = ::syscall(SYS_capget, &m_header, m_saved) == 0;
        __user_cap_data_struct bound[2] = {m_saved[0], m_saved[1]};
        bound[0].effective &= ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH));
        m_ok = m_ok && ::syscall(SYS_capset, &m_header, bound) == 0;
    }
    ~ScopedModesBindRoot()
    {
        if (m_ok)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    ScopedModesBindRoot(const ScopedModesBindRoot &) = delete;
    ScopedModesBindRoot &operator=(const ScopedModesBindRoot &) = delete;

    bool ok() const { return m_ok; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_ok = false;
};
