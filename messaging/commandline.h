#pragma once

#include <QByteArray>
#include <QList>

// The two files Pallux takes on its command line: a recipient file and a
// message file. The arguments are read as one text split at its first blank,
// so a path with blanks can only be the second one; quotation marks have no
// meaning of their own. Names stay the bytes the system handed over, so a
// file named in another encoding (CP949 from an archive, say) is found.
namespace messaging {

struct CommandLineFiles {
    QByteArray telNoFile; // absolute; empty when none was named or it does not exist
    QByteArray msgFile;
};

// Relative names are taken in currentFolder.
CommandLineFiles parseCommandLine(const QByteArray &argumentText, const QByteArray &currentFolder);

// The program's arguments (without its own name) joined with single blanks.
QByteArray argumentText(const QList<QByteArray> &arguments);

} // namespace messaging
