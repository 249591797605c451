/*
 * Starts the external backup program at most once per run: g_bBackUpStarted refuses any later
 * start until ResetBackUpState. ExecBackUp first checks that the program exists and, unless told
 * not to, asks the user. It then unloads the other windows and writes the database path to the
 * settings. Only after that does it start the program with the kind's argument.
 */
#include "common/ui/backup.h"

#include "platform/processlauncher.h"
#include "platform/settingsstore.h"
#include "platform/userpaths.h"
#include "common/appstate.h"
#include "common/ui/formctrl.h"
#include "common/msgbox.h"

#include <QDir>
#include <QStringList>

bool g_bBackUpStarted = false;

QString GetBackUpParam(long lKind)
{
    switch (lKind) {
    case 1: return QStringLiteral("SERVERUP");
    case 2: return QStringLiteral("AS");
    case 3: return QStringLiteral("HDDAUTO");
    default: return QString();
    }
}

QString BackUpKindName(long lKind)
{
    switch (lKind) {
    case 1: return QStringLiteral("서버");
    case 2: return QStringLiteral("AS");
    default: return QStringLiteral("하드");
    }
}

QString BackUpProgramPath()
{
    return QDir(platform::paths::programFolder()).filePath(QStringLiteral("morvane"));
}

bool ExecBackUp(long lKind, bool bNoAsk, const QString &sFrmName, const QString &sDBPath)
{
    if (g_bBackUpStarted)
        return false;
    const QString program = BackUpProgramPath();
    // A missing program shows its path and leaves the flag unset, so a later call tries again.
    if (!platform::processLauncher().programExists(program)) {
        MsgPlain(QStringLiteral("데이터백업 프로그램을 찾을 수 없습니다.\r\n경로) ") + program);
        return false;
    }
    if (!bNoAsk) {
        const QString text = QStringLiteral("안전한 백업을 위하여 현재 사용중인 ") + g_sAppTitle
                             + QStringLiteral(" 프로그램을 종료합니다.\r\n계속하시겠습니까?");
        const QString title = QStringLiteral("데이터 백업(") + BackUpKindName(lKind) + QLatin1Char(')');
        // Any answer but yes cancels before any window is unloaded or any setting is written.
        if (MsgQuestion(text, title, true) != vbYes)
            return false;
    }
    // Windows go before the settings write and the start; UnloadFormsExcept keeps the form whose
    // object name matches sFrmName without regard to case.
    if (!sFrmName.isEmpty())
        UnloadFormsExcept(sFrmName);
    if (!sDBPath.isEmpty())
        platform::settings::set(QStringLiteral("Backup"), QStringLiteral("DB경로"), QStringLiteral("경로"), sDBPath);
    const QString param = GetBackUpParam(lKind);
    // Kind 0 or an unknown kind starts the program with no argument at all, not with one empty
    // argument.
    platform::processLauncher().startDetached(program, param.isEmpty() ? QStringList() : QStringList{param});
    g_bBackUpStarted = true;
    return true;
}

void ResetBackUpState()
{
    g_bBackUpStarted = false;
}
