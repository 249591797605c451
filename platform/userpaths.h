#pragma once

#include <QString>

// Folders for files the programs write. The program's own folder is
// read-only on Linux, so logs, layouts and exports go to the user's folders.
namespace platform::paths {

// The folder the running program was started from (read-only).
QString programFolder();
// Per-user writable data folder (created on demand).
QString userDataFolder();
// The user's documents folder (created on demand).
QString documentsFolder();

// Tests redirect the writable folders with these.
void setUserDataFolder(const QString &folder);
void setDocumentsFolder(const QString &folder);

} // namespace platform::paths
