/*
 * This is the shared base of the record list windows. The constructor builds the search bar and
 * the locked grid and wires up the buttons, grid events and keys. The first show runs FormLoad,
 * which makes the subclass's dialog, designs the grid, fills the search combo and runs the first
 * query. Adding and editing open that dialog with the active row's code, and the dialog calls back
 * into SyncUpdateRow to write the saved row. Deleting checks references, the system record and a
 * confirmation, then acts on DeleteRecord's outcome.
 */
#include "shell/ui/recordlistbase.h"

#include "common/appstate.h"
#include "common/msgbox.h"
#include "common/spreadpreviewref.h"
#include "common/ui/controlhelpers.h"
#include "common/ui/formctrl.h"
#include "common/ui/formlayout.h"
#include "common/ui/formstyle.h"
#include "common/ui/systemhelpers.h"
#include "controls/spread/spreadgrid.h"
#include "database/dberror.h"
#include "grid/export/modexcel_sp.h"
#include "grid/formini.h"
#include "grid/print/cfppreview.h"
#include "grid/spreadhelpers.h"
#include "grid/spreadmenu.h"
#include "shell/ui/keypreview.h"
#include "shell/ui/recorddialogbase.h"
#include "shell/ui/recordgrid.h"
#include "shell/ui/workwindowframe.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

RecordListBase::RecordListBase(const QString &name, const QString &caption, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    resize(twips::toPixels(15180), twips::toPixels(8790));

    // The bar's controls are placed in twips. The -4 pixels align the label with the combo beside
    // it.
    m_pnlTop0 = MakeWorkWindowBar(this, 0, 0, 480);
    m_lblField = new QLabel(QStringLiteral("검색(F3) :"), m_pnlTop0);
    m_lblField->setObjectName(QStringLiteral("lblField"));
    m_lblField->setProperty(kCtlIndexProperty, 1);
    m_lblField->move(twips::toPixels(135), twips::toPixels(180) - 4);
    m_cmbSearch = new QComboBox(m_pnlTop0);
    m_cmbSearch->setObjectName(QStringLiteral("cmbSearch"));
    m_cmbSearch->setProperty(kCtlIndexProperty, 0);
    m_cmbSearch->setGeometry(twips::toPixels(1035), twips::toPixels(90), twips::toPixels(1680), twips::toPixels(315));
    m_htField = new QLineEdit(m_pnlTop0);
    m_htField->setObjectName(QStringLiteral("htField"));
    m_htField->setProperty(kCtlIndexProperty, 0);
    m_htField->setGeometry(twips::toPixels(2745), twips::toPixels(90), twips::toPixels(1995), twips::toPixels(330));
    m_htField->installEventFilter(this);
    // All seven buttons start at left 0; Form_Resize puts them in their slots.
    m_btnQuery = MakeSearchBarButton("btnQuery", QStringLiteral("조회 F5  "), m_pnlTop0, 0);
    m_btnRecAdd = MakeSearchBarButton("btnRecAdd", QStringLiteral("추가 F2  "), m_pnlTop0, 0);
    m_btnRecEdit = MakeSearchBarButton("btnRecEdit", QStringLiteral("수정 &E   "), m_pnlTop0, 0);
    m_btnRecDel = MakeSearchBarButton("btnRecDel", QStringLiteral("삭제 F4  "), m_pnlTop0, 0);
    m_btnRecDel->setStyleSheet(QStringLiteral("color: red;"));
    m_btnPrint = MakeSearchBarButton("btnPrint", QStringLiteral("인쇄 F7  "), m_pnlTop0, 0);
    m_btnExcel = MakeSearchBarButton("btnExcel", QStringLiteral("엑셀 F8  "), m_pnlTop0, 0);
    m_btnClose = MakeSearchBarButton("btnClose", QStringLiteral("닫기 &C   "), m_pnlTop0, 0);

    m_pnlTop2 = MakeWorkWindowBar(this, 2, 495, 8295);
    m_spList = new spread::SpreadGrid(m_pnlTop2);
    m_spList->setObjectName(QStringLiteral("spList"));
    m_spList->setGeometry(3, 3, twips::toPixels(15075), twips::toPixels(8190));

    connect(m_btnQuery, &QPushButton::clicked, this, &RecordListBase::QueryList);
    connect(m_btnRecAdd, &QPushButton::clicked, this, &RecordListBase::RecAdd);
    connect(m_btnRecEdit, &QPushButton::clicked, this, &RecordListBase::RecEdit);
    connect(m_btnRecDel, &QPushButton::clicked, this, [this] {
        RecDelete();
        SetFocusEx(m_spList, false);
    });
    connect(m_btnPrint, &QPushButton::clicked, this, &RecordListBase::btnPrint_Click);
    connect(m_btnExcel, &QPushButton::clicked, this, &RecordListBase::btnExcel_Click);
    connect(m_btnClose, &QPushButton::clicked, this, &QWidget::close);
    // Every column in the changed range has its width saved, one call per column.
    connect(m_spList, &spread::SpreadGrid::colWidthChange, this, [this](int col1, int col2) {
        for (int c = col1; c <= col2; ++c)
            SaveSpreadColWidth(this, m_spList, c, QString(), -1);
    });
    ConnectGridPopupMenu(this, m_spList);
    // Anywhere on the grid, the header row included: the active row's record.
    connect(m_spList, &spread::SpreadGrid::dblClick, this, [this](int, int) { RecEdit(); });
    connect(m_spList, &spread::SpreadGrid::keyDown, this, &RecordListBase::spList_KeyDown);

    new KeyPreview(this, [this](QKeyEvent *e) { return previewKey(e); });
}

