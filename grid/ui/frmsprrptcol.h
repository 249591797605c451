#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace spread {
class SpreadGrid;
}

// "보고서용 컬럼설정": which visible columns of a grid go into reports,
// kept in the window's layout file, section <grid name>_RPTCOL.
class FrmSprRPTCol : public QDialog {
    Q_OBJECT
public:
    explicit FrmSprRPTCol(QWidget *parent = nullptr);

    // Lists the visible columns of the grid and ticks them from the file.
    void SetParam(QWidget *Frm, spread::SpreadGrid *sp);

    QCheckBox *chkAll = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdClose = nullptr;
    QListWidget *List1 = nullptr;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void cmdSave_Click();
    void chkAll_Click(bool checked);
    bool mayClose();
    QString iniPath() const;

    QPointer<QWidget> m_frm;
    QPointer<spread::SpreadGrid> m_sp;
    bool m_changed = false;
};
