#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The login window of direct mode: login id and password against the user
// accounts, the remembered id and (when asked) password, three attempts.
// Closing it after a login opens the notice and the main window; any other
// close ends the program.
class FrmLogin : public QDialog {
    Q_OBJECT
public:
    // What the password box shows for an account without a password.
    static inline const QString kHint = QStringLiteral("엔터를 치세요");

    explicit FrmLogin(QWidget *parent = nullptr);

    void DoLogin();

    QLineEdit *txtUser() const { return m_txtUser; }
    QLineEdit *txtPass() const { return m_txtPass; }
    QCheckBox *chkSavePwd() const { return m_chkSavePwd; }
    QPushButton *btnLogin() const { return m_btnLogin; }
    bool loginOK() const { return m_bLoginOK; }
    int tryCount() const { return m_iTryCount; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void ShowPlainFace();
    void Load();
    bool hintShowing() const;
    void chkSavePwd_Click();

    QLineEdit *m_txtUser;
    QLineEdit *m_txtPass;
    QCheckBox *m_chkSavePwd;
    QPushButton *m_btnLogin;

    bool m_bLoginOK = false;
    short m_iTryCount = 0;
    bool m_bIDChanged = false;
    bool m_bPwdChanged = false;
    QString m_sUserOnFocus;
    bool m_closed = false;
};
