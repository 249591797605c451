#pragma once

#include <QString>

// What the login window's OK does: bind with the typed account, ask for the
// account status and the user information, unbind, and count refusals.
namespace messaging {

class LoginSession {
public:
    static constexpr int kMaxFailures = 3;

    enum class Result {
        Accepted,     // bind and account status both succeeded: close
        StatusFailed, // bound, but the account status could not be read
        Refused,      // the service refused the account: try again
        RefusedLast,  // third refusal: the program ends
    };

    Result logIn(const QString &id, const QString &password);

    bool loginSucceeded() const { return m_loginSucceeded; }
    int failCount() const { return m_iFailCount; }

private:
    bool m_loginSucceeded = false;
    int m_iFailCount = 0;
};

} // namespace messaging
