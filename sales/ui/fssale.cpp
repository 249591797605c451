#include "sales/ui/fssale.h"

#include "common/appstate.h"
#include "common/msgbox.h"
#include "common/numberformat.h"
#include "common/popupnote.h"
#include "common/ui/controlhelpers.h"
#include "common/ui/formctrl.h"
#include "common/ui/formstyle.h"
#include "common/ui/systemhelpers.h"
#include "common/values.h"
#include "controls/date/datefield.h"
#include "controls/spread/spreadgrid.h"
#include "database/dberror.h"
#include "database/modmysqlfunc.h"
#include "grid/spreadhelpers.h"
#include "sales/points.h"
#include "sales/ui/fsreceipt.h"
#include "sales/ui/fssale_grids.h"
#include "shell/searchorregister.h"
#include "shell/ui/keypreview.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

// Load, close and keys of the order screen, its day's list and the selection
// of a sale, the customer card and the totals.

SalePaymentFactory &fSSale::paymentFactory()
{
    static SalePaymentFactory factory = [] { return std::make_unique<fSReceipt>(); };
    return factory;
}

void fSSale::setPaymentFactory(SalePaymentFactory factory)
{
    if (!factory)
        factory = [] { return std::make_unique<fSReceipt>(); };
    paymentFactory() = std::move(factory);
}

fSSale::fSSale(QWidget *parent) : QWidget(parent), m_table(g_iOfficeCode)
{
    setObjectName(QStringLiteral("fSSale"));
    setWindowTitle(QStringLiteral("매출등록"));
    resize(fssale::px(15300), fssale::px(9510));
    buildControls();
    new KeyPreview(this, [this](QKeyEvent *e) { return previewKey(e); });
}

fSSale::~fSSale()
{
    // QWidget's destructor still closes the window, and the focus then
    // leaving a grid would call this screen's handlers on its freed parts.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
}

void fSSale::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_loaded)
        runCommand("Form_Load", [this] { FormLoad(); });
}

void fSSale::runCommand(const char *procedure, const std::function<void()> &command)
{
    struct Action {
        fSSale *w;
        explicit Action(fSSale *window) : w(window)
        {
            if (w->m_actionDepth++ == 0) {
                w->m_storePointsFresh = false;
                w->m_lossInAction = false;
            }
        }
        ~Action() { --w->m_actionDepth; }
    } action(this);
    try {
        command();
    } catch (const DbError &err) {
        // A read that met a lost connection has told it in its box.
        if (!ConnectionLossTold())
            ShowTrappedError({err.number(), err.description()}, QString::fromLatin1(procedure), fssale::kWhere);
    }
}

void fSSale::FormLoad()
{
    m_loaded = true;
    m_loading = true;
    struct Loaded {
        bool &loading;
        ~Loaded() { loading = false; }
    } loaded{m_loading};
    m_frame.place(QSize(fssale::px(15300), fssale::px(9510)));
    if (paymentFactory())
        m_receipt = paymentFactory()();
    ApplyFormStyle(this, true);
    // The grids are shaped before their saved widths are laid over them.
    InitListGrid();
    m_frame.loadLayout();
    try {
        m_justPoint = m_table.justPoint();
    } catch (const DbError &) {
        m_justPoint = 0; // the box has been shown
        readFailed();
    }

    PaintButtons();

    LoadProdClassMenu();
    btnMenu_Click(0);
    ClearEntry();
    QuerySaleList();
}

void fSSale::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void fSSale::closeEvent(QCloseEvent *e)
{
    m_frame.saveIfChanged();
    QWidget::closeEvent(e);
}

bool fSSale::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_htField[0] || watched == m_htField[1]) {
        if (e->type() == QEvent::FocusIn) {
            SetHanMode(true, this);
        } else if (e->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(e);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                if (watched == m_htField[0])
                    runCommand("btnCharge_Click", [this] { btnCharge_Click(); });
                else
                    runCommand("QuerySaleList", [this] { QuerySaleList(); });
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, e);
}

