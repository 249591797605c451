#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

// The recipient and message files named on the command line; both are CP949
// text with CR LF line ends. Their paths are the file system's own bytes.
namespace messaging {

struct FileReadResult {
    QStringList numbers; // recipients read (recipient file)
    QString text;        // message read (message file)
    QString error;       // "Error n (description) in procedure ..." or empty
};

// One recipient per line, "name,number"; the text after the first comma
// counts, reduced to its digits; a line without a comma counts whole.
FileReadResult readTelNoFile(const QByteArray &path);
// The lines joined with CR LF, cut to byteLimit CP949 bytes. A read that
// fails part-way keeps the text read before it, with the error.
FileReadResult readMsgFile(const QByteArray &path, int byteLimit);
FileReadResult readMsgFile(QIODevice &file, int byteLimit);

// The number a recipient-file line gives, empty when none.
QString numberFromLine(const QString &line);

} // namespace messaging
