#include "sales/ui/fsreceipt.h"

#include "database/modmysqlfunc.h"
#include "common/appstate.h"
#include "common/msgbox.h"
#include "common/popupnote.h"
#include "common/ui/controlhelpers.h"
#include "common/ui/formctrl.h"
#include "common/ui/formstyle.h"
#include "common/values.h"
#include "database/dberror.h"
#include "sales/points.h"
#include "sales/receipt.h"
#include "shell/ui/frmmain.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Twips of the desktop layout to pixels (15 twips a pixel).
int receiptTwips(int twips)
{
    return twips / 15;
}

} // namespace

fSReceipt::fSReceipt(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fSReceipt"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    buildControls();
    // Load, in the desktop's order.
    m_pointsFirst = false;
    ApplyFormStyle(this, true);
    m_mode = 1;
    SetFieldLength();
    ClearFields();
}

void fSReceipt::buildControls()
{
    setWindowTitle(QStringLiteral("입금등록"));
    setFixedSize(receiptTwips(4020), receiptTwips(2490));
    auto *outer = new QVBoxLayout(this);
    auto *pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto *grid = new QGridLayout(pnlMain);
    grid->setContentsMargins(4, 4, 4, 4);
    const struct {
        int field;
        int label;
        const char *text;
    } rows[] = {{1, 1, "*고 객 명"}, {2, 4, " 입 금 액"}, {3, 5, " 사용포인트"}, {4, 6, " 적립포인트"}};
    int r = 0;
    for (const auto &row : rows) {
        auto *label = new QLabel(QString::fromUtf8(row.text), pnlMain);
        label->setObjectName(QStringLiteral("pnlLabel_%1").arg(row.label));
        label->setFrameStyle(QFrame::Panel | QFrame::Raised);
        m_pnlLabel[row.label] = label;
        auto *field = new QLineEdit(pnlMain);
        field->setObjectName(QStringLiteral("htField_%1").arg(row.field));
        if (row.field > 1)
            field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_htField[row.field] = field;
        grid->addWidget(label, r, 0);
        grid->addWidget(field, r, 1);
        ++r;
    }
    m_htField[1]->setReadOnly(true);
    m_htField[4]->setReadOnly(true);
    outer->addWidget(pnlMain);

    auto *buttons = new QHBoxLayout;
    m_btnPrint = new QPushButton(QStringLiteral("인쇄 F7"), this);
    m_btnPrint->setVisible(false);
    m_btnSave = new QPushButton(QStringLiteral("저장 F2"), this);
    m_btnClose = new QPushButton(QStringLiteral("닫기 &C"), this);
    m_btnSave->setAutoDefault(false);
    m_btnClose->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(m_btnPrint);
    buttons->addWidget(m_btnSave);
    buttons->addWidget(m_btnClose);
    outer->addLayout(buttons);

    connect(m_btnSave, &QPushButton::clicked, this, &fSReceipt::btnSave_Click);
    connect(m_btnClose, &QPushButton::clicked, this, &fSReceipt::Unload);
    connect(m_btnPrint, &QPushButton::clicked, this, [this] { PrnRcpt_Serial(false); });
    // Points typed by hand move the cash and the points granted with them.
    connect(m_htField[3], &QLineEdit::editingFinished, this, &fSReceipt::CalcReceiptPoint);
}

QLabel *fSReceipt::pnlLabel(int index) const
{
    return m_pnlLabel.at(index);
}

void fSReceipt::SetFieldLength()
{
    for (int i = 2; i <= 4; ++i)
        m_htField[i]->setMaxLength(20);
}

void fSReceipt::ClearFields()
{
    m_htField[1]->clear();
    m_fieldCustomer = 0;
    for (int i = 2; i <= 4; ++i)
        m_htField[i]->setText(QStringLiteral("0"));
    m_custCode.clear();
}

