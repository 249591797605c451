#include "grid/spreadhelpers.h"

#include "controls/spread/spreadgrid.h"
#include "common/appstate.h"
#include "common/msgbox.h"
#include "common/popupnote.h"

#include <QColor>

using spread::All;
using spread::SpreadGrid;

namespace {

const TrappedError kNoObject{91, QStringLiteral("Object variable or With block variable not set")};

int resolveCol(const SpreadGrid *sp, int col)
{
    return col == kActiveCell ? sp->activeCol() : col;
}

int resolveRow(const SpreadGrid *sp, int row)
{
    return row == kActiveCell ? sp->activeRow() : row;
}

} // namespace

QString GetSpreadText(SpreadGrid *sp, int lCol, int lRow)
{
    if (!sp)
        return {};
    const int col = resolveCol(sp, lCol);
    const int row = resolveRow(sp, lRow);
    // An empty grid has no active cell; its header is no answer for it.
    if ((lCol == kActiveCell && col == 0) || (lRow == kActiveCell && row == 0))
        return {};
    QString text;
    if (!sp->sheet()->getText(col, row, &text))
        return {};
    return text;
}

void CommonSpreadDesign(SpreadGrid *sp, bool bLocked, bool bClearRows, bool bUserColAction, bool bRowSelect,
                        bool bOddEven)
{
    if (!sp) {
        ShowTrappedError(kNoObject, QStringLiteral("CommonSpreadDesign"), QStringLiteral("Module MduSpread"));
        return;
    }
    spread::SpreadModel *m = sp->sheet();
    if (bLocked) {
        if (bRowSelect)
            sp->setOperationMode(spread::OperationMode::SingleSelect);
        sp->setArrowCursor(true);
        sp->setSelectBlockOptions(0);
        m->setLock(All, All, true);
    } else {
        // The cell edits the moment it is entered, and typing replaces it.
        sp->setEditModePermanent(true);
        sp->setEditModeReplace(true);
    }
    sp->setNoBeep(true);
    if (bUserColAction)
        sp->setUserColAction(1);
    if (g_bUseStyleColors) {
        m->setShadowColor(QColor(185, 220, 185));
        m->setShadowText(QColor(3, 55, 6));
    }
    // Cell types by data and R1C1 formulas are how our grid always works;
    // it has no action keys of its own to switch off.
    m->setSelBackColor(QColor(254, 254, 186));
    sp->setTextTip(1);
    if (bClearRows)
        m->setMaxRows(0);
    if (bOddEven)
        m->setOddEvenRowColor(QColor(255, 255, 255), QColor(0, 0, 0), QColor(243, 249, 251), QColor(0, 0, 0));
    if (bClearRows && sp->rowHeadersShow())
        m->setText(0, 0, QStringLiteral("No"));
}

void SetSpreadNumberCell(SpreadGrid *sp, int lCol, int iDecimals, bool bVCenter, int lRow, bool bNegRed,
                         bool bHCenter)
{
    spread::SpreadModel *m = sp->sheet();
    m->setCellType(lCol, lRow, spread::CellType::Number);
    m->setTypeNumberDecPlaces(lCol, lRow, iDecimals);
    m->setTypeNumberShowSep(lCol, lRow, true);
    m->setTypeNumberMax(lCol, lRow, spread::NumberMaxDefault);
    m->setTypeNumberMin(lCol, lRow, spread::NumberMinDefault);
    if (bVCenter)
        m->setTypeVAlign(lCol, lRow, spread::VAlign::Center);
    if (bHCenter)
        m->setTypeHAlign(lCol, lRow, spread::HAlign::Center);
    if (bNegRed)
        m->setTypeNegRed(lCol, lRow, true);
}

void DeleteSpreadRow(SpreadGrid *sp, int &lRow, bool bShowNote, bool bFitMaxRows)
{
    if (lRow == kActiveCell)
        lRow = sp->activeRow();
    spread::SpreadModel *m = sp->sheet();
    m->deleteRows(lRow, 1);
    if (bFitMaxRows)
        m->setMaxRows(m->dataRowCnt());
    sp->refresh();
    if (bShowNote)
        ShowPopupNote(QStringLiteral("자료를 삭제하였습니다."), 500);
}

