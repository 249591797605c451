/*
 * Runs one login attempt. It writes the typed account and the fixed service values into the
 * process-wide globals, then binds to the gateway under a wait cursor. When bound, it reads the
 * account status and then the user information. It unbinds on every path. Refusals are counted
 * across calls on the same object, so the result turns to RefusedLast once the count reaches
 * kMaxFailures.
 */
#include "messaging/loginsession.h"

#include "messaging/accountqueries.h"
#include "messaging/modmain.h"
#include "platform/messagebox.h"

#include <QCursor>
#include <QGuiApplication>

namespace messaging {
namespace {

// The hourglass while the gateway works; a refusal is told with the normal
// pointer back.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { release(); }
    void release()
    {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
        // Cleared so that release and the destructor together restore the cursor only once.
        m_on = false;
    }

private:
    bool m_on = true;
};

void loginInfo(const QString &text)
{
    platform::messageBoxes().show({QStringLiteral("로그인"), text, platform::MsgIcon::Information});
}

} // namespace

LoginSession::Result LoginSession::logIn(const QString &id, const QString &password)
{
    g_sUserID = id;
    g_sPassword = password;
    g_sDomain = kServiceDomain;
    g_sAgentCode = kAgentCode;
    g_sClientIP = kClientIP;

    WaitCursor wait;
    const bool bound = BindGateway();
    bool statusRead = false;
    if (bound) {
        // Set as soon as the bind succeeds, even when the status read that follows fails.
        m_loginSucceeded = true;
        statusRead = zintaro_money_status_ex();
        if (statusRead)
            zintaro_user_info();
    } else {
        wait.release();
        loginInfo(QStringLiteral("사용자 아이디와 암호가 일치하지 않습니다."));
        ++m_iFailCount;
        if (m_iFailCount == kMaxFailures)
            loginInfo(QStringLiteral("3회이상 일치하지 않아 프로그램이 종료됩니다."));
    }
    UnbindGateway();

    if (bound && statusRead)
        return Result::Accepted;
    if (bound)
        return Result::StatusFailed;
    return m_iFailCount >= kMaxFailures ? Result::RefusedLast : Result::Refused;
}

} // namespace messaging