bool fSSale::previewKey(QKeyEvent *e)
{
    switch (PlainFunctionKey(e)) {
    case Qt::Key_F4:
        runCommand("btnRecDel_Click", [this] { btnRecDel_Click(); });
        break;
    case Qt::Key_F5:
        runCommand("QuerySaleList", [this] { QuerySaleList(); });
        break;
    case Qt::Key_F12:
        runCommand("TestCallerId", [this] { TestCallerId(); });
        break;
    default:
        break;
    }
    // The window only looks at the key; the control still gets it.
    return false;
}

int fSSale::chosenCustomer() const
{
    return m_chosenCustomer > 1 ? m_chosenCustomer : 0;
}

void fSSale::setChosenCustomer(const QString &name, int code)
{
    m_settingCustomer = true;
    m_htField[0]->setText(name);
    m_settingCustomer = false;
    m_chosenCustomer = code;
}

void fSSale::customerField_Changed()
{
    if (!m_settingCustomer)
        m_chosenCustomer = 0;
}

int fSSale::GetSelCode(int lRow) const
{
    if (m_spList->sheet()->maxRows() == 0)
        return 0;
    return GetSpreadText(m_spList, LSale, lRow).trimmed().toInt();
}

void fSSale::readFailed()
{
    if (m_actionDepth > 0 && ConnectionLossTold())
        m_lossInAction = true;
}

void fSSale::setListStale(bool stale)
{
    m_listStale = stale;
    // Under the order numbers, where the totals row has nothing else.
    m_spSum->sheet()->setText(LCode13, 1, stale ? fssale::kNotRead : QString());
}

void fSSale::setLinesStale(bool stale)
{
    m_linesStale = stale;
    copyOrderTotal();
}

// --- the day's list and the selection ---

bool fSSale::QuerySaleList()
{
    // Read before the list is touched: a read that fails (its box shown)
    // leaves it as it was, a payment just kept shown paid, marked as not
    // read; so is a list this action could not read again.
    bool failed = !mayRead();
    std::vector<SaleListRow> sales;
    if (!failed) {
        sales = m_table.dayList(m_hdField->dateText(), m_htField[1]->text(), chosenCustomer(), &failed);
        if (failed)
            readFailed();
    }
    if (failed) {
        setListStale(true);
        return false;
    }
    setListStale(false);
    setCursor(Qt::WaitCursor);
    m_spList->setReDraw(false);
    m_selecting = true;
    spread::SpreadModel *m = m_spList->sheet();
    m->setMaxRows(0);

    std::vector<QStringList> rows;
    rows.reserve(sales.size());
    for (const SaleListRow &s : sales) {
        rows.push_back({SaleOrderNumber(s.code), s.mdate, s.mtime, s.nowtel, s.custName, fssale::numberText(s.amount),
                        fssale::numberText(s.mcash + s.upoint), s.bigo, QString::number(s.code), QString::number(s.custCode),
                        fssale::numberText(s.mcash), fssale::numberText(s.upoint), fssale::numberText(s.spoint)});
    }
    m->setMaxRows(static_cast<int>(rows.size()));
    if (!rows.empty())
        m->setRows(1, std::move(rows));
    else if (isVisible() && !m_loading)
        ShowPopupNote(QStringLiteral("검색된 결과가 없습니다."), 500);
    m_selecting = false;

    SetSumFormula();
    ShowStorePoint();
    SetFocusEx(m_spList, false);
    // The newest sale ends selected.
    if (m->maxRows() > 0)
        SelectSale(LName, m->maxRows());
    m_spList->setReDraw(true);
    unsetCursor();
    if (m->maxRows() > 0)
        SetFocusEx(m_spList, false);
    return true;
}

