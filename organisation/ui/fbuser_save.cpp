/*
 * User account dialog. The constructor lays out ten rows on a fixed twip grid: the code, three
 * combo boxes for kind, branch and store, then login id, password, name, mobile, telephone and
 * memo, with a footer below. Each opening, SetFieldLength rebuilds m_table from the current login
 * and refills the kind and branch lists. Any change of branch refills the store list through
 * cmbOffice_Click. DispRec and SaveRec move a UserRecord between the controls and UserTable.
 * BeforeSaveRec and FieldValidate share loginIdFree, and m_idUnread lets one failed id check be
 * reported only once.
 */
#include "organisation/ui/fbuser_save.h"

#include "common/appstate.h"
#include "common/colorvalue.h"
#include "common/msgbox.h"
#include "common/ui/combohelpers.h"
#include "common/ui/controlhelpers.h"
#include "common/ui/formctrl.h"
#include "common/ui/formlayout.h"
#include "common/ui/systemhelpers.h"
#include "shell/loginuser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Twip positions: caption left edge, control left edge, control height, and the step between rows.
// Row n starts at 135 + n * 405, so row 3 starts at 1350.
constexpr int kUserLabelLeft = 270;
constexpr int kUserFieldLeft = 1845;
constexpr int kUserRowHeight = 330;
constexpr int kUserRowStep = 405;

void placeUserControl(QWidget *w, int top, int width)
{
    w->setGeometry(twips::toPixels(kUserFieldLeft), twips::toPixels(top), twips::toPixels(width),
                   twips::toPixels(kUserRowHeight));
}

// Not editable, so a list can only hold the items it was filled with.
QComboBox *userList(const char *name, QWidget *parent)
{
    auto *cmb = new QComboBox(parent);
    cmb->setObjectName(QString::fromLatin1(name));
    cmb->setEditable(false);
    return cmb;
}

} // namespace

fBUser_Save::fBUser_Save(QWidget *parent)
    : RecordDialogBase({QStringLiteral("fBUser_Save"),
                        QStringLiteral("사용자등록"),
                        QStringLiteral("local_user"),
                        QStringLiteral("fBUser_Admin"),
                        "SyncUpdateUser",
                        {{QStringLiteral("fBUser_Admin"), false}},
                        3},
                       parent)
{
    QFrame *b = body();
    const QStringList captions{QStringLiteral("*관리번호"), QStringLiteral("*구    분"), QStringLiteral("*지    사"),
                               QStringLiteral("*가 맹 점"), QStringLiteral("*로그인ID"), QStringLiteral("로그인PW"),
                               QStringLiteral("성    명"), QStringLiteral("휴대폰No"), QStringLiteral("전화번호"),
                               QStringLiteral("메    모")};
    for (int row = 0; row < captions.size(); ++row)
        makeCaption(captions.at(row), kUserLabelLeft, 135 + row * kUserRowStep);
    // Uses the same formula as the caption loop above; the two must change together or captions
    // drift from their controls.
    const auto top = [](int row) { return 135 + row * kUserRowStep; };

    QLineEdit *code = makeField(0);
    placeUserControl(code, top(0), 1815);
    QPalette pal = code->palette();
    pal.setColor(QPalette::Base, ColorFromValue(8454143));
    code->setPalette(pal);
    chkAuto()->move(twips::toPixels(3780), twips::toPixels(top(0) + 30));

    m_cmbBranch = userList("cmbBranch", b);
    placeUserControl(m_cmbBranch, top(1), 1815);
    m_cmbOffice = userList("cmbOffice", b);
    placeUserControl(m_cmbOffice, top(2), 1815);
    m_cmbOffice2 = userList("cmbOffice2", b);
    placeUserControl(m_cmbOffice2, top(3), 1815);

    // Fields 1 to 6 sit on rows 4 to 9, so a field's row is its index plus 3.
    placeUserControl(makeField(1), top(4), 1815);
    QLineEdit *password = makeField(2);
    password->setEchoMode(QLineEdit::Password);
    placeUserControl(password, top(5), 1815);
    placeUserControl(makeField(3), top(6), 1815);
    placeUserControl(makeField(4), top(7), 1815);
    placeUserControl(makeField(5), top(8), 1815);
    placeUserControl(makeField(6), top(9), 4800);

    // The footer follows the memo row: bottom is 135 + 10 * 405 + 150 = 4335 twips. The body, and
    // with it the fixed dialog size, ends 555 twips below that.
    const int bottom = top(10) + 150;
    auto *line = new QFrame(b);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(twips::toPixels(180), twips::toPixels(bottom - 90), twips::toPixels(6500), 2);
    chkCun()->move(twips::toPixels(270), twips::toPixels(bottom + 45));
    auto *note = new QLabel(QStringLiteral("『 *는 필수입력』"), b);
    note->move(twips::toPixels(2745), twips::toPixels(bottom + 45));
    btnSave()->move(twips::toPixels(4245), twips::toPixels(bottom));
    btnClose()->move(twips::toPixels(5415), twips::toPixels(bottom));
    b->setGeometry(0, 0, twips::toPixels(6780), twips::toPixels(bottom + 555));
    setFixedSize(b->size());

    // Tab order runs from the code through the three lists, then fields 1 to 6, then Save.
    setTabOrder(code, m_cmbBranch);
    setTabOrder(m_cmbBranch, m_cmbOffice);
    setTabOrder(m_cmbOffice, m_cmbOffice2);
    setTabOrder(m_cmbOffice2, htField(1));
    for (int i = 1; i < 6; ++i)
        setTabOrder(htField(i), htField(i + 1));
    setTabOrder(htField(6), btnSave());

    // Qt emits this signal for changes made in code as well, so ClearFields, DispRec and the
    // branch fill all trigger a store refill.
    connect(m_cmbOffice, &QComboBox::currentIndexChanged, this, [this] { cmbOffice_Click(); });
}

