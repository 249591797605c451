#include "sales/ui/fssale.h"

#include "common/appstate.h"
#include "common/entryrules.h"
#include "common/msgbox.h"
#include "common/ui/controlhelpers.h"
#include "common/ui/formctrl.h"
#include "common/values.h"
#include "controls/spread/spreadgrid.h"
#include "database/dberror.h"
#include "database/guardeddelete.h"
#include "database/modmysqlfunc.h"
#include "grid/inputbox.h"
#include "grid/spreadhelpers.h"
#include "sales/payment.h"
#include "sales/points.h"
#include "sales/ui/fssale_grids.h"
#include "shell/searchorregister.h"
#include "shell/ui/frmmain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The order's commands: class and product buttons and the lines they
// write, the customer search, the confirmation, the delete and the calls.

namespace {

const QString kNotStored = QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다.");

} // namespace

void fSSale::LoadProdClassMenu()
{
    if (!mayRead())
        return;
    const std::vector<SaleButton> classes = m_table.classButtons();
    if (LastReadFailed())
        readFailed();
    for (int i = 0; i < 4; ++i) {
        m_btnMenu[i]->setText(QString());
        m_menuCode[i] = 0;
    }
    for (std::size_t i = 0; i < classes.size() && i < 4; ++i) {
        m_btnMenu[i]->setText(classes[i].caption);
        m_menuCode[i] = classes[i].code;
        PadDBCS(m_btnMenu[i]);
    }
}

void fSSale::btnMenu_Click(int index)
{
    LoadProdButtons(m_menuCode[index] != 0 ? m_menuCode[index] : 1);
}

void fSSale::LoadProdButtons(int classCode)
{
    if (!mayRead())
        return;
    const std::vector<SaleButton> products = m_table.productButtons(classCode);
    if (LastReadFailed())
        readFailed();
    for (int i = 0; i < 20; ++i) {
        m_btnProd[i]->setText(QString());
        m_prodCode[i] = 0;
    }
    for (std::size_t i = 0; i < products.size() && i < 20; ++i) {
        m_btnProd[i]->setText(products[i].caption);
        m_prodCode[i] = products[i].code;
        PadDBCS(m_btnProd[i]);
    }
}

void fSSale::btnProd_Click(int index)
{
    const int product = m_prodCode[index];
    if (product == 0 || product == 1)
        return;
    if (m_openSale == 0) {
        if (chosenCustomer() == 0) {
            MsgInfo(QStringLiteral("고객정보가 등록되지 않아서 매출을 등록할수 없습니다."));
            SetFocusEx(m_htField[0], false);
            return;
        }
        // The header comes with its first line: a refused line leaves no
        // empty sale behind.
        int code = 0;
        SaveSaleHead(code, product);
        return;
    }
    ChangeSaleItem(product);
}

bool fSSale::SaveSaleHead(int &code, int productCode)
{
    QString mdate, mtime;
    const int customer = chosenCustomer();
    bool customerGone = false;
    SaleOpened opened;
    try {
        opened = m_table.openSale(customer, m_orderPhone, productCode, &mdate, &mtime, &customerGone);
        code = opened.saleCode;
    } catch (const WriteRefused &refused) {
        MsgInfo(refused.text());
        SetFocusEx(m_spList, false);
        return false;
    }
    if (customerGone) {
        MsgInfo(QStringLiteral("고객정보가 삭제되어 주문을 만들지 않았습니다.\r\n고객을 다시 찾으십시오."));
        btnRecAdd_Click(); // a new order: the day's list without the customer that is gone
        SetFocusEx(m_htField[0], false);
        return false;
    }
    if (code > 0) {
        spread::SpreadModel *m = m_spList->sheet();
        const int row = m->maxRows() + 1;
        m->setMaxRows(row);
        m->setRows(row, {{SaleOrderNumber(code), mdate, mtime, m_orderPhone, m_pnlInfo[0]->text(), QStringLiteral("0"),
                          QStringLiteral("0"), QString(), QString::number(code), QString::number(customer),
                          QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}});
        SelectSale(LCode13, row); // the open sale now, its line read back
    } else {
        MsgInfo(opened.lockConflict ? LockConflictText() : kNotStored);
        SetFocusEx(m_spList, false);
    }
    SetSumFormula();
    SetFocusEx(m_spList, false);
    return code > 0;
}

