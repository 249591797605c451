/*
 * Picks a calculator program from the setting, or else by searching the PATH through a fixed list.
 * StartCalculator then starts it detached and warns when it cannot run.
 */
#include "common/calculator.h"

#include "platform/processlauncher.h"
#include "platform/settingsstore.h"
#include "common/appstate.h"
#include "common/msgbox.h"

#include <QStringList>

namespace {

// Calculators Debian desktops commonly have, in the order they are tried.
const QStringList kKnownCalculators = {QStringLiteral("gnome-calculator"), QStringLiteral("galculator"),
                                       QStringLiteral("kcalc"),            QStringLiteral("mate-calc"),
                                       QStringLiteral("xcalc"),            QStringLiteral("qalculate-gtk")};

} // namespace

QString CalculatorProgram()
{
    const QString chosen =
        platform::settings::get(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("Calculator")).trimmed();
    // A setting that is present wins even when it names a missing program; StartCalculator then
    // warns instead of falling back to the list.
    if (!chosen.isEmpty())
        return chosen;
    for (const QString &name : kKnownCalculators) {
        const QString program = platform::processLauncher().findProgram(name);
        if (!program.isEmpty())
            return program;
    }
    // Empty when nothing is set and no calculator on the list is found.
    return QString();
}

bool StartCalculator()
{
    const QString program = CalculatorProgram();
    if (program.isEmpty() || !platform::processLauncher().startDetached(program, {})) {
        MsgWarning(QStringLiteral("계산기 파일을 찾을 수 없습니다."), g_sAppTitle);
        return false;
    }
    return true;
}
