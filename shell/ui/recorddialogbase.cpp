/*
 * This is the shared base of the record edit dialogs. The constructor builds the body panel, the
 * two remembered boxes and the save and close buttons, and wires them up. Loading runs through
 * ensureLoaded at the first SetFormMode, show or save, and done() clears it again, so each opening
 * starts fresh. SetFormMode picks the mode and the calling window; in mode 2 it shows the record
 * through DispRec unless a read has already failed. A save runs the required checks, BeforeSaveRec
 * and SaveRec, then calls the caller back and either clears the fields for keep-adding or accepts.
 */
#include "shell/ui/recorddialogbase.h"

#include "common/appstate.h"
#include "common/colorvalue.h"
#include "common/msgbox.h"
#include "common/popupnote.h"
#include "common/ui/controlhelpers.h"
#include "common/ui/formctrl.h"
#include "common/ui/formlayout.h"
#include "common/ui/formstyle.h"
#include "common/ui/systemhelpers.h"
#include "database/dberror.h"
#include "database/guardeddelete.h"
#include "database/modmysqlfunc.h"
#include "platform/settingsstore.h"
#include "shell/ui/keypreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// kConfig is the settings section both boxes are kept in. kInputType is the property name each
// field carries its input type under.
const QString kConfig = QStringLiteral("Config");
constexpr char kInputType[] = "InputType";
// The label panels' colour as designed; the style pass recolours them.
constexpr long kCaptionDesignColour = 8421376;

// The stored value defaults to "1", so a box never saved starts checked. Any stored text other
// than "1" reads as unchecked.
bool readBox(const QString &key)
{
    return platform::settings::get(g_sAppTitle, kConfig, key, QStringLiteral("1")) == QLatin1String("1");
}

