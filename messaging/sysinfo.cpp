/*
 * Tries two store entries for the system-information program and falls back to a message box. The
 * lookup, the file check and the start are all virtual, so a test can supply them.
 */
#include "messaging/sysinfo.h"

#include "messaging/modmain.h"
#include "platform/messagebox.h"
#include "platform/processlauncher.h"

#include <QFileInfo>

namespace messaging {

// The base lookup is always empty and false, so StartSysInfo ends in the message box unless a
// subclass overrides it.
bool SysInfoStarter::GetKeyValue(quint32, const QString &, const QString &, QString &KeyVal)
{
    KeyVal.clear();
    return false;
}

bool SysInfoStarter::fileExists(const QString &path) const
{
    return QFileInfo(path).isFile();
}

bool SysInfoStarter::startProgram(const QString &path)
{
    return platform::processLauncher().startDetached(path, {});
}

void SysInfoStarter::StartSysInfo()
{
    QString path;
    // This entry holds the full path; if it is found but the start fails, the second entry is not
    // tried.
    if (GetKeyValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                    QStringLiteral("PATH"), path)) {
        if (startProgram(path))
            return;
    } else if (GetKeyValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                           QStringLiteral("MSINFO"), path)) {
        // The second entry holds a folder, e.g. "C:\Tools" becomes "C:\Tools\MSINFO32.EXE", which
        // must exist as a file before it is started.
        path += QStringLiteral("\\MSINFO32.EXE");
        if (fileExists(path) && startProgram(path))
            return;
    }
    platform::MessageBoxRequest box;
    box.title = kAppTitle;
    box.text = QStringLiteral("지금은 시스템 정보를 사용할 수 없습니다.");
    box.icon = platform::MsgIcon::None;
    platform::messageBoxes().show(box);
}

} // namespace messaging