bool fSSale::ChangeSaleItem(int productCode)
{
    double paid = 0;
    const int listRow = m_spList->activeRow();
    if (listRow >= 1 && m_spList->sheet()->numberValue(LPaid, listRow, &paid) && paid != 0) {
        MsgInfo(QStringLiteral("주문확인된 매출은 수정할수 없습니다."));
        return false;
    }

    spread::SpreadModel *d = m_spListD->sheet();
    int row = 0;
    int lineCode = 0;
    int step = 1;
    double qnt = 0;
    auto number = [d](int col, int r) {
        double v = 0;
        return d->numberValue(col, r, &v) ? v : LeadingNumber(d->text(col, r));
    };
    // Lines that may not be those stored are read first: a change counts
    // from what is stored, never from what a failed read left.
    if (m_linesStale && !LoadSaleItems()) {
        SetFocusEx(m_spList, false);
        return false;
    }
    if (productCode == -1) {
        step = -1;
        row = d->maxRows() > 0 ? m_spListD->activeRow() : 0;
        if (row >= 1) {
            lineCode = d->text(DLine, row).trimmed().toInt();
            productCode = d->text(DProduct, row).trimmed().toInt();
            qnt = number(DQnt, row);
        }
    } else {
        for (int r = 1; r <= d->maxRows(); ++r) {
            if (d->text(DProduct, r).trimmed().toInt() == productCode) {
                row = r;
                break;
            }
        }
        if (row >= 1) {
            lineCode = d->text(DLine, row).trimmed().toInt();
            qnt = number(DQnt, row);
        }
    }

    SaleLineChange change;
    try {
        change = SaleTable::changeLine(m_openSale, lineCode, productCode, qnt, step);
    } catch (const DbError &) {
        change.stored = false; // the box has been shown
    } catch (const CommitAnswerLost &lost) {
        MsgInfo(lost.text());
        // Whether the new line is there is not known.
        if (lost.outcome() == LostCommit::Unknown)
            setLinesStale(true);
        SetFocusEx(m_spList, false);
        return false;
    } catch (const WriteRefused &refused) {
        MsgInfo(refused.text());
        SetFocusEx(m_spList, false);
        return false;
    }
    if (!change.stored) {
        // A lost answer is no refusal: the grid shows what the server kept.
        // A lost connection has told itself, and changed nothing.
        const bool lossTold = ConnectionLossTold();
        if (!change.answerLost && !lossTold)
            MsgInfo(kNotStored);
        SetFocusEx(m_spList, false);
        // The grid shows what is stored, not what was tried; a read that
        // fails too leaves it marked as not read.
        if (change.answerLost || !lossTold)
            LoadSaleItems();
    } else if (change.qnt != 0) {
        if (row < 1) {
            row = d->maxRows() + 1;
            d->setMaxRows(row);
        }
        m_spListD->setActiveCell(1, row);
        QString name;
        try {
            if (mayRead())
                name = SaleTable::productName(productCode);
        } catch (const DbError &) {
            readFailed();
        }
        d->setRows(row, {{name, fssale::numberText(change.qnt), fssale::numberText(change.price), fssale::numberText(change.amount),
                          QString::number(change.lineCode), QString::number(productCode)}});
    } else {
        m_spListD->setActiveCell(1, row);
        DeleteSpreadRow(m_spListD, int(kActiveCell), true, true);
    }
    SetSumFormula();
    SetFocusEx(m_spList, false);
    return change.stored;
}

void fSSale::spListD_DblClick()
{
    ChangeSaleItem(-1);
}

// --- customer, confirmation, delete, calls ---

void fSSale::btnCharge_Click()
{
    if (chosenCustomer() != 0)
        return;
    const QString text = m_htField[0]->text();
    if (text.isEmpty()) {
        MsgInfo(QStringLiteral("검색어가 없어서 고객검색을 할수 없습니다."));
        return;
    }
    btnRecAdd_Click();
    m_htField[0]->setText(text);
    // The new order could not read, or the search: told once, the text
    // stays for another search, and nobody is chosen, asked or registered.
    if (!mayRead()) {
        SetFocusEx(m_htField[0], false);
        return;
    }
    if (IsNumericText(text))
        m_orderPhone = FormatTelNo(text);
    int code = 0;
    bool found = false;
    bool failed = false;
    const QString name = SearchOrRegister(0, text, code, found, QString(), true, &failed);
    if (failed) {
        readFailed();
        SetFocusEx(m_htField[0], false);
        return;
    }
    if (code == 0)
        code = 1;
    setChosenCustomer(name, code);
    DispRec(code);
}