void fSSale::spList_LeaveCell(int, int, int newCol, int newRow)
{
    if (m_selecting || newRow < 1)
        return;
    const int sale = newRow <= m_spList->sheet()->maxRows() ? GetSelCode(newRow) : 0;
    bool gone = false;
    try {
        gone = sale != 0 && mayRead() && !SaleTable::exists(sale);
    } catch (const DbError &) {
        // the box has been shown; the row is taken as it is listed
        readFailed();
    }
    if (gone) {
        // Deleted elsewhere since the list was read: its row would show no
        // lines and a total of 0. The list is read again instead, once the
        // grid has finished its move (a box inside it would cut it short).
        if (!m_goneSaleQueued) {
            m_goneSaleQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_goneSaleQueued = false;
                    m_openSale = 0;
                    LoadSaleItems(); // none: the entry no longer shows another sale's lines
                    MsgInfo(QStringLiteral("선택한 주문은 이미 삭제되었습니다. 주문 목록을 다시 읽습니다."));
                    QuerySaleList();
                },
                Qt::QueuedConnection);
        }
        return;
    }
    SelectSale(newCol, newRow);
}

void fSSale::SelectSale(int col, int row)
{
    if (row >= 1 && row <= m_spList->sheet()->maxRows()) {
        m_selecting = true;
        m_spList->setActiveCell(qMax(1, col), row);
        m_selecting = false;
    }
    const bool hasRow = row >= 1 && row <= m_spList->sheet()->maxRows();
    m_openSale = hasRow ? GetSelCode(row) : 0;
    int customer = hasRow ? GetSpreadText(m_spList, LCust, row).trimmed().toInt() : 0;
    if (customer == 0)
        customer = 1;
    QString name;
    try {
        if (mayRead())
            name = SaleTable::customerName(customer);
    } catch (const DbError &) {
        // the box has been shown; the field shows no name
        readFailed();
    }
    setChosenCustomer(name, customer);
    DispRec(customer);
    LoadSaleItems();
}

bool fSSale::LoadSaleItems()
{
    std::vector<QStringList> rows;
    bool failed = false;
    if (m_openSale != 0) {
        // A read that failed (its box shown) leaves the sale's lines as
        // they were; another sale's are not shown for it. Either way they
        // are marked as not read.
        failed = !mayRead();
        std::vector<SaleLineRow> lines;
        if (!failed) {
            lines = SaleTable::lines(m_openSale, &failed);
            if (failed)
                readFailed();
        }
        if (failed && m_linesSale == m_openSale) {
            setLinesStale(true);
            return false;
        }
        for (const SaleLineRow &l : lines)
            rows.push_back({l.mname, fssale::numberText(l.qnt), fssale::numberText(l.sprice), fssale::numberText(l.mamount),
                            QString::number(l.lineCode), QString::number(l.productCode)});
    }
    setCursor(Qt::WaitCursor);
    m_spListD->setReDraw(false);
    spread::SpreadModel *m = m_spListD->sheet();
    m->setMaxRows(0);
    m->setMaxRows(static_cast<int>(rows.size()));
    if (!rows.empty())
        m->setRows(1, std::move(rows));
    m_linesSale = m_openSale;
    m_linesStale = failed;
    SetSumFormula();
    if (m->maxRows() > 0)
        m_spListD->setActiveCell(1, m->maxRows());
    m_spListD->setReDraw(true);
    unsetCursor();
    return !failed;
}

void fSSale::DispRec(int code)
{
    SaleCustomerCard c;
    try {
        bool failed = !mayRead();
        const bool found = !failed && SaleTable::readCustomer(code, &c, &failed);
        if (failed) {
            readFailed();
            showCardNotRead();
            return;
        }
        if (!found)
            return;
        const QString values[] = {c.name, c.mcode, c.hp, c.tel1, c.tel2, c.tel3, c.addr1, c.addr2};
        for (int i = 0; i < 8; ++i)
            m_pnlInfo[i]->setText(values[i]);
        m_pnlInfo[11]->setText(c.addr21);
        m_pnlInfo[12]->setText(c.addr22);
        m_cardId = c.cardid;
        m_member = c.isMember();
        m_pnlInfo[8]->setText(m_member ? QStringLiteral(" 회  원(") + FormatSerialNo(c.mcode) + QLatin1Char(')')
                                       : QStringLiteral(" 비회원"));
        m_pnlInfo[9]->setText(FormatNum(c.actualpoint, 0, true, true));
        m_cardBalance = c.actualpoint;
        m_cardCustomer = code;
    } catch (const DbError &err) {
        ShowTrappedError({err.number(), err.description()}, QStringLiteral("DispRec"), fssale::kWhere);
    }
}

