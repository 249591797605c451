#pragma once

#include <QString>

// The process-wide values of Vadidezu: where it works and who is logged in.
// Written only by the shell (start-up, login, change of user); everyone reads.
extern QString g_sAppTitle;      // "FennaroVadidezu"
extern QString g_sDBHost;
extern QString g_sDBUser;
extern QString g_sDBName;
extern QString g_sDBPwd;
extern short g_iCodeLen;         // 6
extern bool g_bUseStyleColors;
extern QString g_sLoginID;
extern int g_iUserCode;
extern QString g_sUserName;
extern int g_iLOfficeCode;
extern int g_iOfficeCode;
extern QString g_sLOfficeMCode;
extern QString g_sOfficeMCode;
extern QString g_sPrintHeadLeft;
extern double g_dCRate;
extern double g_dORate;
extern double g_dNCRate;
extern QString g_sCustNo;
extern int g_iAmountDec;
extern int g_iQtyDec;
extern int g_iPriceDec;

// The title a box carries when the code gives it none.
inline const QString kApplicationTitle = QStringLiteral("Vadidezu");
