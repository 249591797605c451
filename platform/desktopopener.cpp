#include "platform/desktopopener.h"

#include <QDesktopServices>

namespace platform {
namespace {

using Opener = ServiceHandle<DesktopOpener, QtDesktopOpener>;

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
    return Opener::get();
}

std::unique_ptr<DesktopOpener> setDesktopOpener(std::unique_ptr<DesktopOpener> opener)
{
    return Opener::swap(std::move(opener));
}

} // namespace platform
