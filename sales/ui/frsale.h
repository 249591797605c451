#pragma once

#include "sales/ui/reportframe.h"

// "매출현황": the sale lines of a period, one row per day, branch, store,
// customer and product, with quantity and amount.
class fRSale : public ReportWindowBase {
    Q_OBJECT
public:
    explicit fRSale(QWidget *parent = nullptr);

    void ShowSale();

protected:
    void InitListGrid() override;
    QStringList GroupingItems() const override;
    void FillBranchList() override;
    void FillStoreList() override;
    void RunQuery() override { ShowSale(); }
    int SumTargetCol(int listCol) const override;

private:
    void SetSumFormula();
};
