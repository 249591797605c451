/*
 * Runs the direct-mode login. The constructor lays the fields over the background, and Load fills
 * them from the login settings. DoLogin checks the id and password through LogInAccount and counts
 * only attempts that could be read. closeEvent is the single exit: after a good login it sets
 * g_sLoginID, shows the notice unless NoMsg is set, and opens the main window. Any other close
 * releases the app and ends the program. m_bIDChanged and m_bPwdChanged decide what is written
 * back to the settings after success.
 */
#include "shell/ui/frmlogin.h"

#include "platform/passwordfield.h"
#include "common/appstate.h"
#include "common/ui/formctrl.h"
#include "common/ui/formlayout.h"
#include "common/loginsettings.h"
#include "common/ui/mainbackground.h"
#include "common/msgbox.h"
#include "common/values.h"
#include "shell/loginuser.h"
#include "shell/modmain.h"
#include "shell/ui/frmintromsg.h"
#include "shell/ui/loginidkeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>

namespace {

// Shown after a wrong id or password while fewer than three attempts have been counted.
const QString kMismatch = QStringLiteral(
    "유저명과 암호가 일치하지 않습니다.\r\n\r\n존재하지 않는 유저명이거나,\r\n암호가 잘못 입력되었습니다.\r\n\r\n"
    "※최초 접속인 경우, 암호란을 비우고 엔터키를 치세요.");

} // namespace

FrmLogin::FrmLogin(QWidget *parent)
    : QDialog(parent)
    , m_txtUser(new QLineEdit(this))
    , m_txtPass(new QLineEdit(this))
    , m_chkSavePwd(new QCheckBox(QStringLiteral("저장"), this))
    , m_btnLogin(new QPushButton(this))
{
    setObjectName(QStringLiteral("FrmLogin"));
    // Deleted when closed; m_closed makes closeEvent do its work only once.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(twips::toPixels(5340), twips::toPixels(1740));
    m_txtUser->setObjectName(QStringLiteral("txtUser"));
    m_txtPass->setObjectName(QStringLiteral("txtPass"));
    m_chkSavePwd->setObjectName(QStringLiteral("chkSavePwd"));
    m_btnLogin->setObjectName(QStringLiteral("btnLogin"));
    // Not auto-default, so Enter in a field does not press it; the event filter handles Enter
    // itself.
    m_btnLogin->setAutoDefault(false);

    // The background picture carries the captions; the fields sit on it.
    m_txtUser->setGeometry(twips::toPixels(1800), twips::toPixels(300), twips::toPixels(1900), twips::toPixels(315));
    m_txtPass->setGeometry(twips::toPixels(1800), twips::toPixels(720), twips::toPixels(1900), twips::toPixels(315));
    m_chkSavePwd->setGeometry(twips::toPixels(1800), twips::toPixels(1140), twips::toPixels(1200), twips::toPixels(285));
    m_btnLogin->setGeometry(twips::toPixels(3840), twips::toPixels(300), twips::toPixels(1200), twips::toPixels(735));
    setTabOrder(m_txtUser, m_txtPass);
    setTabOrder(m_txtPass, m_chkSavePwd);
    setTabOrder(m_chkSavePwd, m_btnLogin);

    m_txtUser->installEventFilter(this);
    m_txtPass->installEventFilter(this);
    // Load runs before the signals are connected, and the handlers also check isVisible, so the
    // texts it sets mark nothing as changed.
    Load();

    // Typing an id over the hint turns the box back into an empty, hidden password field.
    connect(m_txtUser, &QLineEdit::textChanged, this, [this] {
        if (isVisible() && hintShowing()) {
            m_txtPass->setEchoMode(QLineEdit::Password);
            m_txtPass->clear();
        }
    });
    connect(m_txtPass, &QLineEdit::textChanged, this, [this] {
        if (isVisible())
            m_bPwdChanged = true;
    });
    connect(m_chkSavePwd, &QCheckBox::clicked, this, [this] {
        if (isVisible())
            chkSavePwd_Click();
    });
    connect(m_btnLogin, &QPushButton::clicked, this, &FrmLogin::DoLogin);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void FrmLogin::Load()
{
    m_bLoginOK = false;
    m_iTryCount = 0;
    m_bIDChanged = false;
    m_bPwdChanged = false;
    setWindowTitle(g_sAppTitle + QStringLiteral(" 로그인"));
    LoadLoginBG(this);
    if (!autoFillBackground())
        ShowPlainFace();

    // Only a stored value with leading number 1 ticks the box. A missing value reads as "0".
    m_chkSavePwd->setChecked(LeadingNumber(loginsettings::get(loginsettings::kSavePwd, QStringLiteral("0"))) == 1);
    QString recent = loginsettings::get(loginsettings::kRecentID);
    // With no remembered id, ADMIN is used. The id is always shown upper-case.
    if (recent.isEmpty())
        recent = QStringLiteral("ADMIN");
    m_txtUser->setText(recent.toUpper());

    platform::ShowPasswordAsStars(m_txtPass);
    // An account with an empty password gets the readable hint. Otherwise a remembered password is
    // filled in only when saving is ticked and something was stored.
    if (IsEmptyPassword(m_txtUser->text())) {
        m_txtPass->setText(kHint);
        m_txtPass->setEchoMode(QLineEdit::Normal);
    } else if (m_chkSavePwd->isChecked()) {
        const QString stored = loginsettings::get(loginsettings::kPasswd);
        if (!stored.isEmpty())
            m_txtPass->setText(loginsettings::ReadRememberedPassword(stored));
    }
}

// Without the background picture nothing tells the fields apart: give them
// plain captions and the button a tick, once.
void FrmLogin::ShowPlainFace()
{
    // An existing lblUser means the captions were already added, so repeat calls add nothing.
    if (findChild<QLabel *>(QStringLiteral("lblUser")))
        return;
    const auto caption = [this](const char *name, const QString &text, int top) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(twips::toPixels(240), twips::toPixels(top), twips::toPixels(1440), twips::toPixels(315));
        label->show();
    };
    caption("lblUser", QStringLiteral("사용자 ID"), 300);
    caption("lblPass", QStringLiteral("암호"), 720);
    m_btnLogin->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    m_btnLogin->setIconSize(QSize(twips::toPixels(480), twips::toPixels(480)));
}