void fBUser_Save::SetFieldLength()
{
    // The login may have changed since the last opening.
    m_table = UserTable(UserLoginScope::current());
    htField(0)->setMaxLength(g_iCodeLen);
    // The login id and the password are both capped at 16 characters.
    htField(1)->setMaxLength(16);
    htField(2)->setMaxLength(16);
    htField(3)->setMaxLength(30);
    htField(4)->setMaxLength(20);
    htField(5)->setMaxLength(20);
    htField(6)->setMaxLength(200);
    m_cmbBranch->clear();
    // The kind's list index is what SaveRec stores as branch, so the order of these two items
    // matters.
    m_cmbBranch->addItems({QStringLiteral("지사사용자"), QStringLiteral("가맹점사용자")});
    m_cmbBranch->setCurrentIndex(0);
    if (!m_table.fillBranchCombo(m_cmbOffice))
        readFailed();
}

void fBUser_Save::ClearFields()
{
    RecordDialogBase::ClearFields();
    // Resetting to 0 makes a new account's save fall back to office 1 when no store is chosen.
    m_storedOffice = 0;
    m_cmbOffice2->clear();
    m_cmbBranch->setCurrentIndex(0);
    // Selecting the login's own branch refills the store list through cmbOffice_Click.
    CmbSetByItemData(m_cmbOffice, m_table.scope().lofficeCode);
}

void fBUser_Save::cmbOffice_Click()
{
    // Without the stores a save would move the account to another one.
    if (hasReadFailed())
        return;
    // When no branch is selected, 0 is passed, and fillStoreCombo then empties the store list and
    // succeeds.
    if (!m_table.fillStoreCombo(m_cmbOffice2, CmbGetItemData(m_cmbOffice, 0))) {
        readFailed();
        return;
    }
    if (m_cmbOffice2->count() > 0)
        m_cmbOffice2->setCurrentIndex(0);
}

void fBUser_Save::DispRec(int iCode)
{
    UserRecord rec;
    if (!readRecord([&] { return UserTable::read(iCode, &rec); }))
        return;
    htField(0)->setText(rec.mcode);
    // A kind outside the list becomes -1, meaning no selection. SaveRec later stores that as 0.
    m_cmbBranch->setCurrentIndex(rec.branch >= 0 && rec.branch < m_cmbBranch->count() ? rec.branch : -1);
    // The branch must be set before the store, because setting it refills the store list that the
    // next line searches.
    CmbSetByItemData(m_cmbOffice, rec.lofficeCode);
    CmbSetByItemData(m_cmbOffice2, rec.officeCode);
    // For kind 0, the first store entry is selected, whatever office the record names.
    if (rec.branch == 0 && m_cmbOffice2->count() > 0)
        m_cmbOffice2->setCurrentIndex(0);
    m_storedOffice = rec.officeCode;
    htField(1)->setText(rec.loginid);
    htField(3)->setText(rec.localName);
    htField(4)->setText(rec.hp);
    htField(5)->setText(rec.tel);
    htField(6)->setText(rec.bigo);
    g_iCode = rec.code;
    focusFirstField();
}

