#pragma once

#include "sales/salepaymentwindow.h"
#include "sales/saletable.h"

#include "shell/ui/workwindowframe.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QDate;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVariant;
class DateField;
class KeyPreview;
class RecordDialog;

namespace spread {
class SpreadGrid;
struct SpreadKeyEvent;
} // namespace spread

// "매출등록": the store's order screen. The customer card, the open sale's
// lines with its total, the two confirm buttons and the store's usable
// points on the left; class and product buttons, the search bar and the
// day's sales on the right. One instance, an MDI child; its public
// operations are reached by name through the window registry.
class fSSale : public QWidget {
    Q_OBJECT
public:
    explicit fSSale(QWidget *parent = nullptr);
    ~fSSale() override;

    // The payment window every confirmation hands the sale to; the real
    // fSReceipt unless a test sets another (an empty one restores it).
    // Takes effect at the next load.
    static void setPaymentFactory(SalePaymentFactory factory);

    // The customer dialog saved: the card shows the card customer again.
    Q_INVOKABLE void SyncUpdateCust(int eUpdateMode);
    // The payment window paid the active row's sale (1 appends a row).
    Q_INVOKABLE void SyncUpdateReceipt(int eUpdateMode);
    // A caller's number (or the oldest waiting call when empty) starts a
    // new order searched by that number; false when there is no number.
    Q_INVOKABLE bool InputFromSeeID(const QString &Telno);

    // The commands, as the controls and keys run them. QuerySaleList gives
    // false when the list could not be read (its box shown): it keeps the
    // rows it had, marked as not read.
    bool QuerySaleList();
    void btnCharge_Click();
    void btnRecAdd_Click();
    void btnRecCust_Click();
    void btnRecProd_Click();
    void btnReceipt_Click(int index);
    void btnMenu_Click(int index);
    void btnProd_Click(int index);
    void spListD_DblClick();
    void btnRecDel_Click();
    void TestCallerId(); // F12

    // State, for the payment window and tests.
    int openSale() const { return m_openSale; }
    int cardCustomer() const { return m_cardCustomer; }
    int chosenCustomer() const; // 0 when none (empty or the placeholder 1)
    QString orderPhone() const { return m_orderPhone; }
    bool isMember() const { return m_member; }
    double justPoint() const { return m_justPoint; }
    double storePoints() const { return m_storePoints; }
    // The sale code in column 9 of a row of spList (-2: the active row).
    int GetSelCode(int lRow = -2) const;
    // The day's list, the open sale's lines and the card as the last read
    // left them: a read that failed keeps or clears them, marked "조회 실패".
    bool listNotRead() const { return m_listStale; }
    bool linesNotRead() const { return m_linesStale; }

    QFrame *pnlTop(int index) const { return m_pnlTop[index]; }
    QLabel *pnlInfo(int index) const { return m_pnlInfo[index]; }
    QLabel *pnlLabel(int index) const { return m_pnlLabel[index]; }
    QLineEdit *htField(int index) const { return m_htField[index]; }
    DateField *hdField(int) const { return m_hdField; }
    QPushButton *btnCharge(int) const { return m_btnCharge; }
    QPushButton *btnReceipt(int index) const { return m_btnReceipt[index]; }
    QPushButton *btnMenu(int index) const { return m_btnMenu[index]; }
    QPushButton *btnProd(int index) const { return m_btnProd[index]; }
    int btnMenuCode(int index) const { return m_menuCode[index]; }
    int btnProdCode(int index) const { return m_prodCode[index]; }
    QPushButton *btnRecAdd() const { return m_btnRecAdd; }
    QPushButton *btnRecDel() const { return m_btnRecDel; }
    QPushButton *btnRecProd() const { return m_btnRecProd; }
    QPushButton *btnRecCust() const { return m_btnRecCust; }
    QPushButton *btnClose() const { return m_btnClose; }
    spread::SpreadGrid *spList() const { return m_spList; }
    spread::SpreadGrid *spListD() const { return m_spListD; }
    spread::SpreadGrid *spSum() const { return m_spSum; }

    bool isLoaded() const { return m_loaded; }

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    // Columns of the day's list (spList) and of the detail grid (spListD).
    enum ListCol { LCode13 = 1, LDate, LTime, LTel, LName, LTotal, LPaid, LMemo, LSale, LCust, LCash, LUsed, LGranted,
                   LTotalSum, LPaidSum };
    enum DetailCol { DName = 1, DQnt, DPrice, DAmount, DLine, DProduct, DAmountSum };

