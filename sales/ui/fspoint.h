#pragma once

#include "shell/ui/workwindowframe.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class PeriodField;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace spread {
class SpreadGrid;
struct SpreadKeyEvent;
} // namespace spread

// "포인트 관리": the stores' point purchases of a period. "ADMIN" enters,
// corrects and deletes them right in the grid, which then ends with an entry
// row (no key yet); every other login sees its branch's purchases read-only.
// Each accepted cell change stores the whole row at once, and only rows
// dated today can be changed. An MDI child with one instance; loading runs
// when it is first shown.
class fSpoint : public QWidget {
    Q_OBJECT
public:
    // Grid columns.
    enum Column {
        ColDate = 1,
        ColTime = 2,
        ColBranch = 3,
        ColStore = 4,
        ColPoints = 5,
        ColMemo = 6,
        ColCode = 7,
        ColBranchCode = 8,
        ColStoreCode = 9,
        ColPointsSum = 10,
    };

    explicit fSpoint(QWidget *parent = nullptr);
    ~fSpoint() override;

    void QueryPointList();
    void RecDelete();
    void btnPrint_Click();
    void btnExcel_Click();
    // The key in column 7 of the row; 0 when the grid has no rows.
    int GetRowCode(int lRow) const;

    QFrame *pnlTop(int index) const { return m_pnlTop[index]; }
    QLabel *lblField(int index) const { return m_lblField[index]; }
    PeriodField *htDate() const { return m_htDate; }
    QComboBox *cmbSearch() const { return m_cmbSearch; }
    QLineEdit *htField() const { return m_htField; }
    QPushButton *btnQuery() const { return m_btnQuery; }
    QPushButton *btnRecDel() const { return m_btnRecDel; }
    QPushButton *btnPrint() const { return m_btnPrint; }
    QPushButton *btnExcel() const { return m_btnExcel; }
    QPushButton *btnClose() const { return m_btnClose; }
    spread::SpreadGrid *spList() const { return m_spList; }
    spread::SpreadGrid *spSum() const { return m_spSum; }

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void FormLoad();
    void Form_Resize();
    void InitListGrid();
    void SetupSumGrid();
    void InitSearchCombo();
    void AddEntryRow();
    // After a delete: the grid ends with an entry row again.
    void EnsureEntryRow();
    bool SavePointRow(int &code, int lRow, int mode);
    // The row's cells as they were when the edit began.
    void RestoreRow(int lRow);
    // After a save that did not go through: the row as the server holds
    // purchase code (0: none, the entry row), else as it was before the edit.
    void ShowStoredRow(int lRow, int code);
    void SetSumFormula();
    void CopyPointsSum();
    void FillRowDate(int lRow);
    void DeletePurchase(int code);
    bool IsEntryRow(int lRow) const;
    bool previewKey(QKeyEvent *e);

    void spList_EditMode(int col, int row, int mode, bool changeMade);
    // The column rule of an edited cell; false when the edit goes no further.
    bool ApplyColumnRule(int col, int row, QString &text);
    void spList_KeyDown(spread::SpreadKeyEvent *event);
    void spList_BeforeSort();
    void spList_AfterSort();

    bool m_admin = false;
    // The last 조회 could not read the list: no rows, no entry row.
    bool m_listUnread = false;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_printing = false;
    WorkWindowFrame m_frame{this};
    // The edited cell's text when its edit began, and its row's texts then.
    QString m_sPrevText;
    QStringList m_prevRow;
    bool m_bEnter = false;

    QFrame *m_pnlTop[3] = {};
    QLabel *m_lblField[2] = {};
    PeriodField *m_htDate = nullptr;
    QComboBox *m_cmbSearch = nullptr;
    QLineEdit *m_htField = nullptr;
    QPushButton *m_btnQuery = nullptr;
    QPushButton *m_btnRecDel = nullptr;
    QPushButton *m_btnPrint = nullptr;
    QPushButton *m_btnExcel = nullptr;
    QPushButton *m_btnClose = nullptr;
    spread::SpreadGrid *m_spList = nullptr;
    spread::SpreadGrid *m_spSum = nullptr;
};
