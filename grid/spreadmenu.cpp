/*
 * Builds the grid's right-button menu, runs the chosen item, and handles a grid's Ctrl keys. The
 * row-height and font-size items ask through an input box until a checker accepts the answer,
 * apply it to the grid, and store the typed text in the window's layout file under the window name
 * plus the suffix. The reset item deletes that stored layout. The subtotal items flip hidden rows
 * by their row-header tag, and the key-list and find items open their boxes.
 */
#include "grid/spreadmenu.h"

#include "grid/formini.h"
#include "grid/inputbox.h"
#include "grid/ui/frmfindinspread.h"
#include "grid/ui/frmsprrptcol.h"
#include "platform/messagebox.h"
#include "controls/spread/spreadgrid.h"
#include "common/msgbox.h"
#include "common/ui/popupmenu.h"
#include "common/values.h"

#include <cmath>

using spread::SpreadGrid;

namespace {

// The ids equal the two-digit prefixes of the item texts that SpreadPopupMenuItems builds; "00"
// and any other id fall to the default branch and do nothing.
enum MenuId { RowHeight = 1, FontSize = 2, ResetLayout = 3, ReportCols = 4, ShortcutList = 5, Subtotals = 6,
              SubtotalsOnly = 7 };

constexpr int kShiftCtrl = 2;
constexpr int kKeyE = 69;
constexpr int kKeyF = 70;
constexpr int kKeyH = 72;
constexpr int kKeyW = 87;

const QString kSubtotalTag = QStringLiteral("subtot");

void changeRowHeight(QWidget *frm, SpreadGrid *sp, const QString &sSuffix)
{
    spread::SpreadModel *m = sp->sheet();
    const int current = static_cast<int>(m->rowHeight(spread::All));
    QString answer;
    // Asks again until RowHeightAnswerTaken accepts the answer. An empty answer has the leading
    // number 0, so it is accepted and then returns below without a change.
    do {
        answer = InputBox(frm, QStringLiteral("변경할 그리드의 줄높이를 입력하세요.(입력범위: 8~100, 0:기본값)"),
                          QStringLiteral("그리드의 줄높이 변경"), QString::number(current));
    } while (!RowHeightAnswerTaken(answer));
    const double value = LeadingNumber(answer);
    if (answer.isEmpty() || value == current)
        return;
    // 0 brings the designed height back at the next opening only.
    if (value != 0) {
        m->setRowHeight(spread::All, value);
        // Row 0, the column header, is kept 2 higher than the data rows: an answer of 20 gives
        // rows of 20 and a header of 22.
        m->setRowHeight(0, value + 2);
    }
    // The answer is stored as typed, so "0" is stored too, and a text such as "20px" keeps its
    // trailing letters.
    SaveSpreadIni_Gn(frm, sp, QStringLiteral("RowHeight"), answer, sSuffix);
}

void changeFontSize(QWidget *frm, SpreadGrid *sp, const QString &sSuffix)
{
    spread::SpreadModel *m = sp->sheet();
    // The present size is read from cell (1,1) and offered as the default answer; a new size goes
    // to every cell and to the header row 0.
    const double current = m->fontSize(1, 1);
    QString answer;
    do {
        answer = InputBox(frm, QStringLiteral("변경할 글자의 크기를 입력하세요.(입력범위: 8~60, 0:기본값)"),
                          QStringLiteral("그리드내 글자크기 변경"), QString::number(current));
    } while (!FontSizeAnswerTaken(answer));
    const double value = LeadingNumber(answer);
    if (answer.isEmpty() || value == current)
        return;
    if (value != 0) {
        m->setFontSize(spread::All, spread::All, value);
        m->setFontSize(spread::All, 0, value);
    }
    SaveSpreadIni_Gn(frm, sp, QStringLiteral("FontSize"), answer, sSuffix);
}

void resetLayout(QWidget *frm, const QString &sSuffix)
{
    const QString question = QStringLiteral("해당폼의 폼의 위치 및 크기, 그리드의 각 칸의 넓이\r\n\r\n"
                                            ", 줄높이, 글자크기등이 모두 초기화 됩니다.\r\n\r\n"
                                            "초기화 하시겠습니까?");
    if (MsgQuestion(question, QString(), true) != vbYes)
        return;
    // Only the stored layout is removed; the open window keeps its present look, which is why the
    // message asks the user to reopen it.
    DelFormIni(frm->objectName() + sSuffix);
    MsgInfo(QStringLiteral("초기화를 완료하였습니다.\r\n\r\n"
                           "현재창을 닫고 다시 열어 주셔야 초기화된 형태가 제대로 보여집니다."));
}

// Flips the rows whose row-header tag is (or, with subtotals false, is not)
// "subtot".
void flipRows(SpreadGrid *sp, bool subtotals)
{
    spread::SpreadModel *m = sp->sheet();
    const int rows = m->maxRows();
    // Each call flips, so choosing the same item twice brings the rows back. With subtotals false,
    // every row other than the subtotals is flipped, which leaves the subtotals alone on view.
    for (int r = 1; r <= rows; ++r)
        if ((m->cellTag(0, r) == kSubtotalTag) == subtotals)
            m->setRowHidden(r, !m->rowHidden(r));
    sp->refresh();
}

void showReportColumns(QWidget *frm, SpreadGrid *sp)
{
    FrmSprRPTCol dlg(frm);
    dlg.SetParam(frm, sp);
    dlg.exec();
}

} // namespace

