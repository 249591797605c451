/*
 * Reads the two command-line input files line by line, decoding each line from CP949 and reporting
 * open or read failures as text in FileReadResult. Recipient lines are reduced to digits; message
 * lines are joined and cut to a CP949 byte budget.
 */
#include "messaging/inputfiles.h"

#include "messaging/bytetext.h"
#include "platform/cp949.h"
#include "platform/nativefile.h"

#include <QFile>

namespace messaging {
namespace {

QString errorText(int number, const QString &description, const QString &procedure)
{
    // For number 62, description "x" and procedure "ReadMsgFromFile" this gives "Error 62 (x) in
    // procedure ReadMsgFromFile of Form frmMain".
    return QStringLiteral("Error %1 (%2) in procedure %3 of Form frmMain").arg(number).arg(description, procedure);
}

// A read that failed part-way.
QString readErrorText(const QIODevice &file, const QString &procedure)
{
    return errorText(62, file.errorString(), procedure);
}

// A file that would not open; false with r.error set.
bool openFile(QFile &file, const QByteArray &path, const QString &procedure, FileReadResult &r)
{
    QString reason;
    if (platform::nativefile::openForReading(file, path, &reason))
        return true;
    r.error = errorText(53, reason, procedure);
    return false;
}

// A line as the desktop's line input gave it: without CR LF.
QString decodeLine(QByteArray line)
{
    // Strips every trailing CR and LF, so a line ending in "\r\n" or a bare "\n" decodes the same.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return platform::cp949::decode(line);
}

} // namespace

QString numberFromLine(const QString &line)
{
    const qsizetype comma = line.indexOf(u',');
    // For "A, 010-1234 " the text after the comma trims to "010-1234" and keeps "0101234".
    return NumberOnly((comma < 0 ? line : line.mid(comma + 1)).trimmed());
}

FileReadResult readTelNoFile(const QByteArray &path)
{
    FileReadResult r;
    QFile file;
    if (!openFile(file, path, QStringLiteral("ReadTelNoFromFile"), r))
        return r;
    while (!file.atEnd()) {
        const QByteArray raw = file.readLine();
        if (raw.isEmpty() && file.error() != QFileDevice::NoError) {
            r.error = readErrorText(file, QStringLiteral("ReadTelNoFromFile"));
            break;
        }
        const QString number = numberFromLine(decodeLine(raw));
        // A line with no digits adds nothing, so blank lines are skipped.
        if (!number.isEmpty())
            r.numbers << number;
    }
    return r;
}

FileReadResult readMsgFile(const QByteArray &path, int byteLimit)
{
    FileReadResult r;
    QFile file;
    if (!openFile(file, path, QStringLiteral("ReadMsgFromFile"), r))
        return r;
    return readMsgFile(file, byteLimit);
}

FileReadResult readMsgFile(QIODevice &file, int byteLimit)
{
    FileReadResult r;
    bool first = true;
    while (!file.atEnd()) {
        const QByteArray raw = file.readLine();
        if (raw.isEmpty()) {
            r.error = readErrorText(file, QStringLiteral("ReadMsgFromFile"));
            break;
        }
        r.text += (first ? QString() : QStringLiteral("\r\n")) + decodeLine(raw);
        first = false;
        // Checked after each joined line, so the text is cut at the first line that passes
        // byteLimit and no later line is read.
        if (LenByte(r.text) > byteLimit) {
            r.text = LeftByte(r.text, byteLimit);
            break;
        }
    }
    return r;
}

} // namespace messaging
