#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// Changing the user while the program runs: another login id and its
// password. A success replaces the user's state and refreshes the main
// window; three failures close the window and the previous user stays.
class FrmReLogin : public QDialog {
    Q_OBJECT
public:
    explicit FrmReLogin(QWidget *owner = nullptr);

    void btnOK_Click();

    QComboBox *cmbUser() const { return m_cmbUser; }
    QLineEdit *txtPass() const { return m_txtPass; }
    QPushButton *btnOK() const { return m_btnOK; }
    QPushButton *btnClose() const { return m_btnClose; }
    bool loginOK() const { return m_bLoginOK; }
    int tryCount() const { return m_iTryCount; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillUserList();

    QComboBox *m_cmbUser;
    QLineEdit *m_txtPass;
    QPushButton *m_btnOK;
    QPushButton *m_btnClose;
    short m_iTryCount = 0;
    bool m_bLoginOK = false;
};
