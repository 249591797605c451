#pragma once

#include "common/cardmask.h"

#include <QString>

#include <cstdint>

class QDate;

// modMain_DCPoint: the cash-card link. A fixed-width request goes to the
// approval server over TCP, the fixed-width reply comes back; both are CP949
// and their fields are measured in its bytes. One exchange at a time, on the
// window thread; the wait window Form1 owns the connection.

// Kinds of CashCardRequest.
enum CashCardKind : std::int32_t { CashCardApproval = 0, CashCardCancellation = 1, CashCardInquiry = 2 };

constexpr int kCashCardRequestBytes = 66;
// The reply is whole at this many bytes; more is not read.
constexpr int kCashCardReplyBytes = 82;

// The request: each field goes on the wire right-aligned in its width.
struct CashCardReq {
    QString amount;       // 8: digits, "0"-filled; blank for an inquiry
    QString custNo;       // 10: the store's terminal number
    QString cardNo;       // 16: the card's digits, blank for none
    QString dateTime;     // 14: yyyymmddhhmmss
    QString trCode;       // 2: "00" approval, "01" cancel, "11" inquiry
    QString approvalNo;   // 8: a cancel's approval number
    QString approvalDate; // 8: a cancel's approval date, yyyymmdd
};

// The reply, cut from its front by byte widths.
struct CashCardRes {
    QString head;        // 14, not used
    QString approvalNo;  // 8
    QString reserved1;   // 10, not used
    QString reserved2;   // 8, not used
    QString balance;     // 8
    QString resultCode;  // 2: "00" approved
    QString message;     // 16: shown when not approved
    QString reserved3;   // 16, not used
};

extern CashCardReq gCashReq;
extern CashCardRes gCashRes;

// Empties both records.
void ClearCashCardRec();
// Runs one exchange of that kind with gCashReq as filled: two log lines,
// the reply parsed into gCashRes. False when not approved, after the box.
bool CashCardRequest(std::int32_t iKind);
// Terminal number (g_sCustNo) and transaction code of the running kind.
// Always true.
bool SetCashCardHost();
// The 66-byte request of gCashReq.
QString BuildCashCardRequest();
// The exchange through Form1; reply gets what arrived (empty when nothing).
// True when the reply's bytes 49-50 are "00".
bool SendCashCardData(const QString &sData, QString &sReply);
// Form1 hands the received text over here.
void SetCashCardReply(const QString &sReply);
// Fills gCashRes from the reply (all empty for an unknown kind); fields past
// the end of a short reply stay empty.
void ParseCashCardReply(const QString &sReply);
// Cuts the first iBytes bytes off sText and returns them; a double-byte
// character cut in half becomes a blank in the result and stays whole in
// what remains.
QString CutLeftB(QString &sText, std::int32_t iBytes);
// Appends one time-stamped line to "cashcardlog.txt" in the user's data
// folder (the file the owner's only); a failure shows the trapped-error box
// and the caller goes on. Control characters of the text, and a character
// a reply's bytes did not make, are written escaped (\r, \n, \t, \xHH,
// \uHHHH; a backslash as \\), so whatever a server sends stays on its line.
void WriteLog(const QString &sText);

// Fillers of the request fields the caller owns. Each refuses a value the
// field cannot carry with a box and returns false, leaving the field as it
// was; nothing is then to be sent.
// An approval's or cancel's amount: a whole number from 0 to 99,999,999.
bool SetCashCardAmount(double dAmount);
// The card number: dashes dropped, at most 16 digits, nothing else; an
// empty card goes as blanks.
bool SetCashCardNumber(const QString &sCardId);
// The approval a cancel takes back: its number (1 to 8 bytes, not blank)
// and its date.
bool SetCashCardApproval(const QString &sApprovalNo, const QDate &approvalDate);
// The request's date and time: now.
void SetCashCardTime();

// The log masks the card with MaskCardNumber and MaskCardNumberIn
// (common/cardmask.h).

// The approval server and the time limit of a wait, from the settings
// (g_sAppTitle / "Config": "CashCardHost", "CashCardPort" and
// "CashCardTimeout" in seconds, 30 when unset, not above 0 or above an
// hour). Without a
// host or a port no connection is tried and the wait runs to its limit.
QString CashCardServerHost();
quint16 CashCardServerPort();
int CashCardTimeLimitMs();
