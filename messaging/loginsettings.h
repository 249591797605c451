#pragma once

#include <QString>

// The login window's remembered values (Pallux, section "Login"). The
// password is kept only in the per-user protected form.
namespace messaging {

struct RememberedLogin {
    QString id;
    QString password; // plain, for the masked field only
    bool autoLogin = false;
};

class LoginSettings {
public:
    static RememberedLogin load();
    static void saveId(const QString &id);
    // Empty forgets it. False, with nothing stored, when the user's key
    // cannot be used.
    static bool savePassword(const QString &password);
    static void setAutoLogin(bool on);
    static bool autoLogin();
};

} // namespace messaging
