#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace spread {
class SpreadGrid;
}

// "찾기": finds the next cell of a grid that holds a typed text and makes it
// the active cell. The text, direction and whole-cell choice come back at
// the next opening for the rest of the run.
class FrmFindInSpread : public QDialog {
    Q_OBJECT
public:
    explicit FrmFindInSpread(QWidget *parent = nullptr);

    // The grid and the searched columns (-1: from the first / to the last).
    void SetFormInit(spread::SpreadGrid *sp, int MinCol = -1, int MaxCol = -1);

    QLineEdit *txtFindWd = nullptr;
    QComboBox *cboFindDir = nullptr;
    QCheckBox *chkSameAll = nullptr;
    QPushButton *cmdFind = nullptr;
    QPushButton *cmdClose = nullptr;

    // Forgets the remembered entries (a fresh run).
    static void ResetRemembered();

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void cmdFind_Click();

    QPointer<spread::SpreadGrid> m_sp;
    int m_startCol = 0;
    int m_endCol = 0;
};
