/*
 * A window listing the special zip-code areas of the branch in g_iLOfficeCode, with buttons and
 * function keys to query, add, delete, print and export. The constructor builds the panels and the
 * grid, wires the button and grid signals, and installs an application-wide event filter, which
 * the destructor removes. The first show runs FormLoad and then RecQuery. RecAdd opens the
 * multi-pick dialog, which writes its result into g_sParam. It then passes that text to
 * SpecialZipStore::AddPicked and appends the returned records to the grid without querying again.
 * RecDelete removes the active row's code, kept in hidden column 6, through
 * SpecialZipStore::Remove.
 */
#include "zipcode/ui/fbspecialzip.h"

#include "common/appstate.h"
#include "common/msgbox.h"
#include "common/ui/controlhelpers.h"
#include "common/ui/formctrl.h"
#include "common/ui/formlayout.h"
#include "common/ui/formstyle.h"
#include "controls/spread/spreadgrid.h"
#include "database/closers.h"
#include "database/dberror.h"
#include "database/guardeddelete.h"
#include "grid/export/modexcel_sp.h"
#include "grid/formini.h"
#include "grid/print/cfppreview.h"
#include "grid/spreadhelpers.h"
#include "grid/spreadmenu.h"
#include "zipcode/specialzipstore.h"
#include "zipcode/ui/frmzipcodesp.h"
#include "zipcode/zipfile.h"
#include "zipcode/zipquery.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

namespace {

// The form name handed to ShowTrappedError when a deletion raises a DbError.
const QString kForm = QStringLiteral("Form fBSpecialZip");

// Every button starts at the same spot with a width of 1125 twips in pixels; Form_Resize later
// moves each one into its slot from the right edge, so the x of 0 set here is overwritten.
QPushButton *makeButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setGeometry(0, 5, twips::toPixels(1125), 25);
    return b;
}

} // namespace

