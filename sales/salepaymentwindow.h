#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;

// What the order screen's confirmation needs of its payment window
// (fSReceipt): the hand-over and, for the list row, the paid fields.
class SalePaymentWindow {
public:
    virtual ~SalePaymentWindow() = default;
    // Mode 2 pays the sale iCode of the calling window Frm; bPoint spends
    // the customer's points first.
    virtual void SetFormMode(int Mode, bool bPoint, QWidget *Frm, int iCode) = 0;
    // Stores the payment and prints the receipt; calls Frm back.
    virtual void AutoSave() = 0;
    // After the payment: the cash (2), points-used (3) and points-granted
    // (4) fields' texts.
    virtual QString htFieldText(int index) const = 0;
};

using SalePaymentFactory = std::function<std::unique_ptr<SalePaymentWindow>()>;