void SetupSumSpread(SpreadGrid *spSum, SpreadGrid *spList, int lLabelCol)
{
    spread::SpreadModel *sum = spSum->sheet();
    const spread::SpreadModel *list = spList->sheet();
    const int cols = list->maxCols();
    sum->setMaxCols(cols);
    for (int c = 1; c <= cols; ++c) {
        if (list->colHidden(c)) {
            sum->setColHidden(c, true);
        } else {
            sum->setColHidden(c, false);
            sum->setColWidth(c, list->colWidth(c));
        }
    }
    // From now on too: a total wider than its column widens the list's
    // column with it, and the user's widths reach the totals.
    spSum->followColumnsOf(spList);
    CommonSpreadDesign(spSum, true, false, true, true, true);
    spSum->setOperationMode(spread::OperationMode::Normal);
    spSum->setSelectBlockOptions(0);
    // The total grid is one row; without it the label and totals would have
    // nowhere to go.
    if (sum->maxRows() < 1)
        sum->setMaxRows(1);
    sum->setText(lLabelCol, 1, QStringLiteral("[합 계]"));
    spSum->setActiveCell(0, 0);
    const QColor back(224, 240, 224);
    sum->setBackColor(All, sum->maxRows(), back);
    sum->setGrayAreaBackColor(back);
    if (spList->rowHeadersShow()) {
        spSum->setRowHeadersShow(true);
        sum->setColWidth(0, list->colWidth(0));
        // The list's row header widens with its row numbers; the totals
        // stay under their columns.
        spSum->followRowHeaderOf(spList);
        sum->setCellType(0, 1, spread::CellType::StaticText);
        sum->setText(0, 1, QStringLiteral(" "));
    }
}

QString ColSumFormulaText(int lSumCol, int lMaxRows)
{
    return QStringLiteral("SUM(R1C%1:R%2C%1)").arg(lSumCol).arg(lMaxRows);
}

void SetColSumFormula(SpreadGrid *sp, int lSumCol, int lDestCol)
{
    spread::SpreadModel *m = sp->sheet();
    m->setFormula(lDestCol, All, QString());
    m->setText(lDestCol, All, QString());
    m->setFormula(lDestCol, 1, ColSumFormulaText(lSumCol, m->maxRows()));
}

bool ReallyEdit(SpreadGrid *sp, const QVariant &vOldValue, int lCol, int lRow, bool bDefaultYes,
                const QString &sMsg)
{
    if (!sp) {
        ShowTrappedError(kNoObject, QStringLiteral("ReallyEdit"), QStringLiteral("Module modSpread60"));
        return false;
    }
    spread::SpreadModel *m = sp->sheet();
    const spread::CellFormat before = m->cellFormat(lCol, lRow);
    m->setBackColor(lCol, lRow, QColor(0, 80, 250));
    m->setForeColor(lCol, lRow, QColor(255, 255, 128));
    const QString oldText = vOldValue.toString();
    const QString text = (sMsg.isEmpty() ? QStringLiteral("정말 수정하시겠습니까?") : sMsg)
                         + QStringLiteral("\r\n이전 데이터: ") + oldText;
    const bool yes = MsgQuestion(text, QString(), bDefaultYes) == vbYes;
    // An invalid colour hands the cell back to the row colours.
    m->setBackColor(lCol, lRow, before.backColor);
    m->setForeColor(lCol, lRow, before.foreColor);
    if (!yes)
        m->setText(lCol, lRow, oldText);
    sp->setFocus();
    return yes;
}

void SetColHidden(SpreadGrid *sp, int lCol, bool bHidden)
{
    // Our grid has no current column to keep: the column is addressed directly.
    sp->sheet()->setColHidden(lCol, bHidden);
}
