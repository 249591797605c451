#pragma once

#include "messaging/loginsession.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace messaging {

// The first window of Pallux: the service account's id and password, with
// the remembered values and the automatic login.
class frmLogin : public QWidget {
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);
    ~frmLogin() override;

    bool LoginSucc() const { return m_session.loginSucceeded(); }

    // What closing does; Main opens the send window on success. Runs before
    // the window is gone, so the next window is up first.
    void setOnClosed(std::function<void(bool loginSucceeded)> handler) { m_onClosed = std::move(handler); }

    QLineEdit *txtUserName;
    QLineEdit *txtPassword;
    QCheckBox *chkSave[3];
    QPushButton *cmdInfo;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdRegister;
    QPushButton *cmdLost;

    static QString caption();

    // The work of the window's activation; runs when the window is shown and
    // again after a service page closes.
    void activate();

    void cmdOK_Click();
    void openPage(int page);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void chkSave_Click(int index);

    LoginSession m_session;
    std::function<void(bool)> m_onClosed;
    bool m_autoLoginArmed = false;
    bool m_closing = false;
};

} // namespace messaging
