#include "messaging/accountqueries.h"

#include "messaging/gatewaylibrary.h"
#include "messaging/modmain.h"

namespace messaging {

bool zintaro_money_status_ex()
{
    std::int32_t outs[12] = {};
    outs[2] = g_nPartnerStatus;
    const std::int32_t result =
        GatewayLibrary::instance().moneyStatus(g_sUserID, g_sDomain, g_sAgentCode, g_sClientIP, outs);
    // A failed query may leave anything in the outs; it must not clear the
    // account for sending.
    if (result == 1)
        g_nPartnerStatus = outs[2];
    return result == 1;
}

bool zintaro_user_info()
{
    UserInfo info{QString(20, u' '), QString(40, u' '), QString(40, u' '), QString(20, u' ')};
    const std::int32_t result =
        GatewayLibrary::instance().userInfo(g_sUserID, g_sDomain, g_sAgentCode, g_sClientIP, info);
    g_sUserInfo1 = info.info1;
    g_sUserInfo2 = info.info2;
    g_sUserInfo3 = info.info3;
    g_sUserInfo4 = info.info4;
    return result == 1;
}

} // namespace messaging