void fSSale::btnRecAdd_Click()
{
    ClearEntry();
    QuerySaleList();
    m_openSale = 0;
    ClearEntry();
}

void fSSale::btnRecCust_Click()
{
    if (!CanFocus(m_btnRecCust))
        return;
    if (m_cardCustomer > 1) {
        if (!m_custDialog) {
            const SearchKindWindows kind = RegisteredSearchKind(0);
            if (kind.dialog)
                m_custDialog = kind.dialog();
        }
        if (m_custDialog) {
            m_custDialog->SetFormMode(2, this, m_cardCustomer);
            m_custDialog->ShowModal();
        }
    } else {
        MsgInfo(QStringLiteral("먼저 그리드에서 수정할 자료를 선택하세요."));
    }
    SetFocusEx(m_spList, false);
}

void fSSale::btnRecProd_Click()
{
    FormFocus(QStringLiteral("fBProd_Admin"));
}

void fSSale::SyncUpdateCust(int)
{
    runCommand("SyncUpdateCust", [this] { DispRec(m_cardCustomer); });
}

void fSSale::btnReceipt_Click(int index)
{
    if (!CanFocus(m_btnReceipt[index]))
        return;
    const int sale = GetSelCode(kActiveCell);
    if (sale == 0) {
        MsgInfo(QStringLiteral("먼저 그리드에서 입금할 자료를 선택하세요."));
        SetFocusEx(m_spList, false);
        return;
    }
    double total = 0;
    if (!m_spList->sheet()->numberValue(LTotal, m_spList->activeRow(), &total))
        total = 0;
    double paidShown = 0;
    if (!m_spList->sheet()->numberValue(LPaid, m_spList->activeRow(), &paidShown))
        paidShown = 0;
    // The points the panel shows; the payment tests them again under the
    // store's lock.
    if (!StorePointsCoverSale(m_member, total, m_storePoints, g_dCRate, g_dORate)) {
        MsgInfo(QStringLiteral("여분의 포인트가 없어 결제처리 할수 없습니다."));
        return;
    }
    if (m_storePoints < m_justPoint)
        MsgInfo(QStringLiteral("현재 가맹점의 유효포인트가 부족합니다. 충전하시기 바랍니다."));
    bool lockConflict = false;
    try {
        // A lost connection has told itself: nothing is paid, nothing more is read.
        if (!SaleTable::copyDeliveryAddress(sale, &lockConflict) && ConnectionLossTold())
            return;
    } catch (const WriteRefused &refused) {
        MsgInfo(refused.text());
        return;
    }
    if (lockConflict) {
        MsgInfo(LockConflictText());
        return;
    }
    SalePaymentWindow::Outcome paid;
    if (m_receipt) {
        m_receipt->setCardBalance(m_cardCustomer, m_cardBalance);
        m_receipt->setShownOrder(total, paidShown);
        m_receipt->SetFormMode(2, index == 1, this, sale);
        m_receipt->AutoSave();
        paid = m_receipt->lastOutcome();
    }
    if (paid.storePointsKnown) {
        // Read under the store's lock a moment ago: this action's figure.
        m_storePoints = paid.storePoints;
        m_storePointsFresh = true;
    }
    SetFocusEx(m_spList, false);
    if (paid.lossTold) {
        // Told once; the list keeps its rows (a payment kept shows paid)
        // until the server answers again.
        if (paid.stored) {
            ClearEntry();
            m_openSale = 0;
        }
        showStorePoints();
        return;
    }
    if (paid.orderChanged) {
        // Nothing paid: the screen now shows the order as stored, and the
        // cashier confirms again.
        showOrderAgain(sale);
        if (!paid.storePointsKnown)
            m_storePointsFresh = false;
        ShowStorePoint();
        return;
    }
    if (paid.refused) {
        // Refused, and the box said why: the order stays on the screen, the
        // card shows the balance the refusal stored, and confirming again
        // proposes anew.
        if (m_cardCustomer > 1)
            DispRec(m_cardCustomer);
        if (!paid.storePointsKnown)
            m_storePointsFresh = false; // refused before the store's account was read: read it now
        ShowStorePoint();
        return;
    }
    btnRecAdd_Click();
    ShowStorePoint();
}

