/*
 * Builds a fixed-size pick dialog: a top panel with the search box and five buttons over a list
 * panel holding the record grid. The grid and style are set up once, by ensureLoaded, on the first
 * show, ShowModal, Refresh_sheet or spList() call, whichever comes first. A search fills the grid
 * through the subclass's QueryRows, and picking a row writes the selected name, key and row to the
 * shared selection and accepts the dialog. Add and edit run the record dialog, which the picker
 * makes the first time one is needed.
 */
#include "shell/ui/recordpickerbase.h"

#include "common/msgbox.h"
#include "common/popupnote.h"
#include "common/ui/controlhelpers.h"
#include "common/ui/formlayout.h"
#include "common/ui/formstyle.h"
#include "controls/spread/spreadgrid.h"
#include "controls/spread/spreadmodel.h"
#include "database/modmysqlfunc.h"
#include "grid/spreadhelpers.h"
#include "shell/ui/keypreview.h"
#include "shell/ui/recorddialogbase.h"
#include "shell/ui/recordgrid.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Right-aligned in the top panel, slot 1 the right-most.
double topButtonLeft(int slot)
{
    // The right edge passed in is the dialog's own width (10230 - 120 twips, as in setFixedSize),
    // so the buttons line up against the dialog's right side.
    return RightButtonLeft(10230 - 120, static_cast<short>(slot), 0);
}

} // namespace

RecordPickerBase::RecordPickerBase(const QString &name, const QString &caption, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(name);
    setWindowTitle(caption);
    setFixedSize(twips::toPixels(10230 - 120), twips::toPixels(7080 - 480));

    m_pnlTop = new QFrame(this);
    m_pnlTop->setObjectName(QStringLiteral("pnlTop"));
    m_pnlTop->setFrameShape(QFrame::StyledPanel);
    m_pnlTop->setGeometry(0, 0, width(), twips::toPixels(480));
    m_lblSearch = new QLabel(QStringLiteral("검색(F3) :"), m_pnlTop);
    m_lblSearch->move(twips::toPixels(90), twips::toPixels(180) - 4);
    m_txtinput = new QLineEdit(m_pnlTop);
    m_txtinput->setObjectName(QStringLiteral("txtinput"));
    m_txtinput->setGeometry(twips::toPixels(990), twips::toPixels(90), twips::toPixels(2100), twips::toPixels(330));
    m_btnQuery = MakeSearchBarButton("btnQuery", QStringLiteral("조회 F5  "), m_pnlTop, topButtonLeft(5));
    m_btnSel = MakeSearchBarButton("btnSel", QStringLiteral("선택 &S   "), m_pnlTop, topButtonLeft(4));
    m_btnRecAdd = MakeSearchBarButton("btnRecAdd", QStringLiteral("추가 F2  "), m_pnlTop, topButtonLeft(3));
    m_btnRecEdit = MakeSearchBarButton("btnRecEdit", QStringLiteral("수정 &E   "), m_pnlTop, topButtonLeft(2));
    m_btnClose = MakeSearchBarButton("btnClose", QStringLiteral("닫기 &C   "), m_pnlTop, topButtonLeft(1));

    m_pnlList = new QFrame(this);
    m_pnlList->setObjectName(QStringLiteral("pnlList"));
    // The list panel starts at 495 twips, 15 twips below the 480-twip top panel, and takes the
    // rest of the fixed height.
    m_pnlList->setGeometry(0, twips::toPixels(495), width(), height() - twips::toPixels(495));
    m_spList = new spread::SpreadGrid(m_pnlList);
    m_spList->setObjectName(QStringLiteral("spList"));
    // A 2-pixel inset on every side keeps the grid inside the panel's edge.
    m_spList->setGeometry(2, 2, m_pnlList->width() - 4, m_pnlList->height() - 4);

    connect(m_btnQuery, &QPushButton::clicked, this, &RecordPickerBase::btnQuery_Click);
    connect(m_btnSel, &QPushButton::clicked, this, &RecordPickerBase::btnSel_Click);
    connect(m_btnRecAdd, &QPushButton::clicked, this, &RecordPickerBase::btnRecAdd_Click);
    connect(m_btnRecEdit, &QPushButton::clicked, this, &RecordPickerBase::btnRecEdit_Click);
    // Closing leaves the search result as it is.
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Only data rows pick; a row below 1 (the header or no row) is ignored.
    connect(m_spList, &spread::SpreadGrid::dblClick, this, [this](int, int row) {
        if (row >= 1)
            SelectRow(row);
    });
    ConnectGridPopupMenu(this, m_spList);
    connect(m_spList, &spread::SpreadGrid::keyDown, this, &RecordPickerBase::spList_KeyDown);

    // Function keys are seen here before the focused child gets them, so F2 and F5 work from the
    // search box as well as from the grid.
    new KeyPreview(this, [this](QKeyEvent *e) { return previewKey(e); });
}

