/*
 * Defines the shared globals that the header declares. Each starts empty or zero until the shell
 * fills it in at start-up and login.
 */
#include "common/appstate.h"

QString g_sAppTitle;
QString g_sDBHost;
QString g_sDBUser;
QString g_sDBName;
QString g_sDBPwd;
short g_iCodeLen = 0;
bool g_bUseStyleColors = false;
QString g_sLoginID;
int g_iUserCode = 0;
QString g_sUserName;
int g_iLOfficeCode = 0;
int g_iOfficeCode = 0;
QString g_sLOfficeMCode;
QString g_sOfficeMCode;
QString g_sPrintHeadLeft;
double g_dCRate = 0;
double g_dORate = 0;
double g_dNCRate = 0;
QString g_sCustNo;
int g_iAmountDec = 0;
int g_iQtyDec = 0;
int g_iPriceDec = 0;
