#pragma once

#include <map>
#include <string>

// What the stand-in gateway pretends the service is: its accounts and how it
// answers. Read from an INI file at every call, so a test can change it
// between calls.
//
// The file is the one named by MSGGATE_CONFIG, else x_msggate_r.ini beside
// the library; without either the demo account below is the only account.
//
//   [gateway]
//   log=/path/to/calls.log        ; default: $TMPDIR/x_msggate_r-<uid>.log
//   bind=accept|refuse            ; refuse every bind (default accept)
//   submit_error=-3               ; result of a refused submit
//   refuse_submit_to=0101234      ; a submit that names this number is refused
//   submit_callback=ok|error|never
//   submit_callback_error=7       ; error code of submit_callback=error
//   report_callback=ok|error|never
//   report_error=9
//   callback_delay_ms=200
//   [user:demo]
//   password=demo1234
//   status=0                      ; 0 = may send
//   money_status=1                ; result of the account-status call
//   user_info=1                   ; result of the user-information call
//   name=...  company=...  email=...  sender=0212345678
namespace msggate {

struct UserAccount {
    std::string password;
    int status = 0;
    int moneyStatusResult = 1;
    int userInfoResult = 1;
    std::string name, company, email, sender;
};

struct GateConfig {
    std::string logPath;
    bool refuseBind = false;
    int submitError = -3;
    std::string refuseSubmitTo;
    std::string submitCallback = "ok";
    int submitCallbackError = 7;
    std::string reportCallback = "ok";
    int reportError = 9;
    int callbackDelayMs = 200;
    std::map<std::string, UserAccount> users;

    const UserAccount *user(const std::string &id) const;
};

GateConfig loadConfig();

} // namespace msggate
