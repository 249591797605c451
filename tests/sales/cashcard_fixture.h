#pragma once

// What the cash-card tests share: the log in a temporary data folder, the
// link's settings pointed at a loopback server, the store's terminal number,
// and replies built field by field.
#include "common/appstate.h"
#include "platform/cp949.h"
#include "platform/settingsstore.h"
#include "platform/userpaths.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// The settings store and the boxes are the fixture's own; this scope keeps
// the data folder and the link's settings.
class CashCardScope {
public:
    static constexpr const char *kTerminal = "1234567890";

    CashCardScope() : m_previous(platform::paths::userDataFolder())
    {
        platform::paths::setUserDataFolder(m_data.path());
        g_sAppTitle = QStringLiteral("FennaroVadidezu");
        g_sCustNo = QString::fromLatin1(kTerminal);
    }
    ~CashCardScope() { platform::paths::setUserDataFolder(m_previous); }
    CashCardScope(const CashCardScope &) = delete;
    CashCardScope &operator=(const CashCardScope &) = delete;

    static void pointAt(const QString &host, quint16 port, int timeoutSeconds = 60)
    {
        set("CashCardHost", host);
        set("CashCardPort", QString::number(port));
        set("CashCardTimeout", QString::number(timeoutSeconds));
    }
    static void set(const char *key, const QString &value)
    {
        platform::settings::set(g_sAppTitle, QStringLiteral("Config"), QString::fromLatin1(key), value);
    }

    QString logPath() const { return QDir(m_data.path()).filePath(QStringLiteral("cashcardlog.txt")); }
    QString dataPath() const { return m_data.path(); }
    // The log's lines, read as the CP949 they are written in.
    QStringList logLines() const
    {
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return platform::cp949::decode(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_data;
    QString m_previous;
};

// A whole 82-byte reply; the message is UTF-8 here and CP949 on the wire.
inline QByteArray CashCardReplyBytes(const char *approvalNo, const char *balance, const char *code,
                                     const char *messageUtf8 = "")
{
    auto field = [](const QByteArray &v, int width) { return v.leftJustified(width, ' ', true); };
    return field("20090113140510", 14) + field(approvalNo, 8) + field("TERMINAL01", 10) + field("20090113", 8)
           + field(balance, 8) + field(code, 2)
           + field(platform::cp949::encode(QString::fromUtf8(messageUtf8)), 16) + field("", 16);
}
