/*
 * Builds the sale report window on top of ReportWindowBase. InitListGrid titles the columns up to
 * column 12 and hides the code and the two sum columns. ShowSale reads the period's lines through
 * ReadSaleReport with the current filter. The hidden columns 11 and 12 carry the sums of quantity
 * (8) and amount (9), and SumTargetCol maps them back to those columns.
 */
#include "sales/ui/frsale.h"

#include "common/popupnote.h"
#include "controls/spread/spreadgrid.h"
#include "controls/spread/spreadmodel.h"
#include "database/modmysqlfunc.h"
#include "grid/spreadhelpers.h"
#include "sales/salereport.h"

namespace {

// Quantity and amount are the shown numbers. Their sums go to the hidden columns 11 and 12, and
// the code in column 10 also stays hidden.
enum : int { RsQty = 8, RsAmount = 9, RsCode = 10, RsQtySum = 11, RsAmountSum = 12 };

} // namespace

fRSale::fRSale(QWidget *parent) : ReportWindowBase(QStringLiteral("fRSale"), QStringLiteral("매출현황"), parent)
{
}

void fRSale::InitListGrid()
{
    spread::SpreadGrid *list = spList();
    CommonSpreadDesign(list, true, true, true, true, true);
    spread::SpreadModel *m = list->sheet();
    m->setMaxCols(reports::kSaleCols);
    const QStringList heads{QStringLiteral("일자"),   QStringLiteral("지사"),   QStringLiteral("가맹점"),
                            QStringLiteral("고객코드"), QStringLiteral("고객명"), QStringLiteral("상품명"),
                            QStringLiteral("규격"),   QStringLiteral("수량"),   QStringLiteral("합계"),
                            QStringLiteral("코드"),   QStringLiteral("수량합"), QStringLiteral("합계합")};
    for (int c = 1; c <= reports::kSaleCols; ++c)
        m->setText(c, 0, heads[c - 1]);
    // There are nine widths, so kSaleShownCols must not be greater than 9.
    const double widths[] = {10.00, 15.33, 13.00, 23.50, 12.50, 14.33, 10.83, 6.50, 12.08};
    for (int c = 1; c <= reports::kSaleShownCols; ++c)
        m->setColWidth(c, widths[c - 1]);
    for (int c : {RsQty, RsAmount, RsQtySum, RsAmountSum})
        SetSpreadNumberCell(list, c, 0, true, -1, true, false);
    for (int c : {RsCode, RsQtySum, RsAmountSum})
        SetColHidden(list, c, true);
    // Set up once; the totals' widths keep in step with the list's from then on.
    SetupSumSpread(spSum(), list, 6);
    for (int c : {RsQty, RsAmount})
        SetSpreadNumberCell(spSum(), c, 0, true, -1, true, false);
}

QStringList fRSale::GroupingItems() const
{
    // Shown as designed; the report always groups by day, store, customer and product.
    return {QStringLiteral("가맹점별"), QStringLiteral("지사별"), QStringLiteral("고객별"), QStringLiteral("상세")};
}

void fRSale::FillBranchList()
{
    FillScoped(cmbField(1), QStringLiteral("local_office"), reports::SaleBranchScope(CurrentLogin()));
}

void fRSale::FillStoreList()
{
    FillScoped(cmbField(2), QStringLiteral("office"), reports::SaleStoreScope(CurrentLogin()));
}

void fRSale::ShowSale()
{
    // An empty result, or none, must not leave the last query's totals standing.
    for (int c : {RsQty, RsAmount})
        spSum()->sheet()->setText(c, 1, QString());
    BeginFill();

    // A nullopt result means the read failed: no rows are set and no note is shown. An empty block
    // can raise the empty note when NoteWhenEmpty allows it.
    std::optional<spread::RowBlock> rows = reports::ReadSaleReport(CurrentFilter());
    BeginRows();
    spread::SpreadModel *m = spList()->sheet();
    if (rows && !rows->empty()) {
        m->setMaxRows(rows->rows());
        m->setRows(1, std::move(*rows));
    } else if (rows && NoteWhenEmpty()) {
        ShowPopupNote(QStringLiteral("검색된 결과가 없습니다."), 500);
    }
    SetSumFormula();
    EndFill();
}

void fRSale::SetSumFormula()
{
    // An empty list gets no formula, and the totals keep the blanks written at the start of
    // ShowSale.
    if (spList()->sheet()->maxRows() == 0)
        return;
    SetColSumFormula(spList(), RsQty, RsQtySum);
    SetColSumFormula(spList(), RsAmount, RsAmountSum);
}

int fRSale::SumTargetCol(int listCol) const
{
    // Example: column 11 gives 8 and column 12 gives 9; every other column gives 0.
    if (listCol == RsQtySum)
        return RsQty;
    if (listCol == RsAmountSum)
        return RsAmount;
    return 0;
}
