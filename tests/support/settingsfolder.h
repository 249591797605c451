#pragma once

#include "platform/settingsstore.h"

#include <QString>
#include <QTemporaryDir>

// An empty settings root of its own while this object lives; the previous
// root comes back after.
class ScopedSettingsFolder {
public:
    ScopedSettingsFolder() : m_previous(platform::settings::rootFolder())
    {
        platform::settings::setRootFolder(m_dir.path());
    }
    ~ScopedSettingsFolder() { platform::settings::setRootFolder(m_previous); }
    ScopedSettingsFolder(const ScopedSettingsFolder &) = delete;
    ScopedSettingsFolder &operator=(const ScopedSettingsFolder &) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};
