#include "messaging/inputfiles.h"

#include "messaging/bytetext.h"
#include "platform/cp949.h"

#include <QFile>

namespace messaging {
namespace {

QString errorText(const QIODevice &file, const QString &procedure)
{
    const auto *onDisk = qobject_cast<const QFileDevice *>(&file);
    const int number = onDisk && onDisk->error() == QFileDevice::OpenError ? 53 : 62;
    return QStringLiteral("Error %1 (%2) in procedure %3 of Form frmMain")
        .arg(number)
        .arg(file.errorString(), procedure);
}

// A line as the desktop's line input gave it: without CR LF.
QString decodeLine(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return platform::cp949::decode(line);
}

} // namespace

QString numberFromLine(const QString &line)
{
    const qsizetype comma = line.indexOf(u',');
    return NumberOnly((comma < 0 ? line : line.mid(comma + 1)).trimmed());
}

FileReadResult readTelNoFile(const QString &path)
{
    FileReadResult r;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        r.error = errorText(file, QStringLiteral("ReadTelNoFromFile"));
        return r;
    }
    while (!file.atEnd()) {
        const QByteArray raw = file.readLine();
        if (raw.isEmpty() && file.error() != QFileDevice::NoError) {
            r.error = errorText(file, QStringLiteral("ReadTelNoFromFile"));
            break;
        }
        const QString number = numberFromLine(decodeLine(raw));
        if (!number.isEmpty())
            r.numbers << number;
    }
    return r;
}

FileReadResult readMsgFile(const QString &path, int byteLimit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        FileReadResult r;
        r.error = errorText(file, QStringLiteral("ReadMsgFromFile"));
        return r;
    }
    return readMsgFile(file, byteLimit);
}

FileReadResult readMsgFile(QIODevice &file, int byteLimit)
{
    FileReadResult r;
    bool first = true;
    while (!file.atEnd()) {
        const QByteArray raw = file.readLine();
        if (raw.isEmpty()) {
            r.error = errorText(file, QStringLiteral("ReadMsgFromFile"));
            break;
        }
        r.text += (first ? QString() : QStringLiteral("\r\n")) + decodeLine(raw);
        first = false;
        if (LenByte(r.text) > byteLimit) {
            r.text = LeftByte(r.text, byteLimit);
            break;
        }
    }
    return r;
}

} // namespace messaging
