#pragma once

#include <QString>
#include <QStringList>

// The two files Pallux takes on its command line: a recipient file and a
// message file. The arguments are read as one text split at its first blank,
// so a path with blanks can only be the second one; quotation marks have no
// meaning of their own.
namespace messaging {

struct CommandLineFiles {
    QString telNoFile; // empty when none was named or it does not exist
    QString msgFile;
};

CommandLineFiles parseCommandLine(const QString &argumentText, const QString &currentFolder);

// The program's arguments joined with single blanks.
QString argumentText(const QStringList &arguments);

} // namespace messaging
