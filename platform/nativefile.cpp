/*
 * Works on file names as raw bytes through POSIX calls, so a name that is not text in the locale's
 * encoding still reaches the file system. currentFolder asks getcwd, isFile asks stat, and
 * openForReading opens the descriptor itself and hands it to a QFile, which closes it when done.
 */
#include "platform/nativefile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace platform::nativefile {

QByteArray currentFolder()
{
    QByteArray folder(PATH_MAX, '\0');
    if (!::getcwd(folder.data(), static_cast<size_t>(folder.size())))
        return QFile::encodeName(QStringLiteral("."));
    // getcwd fills only the front of the PATH_MAX buffer; cutting at the first zero drops the
    // unused padding.
    folder.truncate(static_cast<qsizetype>(std::strlen(folder.constData())));
    return folder;
}

bool isFile(const QByteArray &path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool openForReading(QFile &file, const QByteArray &path, QString *reason)
{
    const int fd = path.isEmpty() ? -1 : ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (reason)
            *reason = QString::fromLocal8Bit(std::strerror(path.isEmpty() ? ENOENT : errno));
        return false;
    }
    // AutoCloseHandle gives the descriptor to the QFile only on success, so a refused open closes
    // it here by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace platform::nativefile
