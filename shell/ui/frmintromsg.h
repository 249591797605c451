#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

// The notice after a login: one picture, a close button and "do not show
// again", which remembers the choice ("NoMsg") and closes at once.
class frmIntroMsg : public QDialog {
    Q_OBJECT
public:
    explicit frmIntroMsg(QWidget *parent = nullptr);

    QPushButton *btnClose() const { return m_btnClose; }
    QCheckBox *chkNoMsg() const { return m_chkNoMsg; }

private:
    QPushButton *m_btnClose;
    QCheckBox *m_chkNoMsg;
};
