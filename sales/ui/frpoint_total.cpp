/*
 * Builds and fills the point summary report on top of ReportWindowBase. InitListGrid shapes a
 * two-row header over the shown columns 1..9 and the hidden columns after them. The branch and
 * store combos are filled within the login's scope. ShowPointTotal reads the rows merged for the
 * chosen grouping. Each shown number column 3..9 gets a sum formula in a hidden column seven
 * places to its right, and SumTargetCol maps that hidden column back to the column it totals.
 */
#include "sales/ui/frpoint_total.h"

#include "common/popupnote.h"
#include "common/ui/combohelpers.h"
#include "controls/spread/spreadgrid.h"
#include "controls/spread/spreadmodel.h"
#include "database/modmysqlfunc.h"
#include "grid/spreadhelpers.h"

#include <QComboBox>

namespace {

// Grid columns: branch, store, three credited, three debited, balance, then
// the hidden sums of columns 3..9.
enum : int { PtBranch = 1, PtStore = 2, PtFirstNumber = 3, PtBalance = 9, PtFirstSum = 10 };
// Equals 7, so column 3's sum lands in column 10 and the balance column 9's sum in column 16.
constexpr int kPtSumOffset = PtFirstSum - PtFirstNumber;

// ShowPointTotal compares this string with the grouping combo's current text, so it must stay
// identical to the first item GroupingItems returns.
const QString kPtByBranch = QStringLiteral("지사별");

} // namespace

fRPoint_Total::fRPoint_Total(QWidget *parent) : ReportWindowBase(QStringLiteral("fRPoint_Total"), QStringLiteral("포인트집계"), parent)
{
}

void fRPoint_Total::InitListGrid()
{
    spread::SpreadGrid *list = spList();
    CommonSpreadDesign(list, true, true, true, true, true);
    spread::SpreadModel *m = list->sheet();
    m->setMaxCols(reports::kPointTotalCols);
    m->setColHeaderRows(2);
    // Header rows count from spread::HeaderRowBase: the top row holds the group titles and the
    // second row the sub-titles under them.
    const int top = spread::HeaderRowBase, second = spread::HeaderRowBase + 1;
    const QStringList first{QStringLiteral("지사"),          QStringLiteral("가맹점"),      QStringLiteral("기간적립포인트"),
                            QString(),                       QString(),                     QStringLiteral("기간사용포인트"),
                            QString(),                       QString(),                     QStringLiteral("잔여포인트"),
                            QStringLiteral("충전합"),        QStringLiteral("고객사용합"),  QStringLiteral("합계합"),
                            QStringLiteral("고객적립 합"),   QStringLiteral("지사지불합"),  QStringLiteral("합계합"),
                            QStringLiteral("잔여합")};
    const QStringList lower{QStringLiteral("충전"), QStringLiteral("고객사용"), QStringLiteral("합계"),
                            QStringLiteral("고객적립"), QStringLiteral("지사지불"), QStringLiteral("합계")};
    for (int c = 1; c <= reports::kPointTotalCols; ++c)
        m->setText(c, top, first[c - 1]);
    // Only columns 3..8 get a second-row title; lower[c - 3] maps column 3 to the first entry and
    // column 8 to the last.
    for (int c = 3; c <= 8; ++c)
        m->setText(c, second, lower[c - 3]);
    // Single-level headers stand in both rows.
    for (int c : {PtBranch, PtStore, PtBalance})
        m->addCellSpan(c, top, 1, 2);
    // Columns 3..5 share the top title 기간적립포인트 and columns 6..8 share 기간사용포인트; each span is three
    // columns wide and one row high.
    m->addCellSpan(3, top, 3, 1);
    m->addCellSpan(6, top, 3, 1);
    // There are nine widths, one for each shown column 1..9; the hidden sum columns keep their
    // default width.
    const double widths[] = {16.12, 17.25, 12.08, 12.08, 12.08, 12.08, 12.08, 12.08, 12.08};
    for (int c = 1; c <= PtBalance; ++c)
        m->setColWidth(c, widths[c - 1]);
    for (int c = PtFirstNumber; c <= reports::kPointTotalCols; ++c)
        SetSpreadNumberCell(list, c, 0, true, -1, true, false);
    for (int c = PtFirstSum; c <= reports::kPointTotalCols; ++c)
        SetColHidden(list, c, true);
    // The totals grid is set up from the list's columns, and then only the shown columns 3..9 get
    // number formatting there.
    SetupSumSpread(spSum(), list, PtStore);
    for (int c = PtFirstNumber; c <= PtBalance; ++c)
        SetSpreadNumberCell(spSum(), c, 0, true, -1, true, false);
}

