#pragma once

#include "shell/ui/workwindowframe.h"

#include <QString>
#include <QWidget>

class PeriodField;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace spread {
class SpreadGrid;
struct SpreadKeyEvent;
} // namespace spread

// "가맹점별 포인트현황": one store's point account over a period, each
// movement with the balance after it, and the reclaim of old non-member
// points. The store is searched within the login's scope and kept in the
// tag of htField(1). An MDI child that opens with an empty grid; loading
// runs when it is first shown.
class fRPoint_Office : public QWidget {
    Q_OBJECT
public:
    explicit fRPoint_Office(QWidget *parent = nullptr);
    ~fRPoint_Office() override;

    // The query button: the ledger of the chosen store, or a box asking for one.
    void btnQuery_Click();
    void ShowPointLedger();
    // The store search behind Enter in htField(1) and btnCharge(1); does
    // nothing while a store is chosen.
    void SearchStore();
    // btnRePoint: the reclaim days of the user's branch, a question, then
    // ReclaimPoints; nothing while the reclaim or other long work runs.
    void btnRePoint_Click();
    // The reclaim under a progress window; a run that stopped on the way
    // says how far it got.
    void ReclaimPoints(int iDays);
    void btnPrint_Click();
    void btnExcel_Click();

    // The store field's tag: the chosen store's code as text, "1" after a
    // search that chose nothing, "" after any change of the text.
    QString storeTag() const;

    QFrame *pnlTop(int index) const;
    PeriodField *htDate() const { return m_htDate; }
    QLineEdit *htField(int index) const { return index == 1 ? m_htField1 : nullptr; }
    QPushButton *btnCharge(int index) const { return index == 1 ? m_btnCharge1 : nullptr; }
    QPushButton *btnQuery() const { return m_btnQuery; }
    QPushButton *btnPrint() const { return m_btnPrint; }
    QPushButton *btnExcel() const { return m_btnExcel; }
    QPushButton *btnClose() const { return m_btnClose; }
    QPushButton *btnRePoint() const { return m_btnRePoint; }
    spread::SpreadGrid *spList() const { return m_spList; }

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void FormLoad();
    void InitListGrid();
    void InitSearchFields();
    void Form_Resize();
    void setStoreTag(const QString &sTag);
    bool previewKey(class QKeyEvent *e);
    void spList_KeyDown(spread::SpreadKeyEvent *event);

    bool m_loaded = false;
    WorkWindowFrame m_frame{this};

    QFrame *m_pnlTop[3] = {};
    QLabel *m_lblField1 = nullptr;
    QLabel *m_lblField2 = nullptr;
    PeriodField *m_htDate = nullptr;
    QLineEdit *m_htField1 = nullptr;
    QPushButton *m_btnCharge1 = nullptr;
    QPushButton *m_btnQuery = nullptr;
    QPushButton *m_btnPrint = nullptr;
    QPushButton *m_btnExcel = nullptr;
    QPushButton *m_btnClose = nullptr;
    QPushButton *m_btnRePoint = nullptr;
    spread::SpreadGrid *m_spList = nullptr;
};
