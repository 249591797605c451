#include "common/calculator.h"

#include "platform/processlauncher.h"
#include "platform/settingsstore.h"
#include "common/appstate.h"
#include "common/msgbox.h"

QString CalculatorProgram()
{
    return platform::settings::get(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("Calculator"),
                                   QStringLiteral("gnome-calculator"));
}

bool StartCalculator()
{
    const QString program = CalculatorProgram().trimmed();
    if (program.isEmpty() || !platform::processLauncher().startDetached(program, {})) {
        MsgWarning(QStringLiteral("계산기 파일을 찾을 수 없습니다."), g_sAppTitle);
        return false;
    }
    return true;
}
