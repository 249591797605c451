/*
 * Implements the launcher service twice. The Qt launcher checks files, searches PATH and starts
 * detached processes through Qt, while the recording launcher only logs each start.
 * processLauncher and setProcessLauncher go through ServiceHandle<ProcessLauncher,
 * QtProcessLauncher>.
 */
#include "platform/processlauncher.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace platform {
namespace {

using Launcher = ServiceHandle<ProcessLauncher, QtProcessLauncher>;

} // namespace

bool QtProcessLauncher::programExists(const QString &path) const
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

QString QtProcessLauncher::findProgram(const QString &name) const
{
    return QStandardPaths::findExecutable(name);
}

bool QtProcessLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

bool RecordingProcessLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    started.append({program, arguments});
    // The start is recorded even when it is then reported as failed.
    return !failing.contains(program);
}

ProcessLauncher &processLauncher()
{
    return Launcher::get();
}

std::unique_ptr<ProcessLauncher> setProcessLauncher(std::unique_ptr<ProcessLauncher> launcher)
{
    return Launcher::swap(std::move(launcher));
}

} // namespace platform