QStringList SpreadPopupMenuItems(bool bReportCols, bool bShortcutList, bool bSubtotals)
{
    const QString separator = QStringLiteral("-");
    QStringList items{QStringLiteral("01그리드 【줄높이】변경"), QStringLiteral("02【글자크기】       변경"), separator,
                      QStringLiteral("03폼 및 그리드 설정【초기화】")};
    if (bReportCols) {
        items << separator << QStringLiteral("04【보고서】용 칼럼 설정");
        if (bShortcutList)
            items << separator << QStringLiteral("05시트내 【단축키】 목록");
    }
    if (bSubtotals)
        items << separator << QStringLiteral("06【소계】숨김/보기") << QStringLiteral("07【소계만】보기/해제");
    items << separator << QStringLiteral("00메    뉴      닫    기");
    return items;
}

void ShowSpreadPopupMenu(QWidget *frm, SpreadGrid *sp, bool bReportCols, const QString &sSuffix, bool bShortcutList,
                         bool bSubtotals)
{
    const int id = ShowPopupMenu(frm, SpreadPopupMenuItems(bReportCols, bShortcutList, bSubtotals));
    switch (id) {
    case RowHeight:
        changeRowHeight(frm, sp, sSuffix);
        break;
    case FontSize:
        changeFontSize(frm, sp, sSuffix);
        break;
    case ResetLayout:
        resetLayout(frm, sSuffix);
        break;
    case ReportCols:
        showReportColumns(frm, sp);
        break;
    case ShortcutList:
        ShowSpreadShortcutKeys(sp);
        break;
    case Subtotals:
        flipRows(sp, true);
        break;
    case SubtotalsOnly:
        flipRows(sp, false);
        break;
    default:
        break;
    }
}

void SpreadKeyDown(SpreadGrid *sp, int keyCode, int shift)
{
    if (!sp || shift != kShiftCtrl)
        return;
    spread::SpreadModel *m = sp->sheet();
    const int active = sp->activeRow();
    switch (keyCode) {
    case kKeyF:
        ShowFindInSpread(sp, -1, -1);
        break;
    case kKeyE:
        // Row 0 is the column header, so an active row of 0 hides nothing.
        if (active != 0)
            m->setRowHidden(active, true);
        break;
    case kKeyW:
        // The bounds keep the neighbours within rows 1..maxRows: with row 1 active, only row 2 is
        // shown again.
        if (active > 1)
            m->setRowHidden(active - 1, false);
        if (active < m->maxRows())
            m->setRowHidden(active + 1, false);
        break;
    case kKeyH:
        ShowSpreadShortcutKeys(sp);
        break;
    default:
        break;
    }
}

void ShowFindInSpread(SpreadGrid *sp, int lMinCol, int lMaxCol)
{
    // Without a grid the dialog has no parent; with one, the grid's top window owns it.
    FrmFindInSpread dlg(sp ? sp->window() : nullptr);
    dlg.SetFormInit(sp, lMinCol, lMaxCol);
    dlg.exec();
}

void ShowSpreadShortcutKeys(SpreadGrid *sp)
{
    const QString text = QStringLiteral(" - Ctrl + H : 단축키 목록보기\r\n\r\n"
                                        " - Ctrl + F : 찾기\r\n\r\n"
                                        " - Ctrl + E : 행숨김\r\n\r\n"
                                        " - Ctrl + W : 행숨김 취소(아래/위행)");
    platform::messageBoxes().show({QStringLiteral("시트내 단축키 목록"), text, platform::MsgIcon::Information,
                                   platform::MsgButtons::Ok, 1});
    if (sp)
        sp->setFocus();
}

bool RowHeightAnswerTaken(const QString &answer)
{
    const double v = LeadingNumber(answer);
    // "12pt" reads as 12 and is taken; "5" and "150" are refused, so the input box asks again.
    return v == 0 || (v >= 8 && v <= 100);
}

bool FontSizeAnswerTaken(const QString &answer)
{
    const double v = LeadingNumber(answer);
    return answer.isEmpty() || v == 0 || (v >= 8 && v <= 60);
}
