#include "platform/userpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::paths {
namespace {

QByteArray nativeAbsolute(const QString &folder)
{
    return QFile::encodeName(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

// After a mkdir of path failed: true when a folder is there all the same
// (another program made it meanwhile); else false, errno as it was.
bool madeMeanwhile(const QByteArray &path)
{
    const int error = errno;
    struct stat st {};
    if (error == EEXIST && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    errno = error;
    return false;
}

bool makeFoldersAt(const QByteArray &path);

// The folders missing on path's way, path itself not.
bool makeParents(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 || makeFoldersAt(path.left(slash));
}

bool makeFoldersAt(const QByteArray &path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        errno = ENOTDIR;
        return false;
    }
    if (errno != ENOENT || !makeParents(path))
        return false;
    if (::mkdir(path.constData(), 0777) != 0)
        return madeMeanwhile(path);
    // What the umask took of its owner's write and search is given back.
    if (::stat(path.constData(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IXUSR)) != (S_IWUSR | S_IXUSR))
        ::chmod(path.constData(), (st.st_mode & 07777) | S_IWUSR | S_IXUSR);
    return true;
}

QString &dataOverride()
{
    static QString s;
    return s;
}

QString &documentsOverride()
{
    static QString s;
    return s;
}

QString ensure(const QString &folder)
{
    makeFolders(folder);
    return folder;
}

constexpr QFile::Permissions kOwnerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kOwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
// What POSIX mode bits say; Qt adds the User flags for the running user.
constexpr QFile::Permissions kModeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                         | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                                         | QFile::ExeOther;

// Another user's folder or file is left as it is: we could not change it.
bool ours(const QString &path)
{
    return QFileInfo(path).ownerId() == static_cast<uint>(::geteuid());
}

QString ensurePrivate(const QString &folder)
{
    // Made closed, so no other user can open it before it is tightened.
    if (!QFileInfo(folder).isDir())
        makePrivateFolder(folder);
    const QFileInfo info(folder);
    if (info.isDir() && (info.permissions() & kModeBits) != kOwnerOnlyFolder && ours(folder))
        QFile::setPermissions(folder, kOwnerOnlyFolder);
    return folder;
}

} // namespace

bool makeFolders(const QString &folder)
{
    return makeFoldersAt(nativeAbsolute(folder));
}

bool makePrivateFolder(const QString &folder)
{
    const QByteArray path = nativeAbsolute(folder);
    if (!makeParents(path))
        return false;
    if (::mkdir(path.constData(), S_IRWXU) != 0)
        return madeMeanwhile(path);
    // The umask takes its share at the making.
    ::chmod(path.constData(), S_IRWXU);
    return true;
}

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString userDataFolder()
{
    if (!dataOverride().isEmpty())
        return ensurePrivate(dataOverride());
    const QByteArray env = qgetenv("VDZ_DATA_DIR");
    if (!env.isEmpty())
        return ensurePrivate(QString::fromLocal8Bit(env));
    return ensurePrivate(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                         + QStringLiteral("/keltrov/") + QCoreApplication::applicationName());
}

QString documentsFolder()
{
    if (!documentsOverride().isEmpty())
        return ensure(documentsOverride());
    const QByteArray env = qgetenv("VDZ_DOCUMENTS_DIR");
    if (!env.isEmpty())
        return ensure(QString::fromLocal8Bit(env));
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        docs = QDir::homePath();
    return ensure(docs);
}

bool openPrivateForAppend(QFile &file)
{
    const auto tighten = [&file] {
        if ((file.permissions() & kModeBits) != kOwnerOnlyFile && ours(file.fileName()))
            file.setPermissions(kOwnerOnlyFile);
    };
    // An old file may be open to all, or closed to its owner's writes.
    if (file.exists())
        tighten();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, kOwnerOnlyFile))
        return false;
    // The umask may have taken bits off a new one.
    tighten();
    return true;
}

void setUserDataFolder(const QString &folder)
{
    dataOverride() = folder;
}

void setDocumentsFolder(const QString &folder)
{
    documentsOverride() = folder;
}

} // namespace platform::paths
