#pragma once

#include "platform/settingsstore.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    // An empty file made in the folder (a file where the store looks for a
    // folder, say); its path.
    QString emptyFile(const QString &name) const
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
        return file.fileName();
    }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};
