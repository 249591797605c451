#include "platform/settingsstore.h"

#include "platform/userpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::settings {
namespace {

QString &overrideRoot()
{
    static QString root;
    return root;
}

// Application names may hold blanks and Hangul; keep the file name plain.
QString fileNameFor(const QString &app)
{
    QString name;
    for (QChar c : app) {
        if (c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.')
            name += c;
        else
            name += u'_';
    }
    return name.isEmpty() ? QStringLiteral("_") : name;
}

// QSettings treats '/' and '\' as group separators; a section is one group.
QString groupKey(const QString &section, const QString &key)
{
    QString s = section, k = key;
    s.replace(u'/', u'\x1f').replace(u'\\', u'\x1e');
    k.replace(u'/', u'\x1f').replace(u'\\', u'\x1e');
    return s + u'/' + k;
}

// Whether anything is at the path (a look that fails for another reason
// than its absence counts as something there).
bool present(const QByteArray &native)
{
    struct stat st {};
    return ::stat(native.constData(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

// Takes other users' rights off what the store found; its owner's own stay
// as the owner set them. A folder or file its owner closed to itself is the
// owner's choice: what that stops is told as not read or not written, not
// undone behind the owner's back.
void closeToOthers(const QByteArray &native)
{
    struct stat st {};
    if (::stat(native.constData(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::chmod(native.constData(), st.st_mode & 07777 & ~(S_IRWXG | S_IRWXO));
}

// The store's file after a use: its owner's only, whatever the umask, when
// the use made it; else closed to others.
void restrictToUser(const QString &path, bool made)
{
    const QByteArray native = QFile::encodeName(path);
    if (!present(native))
        return;
    if (made)
        ::chmod(native.constData(), S_IRUSR | S_IWUSR);
    else
        closeToOthers(native);
}

QMutex &failuresLock()
{
    static QMutex lock;
    return lock;
}

// The first write failure of each application not yet taken.
QHash<QString, QString> &failures()
{
    static QHash<QString, QString> byApp;
    return byApp;
}

} // namespace

// QSettings tells only that a write failed; the file system tells why.
QString folderWriteFailure(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return info.filePath() + QStringLiteral(" is not a folder");
    if (!info.exists()) {
        const bool made = paths::makePrivateFolder(info.filePath());
        return QStringLiteral("cannot make the folder ") + info.filePath()
               + (made ? QString() : QStringLiteral(": ") + qt_error_string(errno));
    }
    // A write makes a new file beside the old and puts it in its place, so
    // the folder must take new files even when the file could be written.
    if (::faccessat(AT_FDCWD, QFile::encodeName(info.filePath()).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return QStringLiteral("cannot make files in the folder ") + info.filePath() + QStringLiteral(": ")
               + qt_error_string(errno);
    return QString();
}

QString whyNotWritten(const QString &path)
{
    const QString folder = folderWriteFailure(QFileInfo(path).absolutePath());
    if (!folder.isEmpty())
        return folder;
    QFile file(path);
    if (file.exists() && !file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString();
    return QStringLiteral("cannot write ") + path;
}

QString notWrittenText(const QString &failure)
{
    return QStringLiteral("the settings were not written: ") + failure;
}

QString notWrittenBoxText(const QString &failure)
{
    return QStringLiteral("설정 폴더에 쓸 수 없어 프로그램을 시작할 수 없습니다.\r\n\r\n") + failure;
}

namespace {

// The first folder on path's way that is there but no folder; empty when
// none is.
QString nonFolderOnTheWay(const QString &path)
{
    QString at = QFileInfo(path).absolutePath();
    for (;;) {
        const QFileInfo info(at);
        if (info.exists())
            return info.isDir() ? QString() : at;
        const QString up = info.absolutePath();
        if (up == at)
            return QString();
        at = up;
    }
}

class Store {
public:
    explicit Store(const QString &app, bool writes = false)
        : m_app(app), m_path(filePath(app)), m_made(!present(QFile::encodeName(m_path))),
          m_settings(m_path, QSettings::IniFormat), m_writes(writes) {}
    ~Store()
    {
        m_settings.sync();
        restrictToUser(m_path, m_made);
        if (!m_writes)
            return;
        QString failure;
        // (A FormatError is the file read before, which the write replaces.)
        if (m_settings.status() == QSettings::AccessError)
            failure = whyNotWritten(m_path);
        else if (!QFileInfo(m_path).isReadable())
            failure = QStringLiteral("written but cannot be read back: ") + m_path;
        if (failure.isEmpty())
            return;
        const QMutexLocker locker(&failuresLock());
        if (!failures().contains(m_app))
            failures().insert(m_app, failure);
    }
    QSettings &operator*() { return m_settings; }
    QSettings *operator->() { return &m_settings; }

private:
    QString m_app;
    QString m_path;
    bool m_made; // no file before this use
    QSettings m_settings;
    bool m_writes;
};

} // namespace

QString rootFolder()
{
    if (!overrideRoot().isEmpty())
        return overrideRoot();
    const QByteArray env = qgetenv("VDZ_SETTINGS_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/keltrov");
}

void setRootFolder(const QString &folder)
{
    overrideRoot() = folder;
}

QString privateRootFolder()
{
    const QString root = rootFolder();
    const QString folder = QDir::cleanPath(root);
    const QByteArray native = QFile::encodeName(folder);
    if (present(native)) {
        closeToOthers(native);
        return root;
    }
    // One made meanwhile by another program is left to it.
    paths::makePrivateFolder(folder);
    return root;
}

QString filePath(const QString &app)
{
    return privateRootFolder() + u'/' + fileNameFor(app) + QStringLiteral(".ini");
}

QString readFailure(const QString &app)
{
    const QString path = filePath(app);
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        const int error = errno;
        if (error == ENOENT)
            return QString();
        if (error == ENOTDIR) {
            const QString file = nonFolderOnTheWay(path);
            if (!file.isEmpty())
                return QStringLiteral("cannot read ") + path + QStringLiteral(": ") + file
                       + QStringLiteral(" is not a folder");
        }
        return QStringLiteral("cannot read ") + path + QStringLiteral(": ") + qt_error_string(error);
    }
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("cannot read ") + path + QStringLiteral(": it is a folder");
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("cannot read ") + path + QStringLiteral(": ") + qt_error_string(errno);
    ::close(fd);
    return QString();
}

QString takeWriteFailure(const QString &app)
{
    const QMutexLocker locker(&failuresLock());
    return failures().take(app);
}

QString get(const QString &app, const QString &section, const QString &key, const QString &defaultValue)
{
    Store s(app);
    const QVariant v = s->value(groupKey(section, key));
    return v.isValid() ? v.toString() : defaultValue;
}

void set(const QString &app, const QString &section, const QString &key, const QString &value)
{
    Store s(app, true);
    s->setValue(groupKey(section, key), value);
}

bool contains(const QString &app, const QString &section, const QString &key)
{
    Store s(app);
    return s->contains(groupKey(section, key));
}

void remove(const QString &app, const QString &section, const QString &key)
{
    Store s(app, true);
    if (key.isEmpty()) {
        QString g = section;
        g.replace(u'/', u'\x1f').replace(u'\\', u'\x1e');
        s->remove(g);
    } else {
        s->remove(groupKey(section, key));
    }
}

QStringList keys(const QString &app, const QString &section)
{
    Store s(app);
    QString g = section;
    g.replace(u'/', u'\x1f').replace(u'\\', u'\x1e');
    s->beginGroup(g);
    QStringList out;
    for (QString k : s->childKeys())
        out << k.replace(u'\x1f', u'/').replace(u'\x1e', u'\\');
    s->endGroup();
    return out;
}

} // namespace platform::settings
