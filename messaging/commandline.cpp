#include "messaging/commandline.h"

#include <QDir>
#include <QFileInfo>

namespace messaging {
namespace {

QString existingFile(const QString &name, const QString &currentFolder)
{
    if (name.isEmpty())
        return {};
    const QFileInfo info(QDir(currentFolder), name);
    return info.isFile() ? info.absoluteFilePath() : QString();
}

} // namespace

CommandLineFiles parseCommandLine(const QString &argumentText, const QString &currentFolder)
{
    CommandLineFiles files;
    if (argumentText.isEmpty())
        return files;
    const qsizetype blank = argumentText.indexOf(u' ');
    files.telNoFile = existingFile(blank < 0 ? argumentText : argumentText.left(blank), currentFolder);
    if (blank >= 0)
        files.msgFile = existingFile(argumentText.mid(blank + 1), currentFolder);
    return files;
}

QString argumentText(const QStringList &arguments)
{
    return arguments.mid(1).join(u' ');
}

} // namespace messaging
