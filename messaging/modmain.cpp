/*
 * Defines the process-wide partner, login and send values and the helpers around them. These cover
 * start-up setup that records the program folder in the settings, arrow and Enter focus movement,
 * and binding with the gateway under the current login. A mobile-number test is also here.
 * BindGateway hands the library the two callbacks, and UnbindGateway resets the send sequence, so
 * numbering starts at 1 after each unbind.
 */
#include "messaging/modmain.h"

#include "messaging/gatewaylibrary.h"
#include "messaging/modzintaro.h"
#include "platform/messagebox.h"
#include "platform/settingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace messaging {

QString g_sPartnerPath;
QString g_sPartnerCode;
QString g_sPartnerSubCode;
std::int32_t g_nPartnerStatus = 3;
QString g_sUserID;
QString g_sPassword;
QString g_sAgentCode;
QString g_sDomain;
QString g_sClientIP;
QString g_sUserInfo1;
QString g_sUserInfo2;
QString g_sUserInfo3;
QString g_sUserInfo4;
std::int32_t g_nSendSeq = 1;
QByteArray g_sTelNoFile;
QByteArray g_sMsgFile;

bool InitApp()
{
    g_sPartnerPath = QStringLiteral("keltrov");
    g_sPartnerCode = QStringLiteral("51847265");
    g_sPartnerSubCode.clear();
    g_nPartnerStatus = 3;

    const QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    const QString section = QStringLiteral("환경설정");
    const QString key = QStringLiteral("AppPath");
    const QString stored = platform::settings::get(kAppTitle, section, key);
    // Rewrites the folder only when it changed, then reads it back. A mismatch means the value did
    // not persist; that is reported, and the function still returns true.
    if (stored.isEmpty() || stored != folder) {
        platform::settings::set(kAppTitle, section, key, folder);
        if (platform::settings::get(kAppTitle, section, key) != folder)
            platform::messageBoxes().show(
                {kAppTitle,
                 QStringLiteral("Error 75 (설정을 저장할 수 없습니다.) in procedure InitApp of Module modMain"),
                 platform::MsgIcon::Critical});
    }
    return true;
}

void EndProgram() {}

void MoveFocusByKey(QWidget *field, int key)
{
    if (!field)
        return;
    QWidget *target = nullptr;
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down)
        target = field->nextInFocusChain();
    else if (key == Qt::Key_Up)
        target = field->previousInFocusChain();
    else
        return;
    // Walk the chain as Tab would: only enabled, visible fields that take
    // the focus by Tab.
    const bool forward = key != Qt::Key_Up;
    // Stops when the walk comes back around to the field, so a window with no other fit field
    // leaves the focus where it was.
    while (target && target != field) {
        if (target->isEnabled() && target->isVisible() && (target->focusPolicy() & Qt::TabFocus)
            && target->window() == field->window()) {
            target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
        target = forward ? target->nextInFocusChain() : target->previousInFocusChain();
    }
}

bool BindGateway()
{
    return GatewayLibrary::instance().bind(g_sUserID, g_sPassword, g_sDomain, &SubmitCallback, &ReportCallback)
           == 1;
}

bool UnbindGateway()
{
    const bool ok = GatewayLibrary::instance().unbind(g_sUserID, g_sPassword) == 1;
    // Reset even when the unbind fails.
    g_nSendSeq = 1;
    return ok;
}

bool IsMobileNo(const QString &number)
{
    // A number shorter than two characters never matches.
    return number.left(2) == QStringLiteral("01");
}

} // namespace messaging