fBSpecialZip::fBSpecialZip(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fBSpecialZip"));
    setWindowTitle(QStringLiteral("특수지역우편번호 등록"));

    m_pnlTop = new QFrame(this);
    m_pnlTop->setObjectName(QStringLiteral("pnlTop"));
    m_pnlTop->setFrameShape(QFrame::StyledPanel);
    m_pnlTop->setGeometry(0, 0, 600, 36);
    auto *label = new QLabel(QStringLiteral("검색(F3) :"), m_pnlTop);
    label->setGeometry(8, 10, 62, 16);
    m_cmbSearch = new QComboBox(m_pnlTop);
    m_cmbSearch->setObjectName(QStringLiteral("cmbSearch"));
    m_cmbSearch->setProperty(kCtlIndexProperty, 0);
    m_cmbSearch->addItems({QStringLiteral("전체"), QStringLiteral("시/도"), QStringLiteral("구/군"),
                           QStringLiteral("동/면"), QStringLiteral("번지")});
    m_cmbSearch->setGeometry(72, 6, 80, 24);
    m_htField = new QLineEdit(m_pnlTop);
    m_htField->setObjectName(QStringLiteral("htField"));
    m_htField->setProperty(kCtlIndexProperty, 0);
    m_htField->setGeometry(156, 6, 140, 24);
    m_btnQuery = makeButton("btnQuery", QStringLiteral("조회 F5  "), m_pnlTop);
    m_btnRecAdd = makeButton("btnRecAdd", QStringLiteral("추가 F2  "), m_pnlTop);
    m_btnRecDel = makeButton("btnRecDel", QStringLiteral("삭제 F4  "), m_pnlTop);
    m_btnRecDel->setStyleSheet(QStringLiteral("color: red;"));
    m_btnPrint = makeButton("btnPrint", QStringLiteral("인쇄 F7  "), m_pnlTop);
    m_btnExcel = makeButton("btnExcel", QStringLiteral("엑셀 F8  "), m_pnlTop);
    m_btnClose = makeButton("btnClose", QStringLiteral("닫기 &C   "), m_pnlTop);

    m_pnlList = new QFrame(this);
    m_pnlList->setObjectName(QStringLiteral("pnlList"));
    m_pnlList->setGeometry(0, 38, 600, 300);
    m_spList = new spread::SpreadGrid(m_pnlList);
    m_spList->setObjectName(QStringLiteral("spList"));
    m_spList->setGeometry(3, 3, 593, 293);

    connect(m_btnQuery, &QPushButton::clicked, this, &fBSpecialZip::RecQuery);
    // A lambda is used because clicked passes a bool, which does not match RecAdd's QString
    // parameter; the call gets the default empty initial search.
    connect(m_btnRecAdd, &QPushButton::clicked, this, [this] { RecAdd(); });
    connect(m_btnRecDel, &QPushButton::clicked, this, &fBSpecialZip::RecDelete);
    connect(m_btnPrint, &QPushButton::clicked, this, &fBSpecialZip::btnPrint_Click);
    connect(m_btnExcel, &QPushButton::clicked, this, &fBSpecialZip::btnExcel_Click);
    connect(m_btnClose, &QPushButton::clicked, this, &QWidget::close);
    // The width of each column in the changed range is saved, e.g. a change reported as 2 to 4
    // saves columns 2, 3 and 4.
    connect(m_spList, &spread::SpreadGrid::colWidthChange, this, [this](int col1, int col2) {
        for (int c = col1; c <= col2; ++c)
            SaveSpreadColWidth(this, m_spList, c);
    });
    // Only click type 1 opens the popup menu; other click types are ignored.
    connect(m_spList, &spread::SpreadGrid::rightClick, this, [this](int clickType, int, int, int, int) {
        if (clickType == 1)
            ShowSpreadPopupMenu(this, m_spList, false, QString(), false, true);
    });
    connect(m_spList, &spread::SpreadGrid::keyDown, this, &fBSpecialZip::spList_KeyDown);

    InitGrid();
    // The window object keeps its own connection to the zip-code file.
    zipcode::ZipConnection(zipcode::ZipWindow::SpecialAreas);
    // The filter is on the whole application, so the F-keys reach this window whichever child has
    // focus; eventFilter itself narrows them to this window, and the destructor must remove the
    // filter before the object goes.
    qApp->installEventFilter(this);
}

fBSpecialZip::~fBSpecialZip()
{
    qApp->removeEventFilter(this);
}

// Row 0 holds the six headers. Only five widths are set because column 6, the SEQ code that
// RecDelete reads, is hidden.
void fBSpecialZip::InitGrid()
{
    CommonSpreadDesign(m_spList, true, true, true, true, true);
    spread::SpreadModel *m = m_spList->sheet();
    m->setMaxCols(6);
    const QStringList heads{QStringLiteral("우편번호"), QStringLiteral("시/도"), QStringLiteral("구/군"),
                            QStringLiteral("동/면"),   QStringLiteral("번지"),  QStringLiteral("코드")};
    for (int c = 1; c <= heads.size(); ++c)
        m->setText(c, 0, heads[c - 1]);
    const double widths[] = {11.25, 18.25, 18.25, 33.1, 21.62};
    for (int c = 1; c <= 5; ++c)
        m->setColWidth(c, widths[c - 1]);
    SetColHidden(m_spList, 6, true);
}

// Resets the search choice to its first item and empties the search text on each load.
void fBSpecialZip::FormLoad()
{
    m_frame.place();
    ApplyFormStyle(this, true);
    m_frame.loadLayout();
    m_cmbSearch->setCurrentIndex(0);
    m_htField->clear();
}

// m_loaded makes FormLoad and the first query run once, on the first show rather than at
// construction; later shows only do the base handling.
void fBSpecialZip::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_loaded)
        return;
    m_loaded = true;
    FormLoad();
    RecQuery();
}