void fSSale::showCardNotRead()
{
    for (int i = 0; i <= 12; ++i) {
        if (i != 10)
            m_pnlInfo[i]->clear();
    }
    m_pnlInfo[9]->setText(fssale::kNotRead);
    m_cardCustomer = 0;
    m_cardBalance = 0;
    m_cardId.clear();
    // Not known: the payment tests it under the customer's lock.
    m_member = false;
}

void fSSale::ClearCustCard()
{
    for (int i = 0; i <= 12; ++i)
        m_pnlInfo[i]->setText(i == 9 || i == 10 ? QStringLiteral("0") : QString());
    m_cardCustomer = 0;
    m_cardBalance = 0;
    m_orderPhone.clear();
    m_cardId.clear();
    ShowStorePoint();
}

void fSSale::ClearEntry()
{
    ClearCustCard();
    m_hdField->setToday();
    m_htField[0]->clear();
    m_htField[1]->clear();
    m_spListD->sheet()->setMaxRows(0);
    m_linesSale = 0;
    m_linesStale = false;
    m_pnlInfo[10]->setText(QStringLiteral("0"));
}

void fSSale::ShowStorePoint()
{
    // One reading serves the whole action (a new order alone asks for it
    // three times): where the database keeps no total it sums every sale.
    if (m_actionDepth == 0 || !m_storePointsFresh) {
        if (!mayRead())
            return;
        m_storePointsFresh = true;
        try {
            m_storePoints = GetStorePointAccount(g_iOfficeCode);
        } catch (const DbError &) {
            readFailed();
            return; // the box has been shown; the panel keeps its last figure
        }
    }
    showStorePoints();
}

void fSSale::showStorePoints()
{
    const QString caption = StorePointCaption(m_storePoints);
    if (m_pnlInfo[13]->text() != caption)
        m_pnlInfo[13]->setText(caption);
}

// --- totals ---

void fSSale::SetSumFormula()
{
    if (m_spList->sheet()->maxRows() > 0) {
        SetColSumFormula(m_spList, LTotal, LTotalSum);
        SetColSumFormula(m_spList, LPaid, LPaidSum);
    }
    if (m_spListD->sheet()->maxRows() > 0)
        SetColSumFormula(m_spListD, DAmount, DAmountSum);
    copyListTotals();
    copyOrderTotal();
}

void fSSale::copyListTotals()
{
    spread::SpreadModel *m = m_spList->sheet();
    spread::SpreadModel *sum = m_spSum->sheet();
    const bool rows = m->maxRows() > 0;
    sum->setText(LTotal, 1, rows ? m->text(LTotalSum, 1) : QStringLiteral("0"));
    sum->setText(LPaid, 1, rows ? m->text(LPaidSum, 1) : QStringLiteral("0"));
}

void fSSale::copyOrderTotal()
{
    spread::SpreadModel *d = m_spListD->sheet();
    double total = 0;
    if (d->maxRows() > 0 && !d->numberValue(DAmountSum, 1, &total))
        total = 0;
    const QString figure = FormatNum(total, 0, true, true);
    if (!m_linesStale)
        m_pnlInfo[10]->setText(figure);
    else
        m_pnlInfo[10]->setText(d->maxRows() > 0 ? fssale::kNotRead + QStringLiteral("  ") + figure : fssale::kNotRead);
    // Only the open sale's own row takes its lines' total, and only while
    // the detail grid holds those lines as read: a new order empties the
    // grid before the reload puts the cursor back on the open sale's row,
    // and lines not read leave the total the list read.
    const int row = m_spList->activeRow();
    if (!m_linesStale && m_openSale != 0 && m_linesSale == m_openSale && row >= 1 && GetSelCode(row) == m_openSale)
        m_spList->sheet()->setText(LTotal, row, fssale::numberText(total));
}

void fSSale::spList_Change(int col, int row)
{
    if (row == 1 && (col == LTotalSum || col == LPaidSum))
        copyListTotals();
}

void fSSale::spListD_Change(int col, int row)
{
    if (row == 1 && col == DAmountSum)
        copyOrderTotal();
}
