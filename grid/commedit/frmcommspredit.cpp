/*
 * A fixed-size dialog for editing a code/name table in a grid. Each row shows a name beside a
 * hidden code column, and a last empty row takes new names. SetFormMode picks the table, and the
 * first show or activation loads it through CommCodeTable. Finishing a cell edit renames the row,
 * or inserts it when it has no code yet. On any failure the cell goes back to its old text. F4,
 * F5, F7 and F8 work anywhere in the window through an application-wide event filter. The lock
 * box, stored in the settings, asks for confirmation before each edit.
 */
#include "grid/commedit/frmcommspredit.h"

#include "database/dberror.h"
#include "database/guardeddelete.h"
#include "database/moddbmscomn.h"
#include "database/modmysqlfunc.h"
#include "grid/export/modexcel_sp.h"
#include "grid/print/cfppreview.h"
#include "grid/spreadhelpers.h"
#include "platform/settingsstore.h"
#include "controls/spread/spreadgrid.h"
#include "common/appstate.h"
#include "common/ui/formstyle.h"
#include "common/msgbox.h"
#include "common/popupnote.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Settings key for the lock box; it is read in the constructor and written on each click.
const QString kLockKey = QStringLiteral("CommEdit_Lock");
const QString kCannotDelete = QStringLiteral("자료를 삭제 할 수 없습니다.\r\n\r\n"
                                             "이미 삭제되었거나, 삭제할 수 없는 경우가 발생했습니다.");

QPushButton *makeButton(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    // Keeps Enter from pressing a button while the grid has focus.
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmCommSprEdit::frmCommSprEdit(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCommSprEdit"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);

    m_pnlTop = new QFrame(this);
    m_pnlTop->setObjectName(QStringLiteral("pnlTop"));
    m_pnlTop->setFrameShape(QFrame::StyledPanel);
    m_chkEditLock = new QCheckBox(QStringLiteral("잠금"), m_pnlTop);
    m_chkEditLock->setObjectName(QStringLiteral("chkEditLock"));
    m_chkEditLock->setToolTip(QStringLiteral("잠글경우 수정할때 마다 물어보게 되어 실수로 인한 수정을 막아줍니다."));
    m_btnRecDel = makeButton(QStringLiteral("삭제 F4  "), m_pnlTop);
    m_btnPrint = makeButton(QStringLiteral("인쇄 F7  "), m_pnlTop);
    m_btnExcel = makeButton(QStringLiteral("엑셀 F8  "), m_pnlTop);
    m_btnClose = makeButton(QStringLiteral("닫기 &C   "), m_pnlTop);
    auto *top = new QHBoxLayout(m_pnlTop);
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(m_chkEditLock);
    top->addStretch();
    for (QPushButton *b : {m_btnRecDel, m_btnPrint, m_btnExcel, m_btnClose})
        top->addWidget(b);

    m_pnlList = new QFrame(this);
    m_pnlList->setObjectName(QStringLiteral("pnlList"));
    m_spList = new spread::SpreadGrid(m_pnlList);
    m_spList->setObjectName(QStringLiteral("spList"));
    auto *list = new QVBoxLayout(m_pnlList);
    list->setContentsMargins(4, 4, 4, 4);
    list->addWidget(m_spList);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_pnlTop);
    outer->addWidget(m_pnlList, 1);
    // A fixed border: the window keeps the size it opens with, which is
    // above the smallest that shows the buttons and a few rows.
    setFixedSize(420, 520);

    connect(m_btnRecDel, &QPushButton::clicked, this, &frmCommSprEdit::btnRecDel_Click);
    connect(m_btnPrint, &QPushButton::clicked, this, &frmCommSprEdit::btnPrint_Click);
    connect(m_btnExcel, &QPushButton::clicked, this, &frmCommSprEdit::btnExcel_Click);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(m_chkEditLock, &QCheckBox::clicked, this, &frmCommSprEdit::chkEditLock_Click);
    connect(m_spList, &spread::SpreadGrid::editMode, this, &frmCommSprEdit::spList_EditMode);

    // Form load.
    ApplyFormStyle(this, true);
    InitGrid();
    // No table until SetFormMode, so a load before then lists nothing and only adds the entry row.
    m_table.clear();
    // Stored as "1" or "0"; any other value leaves the box unchecked.
    m_chkEditLock->setChecked(platform::settings::get(g_sAppTitle, QStringLiteral("Config"), kLockKey,
                                                      QStringLiteral("0"))
                              == QStringLiteral("1"));

    // The window sees its keys before the grid and the buttons do.
    qApp->installEventFilter(this);
}

frmCommSprEdit::~frmCommSprEdit()
{
    qApp->removeEventFilter(this);
}