// Emptying the grid first means a failed listing, or a null recordset, leaves the list empty;
// drawing is switched off while rows are set and back on at the end.
void fBSpecialZip::RecQuery()
{
    setCursor(Qt::WaitCursor);
    m_spList->setReDraw(false);
    spread::SpreadModel *m = m_spList->sheet();
    m->setMaxRows(0);
    // A listing that fails (its box has been shown) leaves the list empty.
    if (zipcode::SpecialAreaSearch(zipcode::ZipConnection(zipcode::ZipWindow::SpecialAreas), g_iLOfficeCode, m_rs)
        && m_rs) {
        // Rows start at 1 because row 0 holds the headers.
        std::vector<QStringList> rows = zipcode::RecordsetRows(*m_rs);
        m->setMaxRows(static_cast<int>(rows.size()));
        if (!rows.empty())
            m->setRows(1, std::move(rows));
    }
    // The recordset is closed whether or not the listing succeeded.
    CloseRS(m_rs);
    // The active cell goes to column 1 of the last row, e.g. row 12 for 12 rows, or row 0 when
    // nothing was listed.
    m_spList->setActiveCell(1, m->maxRows());
    m_spList->setReDraw(true);
    unsetCursor();
    SetFocusEx(m_spList, false);
}

void fBSpecialZip::RecAdd(const QString &sInit)
{
    // Cleared first so that a dialog closed without a pick leaves it empty and the method returns
    // before touching the database.
    g_sParam.clear();
    {
        // The picker lives in its own scope, so it is gone before the store is called.
        frmZipcodeSP picker(g_sParam);
        // Result 0 means no address was found and only a message is shown; 1 shows no dialog, and
        // g_sParam is read as InitForm left it.
        switch (picker.InitForm(sInit)) {
        case 0:
            MsgInfo(QStringLiteral("해당 주소를 찾을 수 없습니다."));
            break;
        case 1:
            break;
        default:
            // Over the main window (this is its child) the dialog has no owner.
            picker.showModalOver(qobject_cast<QMdiSubWindow *>(parentWidget()) ? nullptr : window());
            break;
        }
    }
    if (g_sParam.isEmpty())
        return;

    QList<zipcode::ZipPickRecord> added;
    // A DbError has already been reported by the database layer; a WriteRefused shows its own
    // text. In both cases the grid is left as it was.
    try {
        added = zipcode::SpecialZipStore::AddPicked(g_iLOfficeCode, g_sParam);
    } catch (const DbError &) {
        return; // the database layer has reported it
    } catch (const WriteRefused &refused) {
        MsgInfo(refused.text());
        return;
    }
    spread::SpreadModel *m = m_spList->sheet();
    // Only records the store actually added are appended at the end, e.g. with 10 rows and 2 added
    // they become rows 11 and 12; codes already listed for the branch are not repeated.
    for (const zipcode::ZipPickRecord &r : added) {
        const int row = m->maxRows() + 1;
        m->setMaxRows(row);
        const QStringList fields{r.zip, r.sido, r.gugun, r.dong, r.bunji, r.seq};
        for (int c = 1; c <= fields.size(); ++c)
            m->setText(c, row, fields[c - 1]);
    }
}