RecordPickerBase::~RecordPickerBase() = default;

void RecordPickerBase::ensureLoaded()
{
    if (!m_loaded)
        FormLoad();
}

void RecordPickerBase::FormLoad()
{
    // The flag is set before the load steps, so an ensureLoaded reached from inside them does not
    // start the load a second time.
    m_loaded = true;
    ApplyFormStyle(this, true);
    // The grid is locked and given its columns from the subclass, with ColCode as the key column.
    DesignRecordGrid(m_spList, [this](spread::SpreadModel *sheet) { DesignListColumns(sheet); }, ColCode());
    m_txtinput->clear();
}

spread::SpreadGrid *RecordPickerBase::spList()
{
    ensureLoaded();
    return m_spList;
}

RecordDialogBase *RecordPickerBase::dialog()
{
    if (!m_dialog) {
        // Made on first use; if CreateDialog gives null, nothing is stored and the next call tries
        // again.
        m_dialog = CreateDialog();
        if (m_dialog)
            m_dialog->setParent(this, m_dialog->windowFlags());
    }
    return m_dialog;
}

void RecordPickerBase::showEvent(QShowEvent *e)
{
    ensureLoaded();
    QDialog::showEvent(e);
}

void RecordPickerBase::ShowModal()
{
    ensureLoaded();
    exec();
}

void RecordPickerBase::Refresh_sheet(const QString &sTxt, const QString &sWhr)
{
    ensureLoaded();
    // isVisible() decides whether the no-result notice may show; a read that gave no rows because
    // the query failed is remembered for searchReadFailed.
    m_readFailed = !FillRecordGrid(this, m_spList, [&] { return QueryRows(sTxt, sWhr); }, isVisible());
}

void RecordPickerBase::SelectRow(int lRow)
{
    // Any negative lRow means the grid's active row.
    int row = lRow < 0 ? m_spList->activeRow() : lRow;
    // An empty grid picks nothing: an empty name and key 0.
    g_sSelName = row >= 1 ? GetSpreadText(m_spList, ColName(), row) : QString();
    g_iSelCode = row >= 1 ? GetSpreadText(m_spList, ColCode(), row).trimmed().toInt() : 0;
    CopySearchRow(m_spList, row);
    // Accepting closes the dialog with a positive result, unlike btnClose, which rejects.
    accept();
}

void RecordPickerBase::btnQuery_Click()
{
    // The search button sends the box's text with an empty condition.
    Refresh_sheet(m_txtinput->text(), QString());
}

void RecordPickerBase::btnSel_Click()
{
    SelectRow(-1);
}

void RecordPickerBase::btnRecAdd_Click()
{
    RecordDialogBase *dlg = dialog();
    if (!dlg)
        return;
    // Mode 1 is add, so no record key is passed (0).
    dlg->SetFormMode(1, this, 0);
    dlg->ShowModal();
}

void RecordPickerBase::btnRecEdit_Click()
{
    // Gives 0 when the grid has no rows or the active row's key cell is empty.
    const int code = RecordCodeAt(m_spList, ColCode(), kActiveCell);
    if (code == 0) {
        MsgInfo(QStringLiteral("먼저 그리드에서 수정할 자료를 선택하세요."));
    } else if (RecordDialogBase *dlg = dialog()) {
        dlg->SetFormMode(2, this, code);
        dlg->ShowModal();
    }
    // Focus goes back to the grid whether the edit ran or not.
    SetFocusEx(m_spList, false);
}

int RecordPickerBase::SyncUpdateRow(int eUpdateMode, const std::vector<std::pair<int, QString>> &cells)
{
    return WriteRecordRow(m_spList, eUpdateMode, cells);
}

void RecordPickerBase::spList_KeyDown(spread::SpreadKeyEvent *event)
{
    // Enter (key code 13) without Shift picks the active row; keyCode is zeroed first so the event
    // no longer carries Enter after this slot.
    if (event->keyCode == 13 && event->shift == 0) {
        event->keyCode = 0;
        SelectRow(-1);
    }
}

bool RecordPickerBase::previewKey(QKeyEvent *e)
{
    switch (PlainFunctionKey(e)) {
    case Qt::Key_F2:
        btnRecAdd_Click();
        break;
    case Qt::Key_F5:
        btnQuery_Click();
        break;
    default:
        break;
    }
    // Always false, so each key, F2 and F5 included, still goes on to its normal handling.
    return false;
}
