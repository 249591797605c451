#pragma once

#include <QString>

#include <optional>

// Where Vadidezu finds its database: the connection settings a connection
// manager writes ("Keltrov 접속관리자" / "서버정보") and the hand-over a
// launcher leaves ("Keltrov 로그인 관리자" / "Config" / "MainPathParam").
namespace connsettings {

inline const QString kApp = QStringLiteral("Keltrov 접속관리자");
inline const QString kSection = QStringLiteral("서버정보");
inline const QString kServerType = QStringLiteral("서버Type");
inline const QString kHost = QStringLiteral("IP");
inline const QString kPort = QStringLiteral("Port");
inline const QString kUser = QStringLiteral("ID");
inline const QString kDatabase = QStringLiteral("DB명");
inline const QString kPassword = QStringLiteral("PWD");

inline const QString kLauncherApp = QStringLiteral("Keltrov 로그인 관리자");
inline const QString kLauncherSection = QStringLiteral("Config");
inline const QString kHandOver = QStringLiteral("MainPathParam");

constexpr int kDefaultPort = 3306;

// "서버Type" (default "0"): its leading number 0 is launcher mode.
bool IsLauncherMode();

struct Connection {
    QString host;
    QString user;
    QString database;
    QString password;
    int port = kDefaultPort;
};

// The direct-mode values with their defaults. "PWD" holds the base64 of the
// password; an empty value, or one that is not base64, is an empty password.
Connection ReadDirect();
// "Port": the server's port, kDefaultPort when absent or not a port number.
int ReadPort();

struct HandOver {
    QString host;
    QString user;
    QString database;
    QString loginID;
};

// The hand-over text of a stored value: base64 of UTF-16 hex text, fields
// separated by ";", host to login id in fields 1 to 4. Nothing when the value
// is empty, not base64, or has fewer than five fields.
std::optional<HandOver> ParseHandOver(const QString &stored);
// Reads the hand-over and, when it was not empty, deletes it: it is used once.
std::optional<HandOver> TakeHandOver();

// The connection manager's side: writes the direct-mode values (the password
// as base64; false when it holds a character outside ASCII) and the mode.
bool WriteDirect(const Connection &c, int serverType = 1);

} // namespace connsettings