void frmCommSprEdit::InitGrid()
{
    CommonSpreadDesign(m_spList, false, true, true, true, true);
    spread::SpreadModel *m = m_spList->sheet();
    m->setMaxCols(2);
    m->setText(1, 0, QStringLiteral("명칭"));
    m->setText(2, 0, QStringLiteral("코드"));
    m->setColWidth(1, 36);
    m->setColHidden(2, true);
}

void frmCommSprEdit::SetFormMode(const QString &sTitle, const QString &sTblName, const QString &sFld_Code,
                                 const QString &sFld_Name, const QString &sFilter)
{
    setWindowTitle(sTitle);
    if (!m_table.setTable(sTblName, sFld_Code, sFld_Name, sFilter)) {
        // Only a fault of the calling code gets here: no table, no SQL.
        m_table.clear();
        // Reported with the runtime error number 5 and its text; the window stays open with no
        // table.
        ShowTrappedError({5, QStringLiteral("Invalid procedure call or argument")}, QStringLiteral("SetFormMode"),
                         QStringLiteral("Form frmCommSprEdit"));
    }
}

bool frmCommSprEdit::event(QEvent *e)
{
    // Loads only while the grid is empty and no read has just failed. After a load the entry row
    // keeps maxRows above 0, so later activations skip it, and a failed read is retried only by
    // F5. m_listUnread is already true while a read is running, so an activation raised during it
    // does not start a second one.
    if ((e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) && m_spList->sheet()->maxRows() == 0
        && !m_listUnread)
        QueryList();
    return QDialog::event(e);
}

bool frmCommSprEdit::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    // Keys bound for other windows pass through untouched.
    if (w->window() != this)
        return false;
    auto *key = static_cast<QKeyEvent *>(e);
    // Keys pressed with Ctrl, Alt or Shift go on to their target.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_F4:
        btnRecDel_Click();
        return true;
    case Qt::Key_F5:
        QueryList();
        return true;
    case Qt::Key_F7:
        btnPrint_Click();
        return true;
    case Qt::Key_F8:
        btnExcel_Click();
        return true;
    default:
        return false;
    }
}

void frmCommSprEdit::keyPressEvent(QKeyEvent *e)
{
    // Esc belongs to the grid's cell editor; only the close button and the
    // close box close the window.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier)
        return;
    QDialog::keyPressEvent(e);
}

void frmCommSprEdit::QueryList()
{
    setCursor(Qt::WaitCursor);
    spread::SpreadModel *m = m_spList->sheet();
    // Remembered before the rows are cleared, so the cursor can return to the same row.
    const int remembered = m_spList->activeRow();
    // Closes any open cell editor before its row is removed.
    m_spList->setEditMode(false);
    m->setMaxRows(0);

    QList<CommCodeTable::Row> rows;
    bool read = false;
    m_listUnread = true;
    try {
        read = m_table.list(&rows);
    } catch (const DbError &) {
        rows.clear();
    }
    // An unset table counts as read, so it still gets an entry row.
    m_listUnread = !read && m_table.isSet();
    if (m_listUnread) {
        // The layer has told the user. Without the names a typed one would
        // pass for new: no entry row until a read goes through (F5).
        unsetCursor();
        return;
    }
    if (!rows.isEmpty()) {
        std::vector<QStringList> texts;
        texts.reserve(rows.size());
        for (const CommCodeTable::Row &r : rows)
            texts.push_back({r.name, QString::number(r.code)});
        m->setRows(1, std::move(texts));
        // A remembered row past the new end falls back to row 1.
        if (remembered > 0 && remembered <= m->maxRows())
            m_spList->setActiveCell(1, remembered);
        else
            m_spList->setActiveCell(1, 1);
    } else if (isVisible()) {
        // Only when visible, so a load during show does not pop a note over a hidden window.
        ShowPopupNote(QStringLiteral("검색된 결과가 없습니다."), 500);
    }
    // Always one empty row at the end for typing a new name.
    AddNewRow();
    unsetCursor();
}

void frmCommSprEdit::AddNewRow()
{
    spread::SpreadModel *m = m_spList->sheet();
    m->setMaxRows(m->maxRows() + 1);
}