RecordListBase::~RecordListBase() = default;

// The base's showEvent runs first, and the load happens on the first show only. m_loaded is never
// cleared in this file.
void RecordListBase::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_loaded)
        FormLoad();
}

void RecordListBase::FormLoad()
{
    m_loaded = true;
    // m_loading keeps the first QueryList from showing the empty-result notice.
    m_loading = true;
    m_frame.place();
    m_dialog = CreateDialog();
    // The dialog is made a child of this window, and its own window flags are passed back, so it
    // stays a separate dialog window.
    if (m_dialog)
        m_dialog->setParent(this, m_dialog->windowFlags());
    ApplyFormStyle(this, true);
    InitListGrid();
    InitSearchCombo();
    // The saved layout is loaded after the grid and combo are built. The first query runs after
    // that.
    m_frame.loadLayout();
    QueryList();
    m_loading = false;
}

void RecordListBase::InitListGrid()
{
    DesignRecordGrid(m_spList, [this](spread::SpreadModel *sheet) { DesignListColumns(sheet); }, CodeCol());
}

void RecordListBase::InitSearchCombo()
{
    m_cmbSearch->clear();
    m_cmbSearch->addItems(SearchItems());
    m_cmbSearch->setCurrentIndex(0);
    m_htField->clear();
}

int RecordListBase::GetSelCode(int lRow) const
{
    return RecordCodeAt(m_spList, CodeCol(), lRow);
}

void RecordListBase::QueryList()
{
    // The notice for an empty result shows only when the window is on screen and not loading. A
    // query from the button or F5 can show it; the first load cannot.
    FillRecordGrid(
        this, m_spList, [this] { return QueryRows(m_cmbSearch->currentText(), m_htField->text()); },
        isVisible() && !m_loading);
}

void RecordListBase::RecAdd()
{
    // A window may withhold adding (the store list for a store login).
    if (!m_btnRecAdd->isEnabled() || !m_dialog)
        return;
    m_dialog->SetFormMode(1, this, 0);
    m_dialog->ShowModal();
}

void RecordListBase::RecEdit()
{
    // The gate is whether the edit button can take focus, not only whether it is enabled. It
    // covers Return and double-clicks on the grid as well.
    if (!CanFocus(m_btnRecEdit) || !m_dialog)
        return;
    const int code = GetSelCode(kActiveCell);
    // A code of 0 means the grid has no rows or the active row's key cell is empty.
    if (code == 0) {
        MsgInfo(QStringLiteral("먼저 그리드에서 수정할 자료를 선택하세요."));
    } else {
        m_dialog->SetFormMode(2, this, code);
        m_dialog->ShowModal();
    }
    SetFocusEx(m_spList, false);
}

// This is the row-writing step the dialog's callback uses after a save. Mode 1 appends a row; any
// other mode rewrites the active row.
int RecordListBase::SyncUpdateRow(int eUpdateMode, const std::vector<std::pair<int, QString>> &cells)
{
    return WriteRecordRow(m_spList, eUpdateMode, cells);
}