bool FrmLogin::hintShowing() const
{
    // Both checks are needed: the hint text typed as a real password stays in Password mode and
    // does not count as the hint.
    return m_txtPass->echoMode() == QLineEdit::Normal && m_txtPass->text() == kHint;
}

void FrmLogin::chkSavePwd_Click()
{
    // Unticking saves an empty password in place of the remembered one.
    bool ticked = m_chkSavePwd->isChecked();
    // A key that cannot be used stores nothing (the box says why): the tick goes.
    if (!loginsettings::SaveRememberedPassword(ticked ? m_txtPass->text() : QString())) {
        ticked = false;
        const QSignalBlocker quiet(m_chkSavePwd);
        m_chkSavePwd->setChecked(false);
    }
    loginsettings::set(loginsettings::kSavePwd, ticked ? QStringLiteral("1") : QStringLiteral("0"));
}

void FrmLogin::DoLogin()
{
    // A blank or spaces-only id makes no attempt and counts none.
    if (m_txtUser->text().trimmed().isEmpty()) {
        MsgInfo(QStringLiteral("사용자 ID를 입력하세요."));
        m_txtUser->setFocus();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The hint stands for an empty password.
    const QString password = m_txtPass->text() == kHint ? QString() : m_txtPass->text();
    const LoginOutcome outcome = LogInAccount(m_txtUser->text(), password, LoginIdMatch::BothUpper);
    QApplication::restoreOverrideCursor();
    // The account could not be read (its box has told it): no attempt was
    // made, so none is counted and the password is not called wrong.
    if (outcome == LoginOutcome::NotRead)
        return;
    // Only answered attempts count. For example, two wrong passwords and then a read failure leave
    // the count at 2.
    ++m_iTryCount;
    m_bLoginOK = outcome == LoginOutcome::LoggedIn;

    if (m_bLoginOK) {
        if (m_bIDChanged)
            loginsettings::set(loginsettings::kRecentID, m_txtUser->text());
        // The password is written only if it was retyped since the box last got focus, so a
        // remembered one is not saved again.
        if (m_chkSavePwd->isChecked() && m_bPwdChanged)
            loginsettings::SaveRememberedPassword(m_txtPass->text());
    } else if (m_iTryCount >= 3) {
        MsgPlain(QStringLiteral("암호입력 제한 횟수를 초과하여, 프로그램이 종료됩니다."), platform::MsgIcon::Information);
    } else {
        MsgPlain(kMismatch, platform::MsgIcon::Information);
        m_txtPass->setFocus();
    }
    // A success and a third failure both close. closeEvent tells them apart by m_bLoginOK.
    if (m_iTryCount >= 3 || m_bLoginOK)
        close();
}

bool FrmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_txtUser) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // The text at focus-in is compared at focus-out to tell whether the id was edited.
            m_sUserOnFocus = m_txtUser->text();
            m_txtUser->selectAll();
            break;
        case QEvent::FocusOut:
            if (m_txtUser->text() != m_sUserOnFocus)
                m_bIDChanged = true;
            break;
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            // Enter and the up/down arrows move focus like Tab, and the field never receives them.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Down
                || key->key() == Qt::Key_Up) {
                KeyToTab(key->key());
                return true;
            }
            // The helper inserts letters upper-case; when it handles the key, the field never sees
            // it.
            if (InsertTypedLetterUpper(key, m_txtUser))
                return true;
            break;
        }
        default:
            break;
        }
    } else if (watched == m_txtPass) {
        if (event->type() == QEvent::FocusIn) {
            m_txtPass->selectAll();
            // Focus-in resets the flag, so only typing after this focus counts as a change.
            m_bPwdChanged = false;
        } else if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Enter in the password box logs in directly.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                DoLogin();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmLogin::keyPressEvent(QKeyEvent *event)
{
    // Escape asks first. No keeps the window; Yes closes it, which ends the program unless a login
    // already succeeded.
    if (event->key() == Qt::Key_Escape) {
        if (MsgQuestion(QStringLiteral("프로그램을 종료하시겠습니까?"), QString(), true) == vbYes)
            close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FrmLogin::reject()
{
    // Esc reaches keyPressEvent; anything else that rejects closes the window.
    close();
}

void FrmLogin::closeEvent(QCloseEvent *event)
{
    // A later close event is accepted and does nothing more, so the main window opens, or the
    // program ends, only once.
    if (m_closed) {
        event->accept();
        return;
    }
    m_closed = true;
    event->accept();
    if (m_bLoginOK) {
        // The state was read by the account's code when the login was checked.
        g_sLoginID = m_txtUser->text();
        // The notice is modal, so the main window opens only after it is dismissed. Any stored
        // value other than "0" skips it.
        if (loginsettings::get(loginsettings::kNoMsg, QStringLiteral("0")) == QLatin1String("0")) {
            frmIntroMsg notice(this);
            notice.exec();
        }
        ShowMainWindow();
    } else {
        // Without a login the app is released first, then the program ends.
        DestroyApp();
        EndProgram();
    }
}
