/*
 * Login window. Form_Load fills the fields and check boxes from the remembered login. Each
 * non-spontaneous show arms one automatic login and runs activate once the event queue turns, and
 * OK hands the two fields to the LoginSession. Closing runs the onClosed handler once with the
 * session's outcome; with no handler set, a failed login ends the program. The service page
 * buttons run activation again afterwards, so an automatic login can follow a page.
 */
#include "messaging/ui/frmlogin.h"

#include "messaging/loginsettings.h"
#include "messaging/modmain.h"
#include "messaging/ui/servicepageopener.h"
#include "platform/messagebox.h"
#include "platform/passwordfield.h"
#include "platform/secretstore.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace messaging {

QString frmLogin::caption()
{
    // Minor and revision are padded to two digits: major 1, minor 1 and revision 99 give "Zintaro
    // 로그인  v1.01.99", with two spaces before the v.
    return QStringLiteral("Zintaro 로그인") + u' ' + QStringLiteral(" v") + QString::number(kVersionMajor) + u'.'
           + QStringLiteral("%1").arg(kVersionMinor, 2, 10, QLatin1Char('0')) + u'.'
           + QStringLiteral("%1").arg(kVersionRevision, 2, 10, QLatin1Char('0'));
}

frmLogin::frmLogin(QWidget *parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    // The window deletes itself once closed, and Main keeps no pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    auto *top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QStringLiteral("Zintaro 사용자 아이디를 입력하세요."), this));

    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    auto *grid = new QGridLayout(panel);
    txtUserName = new QLineEdit(panel);
    txtPassword = new QLineEdit(panel);
    platform::ShowPasswordAsStars(txtPassword);
    auto *idLabel = new QLabel(QStringLiteral("사용자 아이디(&U):"), panel);
    auto *pwLabel = new QLabel(QStringLiteral("암호(&P):"), panel);
    idLabel->setBuddy(txtUserName);
    pwLabel->setBuddy(txtPassword);
    grid->addWidget(idLabel, 0, 0);
    grid->addWidget(txtUserName, 0, 1, 1, 3);
    grid->addWidget(pwLabel, 1, 0);
    grid->addWidget(txtPassword, 1, 1, 1, 3);
    // The box order is fixed: 0 saves the id, 1 saves the password and 2 turns on automatic login,
    // and Form_Load and chkSave_Click index them this way.
    const QString checkCaptions[3] = {QStringLiteral("ID저장"), QStringLiteral("암호저장"), QStringLiteral("자동로그인")};
    for (int i = 0; i < 3; ++i) {
        chkSave[i] = new QCheckBox(checkCaptions[i], panel);
        grid->addWidget(chkSave[i], 2, 1 + i);
    }
    top->addWidget(panel);

    auto *buttons = new QHBoxLayout;
    cmdInfo = new QPushButton(QStringLiteral("Zintaro이란?"), this);
    cmdInfo->setToolTip(QStringLiteral("Zintaro 소개 페이지"));
    cmdOK = new QPushButton(QStringLiteral("확인(&O)"), this);
    cmdCancel = new QPushButton(QStringLiteral("취소(&C)"), this);
    buttons->addWidget(cmdInfo);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    top->addLayout(buttons);

    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    top->addWidget(rule);
    top->addWidget(new QLabel(QStringLiteral("아이디가 없으신 분은 [신규회원 가입]을 클릭하세요."), this));
    auto *lower = new QHBoxLayout;
    lower->addWidget(new QLabel(QStringLiteral("- 전송료: 건당[20원~]"), this));
    cmdRegister = new QPushButton(QStringLiteral("신규회원 가입"), this);
    QFont bold = cmdRegister->font();
    bold.setBold(true);
    cmdRegister->setFont(bold);
    cmdRegister->setToolTip(QStringLiteral("Zintaro ID가 없을 경우에 신규가입을 클릭"));
    cmdLost = new QPushButton(QStringLiteral("개인정보 분실"), this);
    cmdLost->setToolTip(cmdRegister->toolTip());
    lower->addWidget(cmdRegister);
    lower->addWidget(cmdLost);
    top->addLayout(lower);

    // The filter selects a field's text when it gets the focus, and turns Enter into a move to the
    // next control.
    txtUserName->installEventFilter(this);
    txtPassword->installEventFilter(this);

    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    for (int i = 0; i < 3; ++i)
        connect(chkSave[i], &QCheckBox::clicked, this, [this, i] { chkSave_Click(i); });
    // Page numbers 0 to 2 index the page table in openPage.
    connect(cmdInfo, &QPushButton::clicked, this, [this] { openPage(0); });
    connect(cmdRegister, &QPushButton::clicked, this, [this] { openPage(1); });
    connect(cmdLost, &QPushButton::clicked, this, [this] { openPage(2); });

    // The fields are filled before the size is fixed and the window is centred on the primary
    // screen's free area.
    Form_Load();
    setFixedSize(sizeHint());
    if (QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

frmLogin::~frmLogin() = default;

void frmLogin::Form_Load()
{
    setWindowTitle(caption());
    const RememberedLogin remembered = LoginSettings::load();
    txtUserName->setText(remembered.id);
    txtPassword->setText(remembered.password);
    chkSave[2]->setChecked(remembered.autoLogin);
    // A save box starts checked when its remembered value is non-empty; no separate flag is stored
    // for it.
    chkSave[0]->setChecked(!txtUserName->text().isEmpty());
    chkSave[1]->setChecked(!txtPassword->text().isEmpty());
}

void frmLogin::chkSave_Click(int index)
{
    if (!isVisible())
        return;
    const bool on = chkSave[index]->isChecked();
    switch (index) {
    case 0: LoginSettings::saveId(on ? txtUserName->text() : QString()); break;
    case 1:
        // The warning comes before the save, even when the save then fails.
        if (on)
            platform::messageBoxes().show(
                {kAppTitle, QStringLiteral("저장된 암호는 보안이 되지 않으므로 외부에 유출될 우려가 있습니다."),
                 platform::MsgIcon::Information});
        if (!LoginSettings::savePassword(on ? txtPassword->text() : QString())) {
            platform::messageBoxes().show(
                {kAppTitle, platform::secrets::unusableKeyText(), platform::MsgIcon::Warning});
            // setChecked emits no clicked signal, so unchecking the box here does not call this
            // method again.
            chkSave[1]->setChecked(false);
        }
        break;
    case 2: LoginSettings::setAutoLogin(on); break;
    }
}

void frmLogin::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows, such as a restore from the window system, neither arm nor run activation.
    if (event->spontaneous())
        return;
    // One automatic login per showing: a refusal's message box must not
    // start the next one.
    m_autoLoginArmed = true;
    // Deferred, so activation runs after the show event has been handled.
    QTimer::singleShot(0, this, &frmLogin::activate);
}

void frmLogin::activate()
{
    if (m_closing || !isVisible())
        return;
    // Handles pending events, such as the window's painting, before any login starts.
    QCoreApplication::processEvents();
    const bool hasId = !txtUserName->text().isEmpty();
    const bool hasPassword = !txtPassword->text().isEmpty();
    if (hasId && hasPassword) {
        // The flag is cleared before the login call, so an activation reached during the login
        // cannot log in a second time.
        if (chkSave[2]->isChecked() && m_autoLoginArmed) {
            m_autoLoginArmed = false;
            cmdOK_Click();
        } else {
            cmdOK->setFocus();
        }
    } else if (hasId) {
        txtPassword->setFocus();
    }
}

void frmLogin::cmdOK_Click()
{
    if (m_closing)
        return;
    const LoginSession::Result result = m_session.logIn(txtUserName->text(), txtPassword->text());
    // Refused keeps the window open for another try; RefusedLast also closes the window, and
    // closeEvent then reports the session's outcome.
    if (result == LoginSession::Result::Refused || result == LoginSession::Result::RefusedLast)
        txtPassword->setFocus();
    if (result == LoginSession::Result::Accepted || result == LoginSession::Result::RefusedLast)
        close();
}

void frmLogin::openPage(int page)
{
    // The partner values and the login are taken from the globals at click time.
    const PartnerIdentity who{g_sPartnerPath, g_sPartnerCode, g_sPartnerSubCode, g_sUserID, g_sDomain};
    const ServicePage pages[] = {ServicePage::ServiceHome, ServicePage::Register, ServicePage::Lost};
    servicePages().openPage(pages[page], who, g_nPartnerStatus, this);
    // Coming back from a page counts as a new activation.
    m_autoLoginArmed = true;
    activate();
}

void frmLogin::closeEvent(QCloseEvent *event)
{
    // m_closing makes the handler run only once, and it also stops activate and cmdOK_Click from
    // acting while the window goes.
    if (!m_closing) {
        m_closing = true;
        if (m_onClosed)
            m_onClosed(m_session.loginSucceeded());
        else if (!m_session.loginSucceeded())
            EndProgram();
    }
    event->accept();
}

void frmLogin::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc goes through the cancel button, which closes the window.
        cmdCancel->click();
        return;
    }
    // Enter clicks OK only when OK has the focus; an Enter typed in a field is taken by the event
    // filter first.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && cmdOK->hasFocus()) {
        cmdOK->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool frmLogin::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (field && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, field, &QLineEdit::selectAll);
    if (field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter is consumed here, so it never reaches keyPressEvent.
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace messaging