void fSSale::showOrderAgain(int sale)
{
    if (!QuerySaleList())
        return;
    for (int r = 1; r <= m_spList->sheet()->maxRows(); ++r) {
        if (GetSelCode(r) == sale) {
            if (r != m_spList->sheet()->maxRows())
                SelectSale(LName, r);
            return;
        }
    }
}

void fSSale::SyncUpdateReceipt(int eUpdateMode)
{
    if (!m_receipt)
        return;
    spread::SpreadModel *m = m_spList->sheet();
    int row = m_spList->activeRow();
    if (eUpdateMode == 1) {
        row = m->maxRows() + 1;
        m->setMaxRows(row);
    }
    if (row < 1)
        return;
    const double cash = payment::FieldNumber(m_receipt->htFieldText(2));
    const double used = payment::FieldNumber(m_receipt->htFieldText(3));
    const double granted = payment::FieldNumber(m_receipt->htFieldText(4));
    m->setText(LPaid, row, fssale::numberText(cash + used));
    m->setText(LCash, row, fssale::numberText(cash));
    m->setText(LUsed, row, fssale::numberText(used));
    m->setText(LGranted, row, fssale::numberText(granted));
    m_selecting = true;
    m_spList->setActiveCell(qMax(1, m_spList->activeCol()), row);
    m_selecting = false;
}

void fSSale::btnRecDel_Click()
{
    RecDelete();
    // Whatever the delete did, the last row is the open sale.
    SelectSale(LCode13, m_spList->sheet()->maxRows());
}

void fSSale::RecDelete()
{
    const int sale = GetSelCode(kActiveCell);
    if (sale == 0) {
        MsgInfo(QStringLiteral("먼저 그리드에서 삭제할 자료를 선택하세요."));
        SetFocusEx(m_spList, false);
        return;
    }
    if (MsgQuestion(QStringLiteral("선택된 자료를 정말로 삭제 하시겠습니까?"), QStringLiteral("삭제"), true) != vbYes) {
        SetFocusEx(m_spList, false);
        return;
    }
    int deleted = 0;
    bool lockConflict = false;
    try {
        deleted = SaleTable::deleteSale(sale, &lockConflict);
    } catch (const DbError &err) {
        ShowTrappedError({err.number(), err.description()}, QStringLiteral("RecDelete"), fssale::kWhere);
    } catch (const WriteRefused &refused) {
        // The answer to the delete's commit was lost: the box says what the server kept.
        MsgInfo(refused.text());
        m_spList->refresh();
        SetFocusEx(m_spList, false);
        return;
    }
    if (lockConflict) {
        MsgInfo(LockConflictText());
    } else if (deleted <= 0) {
        MsgWarning(QStringLiteral("코드[") + QString::number(sale) + QStringLiteral("]에 해당하는 ")
                   + QStringLiteral("자료를 삭제 할 수 없습니다.") + QStringLiteral("\r\n\r\n")
                   + QStringLiteral("이미 삭제되었거나, 삭제할 수 없는 경우가 발생했습니다."));
    } else {
        m_selecting = true;
        DeleteSpreadRow(m_spList, int(kActiveCell), true, true);
        m_selecting = false;
        // The sale's moved points went with it.
        m_storePointsFresh = false;
        ShowStorePoint();
    }
    m_spList->refresh();
    SetFocusEx(m_spList, false);
    SetSumFormula();
}

bool fSSale::InputFromSeeID(const QString &Telno)
{
    // Called by the main window's caller-ID routing, outside our controls.
    bool taken = false;
    runCommand("InputFromSeeID", [&] {
        btnRecAdd_Click();
        QString number = Telno;
        if (number.isEmpty() && frmMain::current())
            number = frmMain::current()->PopStanbyTelno();
        if (number.isEmpty())
            return;
        taken = true;
        SetFocusEx(m_htField[0], false);
        m_htField[0]->setText(number);
        btnCharge_Click();
    });
    return taken;
}

void fSSale::TestCallerId()
{
    InputFromSeeID(InputBox(this, QStringLiteral("테스트할 전화번호를 입력하세요"), QString(), QString()));
}
