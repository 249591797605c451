#pragma once

#include "sales/salesreports.h"

#include "shell/ui/workwindowframe.h"

#include <QWidget>

class PeriodField;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace spread {
class SpreadGrid;
}

// The frame the point totals and sales reports share: two bars (grouping,
// period, 조회 and 닫기; branch, store, 인쇄 and 엑셀) over the list grid
// and its one-row total grid, F5/F7/F8, the grid's menu and Ctrl keys, the
// layout file, and the totals row fed from sum formulas in hidden columns
// of row 1. An MDI child; it loads when first shown and queries at the end
// of its load, without the empty-result notice.
class ReportWindowBase : public QWidget {
    Q_OBJECT
public:
    ReportWindowBase(const QString &name, const QString &caption, QWidget *parent = nullptr);
    ~ReportWindowBase() override;

    QFrame *pnlTop(int index) const { return m_pnlTop[index]; }
    QLabel *lblField(int index) const { return m_lblField[index]; }
    QComboBox *cmbField(int index) const { return m_cmbField[index]; }
    PeriodField *htDate() const { return m_htDate; }
    QPushButton *btnQuery() const { return m_btnQuery; }
    QPushButton *btnClose() const { return m_btnClose; }
    QPushButton *btnPrint() const { return m_btnPrint; }
    QPushButton *btnExcel() const { return m_btnExcel; }
    spread::SpreadGrid *spList() const { return m_spList; }
    spread::SpreadGrid *spSum() const { return m_spSum; }

    bool isLoaded() const { return m_loaded; }

    void btnPrint_Click();
    void btnExcel_Click();

protected:
    // Load step 3: both grids.
    virtual void InitListGrid() = 0;
    // cmbField(0)'s items, the first selected at load.
    virtual QStringList GroupingItems() const = 0;
    virtual void FillBranchList() = 0;
    // At load and after every click on the branch list.
    virtual void FillStoreList() = 0;
    // The report's query (F5, 조회, the end of the load).
    virtual void RunQuery() = 0;
    // The total grid's column for a hidden sum column of spList; 0 for others.
    virtual int SumTargetCol(int listCol) const = 0;
    // The user changed the widths of columns col1..col2: stores each one.
    virtual void ColWidthChanged(int col1, int col2);

    // The period and the branch and store chosen: a list whose text is
    // "전체" chooses none, else its value (1 when nothing is selected).
    reports::ReportFilter CurrentFilter() const;
    // The logged-in user, as the lists are scoped.
    static reports::LoginScope CurrentLogin();
    // A list filled from table's mname, in code order.
    static void FillScoped(QComboBox *cmb, const QString &table, const reports::ComboScope &scope);
    // The floating notice for an empty result, only once the window shows.
    bool NoteWhenEmpty() const;

    // Around a query: the wait cursor, and the list emptied and drawn so,
    // with its totals (cleared by the caller), before the reads: a read that
    // fails tells it over an empty report, never over the last run's rows.
    void BeginFill();
    // After the reads: the list stops drawing while its rows go in.
    void BeginRows();
    void EndFill();

    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void FormLoad();
    void InitSearchFields();
    void Form_Resize();
    bool previewKey(class QKeyEvent *e);
    void spList_CellChanged(int col, int row);

    bool m_loaded = false;
    bool m_loading = false;
    WorkWindowFrame m_frame{this};

    QFrame *m_pnlTop[3] = {};
    QLabel *m_lblField[4] = {};
    QComboBox *m_cmbField[3] = {};
    PeriodField *m_htDate = nullptr;
    QPushButton *m_btnQuery = nullptr;
    QPushButton *m_btnClose = nullptr;
    QPushButton *m_btnPrint = nullptr;
    QPushButton *m_btnExcel = nullptr;
    spread::SpreadGrid *m_spList = nullptr;
    spread::SpreadGrid *m_spSum = nullptr;
};
