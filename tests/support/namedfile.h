#pragma once

#include <QByteArray>

#include <fcntl.h>
#include <unistd.h>

// Writes a file whose name is exactly these bytes (a CP949 name, say, that
// no QString would keep).
inline bool writeNamed(const QByteArray &path, const QByteArray &content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && written;
}