    void buildControls();
    // Every control, key and call runs its command through here: one user
    // action, within which the store's point account is read at most once,
    // and a database error ends as the trapped-error box naming procedure,
    // never leaving the slot.
    void runCommand(const char *procedure, const std::function<void()> &command);
    // Shows the store's usable points from m_storePoints.
    void showStorePoints();
    void PaintButtons();
    void FormLoad();
    void Form_Resize();
    bool previewKey(class QKeyEvent *e);
    void InitListGrid();
    // False when the lines could not be read: those of the open sale stay
    // (another sale's go), marked as not read.
    bool LoadSaleItems();
    void DispRec(int code);
    // The reads of one action stop at the first that met a lost
    // connection: its box told it once, and each further read would wait
    // for the server and tell it again.
    bool mayRead() const { return m_actionDepth == 0 || !m_lossInAction; }
    // After a read that failed.
    void readFailed();
    void setListStale(bool stale);
    void setLinesStale(bool stale);
    // The card of a customer that could not be read: nobody's, its balance "조회 실패".
    void showCardNotRead();
    // After a payment that found the order otherwise than the screen showed
    // it: the list and the sale's lines read again, the sale selected.
    void showOrderAgain(int sale);
    void ClearCustCard();
    void ClearEntry();
    void ShowStorePoint();
    void SetSumFormula();
    // The sale of the row becomes the open sale (no row: none, placeholder customer).
    void SelectSale(int col, int row);
    void copyListTotals();
    void copyOrderTotal();
    void LoadProdClassMenu();
    void LoadProdButtons(int classCode);
    // A new sale for the chosen customer with one unit of the product.
    bool SaveSaleHead(int &code, int productCode);
    bool ChangeSaleItem(int productCode);
    void RecDelete();
    void setChosenCustomer(const QString &name, int code);
    void spList_LeaveCell(int col, int row, int newCol, int newRow);
    void spList_Change(int col, int row);
    void spListD_Change(int col, int row);
    void customerField_Changed();

    // The cash-card link for the customer on the card; no control starts
    // them yet. Each gives its reply field, approved or not (empty when a
    // value was refused or no reply came).
    double CashCardBalance();
    QString CashCardApprove(double dAmount);
    // Takes back the approval of that amount, number and date.
    QVariant CashCardCancel(double dAmount, const QString &sApprovalNo, const QDate &approvalDate);
    friend struct fSSaleCashCardPeer; // tests reach the three above

    static SalePaymentFactory &paymentFactory();

    SaleTable m_table;
    bool m_loaded = false;
    bool m_loading = false;
    WorkWindowFrame m_frame{this};
    int m_openSale = 0;
    int m_linesSale = 0; // the sale whose lines spListD holds; 0: none
    bool m_goneSaleQueued = false; // a row found deleted: the list is read again
    int m_cardCustomer = 0;
    int m_chosenCustomer = 0; // the customer field's code
    bool m_settingCustomer = false;
    bool m_selecting = false; // the window moves the list's cell itself
    QString m_orderPhone;
    bool m_member = false;
    double m_cardBalance = 0; // the card customer's balance as the card shows it
    QString m_cardId;
    double m_justPoint = 0;
    double m_storePoints = 0;
    int m_actionDepth = 0;           // commands running, nested ones too
    bool m_storePointsFresh = false; // m_storePoints read in this action
    bool m_lossInAction = false;     // a read of this action met a lost connection
    bool m_listStale = false;        // spList holds the rows of an earlier read
    bool m_linesStale = false;       // spListD may differ from the open sale's stored lines
    std::unique_ptr<SalePaymentWindow> m_receipt;
    std::unique_ptr<RecordDialog> m_custDialog;

    std::array<QFrame *, 5> m_pnlTop{};
    std::array<QLabel *, 14> m_pnlInfo{};
    std::array<QLabel *, 9> m_pnlLabel{};
    std::array<QLineEdit *, 2> m_htField{};
    DateField *m_hdField = nullptr;
    QPushButton *m_btnCharge = nullptr;
    std::array<QPushButton *, 2> m_btnReceipt{};
    std::array<QPushButton *, 4> m_btnMenu{};
    std::array<int, 4> m_menuCode{};
    std::array<QPushButton *, 20> m_btnProd{};
    std::array<int, 20> m_prodCode{};
    QPushButton *m_btnRecAdd = nullptr;
    QPushButton *m_btnRecDel = nullptr;
    QPushButton *m_btnRecProd = nullptr;
    QPushButton *m_btnRecCust = nullptr;
    QPushButton *m_btnClose = nullptr;
    spread::SpreadGrid *m_spList = nullptr;
    spread::SpreadGrid *m_spListD = nullptr;
    spread::SpreadGrid *m_spSum = nullptr;
};
