#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// File names as the file system holds them: bytes. A name made on another
// system (CP949 bytes unpacked from an archive, say) is no text of the
// desktop's encoding, and a QString name no longer reaches it; these take
// the bytes as they are.
namespace platform::nativefile {

// The current folder, as the file system names it.
QByteArray currentFolder();
// Whether path names a regular file (links followed).
bool isFile(const QByteArray &path);
// Opens file for reading on the file path names. False with the system's
// reason in *reason.
bool openForReading(QFile &file, const QByteArray &path, QString *reason);

} // namespace platform::nativefile
