#pragma once

#include "sales/ui/reportframe.h"

// "포인트집계": the stores' point accounts over a period, per store or branch:
// points bought and paid with in the period, points granted and paid to the
// branch in the period, and the balance over all dates.
class fRPoint_Total : public ReportWindowBase {
    Q_OBJECT
public:
    explicit fRPoint_Total(QWidget *parent = nullptr);

    void ShowPointTotal();

protected:
    void InitListGrid() override;
    QStringList GroupingItems() const override;
    void FillBranchList() override;
    void FillStoreList() override;
    void RunQuery() override { ShowPointTotal(); }
    int SumTargetCol(int listCol) const override;
    void ColWidthChanged(int col1, int col2) override;

private:
    void SetSumFormula();
};
