#include "platform/processlauncher.h"

#include <QFileInfo>
#include <QProcess>

namespace platform {
namespace {

std::unique_ptr<ProcessLauncher> &current()
{
    static std::unique_ptr<ProcessLauncher> launcher = std::make_unique<QtProcessLauncher>();
    return launcher;
}

} // namespace

bool QtProcessLauncher::programExists(const QString &path) const
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

bool QtProcessLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

bool RecordingProcessLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    started.append({program, arguments});
    return !failing.contains(program);
}

ProcessLauncher &processLauncher()
{
    return *current();
}

std::unique_ptr<ProcessLauncher> setProcessLauncher(std::unique_ptr<ProcessLauncher> launcher)
{
    std::unique_ptr<ProcessLauncher> previous = std::move(current());
    current() = std::move(launcher);
    return previous;
}

ScopedLaunchRecorder::ScopedLaunchRecorder()
{
    auto recorder = std::make_unique<RecordingProcessLauncher>();
    m_recorder = recorder.get();
    m_previous = setProcessLauncher(std::move(recorder));
}

ScopedLaunchRecorder::~ScopedLaunchRecorder()
{
    setProcessLauncher(std::move(m_previous));
}

} // namespace platform
