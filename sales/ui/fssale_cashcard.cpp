#include "sales/ui/fssale.h"

#include "common/values.h"
#include "sales/cashcard.h"

#include <QDate>
#include <QVariant>

// The order screen's cash-card requests for the customer on the card. A
// value the request cannot carry is refused before anything is sent.

double fSSale::CashCardBalance()
{
    ClearCashCardRec();
    if (!SetCashCardNumber(m_cardId))
        return 0;
    SetCashCardTime();
    CashCardRequest(CashCardInquiry);
    return LeadingNumber(gCashRes.balance);
}

QString fSSale::CashCardApprove(double dAmount)
{
    ClearCashCardRec();
    if (!SetCashCardAmount(dAmount) || !SetCashCardNumber(m_cardId))
        return QString();
    SetCashCardTime();
    CashCardRequest(CashCardApproval);
    return gCashRes.approvalNo;
}

QVariant fSSale::CashCardCancel(double dAmount, const QString &sApprovalNo, const QDate &approvalDate)
{
    ClearCashCardRec();
    if (!SetCashCardAmount(dAmount) || !SetCashCardNumber(m_cardId) || !SetCashCardApproval(sApprovalNo, approvalDate))
        return QString();
    SetCashCardTime();
    CashCardRequest(CashCardCancellation);
    return gCashRes.approvalNo;
}