void fSReceipt::SetFormMode(int Mode, bool bPoint, QWidget *Frm, int iCode)
{
    // The order screen keeps one object for every confirmation, also after
    // a save that failed and left it loaded: every hand-over starts from
    // empty fields, so nothing of the last order can reach this one.
    if (m_unloaded) {
        m_unloaded = false;
        m_caller = nullptr;
    }
    const std::optional<CardBalance> card = std::exchange(m_card, std::nullopt);
    const std::optional<ShownOrder> shown = std::exchange(m_shown, std::nullopt);
    m_cardUse = 0;
    m_order = PaymentOrder();
    m_orderLoaded = false;
    m_shownOtherwise.reset();
    m_outcome = Outcome();
    m_savedBalance.reset();
    g_iCode = 0;
    m_htField[3]->setReadOnly(false);
    ClearFields();
    m_mode = Mode;
    m_pointsFirst = bPoint;
    if (Frm)
        m_caller = Frm;
    if (Mode == 2) {
        setWindowTitle(QStringLiteral("입금등록"));
        g_iCode = iCode;
        DispRec(iCode, card, shown);
    }
}

void fSReceipt::setCardBalance(int customer, double balance)
{
    m_card = CardBalance{customer, balance};
}

void fSReceipt::setShownOrder(double total, double paid)
{
    m_shown = ShownOrder{total, paid};
}

void fSReceipt::DispRec(int iCode, const std::optional<CardBalance> &card, const std::optional<ShownOrder> &shown)
{
    try {
        payment::ReadOrder(iCode, &m_order);
        if (!m_order.found)
            return;
        // The cashier takes what the calling screen shows: an order stored
        // otherwise (a change whose answer was lost, another till's) is
        // not paid on a figure he has not seen.
        if (shown && (!payment::SameAmount(shown->total, m_order.amount)
                      || !payment::SameAmount(shown->paid, m_order.mcash + m_order.upoint))) {
            m_shownOtherwise = shown;
            return;
        }
        m_htField[1]->setText(m_order.customerName);
        m_fieldCustomer = m_order.customerCode;
        showNumber(2, m_order.mcash);
        showNumber(3, m_order.upoint);
        showNumber(4, m_order.spoint);
        if (!m_order.paid()) {
            // The proposal: points first spends what the balance allows,
            // read now; the card may show a balance another till has
            // spent from since.
            const bool carded = card && card->customer == m_order.customerCode;
            showNumber(3, payment::ProposedPointsUsed(m_order, m_pointsFirst, carded ? card->balance : 0,
                                                      carded ? &m_cardUse : nullptr));
            showNumber(2, m_order.amount - fieldValue(3));
        }
        g_iCode = m_order.saleCode;
        m_custCode = FormatSerialNo(m_order.customerMcode);
        CalcReceiptPoint();
        m_htField[3]->setReadOnly(!m_order.member);
        m_orderLoaded = true;
    } catch (const DbError &e) {
        if (!ConnectionLossTold())
            ShowTrappedError({e.number(), e.description()}, QStringLiteral("DispRec"), QStringLiteral("Form fSReceipt"));
    }
}

void fSReceipt::CalcReceiptPoint()
{
    const PaymentFigures f = payment::Compute(m_order, fieldValue(3), g_dCRate, g_dNCRate, g_dORate);
    showNumber(2, f.cash);
    showNumber(3, f.pointsUsed); // typed by hand: shown with separators too
    showNumber(4, f.pointsGranted);
}

void fSReceipt::AutoSave()
{
    btnSave_Click();
}

