/*
 * Implements the re-login dialog. It fills the id combo from LoginIdList, shows the current login
 * id, and tries a login when OK is clicked or Enter is pressed in the password field. btnOK_Click
 * turns away a blank or unchanged id without counting it, then calls LogInAccount and counts every
 * attempt the account was read for. A success or a third counted failure accepts the dialog, and
 * callers tell which from loginOK(). A failure that leaves g_iUserCode at 0 refreshes the main
 * window's user display.
 */
#include "shell/ui/frmrelogin.h"

#include "platform/passwordfield.h"
#include "common/appstate.h"
#include "common/ui/formctrl.h"
#include "common/ui/formlayout.h"
#include "common/ui/formstyle.h"
#include "common/msgbox.h"
#include "common/popupnote.h"
#include "shell/loginuser.h"
#include "shell/ui/frmmain.h"
#include "shell/ui/loginidkeys.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kMismatch = QStringLiteral(
    "유저명과 암호가 일치하지 않습니다.\r\n\r\n존재하지 않는 유저명이거나,\r\n암호가 잘못 입력되었습니다.\r\n\r\n"
    "※최초 접속인 경우, 암호란을 비우고 엔터키를 치세요.");

int px(int twipsValue)
{
    return twips::toPixels(twipsValue);
}

} // namespace

FrmReLogin::FrmReLogin(QWidget *owner)
    : QDialog(owner)
    , m_cmbUser(new QComboBox(this))
    , m_txtPass(new QLineEdit(this))
    , m_btnOK(new QPushButton(QStringLiteral("로그인"), this))
    , m_btnClose(new QPushButton(QStringLiteral("닫기 &C"), this))
{
    setObjectName(QStringLiteral("FrmReLogin"));
    setWindowTitle(QStringLiteral("다른 ID로 로그인"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(px(2895), px(1395));

    auto *lblUser = new QLabel(QStringLiteral("아이디:"), this);
    auto *lblPass = new QLabel(QStringLiteral("암호:"), this);
    lblUser->setGeometry(px(60), px(90), px(600), px(300));
    lblPass->setGeometry(px(60), px(480), px(600), px(300));
    m_cmbUser->setObjectName(QStringLiteral("cmbUser"));
    m_cmbUser->setEditable(true);
    m_cmbUser->setInsertPolicy(QComboBox::NoInsert);
    m_cmbUser->setGeometry(px(690), px(60), px(2100), px(330));
    m_txtPass->setObjectName(QStringLiteral("txtPass"));
    platform::ShowPasswordAsStars(m_txtPass);
    m_txtPass->setGeometry(px(690), px(450), px(2100), px(330));
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnOK->setAutoDefault(false);
    m_btnClose->setAutoDefault(false);
    m_btnOK->setGeometry(px(690), px(900), px(1000), px(400));
    m_btnClose->setGeometry(px(1790), px(900), px(1000), px(400));
    setTabOrder(m_cmbUser, m_txtPass);
    setTabOrder(m_txtPass, m_btnOK);
    setTabOrder(m_btnOK, m_btnClose);

    ApplyFormStyle(this, true);
    m_iTryCount = 0;
    m_bLoginOK = false;
    FillUserList();
    // Done after the list is filled, so the box shows the current user rather than whatever
    // filling the list left there.
    m_cmbUser->setEditText(g_sLoginID);

    m_cmbUser->installEventFilter(this);
    m_cmbUser->lineEdit()->installEventFilter(this);
    m_txtPass->installEventFilter(this);
    connect(m_btnOK, &QPushButton::clicked, this, &FrmReLogin::btnOK_Click);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // Centres on the owner; rect() already has the fixed size set above.
    if (owner)
        move(owner->geometry().center() - rect().center());
}

void FrmReLogin::FillUserList()
{
    m_cmbUser->clear();
    m_cmbUser->addItems(LoginIdList());
}

void FrmReLogin::btnOK_Click()
{
    const QString id = m_cmbUser->currentText();
    // A blank or all-space id is refused before any attempt, and m_iTryCount stays unchanged.
    if (id.trimmed().isEmpty()) {
        MsgInfo(QStringLiteral("사용자 ID를 입력하세요."));
        m_cmbUser->setFocus();
        return;
    }
    if (id.trimmed() == g_sLoginID) {
        MsgInfo(QStringLiteral("현재 로그인한 사용자ID와 동일합니다."));
        m_cmbUser->setFocus();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const LoginOutcome outcome = LogInAccount(id, m_txtPass->text(), LoginIdMatch::ColumnAsIs);
    m_bLoginOK = outcome == LoginOutcome::LoggedIn;
    // A right password whose state cannot be read leaves nobody's rights.
    const bool stateLost = !m_bLoginOK && g_iUserCode == 0;
    // Restored before any message box, so the boxes do not show the wait cursor.
    QApplication::restoreOverrideCursor();

    // The owner may not be a frmMain; in that case the user display is simply not refreshed.
    auto *main = qobject_cast<frmMain *>(parentWidget());
    if (outcome == LoginOutcome::NotRead) {
        // Told by its box: no attempt was made, none is counted, and the
        // password is not called wrong.
        if (stateLost && main)
            main->DispLUserInfo();
        return;
    }
    // Example: attempts 1 and 2 fail and show kMismatch with the focus back on the password, while
    // attempt 3 shows the limit message and the dialog accepts with m_bLoginOK false.
    ++m_iTryCount;
    if (m_bLoginOK) {
        // Only a successful login replaces g_sLoginID.
        g_sLoginID = id;
        if (main)
            main->DispLUserInfo();
        ShowPopupNote(QStringLiteral("새사용자로 로그인하였습니다."), 500);
    } else {
        if (stateLost && main)
            main->DispLUserInfo();
        if (m_iTryCount >= 3) {
            MsgPlain(QStringLiteral("암호입력 제한 횟수를 초과하여, 로그인 화면이 닫힙니다."), platform::MsgIcon::Information);
        } else {
            MsgPlain(kMismatch, platform::MsgIcon::Information);
            m_txtPass->setFocus();
        }
    }
    // Both endings accept, so the dialog's result does not say whether the login succeeded.
    if (m_iTryCount >= 3 || m_bLoginOK)
        accept();
}

bool FrmReLogin::eventFilter(QObject *watched, QEvent *event)
{
    // Typed keys reach the combo box (its line edit's focus proxy) and only
    // then its line edit, past this filter: both are watched.
    const bool inUser = watched == m_cmbUser || watched == m_cmbUser->lineEdit();
    // Selecting on focus lets typing replace the whole id.
    if (inUser && event->type() == QEvent::FocusIn) {
        m_cmbUser->lineEdit()->selectAll();
    } else if (inUser && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Right
            || key->key() == Qt::Key_Left) {
            // These four keys never reach the combo box; LRKeyToTab gets the key code instead.
            LRKeyToTab(key->key());
            return true;
        }
        // When the helper reports the key handled, the event is consumed and the line edit does
        // not insert it a second time.
        if (InsertTypedLetterUpper(key, m_cmbUser->lineEdit()))
            return true;
    } else if (watched == m_txtPass) {
        if (event->type() == QEvent::FocusIn) {
            m_txtPass->selectAll();
        } else if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Enter in the password field submits directly and is consumed there.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                btnOK_Click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
