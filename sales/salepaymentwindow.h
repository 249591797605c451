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
    // The customer on the calling window's card and the balance it shows,
    // for the next SetFormMode: a payment that then uses fewer points than
    // that balance promised says so before its receipt.
    virtual void setCardBalance(int /*customer*/, double /*balance*/) {}
    // The order's total and paid amount as the calling window's list shows
    // them, for the next SetFormMode: an order the server holds otherwise
    // (lines changed, paid meanwhile) is not paid, and says so.
    virtual void setShownOrder(double /*total*/, double /*paid*/) {}
    // Mode 2 pays the sale iCode of the calling window Frm; bPoint spends
    // the customer's points first.
    virtual void SetFormMode(int Mode, bool bPoint, QWidget *Frm, int iCode) = 0;
    // Stores the payment and prints the receipt; calls Frm back.
    virtual void AutoSave() = 0;
    // After the payment: the cash (2), points-used (3) and points-granted
    // (4) fields' texts.
    virtual QString htFieldText(int index) const = 0;

    // What the last AutoSave did, for the order screen: whether another
    // till got there first (nothing stored; the screen stays on the order
    // so that confirming again pays it), and the store's point account as
    // the save read it under the store's lock, so the screen need not
    // compute it once more.
    // lossTold: a lost connection has been told, in one box (with the
    // payment stored, that box says its receipt was not printed): the
    // screen reads nothing more now, and keeps its list as it shows it.
    // orderChanged: nothing stored, as the order the server holds is not
    // the one shown (its box said so): the screen reads it again.
    struct Outcome {
        bool refused = false;
        bool stored = false;
        bool lossTold = false;
        bool orderChanged = false;
        bool storePointsKnown = false;
        double storePoints = 0;
    };
    virtual Outcome lastOutcome() const { return {}; }
};

using SalePaymentFactory = std::function<std::unique_ptr<SalePaymentWindow>()>;
