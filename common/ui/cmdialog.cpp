/*
 * Wraps the platform's file and colour choosers for the background commands. CMDialogOpen converts
 * the desktop-style filter with QtFileFilter and starts in the remembered folder, or in the
 * program folder when none is remembered or that folder no longer exists. It remembers the folder
 * of each chosen file; cancelling leaves the remembered folder unchanged. CMDialogColor converts
 * between the long colour value and QColor in both directions.
 */
#include "common/ui/cmdialog.h"

#include "platform/commondialogs.h"
#include "platform/userpaths.h"
#include "common/colorvalue.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

QString &rememberedFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QString QtFileFilter(const QString &sFilter)
{
    // Pairs of description and patterns, all joined by "|".
    const QStringList parts = sFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are read two at a time; a trailing description without patterns is dropped, so
    // "A|*.a|B" gives only "A (*.a)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString name = parts.at(i);
        // The description's own bracketed list is cut and rebuilt from the patterns, so "Pictures
        // (*.bmp;*.jpg)|*.bmp;*.jpg" becomes "Pictures (*.bmp *.jpg)".
        const int open = name.indexOf(QLatin1Char('('));
        if (open >= 0)
            name = name.left(open).trimmed();
        filters.append(name + QStringLiteral(" (") + patterns.trimmed() + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

QString CMDialogOpen(QWidget *parent, const QString &sTitle, const QString &sFileName, const QString &sFilter)
{
    QString &folder = rememberedFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = platform::paths::programFolder();
    platform::OpenFileRequest request;
    request.title = sTitle;
    request.folder = folder;
    request.fileName = sFileName;
    request.filter = QtFileFilter(sFilter.isEmpty() ? QStringLiteral("Pictures (*.bmp;*.jpg;*.gif)|*.bmp;*.jpg;*.gif")
                                                    : sFilter);
    const QString chosen = platform::commonDialogs().openFile(parent, request);
    if (chosen.isEmpty())
        return QString();
    // Only a file actually chosen moves the remembered folder.
    folder = QFileInfo(chosen).absolutePath();
    return chosen;
}

long CMDialogColor(QWidget *parent, const QString &sTitle, long lColor)
{
    const std::optional<QColor> chosen = platform::commonDialogs().chooseColor(parent, {sTitle, ColorFromValue(lColor)});
    return chosen ? ColorValue(*chosen) : -1;
}

void ResetCMDialogFolder()
{
    rememberedFolder().clear();
}
