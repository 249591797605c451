/*
 * Wraps platform::messageBoxes() with the program's standard boxes, each given a title, text,
 * icon, buttons and a one-based default button. An empty title falls back to g_sAppTitle. MsgPlain
 * and the trapped-error box use kApplicationTitle, and MsgError uses a fixed title. A hook set
 * through SetTrappedErrorTold lets another layer suppress the trapped-error box for errors it has
 * already reported.
 */
#include "common/msgbox.h"

#include "platform/messagebox.h"
#include "common/appstate.h"

using namespace platform;

namespace {
QString titleOr(const QString &title)
{
    return title.isEmpty() ? g_sAppTitle : title;
}
} // namespace

void MsgInfo(const QString &sMsg, const QString &sTitle)
{
    messageBoxes().show({titleOr(sTitle), sMsg, MsgIcon::Information, MsgButtons::Ok, 1});
}

void MsgWarning(const QString &sMsg, const QString &sTitle)
{
    messageBoxes().show({titleOr(sTitle), sMsg, MsgIcon::Warning, MsgButtons::Ok, 1});
}

int MsgQuestion(const QString &sMsg, const QString &sTitle, bool bDefaultYes)
{
    // Default button 1 is Yes and 2 is No.
    const int r = messageBoxes().show(
        {titleOr(sTitle), sMsg, MsgIcon::Question, MsgButtons::YesNo, bDefaultYes ? 1 : 2});
    // Any result other than IdYes, a closed box included, becomes vbNo.
    return r == IdYes ? vbYes : vbNo;
}

bool MsgError(const QString &sMsg, long errNumber, const QString &errDescription)
{
    const QString text = sMsg + QStringLiteral("\r\n오류번호 : ") + QString::number(errNumber)
                         + QStringLiteral("\r\n오류내용 : ") + errDescription;
    messageBoxes().show({QStringLiteral("오류"), text, MsgIcon::Warning, MsgButtons::Ok, 1});
    // The result is always false.
    return false;
}

QString TrappedErrorText(const TrappedError &err, const QString &procedure, const QString &where)
{
    return QStringLiteral("Error %1 (%2) in procedure %3 of %4")
        .arg(err.number)
        .arg(err.description, procedure, where);
}

namespace {
// While this is null, every trapped error is shown.
bool (*g_trappedErrorTold)(const TrappedError &) = nullptr;
} // namespace

void SetTrappedErrorTold(bool (*told)(const TrappedError &err))
{
    g_trappedErrorTold = told;
}

void ShowTrappedError(const TrappedError &err, const QString &procedure, const QString &where)
{
    if (g_trappedErrorTold && g_trappedErrorTold(err))
        return;
    messageBoxes().show({kApplicationTitle, TrappedErrorText(err, procedure, where), MsgIcon::None, MsgButtons::Ok, 1});
}

int MsgPlain(const QString &text, MsgIcon icon, MsgButtons buttons, int defaultButton)
{
    return messageBoxes().show({kApplicationTitle, text, icon, buttons, defaultButton});
}
