#pragma once

#include "database/recordset.h"

#include "shell/ui/workwindowframe.h"

#include <QString>
#include <QWidget>

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;

namespace spread {
class SpreadGrid;
struct SpreadKeyEvent;
} // namespace spread

// "특수지역우편번호 등록": the special areas of the logged-in user's branch,
// joined from specialzip (MySQL) and the zip-code file. Rows are added
// through the multi-pick dialog and removed one by one. An MDI child with
// one instance; it keeps its layout in its layout file.
class fBSpecialZip : public QWidget {
    Q_OBJECT
public:
    explicit fBSpecialZip(QWidget *parent = nullptr);
    ~fBSpecialZip() override;

    // The multi-pick dialog's result, read by RecAdd.
    QString g_sParam;

    void RecQuery();
    // sInit: the multi-pick dialog's initial search ("" for the button).
    void RecAdd(const QString &sInit = QString());
    void RecDelete();
    void btnPrint_Click();
    void btnExcel_Click();

    spread::SpreadGrid *spList() const { return m_spList; }
    QComboBox *cmbSearch() const { return m_cmbSearch; }
    QLineEdit *htField() const { return m_htField; }
    QPushButton *btnQuery() const { return m_btnQuery; }
    QPushButton *btnRecAdd() const { return m_btnRecAdd; }
    QPushButton *btnRecDel() const { return m_btnRecDel; }
    QPushButton *btnPrint() const { return m_btnPrint; }
    QPushButton *btnExcel() const { return m_btnExcel; }
    QPushButton *btnClose() const { return m_btnClose; }

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void InitGrid();
    void FormLoad();
    void Form_Resize();
    void spList_KeyDown(spread::SpreadKeyEvent *event);

    bool m_loaded = false;
    WorkWindowFrame m_frame{this};
    RecordsetPtr m_rs;

    QFrame *m_pnlTop = nullptr;
    QFrame *m_pnlList = nullptr;
    QComboBox *m_cmbSearch = nullptr;
    QLineEdit *m_htField = nullptr;
    QPushButton *m_btnQuery = nullptr;
    QPushButton *m_btnRecAdd = nullptr;
    QPushButton *m_btnRecDel = nullptr;
    QPushButton *m_btnPrint = nullptr;
    QPushButton *m_btnExcel = nullptr;
    QPushButton *m_btnClose = nullptr;
    spread::SpreadGrid *m_spList = nullptr;
};
