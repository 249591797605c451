#pragma once

#include "platform/servicehandle.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

// Handing a web address or a document to the desktop's own program for it
// (browser, viewer). Tests install a recorder.
namespace platform {

class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;
    virtual bool openUrl(const QUrl &url) = 0;
    // A local file, opened with the program the desktop associates with it;
    // false when the desktop has no program for its type.
    virtual bool openFile(const QString &path) = 0;
};

class QtDesktopOpener : public DesktopOpener {
public:
    bool openUrl(const QUrl &url) override;
    bool openFile(const QString &path) override;
};

class RecordingDesktopOpener : public DesktopOpener {
public:
    bool openUrl(const QUrl &url) override
    {
        urls.append(url);
        return true;
    }
    bool openFile(const QString &path) override
    {
        files.append(path);
        return filesOpen;
    }

    QList<QUrl> urls;
    QList<QString> files;
    // False: as on a desktop with no program for the files' type.
    bool filesOpen = true;
};

DesktopOpener &desktopOpener();
std::unique_ptr<DesktopOpener> setDesktopOpener(std::unique_ptr<DesktopOpener> opener);

using ScopedOpenRecorder = ScopedRecorder<RecordingDesktopOpener, &setDesktopOpener>;

} // namespace platform