void fBSpecialZip::RecDelete()
{
    // toInt gives 0 for an empty or non-numeric cell, including the header row, so 0 is taken to
    // mean nothing is selected.
    const int seq = GetSpreadText(m_spList, 6, kActiveCell).toInt();
    if (seq == 0) {
        MsgInfo(QStringLiteral("먼저 그리드에서 삭제할 자료를 선택하세요."));
        SetFocusEx(m_spList, false);
        return;
    }
    if (MsgQuestion(QStringLiteral("선택된 자료를 정말로 삭제 하시겠습니까?"), QStringLiteral("삭제"), true) != vbYes) {
        SetFocusEx(m_spList, false);
        return;
    }
    try {
        // The grid row is deleted only when the store reports the table row deleted; otherwise the
        // warning says it was already gone or could not be removed.
        if (zipcode::SpecialZipStore::Remove(g_iLOfficeCode, seq))
            DeleteSpreadRow(m_spList, int(kActiveCell), true, true);
        else
            MsgWarning(QStringLiteral("코드[") + QString::number(seq)
                       + QStringLiteral("]에 해당하는 자료를 삭제 할 수 없습니다.\r\n\r\n"
                                        "이미 삭제되었거나, 삭제할 수 없는 경우가 발생했습니다."));
    } catch (const DbError &err) {
        ShowTrappedError({err.number(), err.description()}, QStringLiteral("RecDelete"), kForm);
    } catch (const WriteRefused &refused) {
        MsgInfo(refused.text());
    }
    // Every path after the confirmation ends here, with the grid refreshed and focus back on it.
    m_spList->refresh();
    SetFocusEx(m_spList, false);
}

void fBSpecialZip::btnPrint_Click()
{
    // The preview runs only when the shared preview object exists; otherwise the key or button
    // does nothing.
    if (g_oSpreadPreview)
        g_oSpreadPreview->SpreadPreview(m_spList, objectName(), windowTitle(), g_sPrintHeadLeft, QString(), 2, 0.3, 0.2,
                                        0.5, 0.5, false, 1, QString());
}

void fBSpecialZip::btnExcel_Click()
{
    ExportToExcelFile(m_spList, QStringLiteral("Sheet1"), true, false, false, true, true);
}

void fBSpecialZip::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void fBSpecialZip::Form_Resize()
{
    // Below the minimum size nothing is moved.
    if (!CheckFormMinSize(this))
        return;
    const double width = ScaleWidth(this);
    FitPanelWidth(m_pnlTop, width);
    // Slots count from the right edge: close takes slot 1 and query slot 6, so query ends up
    // leftmost.
    short slot = 1;
    for (QPushButton *b : {m_btnClose, m_btnExcel, m_btnPrint, m_btnRecDel, m_btnRecAdd, m_btnQuery})
        PlaceRightButton(b, width, slot++);
    // The list panel then takes the full width and the remaining height, and the grid is fitted
    // inside it.
    FitPanelWidth(m_pnlList, width, m_spList);
    FitControlHeight(m_pnlList, ScaleHeight(this), m_spList);
}

void fBSpecialZip::closeEvent(QCloseEvent *e)
{
    // The layout is saved only when it changed, before the close goes on.
    m_frame.saveIfChanged();
    QWidget::closeEvent(e);
}

void fBSpecialZip::spList_KeyDown(spread::SpreadKeyEvent *event)
{
    switch (event->keyCode) {
    case 40: // Down: from column 1 of the row, the grid moves on
        m_spList->setActiveCell(1, m_spList->activeRow());
        break;
    case 13: // Enter only matters to cell editing, which locked cells never start
        break;
    default:
        // Every other key goes to the shared grid key handling, with the shift state.
        SpreadKeyDown(m_spList, event->keyCode, event->shift);
        break;
    }
}

// As an application-wide filter it sees key presses for every widget. Only unmodified presses
// aimed at this window or its children are handled, and returning true consumes them; e.g. F5
// typed in the search field runs RecQuery, and the field never receives the key.
bool fBSpecialZip::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    if (w != this && !isAncestorOf(w))
        return false;
    auto *key = static_cast<QKeyEvent *>(e);
    // Any Ctrl, Alt or Shift modifier passes the key through untouched.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_F2:
        RecAdd();
        return true;
    case Qt::Key_F4:
        RecDelete();
        return true;
    case Qt::Key_F5:
        RecQuery();
        return true;
    case Qt::Key_F7:
        btnPrint_Click();
        return true;
    case Qt::Key_F8:
        btnExcel_Click();
        return true;
    default:
        return false; // F3 included: the label names it, nothing does it
    }
}