QStringList fRPoint_Total::GroupingItems() const
{
    return {kPtByBranch, QStringLiteral("가맹점별")};
}

void fRPoint_Total::FillBranchList()
{
    FillScoped(cmbField(1), QStringLiteral("local_office"), reports::PointTotalBranchScope(CurrentLogin()));
}

void fRPoint_Total::FillStoreList()
{
    QComboBox *stores = cmbField(2);
    // When PointTotalStoreScope gives no scope for this login and the chosen branch's item data,
    // the store combo is cut down to the single item 전체 with data 0 instead of being filled from
    // office.
    const std::optional<reports::ComboScope> scope =
        reports::PointTotalStoreScope(CurrentLogin(), CmbGetItemData(cmbField(1), 1));
    if (!scope) {
        stores->clear();
        stores->addItem(QStringLiteral("전체"), 0);
        stores->setCurrentIndex(0);
        return;
    }
    FillScoped(stores, QStringLiteral("office"), *scope);
}

void fRPoint_Total::ShowPointTotal()
{
    // An empty result, or none, must not leave the last query's totals standing.
    for (int c = PtFirstNumber; c <= PtBalance; ++c)
        spSum()->sheet()->setText(c, 1, QString());
    BeginFill();
    spread::SpreadModel *m = spList()->sheet();
    // The store column is shown first and hidden again only for branch grouping, so a
    // store-grouped query that follows a branch one gets the column back.
    SetColHidden(spList(), PtStore, false);
    const reports::PointGrouping grouping = cmbField(0)->currentText() == kPtByBranch ? reports::PointGrouping::Branch
                                                                                    : reports::PointGrouping::Store;
    if (grouping == reports::PointGrouping::Branch)
        SetColHidden(spList(), PtStore, true);

    RecordsetPtr rs;
    // A count above 0 fills the grid from the merged rows, and 0 may raise the empty note. A
    // negative count neither fills nor notes.
    const int found = OpenRecordset(rs, reports::PointTotalSQL(CurrentFilter(), grouping));
    BeginRows();
    if (found > 0) {
        std::vector<QStringList> rows = reports::MergePointTotals(*rs, grouping);
        m->setMaxRows(static_cast<int>(rows.size()));
        m->setRows(1, std::move(rows));
    } else if (found == 0 && NoteWhenEmpty()) {
        ShowPopupNote(QStringLiteral("검색된 결과가 없습니다."), 500);
    }
    CloseRS(rs);
    SetSumFormula();
    // The totals grid is set up again here because the store column's visibility may have just
    // changed.
    SetupSumSpread(spSum(), spList(), PtBranch);
    EndFill();
}

void fRPoint_Total::SetSumFormula()
{
    // With no rows no formula is written, and the totals stay as they were blanked at the start of
    // ShowPointTotal.
    if (spList()->sheet()->maxRows() == 0)
        return;
    for (int c = PtFirstNumber; c <= PtBalance; ++c)
        SetColSumFormula(spList(), c, c + kPtSumOffset);
}

int fRPoint_Total::SumTargetCol(int listCol) const
{
    // Example: column 10 gives 3 and column 16 gives 9; any column outside 10..kPointTotalCols
    // gives 0.
    return listCol >= PtFirstSum && listCol <= reports::kPointTotalCols ? listCol - kPtSumOffset : 0;
}

void fRPoint_Total::ColWidthChanged(int col1, int col2)
{
    // The total grid follows the new widths.
    SetupSumSpread(spSum(), spList(), PtStore);
    ReportWindowBase::ColWidthChanged(col1, col2);
}
