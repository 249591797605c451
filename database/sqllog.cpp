/*
 * Writes the SQL log. Each statement becomes one hex-encoded line appended to the file named for
 * the current day.
 */
#include "database/sqllog.h"

#include "database/dberror.h"
#include "platform/clock.h"
#include "platform/userpaths.h"
#include "common/cardmask.h"
#include "common/encodings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace sqllog {

QString filePath(const QDate &day)
{
    // The name carries only the two-digit year, month and day, so one file holds one calendar day.
    return QDir(platform::paths::userDataFolder())
        .filePath(QStringLiteral("SQLLog_") + day.toString(QStringLiteral("yyMMdd")) + QStringLiteral(".dat"));
}

QString lineFor(const QDateTime &moment, const QString &sql)
{
    // Card numbers go in masked, as in the cash-card log.
    return StrToHexUni(moment.toString(QStringLiteral("yyMMddHHmmss")) + QLatin1Char('\t') + MaskCardNumbersInSql(sql)
                       + QLatin1Char(';'));
}

void append(const QString &sql)
{
    const QDateTime now = platform::clock::now();
    const QString path = filePath(now.date());
    QFile f(path);
    // The hex form is plain ASCII, so toLatin1 loses nothing; each line ends in CR LF. A short
    // write also counts as a failure.
    const QByteArray line = lineFor(now, sql).toLatin1() + "\r\n";
    // The statements hold card and phone numbers: the owner's only.
    if (!platform::paths::openPrivateForAppend(f) || f.write(line) != line.size())
        throw DbError(DbError::PathAccess, QStringLiteral("ExecSQL"),
                      QStringLiteral("Path/File access error: ") + path);
}

void deleteOld()
{
    const QDate today = platform::clock::today();
    // Compared as absolute paths, so the kept files match however the folder path is spelt.
    const QString keepToday = QFileInfo(filePath(today)).absoluteFilePath();
    const QString keepYesterday = QFileInfo(filePath(today.addDays(-1))).absoluteFilePath();
    QDir dir(platform::paths::userDataFolder());
    const QStringList names = dir.entryList({QStringLiteral("SQLLog_*")}, QDir::Files);
    for (const QString &name : names) {
        const QString path = QFileInfo(dir.filePath(name)).absoluteFilePath();
        // A removal that fails is ignored.
        if (path != keepToday && path != keepYesterday)
            QFile::remove(path);
    }
}

} // namespace sqllog
