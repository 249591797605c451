#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class QWidget;

// Process-wide values of Pallux. The login fills them, the send window and
// the service pages read them; everything runs on the window thread.
namespace messaging {

inline const QString kAppTitle = QStringLiteral("Pallux");

// The program's version, shown in the window captions and the about box.
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionRevision = 0;

// Partner values; they identify us to the service and are no secret.
extern QString g_sPartnerPath;
extern QString g_sPartnerCode;
extern QString g_sPartnerSubCode;
// Account status: 0 means the account may send and open the partner pages.
extern std::int32_t g_nPartnerStatus;

extern QString g_sUserID;
extern QString g_sPassword;
extern QString g_sAgentCode;
extern QString g_sDomain;
extern QString g_sClientIP;
extern QString g_sUserInfo1;
extern QString g_sUserInfo2;
extern QString g_sUserInfo3;
extern QString g_sUserInfo4; // the sender number

extern std::int32_t g_nSendSeq;

// The files named on the command line, as the file system names them
// (bytes); empty when none was named or it did not exist.
extern QByteArray g_sTelNoFile;
extern QByteArray g_sMsgFile;

// Values the login sets for every account.
inline const QString kAgentCode = QStringLiteral("51847zzzzzzz");
inline const QString kServiceDomain = QStringLiteral("zintaro.example");
inline const QString kClientIP = QStringLiteral("127.0.0.1");

// Sets the start-up values and records the program's folder; always true.
bool InitApp();

// The login window calls it when it closes without a login; the program
// then ends because no window is left.
void EndProgram();

// Enter and Down move to the next field, Up to the previous one; the key is
// not consumed.
void MoveFocusByKey(QWidget *field, int key);

// Bind and unbind with the current login; both true when the library says 1.
bool BindGateway();
bool UnbindGateway();

// A number is a mobile number when it begins with "01".
bool IsMobileNo(const QString &number);

} // namespace messaging
