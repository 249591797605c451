#pragma once

#include "sales/payment.h"
#include "sales/salepaymentwindow.h"

#include <QDialog>
#include <QPointer>
#include <QSerialPort>

#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// "입금등록": the payment of one order. The order screen keeps it hidden and
// drives it with SetFormMode(2, ...) and AutoSave(); shown, it is a small
// dialog of its own. The save writes the payment first and prints the
// receipt afterwards, so the receipt shows what was stored.
class fSReceipt : public QDialog, public SalePaymentWindow {
    Q_OBJECT
public:
    explicit fSReceipt(QWidget *parent = nullptr);

    // The order (t_sale.code) being paid.
    int g_iCode = 0;

    // Mode 2 loads the order iCode; Frm, when given, becomes the window
    // called back after a save (the order screen, by its name "FSSALE").
    Q_INVOKABLE void SetFormMode(int Mode, bool bPoint, QWidget *Frm = nullptr, int iCode = 0) override;
    void setCardBalance(int customer, double balance) override;
    void setShownOrder(double total, double paid) override;
    // The save without the user: same as btnSave.
    Q_INVOKABLE void AutoSave() override;
    // The receipt of the order as the fields stand, on the main window's
    // printer port; bSaved says the payment is stored (for the box when the
    // printer fails). True when the receipt went out.
    bool PrnRcpt_Serial(bool bSaved = false);
    QString htFieldText(int index) const override;
    Outcome lastOutcome() const override { return m_outcome; }

    QLineEdit *htField(int index) const { return m_htField.at(index); }
    QLabel *pnlLabel(int index) const;
    QPushButton *btnSave() const { return m_btnSave; }
    QPushButton *btnClose() const { return m_btnClose; }
    QPushButton *btnPrint() const { return m_btnPrint; }

    int mode() const { return m_mode; }
    bool pointsFirst() const { return m_pointsFirst; }
    bool isMember() const { return m_order.member; }
    double amount() const { return m_order.amount; }
    // The customer's code in display form, "" until an order is loaded.
    QString customerCode() const { return m_custCode; }
    // The customer key htField(1) carries.
    int fieldCustomer() const { return m_fieldCustomer; }
    // Unloaded by its save or its close; a later SetFormMode loads it afresh.
    bool isUnloaded() const { return m_unloaded; }

    void btnSave_Click();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildControls();
    void SetFieldLength();
    void ClearFields();
    struct CardBalance {
        int customer = 0;
        double balance = 0;
    };
    struct ShownOrder {
        double total = 0;
        double paid = 0;
    };
    void DispRec(int iCode, const std::optional<CardBalance> &card, const std::optional<ShownOrder> &shown);
    void CalcReceiptPoint();
    bool SaveReceipt();
    void Unload();
    double fieldValue(int index) const;
    void showNumber(int index, double value);
    QSerialPort *printerPort();

    std::array<QLineEdit *, 5> m_htField{};
    std::array<QLabel *, 7> m_pnlLabel{};
    QPushButton *m_btnSave = nullptr;
    QPushButton *m_btnClose = nullptr;
    QPushButton *m_btnPrint = nullptr;

    int m_mode = 1;
    bool m_pointsFirst = false;
    PaymentOrder m_order;
    QString m_custCode;
    int m_fieldCustomer = 0;
    QPointer<QWidget> m_caller;
    bool m_unloaded = false;
    bool m_orderLoaded = false; // the last DispRec read the whole order
    std::optional<CardBalance> m_card; // for the next SetFormMode
    std::optional<ShownOrder> m_shown; // for the next SetFormMode
    // The loaded order as its caller showed it, when that is not how it is
    // stored: not paid.
    std::optional<ShownOrder> m_shownOtherwise;
    double m_cardUse = 0; // the points the caller's card promised this order
    Outcome m_outcome;
    std::optional<double> m_savedBalance; // the customer's balance the last save wrote
    QSerialPort m_ownPort; // used when there is no main window to lend its port
};
