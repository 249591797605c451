// The administrator's changes in the purchase grid: the cell rules, the
// today rule, storing a row and deleting one.
#include "sales/ui/fspoint.h"

#include "common/dateentry.h"
#include "common/msgbox.h"
#include "common/ui/controlhelpers.h"
#include "common/values.h"
#include "controls/date/periodfield.h"
#include "controls/spread/spreadgrid.h"
#include "database/dberror.h"
#include "database/cmysql.h"
#include "database/guardeddelete.h"
#include "database/modmysqlfunc.h"
#include "grid/spreadhelpers.h"
#include "sales/pointpurchase.h"
#include "sales/points.h"
#include "shell/searchorregister.h"

#include <QPushButton>

namespace {

constexpr int kStoreKind = 2;
constexpr int kBranchKind = 3;

// A code from a search or a cell as a row stores it: 1, the placeholder,
// when there is none.
int codeOrPlaceholder(const QVariant &code)
{
    return static_cast<int>(LeadingNumber(NzNum(code, 1).toString()));
}

// A search that chose nothing because its read failed (its box has told
// it), rather than because the user chose nothing.
bool searchNotRead(int code)
{
    const cMySQL *reads = g_oMySQL[g_iDBIdx].get();
    return code == 0 && reads && reads->connectionLost();
}

} // namespace

void fSpoint::spList_EditMode(int col, int row, int mode, bool changeMade)
{
    if (!m_admin)
        return;
    spread::SpreadModel *m = m_spList->sheet();
    if (mode == 1) {
        m_sPrevText = m->text(col, row);
        m_prevRow.clear();
        for (int c = ColDate; c <= ColStoreCode; ++c)
            m_prevRow << m->text(c, row);
        m_bEnter = false;
        return;
    }
    QString text = m->text(col, row);
    if (!changeMade && !(text.isEmpty() && m_bEnter))
        return;
    if (!ApplyColumnRule(col, row, text))
        return;
    if (m_sPrevText.isEmpty() && text.isEmpty())
        return;

    // A date change is judged by the date the row had before it.
    const QString rowDate = col == ColDate ? m_sPrevText : m->text(ColDate, row);
    if (rowDate != GetDateStr(0)) {
        MsgInfo(QStringLiteral("오늘 등록한 날짜의 자료만 수정 가능합니다."));
        RestoreRow(row);
        return;
    }

    if (IsEntryRow(row)) {
        int code = 0;
        if (SavePointRow(code, row, 1))
            AddEntryRow();
    } else {
        int code = GetRowCode(row);
        SavePointRow(code, row, 2);
    }
}

bool fSpoint::ApplyColumnRule(int col, int row, QString &text)
{
    spread::SpreadModel *m = m_spList->sheet();
    const auto refuse = [&] {
        m->setText(col, row, m_sPrevText);
        SetFocusEx(m_spList, false);
        return false;
    };
    switch (col) {
    case ColDate:
        if (text.isEmpty()) {
            m->setText(col, row, m_htDate->lastDay());
        } else {
            if (!MyFormatDate(text))
                return refuse();
            m->setText(col, row, text);
        }
        return true;
    case ColTime:
        if (text.isEmpty()) {
            m->setText(col, row, GetTimeStr());
        } else {
            if (!MyFormatTime(text))
                return refuse();
            text += QStringLiteral(":00");
            m->setText(col, row, text);
        }
        return true;
    case ColBranch: {
        int code = 0;
        bool found = false;
        text = SearchOrRegister(kBranchKind, text, code, found, QString(), false);
        if (searchNotRead(code)) {
            RestoreRow(row);
            return false;
        }
        m->setText(ColBranch, row, text);
        m->setText(ColBranchCode, row, QString::number(codeOrPlaceholder(code)));
        return true;
    }
    case ColStore: {
        const int branch = codeOrPlaceholder(m->text(ColBranchCode, row));
        int code = 0;
        bool found = false;
        const QString where = branch == 1 ? QString() : QStringLiteral("c_loffice = ") + QString::number(branch);
        text = SearchOrRegister(kStoreKind, text, code, found, where, false);
        if (searchNotRead(code)) {
            RestoreRow(row);
            return false;
        }
        const int store = codeOrPlaceholder(code);
        m->setText(ColStore, row, text);
        m->setText(ColStoreCode, row, QString::number(store));
        if (branch == 1) {
            // Without a branch any store may be chosen: its branch follows it.
            StoreBranch owner;
            try {
                owner = PointPurchaseTable::BranchOfStore(store);
            } catch (const DbError &) {
                // The box has been shown; nothing is stored, and the row
                // shows no store whose branch is not known.
                RestoreRow(row);
                return false;
            }
            m->setText(ColBranchCode, row, QString::number(owner.code));
            m->setText(ColBranch, row, owner.name);
        }
        return true;
    }
    default:
        return true;
    }
}

