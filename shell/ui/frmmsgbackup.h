#pragma once

#include <QDialog>

class QPushButton;

// The backup choice: server backup (0), disk backup (1, the default),
// end (2) and cancel (3, also Esc and the close box).
class frmMsgBackUp : public QDialog {
    Q_OBJECT
public:
    explicit frmMsgBackUp(QWidget *parent = nullptr);

    int Result() const { return m_result; }
    QPushButton *cmdResult(int index) const;

    // Esc and the close box answer 3.
    void reject() override;

private:
    QPushButton *m_buttons[4];
    int m_result = 3;
};