void frmCommSprEdit::spList_EditMode(int col, int row, int mode, bool changeMade)
{
    // Mode 1 opens a cell editor; its text is kept so a refused change can be undone.
    if (mode == 1) {
        m_sPrevText = m_spList->sheet()->text(col, row);
        return;
    }
    // Only name edits that changed something are written; the code column is never edited.
    if (!changeMade || col != 1)
        return;
    if (m_chkEditLock->isChecked() && !ReallyEdit(m_spList, m_sPrevText, col, row, true))
        return;

    spread::SpreadModel *m = m_spList->sheet();
    bool done = false;
    try {
        const QString name = GetSpreadText(m_spList, 1, row);
        const int code = GetSpreadText(m_spList, 2, row).toInt();
        // A row with a code is renamed; the entry row has none and is inserted.
        if (code != 0) {
            done = m_table.rename(code, name, g_iOfficeCode);
        } else {
            const int newCode = m_table.insert(name, g_iOfficeCode);
            if (newCode > 0) {
                // The new code goes into the hidden column, so the row renames from now on, and a
                // fresh entry row follows.
                m->setText(2, row, QString::number(newCode));
                AddNewRow();
                done = true;
            }
        }
    } catch (const DbError &err) {
        ShowTrappedError({err.number(), err.description()}, QStringLiteral("spList_EditMode"),
                         QStringLiteral("Form frmInvnBase_spr"));
    } catch (const WriteRefused &refused) {
        MsgInfo(refused.text());
    }
    // Every refused, failed or empty write puts the old name back.
    if (!done)
        m->setText(col, row, m_sPrevText);
    m_spList->setFocus();
}

void frmCommSprEdit::btnRecDel_Click()
{
    m_spList->setEditMode(false);
    // Code 0 means the entry row or no selection.
    const int code = GetSpreadText(m_spList, 2, kActiveCell).toInt();
    if (code == 0) {
        MsgInfo(QStringLiteral("먼저 그리드에서 삭제할 자료를 선택하세요."));
        return;
    }
    const spread::OperationMode before = m_spList->operationMode();
    // The grid is switched to single selection while the question is open.
    m_spList->setOperationMode(spread::OperationMode::SingleSelect);
    const int answer = MsgQuestion(QStringLiteral("선택된 자료를 정말로 삭제 하시겠습니까?"), QString(), true);
    m_spList->setOperationMode(before == spread::OperationMode::SingleSelect ? spread::OperationMode::Normal : before);
    if (answer != vbYes)
        return;
    // The grid row goes only after the table row is gone.
    if (DeleteRecord(code)) {
        // The cursor moves as rows go; a cell editor opened on the way would
        // sit on a row about to go. Editing resumes once the rows are settled.
        const bool permanent = m_spList->editModePermanent();
        m_spList->setEditMode(false);
        m_spList->setEditModePermanent(false);
        // DeleteSpreadRow takes the row by reference.
        int row = kActiveCell;
        DeleteSpreadRow(m_spList, row, true, true);
        AddNewRow();
        // The saved editing state is restored once the rows are settled.
        m_spList->setEditModePermanent(permanent);
        if (permanent)
            m_spList->setEditMode(true);
    }
    m_spList->setFocus();
}

bool frmCommSprEdit::DeleteRecord(int code)
{
    // Counted and deleted in one scope with the row locked; every box
    // below comes after it has ended.
    DeleteOutcome outcome = DeleteOutcome::NotDeleted;
    try {
        outcome = m_table.remove(code);
    } catch (const DbError &err) {
        // A lost connection has told itself; the delete stopped at its count.
        if (!ConnectionLossTold())
            MsgError(kCannotDelete, err.number(), err.description());
        return false;
    }
    switch (outcome) {
    // The only outcome that lets the caller remove the grid row.
    case DeleteOutcome::Deleted:
        return true;
    case DeleteOutcome::InUse:
        MsgInfo(DataInUseText(CommCodeTable::UsePlace()));
        break;
    case DeleteOutcome::LockConflict:
        MsgWarning(DeleteConflictText());
        break;
    // Both lost-answer outcomes share one message, chosen by the outcome.
    case DeleteOutcome::AnswerLostNotKept:
    case DeleteOutcome::AnswerLostUnknown:
        MsgInfo(DeleteAnswerLostText(outcome));
        break;
    case DeleteOutcome::NotDeleted:
        MsgWarning(kCannotDelete);
        break;
    }
    return false;
}

void frmCommSprEdit::btnPrint_Click()
{
    m_spList->setEditMode(false);
    // Its own margins and a printed footer, unlike the list windows.
    if (g_oSpreadPreview)
        g_oSpreadPreview->SpreadPreview(m_spList, objectName(), windowTitle(), g_sPrintHeadLeft, QString(), 1, 0.8, 0.1,
                                        0.5, 0.5, true, 1, QString());
}

void frmCommSprEdit::btnExcel_Click()
{
    m_spList->setEditMode(false);
    ExportToExcelFile(m_spList, QStringLiteral("Sheet1"), true, false, false, true, true);
}

void frmCommSprEdit::chkEditLock_Click()
{
    // Ignores clicks before the window shows, so setting the box at load does not write the
    // setting.
    if (!isVisible())
        return;
    platform::settings::set(g_sAppTitle, QStringLiteral("Config"), kLockKey,
                            m_chkEditLock->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}
