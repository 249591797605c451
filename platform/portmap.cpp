#include "platform/portmap.h"

#include "platform/settingsstore.h"

#include <QRegularExpression>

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

bool isAcceptableDevicePath(const QString &path)
{
    static const QRegularExpression plain(QStringLiteral("^/[A-Za-z0-9/._+:@-]+$"));
    if (!plain.match(path).hasMatch())
        return false;
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts)
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return !parts.isEmpty();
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
    if (!isAcceptableDevicePath(mapped)) {
        if (error)
            *error = QStringLiteral("포트 %1의 장치 경로가 올바르지 않습니다: %2").arg(key, mapped);
        return {};
    }
    return mapped;
}

} // namespace platform::ports
