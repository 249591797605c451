#pragma once

#include <QString>

class QFile;

// Folders for files the programs write. The program's own folder is
// read-only on Linux, so logs, layouts and exports go to the user's folders.
namespace platform::paths {

// The folder the running program was started from (read-only).
QString programFolder();
// Per-user writable data folder (created on demand). It holds logs with
// card and phone numbers: made 0700, and tightened to 0700 when found
// open to others and ours.
QString userDataFolder();
// The user's documents folder (created on demand).
QString documentsFolder();

// Makes folder and the folders missing on its way as `mkdir -p` makes its
// parents: each with the mode the umask leaves, plus its owner's write and
// search, so a umask that takes those (0277) never leaves the owner a folder
// it cannot go on in. True when folder is a folder now; else false, errno
// telling why.
bool makeFolders(const QString &folder);
// The same, folder itself made its owner's only (0700) whatever the umask;
// one found is left as it is.
bool makePrivateFolder(const QString &folder);

// Opens the file for appending, readable and writable by its owner only:
// made 0600 whatever the umask, an existing file of ours tightened to 0600.
bool openPrivateForAppend(QFile &file);

// Tests redirect the writable folders with these.
void setUserDataFolder(const QString &folder);
void setDocumentsFolder(const QString &folder);

} // namespace platform::paths
