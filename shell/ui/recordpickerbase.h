#pragma once

#include "shell/searchorregister.h"
#include "shell/ui/recordgrid.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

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

// The picker of a record kind (customers, products, branches, stores): a
// search box and five buttons over a locked grid with the hidden key
// column; picks a row into the search result, adds and edits through the
// picker's own record dialog. The generic search makes it and destroys it;
// it never deletes itself on close. The subclass gives its columns, rows
// (its own query class builds the SQL) and its public SyncUpdate...
// operation, which writes the saved record through SyncUpdateRow.
//
// Loading (style, grid, empty search box) runs at the first
// Refresh_sheet, show or spList().
class RecordPickerBase : public QDialog, public SearchPicker {
    Q_OBJECT
public:
    RecordPickerBase(const QString &name, const QString &caption, QWidget *parent = nullptr);
    ~RecordPickerBase() override;

    // SearchPicker
    QWidget *window() override { return this; }
    QLineEdit *txtinput() override { return m_txtinput; }
    spread::SpreadGrid *spList() override;
    // Fills the grid; the notice "검색된 결과가 없습니다." only while shown,
    // and never after a read that failed (its box has said so; the grid
    // is left empty).
    void Refresh_sheet(const QString &sTxt, const QString &sWhr) override;
    bool searchReadFailed() const override { return m_readFailed; }
    void ShowModal() override;

    // Picks the row (-1: the active row): g_sSelName from ColName,
    // g_iSelCode from ColCode, g_vSelRow, then closes.
    void SelectRow(int lRow);
    void btnQuery_Click();
    void btnSel_Click();
    void btnRecAdd_Click();
    void btnRecEdit_Click();

    // The picker's own record dialog (made at its first use).
    RecordDialogBase *dialog();

    QFrame *pnlTop() const { return m_pnlTop; }
    QFrame *pnlList() const { return m_pnlList; }
    QPushButton *btnQuery() const { return m_btnQuery; }
    QPushButton *btnSel() const { return m_btnSel; }
    QPushButton *btnRecAdd() const { return m_btnRecAdd; }
    QPushButton *btnRecEdit() const { return m_btnRecEdit; }
    QPushButton *btnClose() const { return m_btnClose; }

protected:
    virtual RecordDialogBase *CreateDialog() = 0;
    // Columns: count, headers, widths, number cells (after CommonSpreadDesign).
    virtual void DesignListColumns(spread::SpreadModel *sheet) = 0;
    // The rows for the search text and condition, column 1 first. A failed
    // query has shown its box and gives nothing, which is no empty answer.
    virtual RecordRows QueryRows(const QString &sTxt, const QString &sWhr) = 0;

    // As the list window's: mode 1 appends a row, else the active row; the
    // cells are written and the row becomes the active one. Gives the row.
    int SyncUpdateRow(int eUpdateMode, const std::vector<std::pair<int, QString>> &cells);

    void FormLoad();
    void showEvent(QShowEvent *e) override;

private:
    bool previewKey(class QKeyEvent *e);
    void spList_KeyDown(spread::SpreadKeyEvent *event);
    void ensureLoaded();

    bool m_loaded = false;
    bool m_readFailed = false; // the last Refresh_sheet's read
    RecordDialogBase *m_dialog = nullptr;

    QFrame *m_pnlTop = nullptr;
    QFrame *m_pnlList = nullptr;
    QLabel *m_lblSearch = nullptr;
    QLineEdit *m_txtinput = nullptr;
    QPushButton *m_btnQuery = nullptr;
    QPushButton *m_btnSel = nullptr;
    QPushButton *m_btnRecAdd = nullptr;
    QPushButton *m_btnRecEdit = nullptr;
    QPushButton *m_btnClose = nullptr;
    spread::SpreadGrid *m_spList = nullptr;
};