// It writes "1" or "0", the two values readBox tells apart.
void writeBox(const QString &key, bool on)
{
    platform::settings::set(g_sAppTitle, kConfig, key, on ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace

// Only the common controls are built here. The fields come from the subclass's makeField calls,
// and nothing is read from the settings store until the first load.
RecordDialogBase::RecordDialogBase(RecordDialogConfig config, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_config(std::move(config))
{
    setObjectName(m_config.name);
    setWindowTitle(m_config.caption);

    m_body = new QFrame(this);
    m_body->setObjectName(QStringLiteral("pnlBody"));
    m_body->setFrameShape(QFrame::StyledPanel);

    m_chkAuto = new QCheckBox(QStringLiteral("자동(&A)"), m_body);
    m_chkAuto->setObjectName(QStringLiteral("chkAuto"));
    m_chkCun = new QCheckBox(QStringLiteral("계속 등록하기(&N)"), m_body);
    m_chkCun->setObjectName(QStringLiteral("chkCun"));
    m_btnSave = new QPushButton(QStringLiteral("저장 F2"), m_body);
    m_btnSave->setObjectName(QStringLiteral("btnSave"));
    // With auto-default off, Return in a field does not press these buttons. Saving by key goes
    // through F2 in previewKey instead.
    m_btnSave->setAutoDefault(false);
    m_btnClose = new QPushButton(QStringLiteral("닫기 &C"), m_body);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnClose->setAutoDefault(false);
    // Both buttons are 1140 by 375 twips; their position is left to the subclass.
    for (QPushButton *b : {m_btnSave, m_btnClose})
        b->resize(twips::toPixels(1140), twips::toPixels(375));

    connect(m_btnSave, &QPushButton::clicked, this, [this] { btnSave_Click(); });
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // toggled also fires when FormLoad sets the boxes from code. This is why both handlers first
    // check isVisible before writing anything back.
    connect(m_chkAuto, &QCheckBox::toggled, this, [this] { chkAuto_Click(); });
    connect(m_chkCun, &QCheckBox::toggled, this, [this] { chkCun_Click(); });

    // previewKey sees the dialog's keys before the focused control does. It handles Esc and F2.
    new KeyPreview(this, [this](QKeyEvent *e) { return previewKey(e); });
}

RecordDialogBase::~RecordDialogBase() = default;

// For example, the name "fBCust_Save" gives the key "FBCUST_SAVE_CHKAUTO".
QString RecordDialogBase::chkAutoKey() const
{
    return m_config.name.toUpper() + QStringLiteral("_CHKAUTO");
}

QString RecordDialogBase::chkCunKey() const
{
    return m_config.name.toUpper() + QStringLiteral("_CHKCUNTINUE");
}

// The index is both the field's key in m_fields and its kCtlIndexProperty, which is how
// eventFilter finds it again. textChanged also fires for text set from code, so ClearFields and
// DispRec call FieldChange too.
QLineEdit *RecordDialogBase::makeField(int index, int inputType)
{
    auto *field = new QLineEdit(m_body);
    field->setObjectName(QStringLiteral("htField_%1").arg(index));
    field->setProperty(kCtlIndexProperty, index);
    field->setProperty(kInputType, inputType);
    field->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this, [this, index] { FieldChange(index); });
    m_fields.insert(index, field);
    return field;
}

// The height is fixed at 330 twips. The background is set through the palette, so it shows only
// because auto-fill is on.
QLabel *RecordDialogBase::makeCaption(const QString &text, int left, int top, int width, Qt::Alignment align,
                                      QWidget *parent)
{
    auto *label = new QLabel(text, parent ? parent : m_body);
    label->setObjectName(QStringLiteral("pnlLabel"));
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, ColorFromValue(kCaptionDesignColour));
    label->setPalette(pal);
    label->setAlignment(align);
    label->setGeometry(twips::toPixels(left), twips::toPixels(top), twips::toPixels(width), twips::toPixels(330));
    return label;
}

// An index with no field gives 0, the same answer as a text field.
int RecordDialogBase::fieldInputType(int index) const
{
    QLineEdit *field = m_fields.value(index);
    return field ? field->property(kInputType).toInt() : 0;
}

QLineEdit *RecordDialogBase::htField(int index)
{
    return m_fields.value(index);
}

void RecordDialogBase::ensureLoaded()
{
    if (!m_loaded)
        FormLoad();
}

// m_loaded is set before any step, so a nested ensureLoaded does not start a second load. Clearing
// m_readFailed gives a fresh load another try at its reads.
void RecordDialogBase::FormLoad()
{
    m_loaded = true;
    m_readFailed = false;
    ApplyFormStyle(this, true);
    m_mode = 1;
    SetFieldLength();
    ClearFields();
    // Still hidden, so setting the boxes writes nothing back.
    m_chkCun->setChecked(readBox(chkCunKey()));
    m_chkAuto->setChecked(readBox(chkAutoKey()));
    // These undo what mode 2 and SetFormMode did at the last opening: the auto box disabled and
    // the keep-adding box hidden.
    m_chkAuto->setEnabled(true);
    m_chkCun->setVisible(true);
    // With automatic codes the code field is read-only. ClickFocus keeps Tab from stopping in it.
    if (QLineEdit *code = htField(0)) {
        code->setReadOnly(m_chkAuto->isChecked());
        code->setFocusPolicy(m_chkAuto->isChecked() ? Qt::ClickFocus : Qt::StrongFocus);
    }
}

// For example, a field made with inputType 1 becomes "0", and every other field becomes empty.
void RecordDialogBase::ClearFields()
{
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        it.value()->setText(it.value()->property(kInputType).toInt() == 1 ? QStringLiteral("0") : QString());
}

QWidget *RecordDialogBase::firstFieldAfterCode()
{
    return htField(1);
}

// With automatic codes the code field is skipped, and the focus goes to firstFieldAfterCode
// instead.
void RecordDialogBase::focusFirstField()
{
    QWidget *target = m_chkAuto->isChecked() ? firstFieldAfterCode() : htField(0);
    if (target)
        SetFocusEx(target, false);
}

// A null Frm keeps the earlier caller, which m_caller holds through a QPointer, so a destroyed
// caller reads as null. A mode other than 1 or 2 only sets m_mode and hides the keep-adding box.
void RecordDialogBase::SetFormMode(int Mode, QWidget *Frm, int iCode)
{
    ensureLoaded();
    m_mode = Mode;
    m_chkCun->setVisible(false);
    if (Frm)
        m_caller = Frm;
    QLineEdit *code = htField(0);
    if (Mode == 1) {
        setWindowTitle(m_config.caption + QStringLiteral(" - 『신규등록』"));
        if (m_chkAuto->isChecked() && code)
            code->setFocusPolicy(Qt::ClickFocus);
        // The keep-adding box is offered only when the dialog was opened from its own list window.
        // The names are compared in upper case.
        if (m_caller && m_caller->objectName().toUpper() == m_config.listWindow.toUpper())
            m_chkCun->setVisible(true);
    } else if (Mode == 2) {
        setWindowTitle(m_config.caption + QStringLiteral(" - 『수정』"));
        m_chkAuto->setEnabled(false);
        if (code)
            code->setReadOnly(true);
        // g_iCode is set before DispRec runs, so a mode 2 save updates that row, and a picker
        // caller gets that code.
        g_iCode = iCode;
        // Told once: a dialog whose lists could not be read reads no more.
        if (!m_readFailed)
            DispRec(iCode);
    }
}

// exec blocks until done() runs. done() clears m_loaded, so the next ShowModal loads again.
void RecordDialogBase::ShowModal()
{
    ensureLoaded();
    if (m_readFailed) {
        // Empty fields or lists would pass for the record; the next
        // opening loads afresh.
        m_loaded = false;
        return;
    }
    exec();
}

// Only DbError is caught here; any other exception passes on to the caller.
bool RecordDialogBase::readRecord(const std::function<bool()> &read)
{
    try {
        return read();
    } catch (const DbError &e) {
        ShowTrappedError({e.number(), e.description()}, QStringLiteral("DispRec"), QStringLiteral("Form ") + objectName());
        readFailed();
        return false;
    }
}

// Rejecting goes through done(), which clears m_loaded. When the dialog is hidden, ShowModal sees
// the flag and clears m_loaded itself.
void RecordDialogBase::readFailed()
{
    m_readFailed = true;
    if (isVisible())
        reject();
}

// Loading runs before the base shows the dialog, so the style, the cleared fields and the boxes
// are in place at the first paint.
void RecordDialogBase::showEvent(QShowEvent *e)
{
    ensureLoaded();
    QDialog::showEvent(e);
}

// Every way of closing passes through here: accept, reject, Esc and the close button.
void RecordDialogBase::done(int r)
{
    // The next opening loads the dialog afresh.
    m_loaded = false;
    QDialog::done(r);
}

// The steps run in order: required checks, then BeforeSaveRec, then SaveRec, then the callback.
// Any step that fails stops the save, and the dialog stays open.
void RecordDialogBase::btnSave_Click()
{
    ensureLoaded();
    if (m_readFailed)
        return;
    if (!skipsRequiredChecks()) {
        // The code field is checked only when codes are typed by hand. A true answer from
        // CheckRequiredField stops the save.
        if (!m_chkAuto->isChecked() && htField(0) && CheckRequiredField(htField(0), QStringLiteral("관리번호")))
            return;
        for (const RequiredField &req : requiredFields()) {
            if (CheckRequiredField(req.control, req.label))
                return;
        }
    }
    if (!BeforeSaveRec())
        return;
    bool saved = false;
    // A WriteRefused shows its own text and returns at once. It skips the generic failure box that
    // a false SaveRec gets.
    try {
        saved = SaveRec();
    } catch (const DbError &) {
        saved = false; // the database layer has shown its box
    } catch (const WriteRefused &refused) {
        MsgInfo(refused.text());
        return;
    }
    if (!saved) {
        // A lost connection has told itself, once.
        if (!ConnectionLossTold())
            MsgInfo(QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다."));
        return;
    }
    // The caller is called back before the notice appears. Its list row is therefore updated even
    // if the dialog stays open for keep-adding.
    callBack();
    ShowPopupNote(QStringLiteral("자료가 저장되었습니다."), 500, 1, 0xFFFF00);
    // isHidden tests whether SetFormMode hid the box, whether or not the dialog is on screen.
    // Keep-adding needs mode 1, the box offered and the box checked.
    if (m_mode == 1 && !m_chkCun->isHidden() && m_chkCun->isChecked()) {
        ClearFields();
        focusFirstField();
        return;
    }
    accept();
}

// The callback goes to the first configured caller whose name matches, in upper case. The method
// named by config().callback is invoked directly with the mode as an int. A caller not in the list
// gets nothing.
void RecordDialogBase::callBack()
{
    if (!m_caller)
        return;
    const QString callerName = m_caller->objectName().toUpper();
    for (const RecordDialogCaller &known : m_config.callers) {
        if (known.name.toUpper() != callerName)
            continue;
        QMetaObject::invokeMethod(m_caller.data(), m_config.callback.constData(), Qt::DirectConnection,
                                  Q_ARG(int, m_mode));
        if (known.setsSearchResult) {
            // A picker gets the name field's text, or an empty string when there is no such field,
            // together with g_iCode.
            QLineEdit *name = htField(m_config.nameField);
            g_sSelName = name ? name->text() : QString();
            g_iSelCode = g_iCode;
        }
        return;
    }
}

void RecordDialogBase::chkAuto_Click()
{
    // Setting the box while loading (hidden) is no user's change.
    if (!isVisible())
        return;
    // The choice is written at once, so the next opening of this dialog starts the same way.
    writeBox(chkAutoKey(), m_chkAuto->isChecked());
    QLineEdit *code = htField(0);
    if (!code)
        return;
    // The code field is cleared on every switch. When codes become automatic, the field becomes
    // read-only and the focus moves on; when they become manual, it becomes editable and Tab can
    // reach it.
    code->clear();
    if (m_chkAuto->isChecked()) {
        code->setReadOnly(true);
        if (QWidget *next = firstFieldAfterCode())
            SetFocusEx(next, false);
    } else {
        code->setReadOnly(false);
        code->setFocusPolicy(Qt::StrongFocus);
        SetFocusEx(code, false);
    }
}

void RecordDialogBase::chkCun_Click()
{
    if (isVisible())
        writeBox(chkCunKey(), m_chkCun->isChecked());
}

// Completion is offered only for an editable code shorter than g_iCodeLen. For example, with
// g_iCodeLen 5 and "12" typed, the question names 5 digits. A yes replaces the text with
// GetNextCode's answer for the table's mcode column.
void RecordDialogBase::completeCode()
{
    QLineEdit *code = htField(0);
    if (!code || code->isReadOnly())
        return;
    const QString typed = code->text();
    if (typed.isEmpty() || typed.size() >= g_iCodeLen)
        return;
    if (MsgQuestion(QStringLiteral("코드는 ") + QString::number(g_iCodeLen)
                        + QStringLiteral("자리를 사용하길 권장합니다. 나머지를 자동으로 채울까요?"),
                    QString(), true)
        != vbYes)
        return;
    try {
        code->setText(GetNextCode(m_config.table, QStringLiteral("mcode"), g_iCodeLen, typed));
    } catch (const DbError &) {
        // The box has been shown; the typed text stays.
    }
}

// These are the default hooks. No key is swallowed, and leaving or changing a field does nothing.
bool RecordDialogBase::FieldKeyPress(int, QKeyEvent *)
{
    return false;
}

void RecordDialogBase::FieldValidate(int) {}

void RecordDialogBase::FieldChange(int) {}

bool RecordDialogBase::eventFilter(QObject *watched, QEvent *e)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    // Only this dialog's own fields get the field handling. Any other watched object goes straight
    // to the base filter.
    if (!field || !m_fields.values().contains(field))
        return QDialog::eventFilter(watched, e);
    const int index = field->property(kCtlIndexProperty).toInt();
    switch (e->type()) {
    case QEvent::FocusIn:
        // Every field asks for Hangul input mode when it takes the focus.
        SetHanMode(true, this);
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(e);
        // In the code field, a-z typed without Ctrl or Alt is sent again as the upper-case letter,
        // and the original is swallowed. The new event passes this filter again, but its text is
        // no longer a-z, so it reaches FieldKeyPress and the field only once.
        if (index == 0 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && key->text().size() == 1
            && key->text().at(0) >= QLatin1Char('a') && key->text().at(0) <= QLatin1Char('z')) {
            QKeyEvent upper(QEvent::KeyPress, key->key(), key->modifiers(), key->text().toUpper(),
                            key->isAutoRepeat(), key->count());
            QApplication::sendEvent(field, &upper);
            return true;
        }
        if (FieldKeyPress(index, key))
            return true;
        break;
    }
    case QEvent::FocusOut: {
        // Leaving for another control of this dialog validates the field;
        // btnClose, another window (a message box) or the closing do not.
        QWidget *next = QApplication::focusWidget();
        if (!isVisible() || !next || next == m_btnClose || next == field || !(next == this || isAncestorOf(next)))
            break;
        // Completion runs before the subclass's validation, so FieldValidate sees the completed
        // code.
        if (index == 0)
            completeCode();
        FieldValidate(index);
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, e);
}

bool RecordDialogBase::previewKey(QKeyEvent *e)
{
    // Any Shift, Ctrl or Alt lets the key through untouched.
    if (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (e->key() == Qt::Key_Escape) {
        // Esc closes the dialog through reject, and so through done().
        reject();
        return true;
    }
    if (e->key() == Qt::Key_F2) {
        // The field being left validates first, as on a click of btnSave.
        SetFocusEx(m_btnSave, false);
        // Returning true keeps F2 from reaching the focused control.
        btnSave_Click();
        return true;
    }
    return false;
}
