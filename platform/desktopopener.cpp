#include "platform/desktopopener.h"

#include <QDesktopServices>

namespace platform {
namespace {

std::unique_ptr<DesktopOpener> &current()
{
    static std::unique_ptr<DesktopOpener> opener = std::make_unique<QtDesktopOpener>();
    return opener;
}

} // namespace

bool QtDesktopOpener::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool QtDesktopOpener::openFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

DesktopOpener &desktopOpener()
{
    return *current();
}

std::unique_ptr<DesktopOpener> setDesktopOpener(std::unique_ptr<DesktopOpener> opener)
{
    std::unique_ptr<DesktopOpener> previous = std::move(current());
    current() = std::move(opener);
    return previous;
}

ScopedOpenRecorder::ScopedOpenRecorder()
{
    auto recorder = std::make_unique<RecordingDesktopOpener>();
    m_recorder = recorder.get();
    m_previous = setDesktopOpener(std::move(recorder));
}

ScopedOpenRecorder::~ScopedOpenRecorder()
{
    setDesktopOpener(std::move(m_previous));
}

} // namespace platform
