/*
 * Splits the joined argument text at its first blank into a recipient file and a message file,
 * each resolved against the current folder and kept only if it names an existing file.
 */
#include "messaging/commandline.h"

#include "platform/nativefile.h"

namespace messaging {
namespace {

QByteArray existingFile(const QByteArray &name, const QByteArray &currentFolder)
{
    if (name.isEmpty())
        return {};
    // A leading slash marks an absolute name; any other is joined to currentFolder, so "a.txt" in
    // "/home/u" becomes "/home/u/a.txt".
    const QByteArray path = name.startsWith('/') ? name : currentFolder + '/' + name;
    return platform::nativefile::isFile(path) ? path : QByteArray();
}

} // namespace

CommandLineFiles parseCommandLine(const QByteArray &argumentText, const QByteArray &currentFolder)
{
    CommandLineFiles files;
    if (argumentText.isEmpty())
        return files;
    // A blank is one byte in UTF-8 and in CP949 alike (never a trail byte).
    const qsizetype blank = argumentText.indexOf(' ');
    files.telNoFile = existingFile(blank < 0 ? argumentText : argumentText.left(blank), currentFolder);
    if (blank >= 0)
        files.msgFile = existingFile(argumentText.mid(blank + 1), currentFolder);
    return files;
}

QByteArray argumentText(const QList<QByteArray> &arguments)
{
    return arguments.join(' ');
}

} // namespace messaging