void fSReceipt::btnSave_Click()
{
    // Read, and not as its caller shows it: nothing is charged.
    if (m_shownOtherwise) {
        MsgInfo(payment::OrderChangedText(m_order.amount, m_shownOtherwise->total), kApplicationTitle);
        m_outcome.orderChanged = true;
        return;
    }
    // The order's read met a lost connection, which its box has told: an
    // empty name then is no fault of the cashier's.
    if (!m_orderLoaded && ConnectionLossTold()) {
        m_outcome.lossTold = true;
        return;
    }
    if (CheckRequiredField(m_htField[1], QStringLiteral("고객명"), false))
        return;
    // A read that failed on the way has shown its box; what the fields
    // hold then is no order's payment.
    if (!m_orderLoaded)
        return;
    if (!SaveReceipt())
        return;
    // The cashier counted on the card's points: the cash to take is more.
    const double used = fieldValue(3);
    if (m_cardUse - used > 1e-9 * std::max(1.0, m_cardUse))
        MsgInfo(payment::FewerPointsText(used, fieldValue(2)), kApplicationTitle);
    // Printed only once the payment is stored, from the stored figures.
    m_outcome.stored = true;
    m_outcome.lossTold = !PrnRcpt_Serial(true) && ConnectionLossTold();
    if (m_caller && m_caller->objectName().toUpper() == QLatin1String("FSSALE"))
        QMetaObject::invokeMethod(m_caller.data(), "SyncUpdateReceipt", Qt::DirectConnection, Q_ARG(int, m_mode));
    ShowPopupNote(QStringLiteral("자료가 저장되었습니다."), 500);
    Unload();
}

bool fSReceipt::SaveReceipt()
{
    const int customer = NzNum(m_fieldCustomer, 1).toInt();
    PaymentFigures f;
    f.cash = fieldValue(2);
    f.pointsUsed = fieldValue(3);
    f.pointsGranted = fieldValue(4);
    f.branchShare = f.cash * g_dORate;
    PaymentSaveResult result;
    const bool stored = payment::SaveReceipt(g_iCode, customer, f, &result);
    m_outcome.refused = result.status == PaymentSaveResult::Refused;
    m_outcome.orderChanged = result.status == PaymentSaveResult::Changed;
    m_outcome.storePointsKnown = result.storePointsKnown;
    m_outcome.storePoints = result.storePoints;
    // The receipt and the order screen show what was written.
    if (stored) {
        showNumber(4, result.written.pointsGranted);
        m_savedBalance = result.balanceAfter;
    }
    return stored;
}

bool fSReceipt::PrnRcpt_Serial(bool bSaved)
{
    ReceiptPayment p;
    p.saleCode = g_iCode;
    p.cash = fieldValue(2);
    p.usedPoints = fieldValue(3);
    p.total = p.cash + p.usedPoints;
    p.member = m_order.member;
    p.customerCode = m_custCode;
    if (bSaved && m_savedBalance) {
        // As the payment wrote it, under the customer's lock: no read after the commit.
        p.balanceAfter = *m_savedBalance;
    } else {
        try {
            p.balanceAfter = GetCustPointBalance(m_fieldCustomer, g_iCode) + fieldValue(4) - p.usedPoints;
        } catch (const DbError &e) {
            // A receipt with a wrong balance is worse than none.
            if (!ConnectionLossTold())
                ShowTrappedError({e.number(), e.description()}, QStringLiteral("PrnRcpt"), QStringLiteral("Form PrnRcpt"));
            return false;
        }
    }
    return PrintReceipt(printerPort(), p, bSaved);
}

QSerialPort *fSReceipt::printerPort()
{
    if (frmMain *main = frmMain::current())
        return &main->MSCommPrint;
    return &m_ownPort;
}

QString fSReceipt::htFieldText(int index) const
{
    return index >= 1 && index <= 4 ? m_htField[index]->text() : QString();
}

double fSReceipt::fieldValue(int index) const
{
    return payment::FieldNumber(m_htField[index]->text());
}

void fSReceipt::showNumber(int index, double value)
{
    m_htField[index]->setText(payment::FieldText(value));
}

void fSReceipt::Unload()
{
    m_unloaded = true;
    hide();
}

void fSReceipt::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        Unload();
        return;
    case Qt::Key_F2:
        SetFocusEx(m_btnSave, false);
        btnSave_Click();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void fSReceipt::closeEvent(QCloseEvent *e)
{
    m_unloaded = true;
    QDialog::closeEvent(e);
}