// The order matters: a selection is needed, then the reference count, then the system record
// check, then the confirmation. After that, DeleteRecord counts again under the row's lock.
void RecordListBase::RecDelete()
{
    if (!m_btnRecDel->isEnabled())
        return;
    const QString where = QStringLiteral("Form ") + objectName();
    const int code = GetSelCode(kActiveCell);
    if (code == 0) {
        MsgInfo(QStringLiteral("먼저 그리드에서 삭제할 자료를 선택하세요."));
        SetFocusEx(m_spList, false);
        return;
    }
    int references = 0;
    try {
        references = ReferenceCount(code);
    } catch (const DbError &err) {
        // A count that cannot be made must not pass for no reference.
        ShowTrappedError({err.number(), err.description()}, QStringLiteral("RecDelete"), where);
        return;
    }
    if (references > 0) {
        MsgInfo(QStringLiteral("해당자료가 다른곳에 사용되고 있어 삭제할 수 없습니다."));
        return;
    }
    // Code 1 is refused only after the reference count, so a referenced code 1 gets the in-use
    // message instead.
    if (code == 1) {
        MsgInfo(QStringLiteral("시스템의 기본자료이므로 삭제할 수 없습니다.\r\n현재자료를 수정후 사용하세요."));
        return;
    }
    if (MsgQuestion(QStringLiteral("선택된 자료를 정말로 삭제 하시겠습니까?"), QStringLiteral("삭제"), true) != vbYes) {
        SetFocusEx(m_spList, false);
        return;
    }
    // Another workstation may have used the record while the question was
    // open: the delete counts again under the row's lock. Its scope has
    // ended before any box below.
    DeleteOutcome outcome = DeleteOutcome::NotDeleted;
    try {
        // A DbError here leaves outcome as NotDeleted. The trapped-error box is then followed by
        // the not-deleted warning below.
        outcome = DeleteRecord(code);
    } catch (const DbError &err) {
        ShowTrappedError({err.number(), err.description()}, QStringLiteral("RecDelete"), where);
    }
    switch (outcome) {
    case DeleteOutcome::Deleted:
        // Only the Deleted outcome removes the active row from the grid; every other outcome
        // leaves the grid's rows unchanged.
        DeleteSpreadRow(m_spList, int(kActiveCell), true, true);
        break;
    case DeleteOutcome::InUse:
        MsgInfo(QStringLiteral("해당자료가 다른곳에 사용되고 있어 삭제할 수 없습니다."));
        break;
    case DeleteOutcome::LockConflict:
        MsgWarning(DeleteConflictText());
        break;
    case DeleteOutcome::AnswerLostNotKept:
    case DeleteOutcome::AnswerLostUnknown:
        MsgInfo(DeleteAnswerLostText(outcome));
        break;
    case DeleteOutcome::NotDeleted:
        MsgWarning(QStringLiteral("코드[") + QString::number(code) + QStringLiteral("]에 해당하는 자료를 삭제할 수 없습니다."));
        break;
    }
    m_spList->refresh();
    SetFocusEx(m_spList, false);
}

void RecordListBase::btnPrint_Click()
{
    // Printing does nothing when no preview object has been set.
    if (g_oSpreadPreview)
        g_oSpreadPreview->SpreadPreview(m_spList, objectName(), windowTitle(), g_sPrintHeadLeft, QString(),
                                        PrintOrientation(), 0.3, 0.2, 0.5, 0.5, false, 1, QString());
}

void RecordListBase::btnExcel_Click()
{
    ExportToExcelFile(m_spList, QStringLiteral("Sheet1"), true, false, false, true, true);
}

void RecordListBase::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void RecordListBase::Form_Resize()
{
    // Nothing is moved while the window is under its minimum size.
    if (!CheckFormMinSize(this, -1, -1))
        return;
    const double width = ScaleWidth(this);
    FitPanelWidth(m_pnlTop0, width);
    short slot = 1;
    // The slots are numbered from close (1) to query (7), in the reverse of the order the buttons
    // were built.
    for (QPushButton *b : {m_btnClose, m_btnExcel, m_btnPrint, m_btnRecDel, m_btnRecEdit, m_btnRecAdd, m_btnQuery})
        PlaceRightButton(b, width, slot++, 0);
    // The grid panel is widened to the window, and its height is fitted to the window's height
    // with the grid inside it.
    FitPanelWidth(m_pnlTop2, width, m_spList);
    FitControlHeight(m_pnlTop2, ScaleHeight(this), m_spList);
}

void RecordListBase::closeEvent(QCloseEvent *e)
{
    // The layout is saved only when it changed, before the base closes the window.
    m_frame.saveIfChanged();
    QWidget::closeEvent(e);
}

bool RecordListBase::eventFilter(QObject *watched, QEvent *e)
{
    // The search box asks for Hangul input mode when it takes the focus. The event still goes on
    // to the base filter.
    if (watched == m_htField && e->type() == QEvent::FocusIn)
        SetHanMode(true, this);
    return QWidget::eventFilter(watched, e);
}

void RecordListBase::spList_KeyDown(spread::SpreadKeyEvent *event)
{
    // Return (key code 13) without Shift opens the active row for editing. Zeroing keyCode stops
    // the grid from acting on the key too.
    if (event->keyCode == 13 && event->shift == 0) {
        event->keyCode = 0;
        RecEdit();
        return;
    }
    // Every other key goes to the shared grid key handling.
    SpreadKeyDown(m_spList, event->keyCode, event->shift);
}

bool RecordListBase::previewKey(QKeyEvent *e)
{
    switch (PlainFunctionKey(e)) {
    case Qt::Key_F2:
        RecAdd();
        break;
    case Qt::Key_F4:
        // The grid gets the focus after a delete, even on the paths where RecDelete returns
        // without setting it.
        RecDelete();
        SetFocusEx(m_spList, false);
        break;
    case Qt::Key_F5:
        QueryList();
        break;
    case Qt::Key_F7:
        btnPrint_Click();
        break;
    case Qt::Key_F8:
        btnExcel_Click();
        break;
    default:
        break;
    }
    // The window only looks at the key; the control still gets it.
    return false;
}
