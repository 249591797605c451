#pragma once

#include <QString>

// The program's own settings that the login and start-up keep: application
// g_sAppTitle, section "Config". Passwords are kept only protected for the
// current user of the computer; values written earlier in base64 (or, for
// the database password, as typed) are still read.
namespace loginsettings {

// The program title: g_sAppTitle and the application name of these settings.
inline const QString kProgramTitle = QStringLiteral("FennaroVadidezu");

inline const QString kSection = QStringLiteral("Config");
inline const QString kSavePwd = QStringLiteral("SavePWD");
inline const QString kRecentID = QStringLiteral("RecentID");
inline const QString kPasswd = QStringLiteral("passwd");
inline const QString kNoMsg = QStringLiteral("NoMsg");
// The database password of launcher mode; written by the connection tool.
inline const QString kLauncherDBPwd = QStringLiteral("DBPwd");

QString get(const QString &key, const QString &defaultValue = QString());
void set(const QString &key, const QString &value);

// The protected form of a password, as stored; "" for an empty password,
// and also "" when the user's key cannot be used (see SaveRememberedPassword).
QString ProtectPassword(const QString &plain);
// Stores the remembered login password protected; "" forgets it. When the
// user's key cannot be used, a box says so, the stored value stays as it was
// and the result is false.
bool SaveRememberedPassword(const QString &plain);
// The remembered login password: the protected form, else the base64 of the
// password; anything else gives "".
QString ReadRememberedPassword(const QString &stored);

// The launcher-mode database password: "" when not set; a value that is
// neither protected nor base64 is taken as typed.
QString LauncherDBPassword();
// "" clears it. False, with nothing stored, when the user's key cannot be
// used (the caller says so: platform::secrets::unusableKeyText()).
bool SetLauncherDBPassword(const QString &plain);

} // namespace loginsettings
