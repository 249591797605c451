#pragma once

#include "grid/commedit/commcodetable.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QFrame;
class QPushButton;

namespace spread {
class SpreadGrid;
}

// Edits a small code/name table (product classes) right in a grid: a name
// typed into the empty last row adds a record, a changed name renames it,
// F4 deletes the selected record unless something uses it. Every change is
// written at once. The caller loads it, calls SetFormMode, shows it modally
// and deletes it afterwards.
class frmCommSprEdit : public QDialog {
    Q_OBJECT
public:
    explicit frmCommSprEdit(QWidget *parent = nullptr);
    ~frmCommSprEdit() override;

    // sFilter is an SQL condition of the program's own, "" for none.
    void SetFormMode(const QString &sTitle, const QString &sTblName, const QString &sFld_Code,
                     const QString &sFld_Name, const QString &sFilter = QString());

    void QueryList();
    void btnRecDel_Click();
    void btnPrint_Click();
    void btnExcel_Click();

    spread::SpreadGrid *spList() const { return m_spList; }
    QCheckBox *chkEditLock() const { return m_chkEditLock; }
    QPushButton *btnRecDel() const { return m_btnRecDel; }
    QPushButton *btnPrint() const { return m_btnPrint; }
    QPushButton *btnExcel() const { return m_btnExcel; }
    QPushButton *btnClose() const { return m_btnClose; }

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void InitGrid();
    void AddNewRow();
    bool DeleteRecord(int code);
    void spList_EditMode(int col, int row, int mode, bool changeMade);
    void chkEditLock_Click();

    CommCodeTable m_table;
    QString m_sPrevText;
    // The list is being read, or its last read failed: F5 reads again, an
    // activation does not (the failure's own box going away activates the
    // window).
    bool m_listUnread = false;

    QFrame *m_pnlTop = nullptr;
    QFrame *m_pnlList = nullptr;
    QCheckBox *m_chkEditLock = nullptr;
    QPushButton *m_btnRecDel = nullptr;
    QPushButton *m_btnPrint = nullptr;
    QPushButton *m_btnExcel = nullptr;
    QPushButton *m_btnClose = nullptr;
    spread::SpreadGrid *m_spList = nullptr;
};
