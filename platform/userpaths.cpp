#include "platform/userpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace platform::paths {
namespace {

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
    QDir().mkpath(folder);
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
    if (!QFileInfo(folder).isDir()) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        // Made closed, so no other user can open it before it is tightened.
        QDir().mkdir(folder, kOwnerOnlyFolder);
    }
    const QFileInfo info(folder);
    if (info.isDir() && (info.permissions() & kModeBits) != kOwnerOnlyFolder && ours(folder))
        QFile::setPermissions(folder, kOwnerOnlyFolder);
    return folder;
}

} // namespace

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