bool fSpoint::SavePointRow(int &code, int lRow, int mode)
{
    spread::SpreadModel *m = m_spList->sheet();
    if (m->text(ColDate, lRow).isEmpty())
        m->setText(ColDate, lRow, m_htDate->lastDay());
    if (m->text(ColTime, lRow).isEmpty())
        m->setText(ColTime, lRow, GetTimeStr());
    const PointPurchase purchase =
        PointPurchaseTable::FromCells(m->text(ColDate, lRow), m->text(ColTime, lRow), m->text(ColStoreCode, lRow),
                                      m->text(ColPoints, lRow), m->text(ColMemo, lRow));
    bool saved = false;
    bool lockConflict = false;
    QString refused; // the one box of a commit whose answer was lost
    try {
        if (mode == 1) {
            const int newCode = PointPurchaseTable::Insert(purchase, &lockConflict);
            saved = newCode > 0;
            if (saved) {
                code = newCode;
                m->setText(ColCode, lRow, QString::number(code));
            }
        } else {
            saved = PointPurchaseTable::Update(code, purchase, &lockConflict);
        }
    } catch (const WriteRefused &e) {
        refused = e.text();
    }
    if (!refused.isEmpty())
        MsgInfo(refused);
    else if (lockConflict)
        MsgInfo(LockConflictText());
    else if (!saved && !ConnectionLossTold()) // a lost connection has told itself
        MsgInfo(QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다."));
    // The grid keeps no value the server did not take, so typing it again
    // sends it again. A row held elsewhere would hold up its reading too:
    // nothing was written, and it holds what it held before the edit.
    if (!saved)
        ShowStoredRow(lRow, mode == 1 || lockConflict ? 0 : code);
    SetSumFormula();
    SetFocusEx(m_spList, false);
    return saved;
}

void fSpoint::RestoreRow(int lRow)
{
    spread::SpreadModel *m = m_spList->sheet();
    // The searches fill the hidden codes too: they go back with the names.
    for (int c = ColDate; c <= ColStoreCode && c <= m_prevRow.size(); ++c)
        if (m->text(c, lRow) != m_prevRow.at(c - 1))
            m->setText(c, lRow, m_prevRow.at(c - 1));
}

void fSpoint::ShowStoredRow(int lRow, int code)
{
    std::optional<QStringList> stored;
    if (code > 0) {
        // The save has told its failure; a read that fails too adds no box.
        const ConnectionLossHush told;
        try {
            stored = PointPurchaseTable::Stored(code);
        } catch (const DbError &) {
            stored.reset();
        }
    }
    if (!stored) {
        RestoreRow(lRow);
        return;
    }
    spread::SpreadModel *m = m_spList->sheet();
    for (int c = ColDate; c <= ColStoreCode && c <= stored->size(); ++c)
        m->setText(c, lRow, stored->at(c - 1));
}

void fSpoint::FillRowDate(int lRow)
{
    // Finishing an edit in the entry row may store it and append a new one.
    m_spList->setEditMode(false);
    spread::SpreadModel *m = m_spList->sheet();
    if (!IsEntryRow(lRow) && IsEntryRow(m->maxRows()))
        lRow = m->maxRows();
    if (lRow < 1 || lRow > m->maxRows())
        return;
    m->setText(ColDate, lRow, lRow == 1 ? GetDateStr(0) : m->text(ColDate, lRow - 1));
    m_spList->setActiveCell(ColStore, lRow);
}

void fSpoint::RecDelete()
{
    if (!m_admin || !m_btnRecDel->isEnabled())
        return;
    m_spList->setEditMode(false);
    const int code = GetRowCode(m_spList->activeRow());
    if (code == 0) {
        MsgInfo(QStringLiteral("먼저 그리드에서 삭제할 자료를 선택하세요."));
        SetFocusEx(m_spList, false);
        return;
    }
    m_spList->setOperationMode(spread::OperationMode::RowMode);
    if (MsgQuestion(QStringLiteral("선택된 자료를 정말로 삭제 하시겠습니까?"), QStringLiteral("삭제"), true) != vbYes) {
        m_spList->setOperationMode(spread::OperationMode::Normal);
        SetFocusEx(m_spList, false);
        return;
    }
    DeletePurchase(code);
    m_spList->setOperationMode(spread::OperationMode::Normal);
    m_spList->refresh();
    SetFocusEx(m_spList, false);
    SetSumFormula();
    EnsureEntryRow();
}

void fSpoint::DeletePurchase(int code)
{
    bool deleted = false;
    bool lockConflict = false;
    try {
        deleted = PointPurchaseTable::Remove(code, &lockConflict);
    } catch (const DbError &err) {
        ShowTrappedError({err.number(), err.description()}, QStringLiteral("RecDelete"),
                         QStringLiteral("Form ") + objectName());
        return;
    } catch (const WriteRefused &refused) {
        MsgInfo(refused.text());
        return;
    }
    if (lockConflict) {
        MsgInfo(LockConflictText());
        return;
    }
    if (!deleted && ConnectionLossTold())
        return; // told by its box: nothing is known of the row
    if (!deleted) {
        MsgWarning(QStringLiteral("코드[") + QString::number(code)
                   + QStringLiteral("]에 해당하는 자료를 삭제 할 수 없습니다.\r\n\r\n"
                                    "이미 삭제되었거나, 삭제할 수 없는 경우가 발생했습니다."));
        return;
    }
    // The cursor moves as the row goes; an editor opened on the way would
    // sit on a row about to go. Editing resumes once the rows are settled.
    const bool permanent = m_spList->editModePermanent();
    m_spList->setEditModePermanent(false);
    DeleteSpreadRow(m_spList, int(kActiveCell), true, true);
    m_spList->setEditModePermanent(permanent);
}
