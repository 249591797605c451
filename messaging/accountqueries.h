#pragma once

// The two queries the login makes after a successful bind. They belong to
// the send window's operations but touch none of its controls.
namespace messaging {

// Stores the account status in g_nPartnerStatus; true when the library says 1.
bool zintaro_money_status_ex();
// Fills g_sUserInfo1..4 (the fourth is the sender number).
bool zintaro_user_info();

} // namespace messaging
