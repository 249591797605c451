#pragma once

#include "database/guardeddelete.h"
#include "shell/ui/recordgrid.h"
#include "shell/ui/workwindowframe.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <utility>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordDialogBase;

namespace spread {
class SpreadGrid;
class SpreadModel;
struct SpreadKeyEvent;
} // namespace spread

// The list window of the record kinds (products, customers, branches,
// stores, users): a search bar with its seven buttons over a locked grid
// whose last column holds the hidden record key; add and edit through the
// window's own record dialog, delete after a reference check, print, Excel,
// the layout file. An MDI child; the subclass names it, gives its columns,
// search items, rows (its own query class builds the SQL), reference count
// and delete, and its public SyncUpdate... operation, which writes the
// saved record through SyncUpdateRow.
//
// Loading runs when the window is first shown.
class RecordListBase : public QWidget {
    Q_OBJECT
public:
    // name: the window name ("fBProd_Admin"), caption: "상품관리".
    RecordListBase(const QString &name, const QString &caption, QWidget *parent = nullptr);
    ~RecordListBase() override;

    // The key in the code column of the row (kActiveCell: the active row);
    // 0 when the grid has no rows or the cell is empty.
    int GetSelCode(int lRow = -2) const;
    void QueryList();
    void RecAdd();
    void RecEdit();
    void RecDelete();
    void btnPrint_Click();
    void btnExcel_Click();

    // The window's own record dialog (made at load).
    RecordDialogBase *dialog() const { return m_dialog; }

    QFrame *pnlTop(int index) const { return index == 0 ? m_pnlTop0 : m_pnlTop2; }
    QLabel *lblField() const { return m_lblField; }
    QComboBox *cmbSearch() const { return m_cmbSearch; }
    QLineEdit *htField() const { return m_htField; }
    QPushButton *btnQuery() const { return m_btnQuery; }
    QPushButton *btnRecAdd() const { return m_btnRecAdd; }
    QPushButton *btnRecEdit() const { return m_btnRecEdit; }
    QPushButton *btnRecDel() const { return m_btnRecDel; }
    QPushButton *btnPrint() const { return m_btnPrint; }
    QPushButton *btnExcel() const { return m_btnExcel; }
    QPushButton *btnClose() const { return m_btnClose; }
    spread::SpreadGrid *spList() const { return m_spList; }

    bool isLoaded() const { return m_loaded; }

protected:
    // The window's record dialog; called once, at load.
    virtual RecordDialogBase *CreateDialog() = 0;
    // Columns: count, headers, widths, number cells (after CommonSpreadDesign).
    virtual void DesignListColumns(spread::SpreadModel *sheet) = 0;
    // The hidden key column (the last one).
    virtual int CodeCol() const = 0;
    // cmbSearch(0)'s items, "전체" first.
    virtual QStringList SearchItems() const = 0;
    // The rows for the search field and text (an empty text: everything),
    // one QStringList per row, column 1 first. A failed query has shown its
    // box and gives nothing, which is no empty answer.
    virtual RecordRows QueryRows(const QString &searchField, const QString &text) = 0;
    // Rows elsewhere that refer to the record; may raise DbError.
    virtual int ReferenceCount(int iCode) = 0;
    // Deletes the record unless a reference appeared since the question:
    // counted again with the record's row locked, in a scope that has ended
    // when this returns. May raise DbError.
    virtual DeleteOutcome DeleteRecord(int iCode) = 0;
    // Print orientation default: 1 portrait, 2 landscape.
    virtual int PrintOrientation() const { return 1; }

    // The load steps (position, dialog, style, grid, search combo, layout
    // file, remembered frame, first query); run on the first show.
    void FormLoad();
    void InitListGrid();
    void InitSearchCombo();

    // The row a saved record goes to: a new last row in mode 1, else the
    // active row; the cells (column, text) are written and the row becomes
    // the active row in the active column. Gives the row.
    int SyncUpdateRow(int eUpdateMode, const std::vector<std::pair<int, QString>> &cells);

    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    bool previewKey(class QKeyEvent *e);
    void Form_Resize();
    void spList_KeyDown(spread::SpreadKeyEvent *event);

    bool m_loaded = false;
    bool m_loading = false;
    WorkWindowFrame m_frame{this};
    RecordDialogBase *m_dialog = nullptr;

    QFrame *m_pnlTop0 = nullptr;
    QFrame *m_pnlTop2 = nullptr;
    QLabel *m_lblField = nullptr;
    QComboBox *m_cmbSearch = nullptr;
    QLineEdit *m_htField = nullptr;
    QPushButton *m_btnQuery = nullptr;
    QPushButton *m_btnRecAdd = nullptr;
    QPushButton *m_btnRecEdit = nullptr;
    QPushButton *m_btnRecDel = nullptr;
    QPushButton *m_btnPrint = nullptr;
    QPushButton *m_btnExcel = nullptr;
    QPushButton *m_btnClose = nullptr;
    spread::SpreadGrid *m_spList = nullptr;
};
