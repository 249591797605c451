#include "platform/portmap.h"

#include "platform/settingsstore.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace platform::ports {

QString comPortName(int number)
{
    return QStringLiteral("COM") + QString::number(number);
}

QString portKey(const QString &portName)
{
    static const QRegularExpression form(QStringLiteral("^(COM|LPT)([0-9]{1,3}):?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(portName.trimmed());
    if (!m.hasMatch())
        return {};
    const QString kind = m.captured(1).toUpper();
    const int number = m.captured(2).toInt();
    if (kind == QLatin1String("LPT"))
        return number == 1 ? QStringLiteral("LPT1") : QString();
    return number >= 1 ? comPortName(number) : QString();
}

QString defaultDevicePath(const QString &portName)
{
    const QString key = portKey(portName);
    if (key.isEmpty())
        return {};
    if (key == QLatin1String("LPT1"))
        return QStringLiteral("/dev/lp0");
    return QStringLiteral("/dev/ttyS") + QString::number(key.mid(3).toInt() - 1);
}

namespace {

// The code points of a text; a lone surrogate comes out as 0, which no
// check below takes for printable.
QList<char32_t> codePoints(const QString &text)
{
    QList<char32_t> points;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            points.append(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            points.append(c.isSurrogate() ? 0 : c.unicode());
        }
    }
    return points;
}

// Printable, and not a line or paragraph break (which Unicode files with
// the separators, not the control characters).
bool isPathCharacter(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return QChar::isPrint(c) && category != QChar::Separator_Line && category != QChar::Separator_Paragraph;
}

// The value as a box can show it: whatever is not a path character as
// \uXXXX, so a line break in the setting does not break the box's lines.
QString shownValue(const QString &value)
{
    QString shown;
    for (const char32_t c : codePoints(value)) {
        if (isPathCharacter(c))
            shown += QString::fromUcs4(&c, 1);
        else
            shown += QStringLiteral("\\u") + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
    }
    return shown;
}

} // namespace

QString devicePathProblem(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("경로가 비어 있습니다.");
    for (const char32_t c : codePoints(path))
        if (!isPathCharacter(c))
            return QStringLiteral("제어 문자나 보이지 않는 문자가 들어 있습니다.");
    if (!path.startsWith(u'/'))
        return QStringLiteral("'/'로 시작하는 절대 경로가 아닙니다.");
    if (path.endsWith(u'/'))
        return QStringLiteral("'/'로 끝나 장치가 아닌 폴더를 가리킵니다.");
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts)
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return QStringLiteral("'.'이나 '..'인 부분이 있습니다.");
    return {};
}

bool isAcceptableDevicePath(const QString &path)
{
    return devicePathProblem(path).isEmpty();
}

QString devicePath(const QString &portName, QString *error)
{
    const QString key = portKey(portName);
    if (key.isEmpty()) {
        if (error)
            *error = QStringLiteral("알 수 없는 포트입니다: ") + portName;
        return {};
    }
    const QString mapped = settings::get(kSettingsApp, kSettingsSection, key).trimmed();
    if (mapped.isEmpty())
        return defaultDevicePath(key);
    const QString problem = devicePathProblem(mapped);
    if (!problem.isEmpty()) {
        // Joined, not formatted: the value is the site's own text.
        if (error)
            *error = QStringLiteral("포트 ") + key + QStringLiteral("의 장치 경로가 올바르지 않습니다: ")
                     + shownValue(mapped) + QStringLiteral("\r\n") + problem + QStringLiteral("\r\n설정: ")
                     + settings::filePath(kSettingsApp) + QStringLiteral(" [") + kSettingsSection
                     + QStringLiteral("] ") + key;
        return {};
    }
    return mapped;
}

DeviceAccess probeDevice(const QString &device)
{
    // Non-blocking: a modem line without carrier must not hold the window.
    const QByteArray path = QFile::encodeName(device);
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return DeviceAccess::Opens;
    }
    switch (errno) {
    case EBUSY:
        return DeviceAccess::Busy;
    case EACCES:
    case EPERM:
        return DeviceAccess::Denied;
    case ENOENT:
    case ENXIO:
    case ENODEV:
        return DeviceAccess::Missing;
    default:
        return DeviceAccess::Other;
    }
}

} // namespace platform::ports
