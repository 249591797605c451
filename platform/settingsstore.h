#pragma once

#include <QString>
#include <QStringList>

// The per-user settings store, addressed like the registry store the programs
// were written for: application name, section, key. Each application is one
// INI file in the user's config folder, readable by the user only.
namespace platform::settings {

QString get(const QString &app, const QString &section, const QString &key,
            const QString &defaultValue = QString());
void set(const QString &app, const QString &section, const QString &key, const QString &value);
bool contains(const QString &app, const QString &section, const QString &key);
// Removes one key, or the whole section when key is empty.
void remove(const QString &app, const QString &section, const QString &key = QString());
QStringList keys(const QString &app, const QString &section);

// The folder holding the stores. Tests point it at a temporary folder;
// the environment variable VDZ_SETTINGS_DIR does the same for a whole process.
QString rootFolder();
void setRootFolder(const QString &folder);

// rootFolder(), made when it is not there, its owner's only whatever the
// umask. Found, other users' rights are taken off it; the rights its owner
// gave itself stay as they are, and a folder the owner may not enter or
// write in is told as settings not read or not written (readFailure(),
// takeWriteFailure()), not opened up again.
QString privateRootFolder();

// The file that holds one application's settings (in privateRootFolder();
// made the owner's only, found closed to others likewise).
QString filePath(const QString &app);

// Why the application's settings cannot be read now (their file, or a
// folder on its way, cannot be read or is not what it should be); empty
// when they can, and when none are kept yet (get() gives the defaults
// then). get() alone cannot tell: it gives the defaults for what it
// cannot read.
QString readFailure(const QString &app);

// Why a set() or remove() of the application's settings since the last call
// was not written (its folder or file cannot be made or written, the file
// cannot be read back); empty when all were. The call forgets it.
QString takeWriteFailure(const QString &app);

// Why a file at path cannot be made or written there: its folder cannot be
// made, is no folder or takes no new files, or else the file itself cannot
// be written (what takeWriteFailure() tells).
QString whyNotWritten(const QString &path);
// Why no new file can be made in folder, as whyNotWritten() words it; empty
// when one can. A folder missing is made, as the store makes its own.
QString folderWriteFailure(const QString &folder);
// A failure above as the tools tell it on their output.
QString notWrittenText(const QString &failure);
// The same in the windowed programs' box, whose user reads Korean; the
// failure itself stays as the system words it, for whoever mends the folder.
QString notWrittenBoxText(const QString &failure);

} // namespace platform::settings
