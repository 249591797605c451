#include "platform/userpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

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

} // namespace

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString userDataFolder()
{
    if (!dataOverride().isEmpty())
        return ensure(dataOverride());
    const QByteArray env = qgetenv("VDZ_DATA_DIR");
    if (!env.isEmpty())
        return ensure(QString::fromLocal8Bit(env));
    return ensure(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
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

void setUserDataFolder(const QString &folder)
{
    dataOverride() = folder;
}

void setDocumentsFolder(const QString &folder)
{
    documentsOverride() = folder;
}

} // namespace platform::paths