QList<RecordDialogBase::RequiredField> fBUser_Save::requiredFields()
{
    return {{m_cmbBranch, QStringLiteral("구분")},
            {m_cmbOffice, QStringLiteral("지사")},
            {m_cmbOffice2, QStringLiteral("가맹점")},
            {htField(1), QStringLiteral("로그인ID")}};
}

bool fBUser_Save::skipsRequiredChecks() const
{
    return IsAdminLogin();
}

QWidget *fBUser_Save::firstFieldAfterCode()
{
    return m_cmbBranch;
}

bool fBUser_Save::BeforeSaveRec()
{
    // A check that failed on leaving the id field refuses this one save without a second check or
    // message box, then clears the flag.
    if (m_idUnread) {
        m_idUnread = false;
        return false;
    }
    return loginIdFree();
}

bool fBUser_Save::loginIdFree()
{
    QLineEdit *id = htField(1);
    const QString loginid = id->text();
    // In edit mode (mode 2) the account's own code is excluded, so keeping its current id passes.
    // In add mode every row counts.
    switch (UserTable::checkLoginId(loginid, mode() == 2 ? g_iCode : 0)) {
    case UserTable::IdCheck::Free:
        return true;
    case UserTable::IdCheck::Failed:
        // Not known free, not known taken: the id stays as typed.
        m_idUnread = true;
        // The flag is cleared on the next turn of the event loop, so it only covers a save reached
        // in the same step.
        QTimer::singleShot(0, this, [this] { m_idUnread = false; });
        return false;
    case UserTable::IdCheck::Taken:
        break;
    }
    // A taken id is reported, then the field is emptied and focused so a new id must be typed.
    MsgInfo(UserTable::TakenIdMessage(loginid));
    id->clear();
    SetFocusEx(id, true);
    return false;
}

void fBUser_Save::FieldValidate(int index)
{
    // An empty id is tested too: an account may hold the empty id.
    if (index == 1)
        loginIdFree();
}

bool fBUser_Save::SaveRec()
{
    UserRecord rec;
    rec.mcode = htField(0)->text();
    // No selection (-1) is stored as kind 0.
    rec.branch = qMax(0, m_cmbBranch->currentIndex());
    // Only edit mode passes the stored office on. A new account with no store chosen gets 1.
    rec.officeCode = UserTable::OfficeToSave(m_cmbOffice2->currentIndex() >= 0, CmbGetItemData(m_cmbOffice2, 0),
                                             mode() == 2 ? m_storedOffice : 0);
    rec.lofficeCode = CmbGetItemData(m_cmbOffice, 1);
    rec.loginid = htField(1)->text();
    rec.localName = htField(3)->text();
    rec.hp = htField(4)->text();
    rec.tel = htField(5)->text();
    rec.bigo = htField(6)->text();
    // The password field is never filled from the database. On update an empty field leaves the
    // stored digest alone; on insert it is hashed like any other text.
    const QString password = htField(2)->text();
    if (mode() != 2) {
        // Any mode other than 2 inserts. insert sets rec.mcode itself, drawing a new code when the
        // check box is on, so field 0 is rewritten even if the save fails.
        const bool saved = UserTable::insert(&rec, password, chkAuto()->isChecked());
        htField(0)->setText(rec.mcode);
        if (saved)
            g_iCode = rec.code;
        return saved;
    }
    rec.code = g_iCode;
    const bool saved = UserTable::update(rec, password);
    if (saved)
        m_storedOffice = rec.officeCode;
    return saved;
}

bool fBUser_Save::eventFilter(QObject *watched, QEvent *e)
{
    // The base filter runs first, so its input-mode change is overridden for the id and password
    // on focus.
    const bool handled = RecordDialogBase::eventFilter(watched, e);
    // The id and password start in Latin input; the base asks every field for Hangul.
    if (e->type() == QEvent::FocusIn && (watched == htField(1) || watched == htField(2)))
        SetHanMode(false, this);
    return handled;
}
