/*
 * Builds the report frame and runs its load. The constructor lays out two search bars and a panel
 * holding the list grid and a one-row total grid. It then connects the buttons, the branch list,
 * column widths, grid keys and a key preview for F5/F7/F8. The first show runs FormLoad: it places
 * the frame, styles the controls, lets the subclass set up its grids, fills the search fields,
 * restores the layout and queries. The subclass's queries use BeginFill, BeginRows and EndFill,
 * and changes in row 1 of the list copy sums into the total grid.
 */
#include "sales/ui/reportframe.h"

#include "common/appstate.h"
#include "common/popupnote.h"
#include "common/spreadpreviewref.h"
#include "common/ui/combohelpers.h"
#include "common/ui/controlhelpers.h"
#include "common/ui/formctrl.h"
#include "common/ui/formlayout.h"
#include "common/ui/formstyle.h"
#include "controls/date/periodfield.h"
#include "controls/spread/spreadgrid.h"
#include "controls/spread/spreadmodel.h"
#include "grid/export/modexcel_sp.h"
#include "grid/formini.h"
#include "grid/print/cfppreview.h"
#include "grid/spreadhelpers.h"
#include "grid/spreadmenu.h"
#include "shell/fillcombo.h"
#include "shell/loginuser.h"
#include "shell/ui/keypreview.h"
#include "shell/ui/recordgrid.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

const QString kReportAll = QStringLiteral("전체");

// Every caption sits 150 twips down less two pixels, so labels on either bar line up whatever
// their left edge; the index property carries the same number as the label's slot in m_lblField.
QLabel *makeReportLabel(QWidget *parent, int index, const QString &caption, double left)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QStringLiteral("lblField"));
    l->setProperty(kCtlIndexProperty, index);
    l->move(twips::toPixels(left), twips::toPixels(150) - 2);
    return l;
}

QComboBox *makeReportList(QWidget *parent, int index, double left, double width)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QStringLiteral("cmbField"));
    c->setProperty(kCtlIndexProperty, index);
    c->setGeometry(twips::toPixels(left), twips::toPixels(75), twips::toPixels(width), twips::toPixels(315));
    return c;
}

// Both grids start 15075 twips wide at a three-pixel left margin; Form_Resize later fits their
// width and height to the window.
spread::SpreadGrid *makeReportGrid(QWidget *parent, const char *name, double top, double height)
{
    auto *g = new spread::SpreadGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setGeometry(3, twips::toPixels(top), twips::toPixels(15075), twips::toPixels(height));
    return g;
}

} // namespace

ReportWindowBase::ReportWindowBase(const QString &name, const QString &caption, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    resize(twips::toPixels(15180), twips::toPixels(8790));

    m_pnlTop[0] = MakeWorkWindowBar(this, 0, 0, 480);
    m_lblField[2] = makeReportLabel(m_pnlTop[0], 2, QStringLiteral("구분:"), 180);
    m_cmbField[0] = makeReportList(m_pnlTop[0], 0, 630, 2040);
    m_lblField[3] = makeReportLabel(m_pnlTop[0], 3, QStringLiteral("기간:"), 3195);
    m_htDate = new PeriodField(m_pnlTop[0]);
    m_htDate->setObjectName(QStringLiteral("htDate"));
    m_htDate->setGeometry(twips::toPixels(3645), twips::toPixels(45), twips::toPixels(3885), twips::toPixels(390));
    m_btnQuery = MakeSearchBarButton("btnQuery", QStringLiteral("조회 F5  "), m_pnlTop[0], 12825);
    m_btnClose = MakeSearchBarButton("btnClose", QStringLiteral("닫기 &C   "), m_pnlTop[0], 13995);

    m_pnlTop[1] = MakeWorkWindowBar(this, 1, 495, 480);
    m_lblField[0] = makeReportLabel(m_pnlTop[1], 0, QStringLiteral("지사:"), 180);
    m_cmbField[1] = makeReportList(m_pnlTop[1], 1, 630, 2040);
    m_lblField[1] = makeReportLabel(m_pnlTop[1], 1, QStringLiteral("가맹점:"), 3015);
    m_cmbField[2] = makeReportList(m_pnlTop[1], 2, 3645, 1995);
    m_btnPrint = MakeSearchBarButton("btnPrint", QStringLiteral("인쇄 F7  "), m_pnlTop[1], 12825);
    m_btnExcel = MakeSearchBarButton("btnExcel", QStringLiteral("엑셀 F8  "), m_pnlTop[1], 13995);

    m_pnlTop[2] = MakeWorkWindowBar(this, 2, 990, 7800);
    m_spList = makeReportGrid(m_pnlTop[2], "spList", 45, 7290);
    m_spSum = makeReportGrid(m_pnlTop[2], "spSum", 7380, 375);
    // One row of totals under the list's own headers.
    m_spSum->setColHeadersShow(false);
    m_spSum->setScrollBars(0);

    connect(m_btnQuery, &QPushButton::clicked, this, [this] { RunQuery(); });
    connect(m_btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(m_btnPrint, &QPushButton::clicked, this, &ReportWindowBase::btnPrint_Click);
    connect(m_btnExcel, &QPushButton::clicked, this, &ReportWindowBase::btnExcel_Click);
    // activated fires only on a user's choice, so the programmatic selection in InitSearchFields
    // does not refill the store list a second time.
    connect(m_cmbField[1], &QComboBox::activated, this, [this] { FillStoreList(); });
    connect(m_spList, &spread::SpreadGrid::colWidthChange, this, &ReportWindowBase::ColWidthChanged);
    connect(m_spList, &spread::SpreadGrid::keyDown, this,
            [this](spread::SpreadKeyEvent *e) { SpreadKeyDown(m_spList, e->keyCode, e->shift); });
    ConnectGridPopupMenu(this, m_spList);
    // Every list cell change reaches spList_CellChanged, which keeps the total grid in step with
    // the sums in row 1.
    connect(m_spList->sheet(), &spread::SpreadModel::cellChanged, this, &ReportWindowBase::spList_CellChanged);

    new KeyPreview(this, [this](QKeyEvent *e) { return previewKey(e); });
}

ReportWindowBase::~ReportWindowBase() = default;

void ReportWindowBase::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The load waits for the first show; a later show finds m_loaded set and neither reloads nor
    // queries again.
    if (!m_loaded)
        FormLoad();
}

void ReportWindowBase::FormLoad()
{
    // Set first, so a show arriving while the load is still running cannot start a second load.
    m_loaded = true;
    m_loading = true;
    m_frame.place();
    ApplyFormStyle(this, true);
    InitListGrid();
    InitSearchFields();
    m_frame.loadLayout();
    // Runs while m_loading is still true, so NoteWhenEmpty returns false and an empty first result
    // shows no notice.
    RunQuery();
    m_loading = false;
}

void ReportWindowBase::InitSearchFields()
{
    m_htDate->setThisMonth();
    m_cmbField[0]->clear();
    m_cmbField[0]->addItems(GroupingItems());
    m_cmbField[0]->setCurrentIndex(0);
    FillBranchList();
    // The branch selection (first item, or none when the list is empty) must be in place before
    // FillStoreList, which fills stores for it.
    m_cmbField[1]->setCurrentIndex(m_cmbField[1]->count() > 0 ? 0 : -1);
    FillStoreList();
}

bool ReportWindowBase::NoteWhenEmpty() const
{
    return isVisible() && !m_loading;
}

reports::LoginScope ReportWindowBase::CurrentLogin()
{
    return {IsAdminLogin(), g_iLOfficeCode, g_iOfficeCode};
}

reports::ReportFilter ReportWindowBase::CurrentFilter() const
{
    reports::ReportFilter f;
    f.firstDay = m_htDate->firstDay();
    f.lastDay = m_htDate->lastDay();
    // Comparing the shown text rather than the index means a "전체" entry anywhere in the list
    // leaves the filter's branch unset.
    if (m_cmbField[1]->currentText() != kReportAll)
        f.branch = CmbGetItemData(m_cmbField[1], 1);
    if (m_cmbField[2]->currentText() != kReportAll)
        f.store = CmbGetItemData(m_cmbField[2], 1);
    return f;
}

void ReportWindowBase::FillScoped(QComboBox *cmb, const QString &table, const reports::ComboScope &scope)
{
    FillCombo(cmb, table, QStringLiteral("mname"), scope.all, scope.where);
    cmb->setCurrentIndex(cmb->count() > 0 ? 0 : -1);
}

void ReportWindowBase::BeginFill()
{
    // The wait cursor pushed here is popped only in EndFill, so every BeginFill needs a matching
    // EndFill or the cursor stays busy.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_spList->sheet()->setMaxRows(0);
}

void ReportWindowBase::BeginRows()
{
    m_spList->setReDraw(false);
}

void ReportWindowBase::EndFill()
{
    m_spList->setActiveCell(1, 1);
    m_spList->setReDraw(true);
    QApplication::restoreOverrideCursor();
}

void ReportWindowBase::spList_CellChanged(int col, int row)
{
    // Only row 1 carries the hidden sum columns; changes in other rows never touch the totals.
    if (row != 1)
        return;
    // SumTargetCol returning 0 skips the column. For example, if it maps list column 12 to 3, the
    // text of cell (12,1) is written into cell (3,1) of the total grid.
    if (const int target = SumTargetCol(col))
        m_spSum->sheet()->setText(target, 1, m_spList->sheet()->text(col, 1));
}

void ReportWindowBase::ColWidthChanged(int col1, int col2)
{
    for (int c = col1; c <= col2; ++c)
        SaveSpreadColWidth(this, m_spList, c, QString(), -1);
}

void ReportWindowBase::btnPrint_Click()
{
    if (g_oSpreadPreview)
        g_oSpreadPreview->SpreadPreview(m_spList, objectName(), windowTitle(), g_sPrintHeadLeft, QString(), 1, 0.3,
                                        0.2, 0.5, 0.5, false, 1, QString());
}

void ReportWindowBase::btnExcel_Click()
{
    ExportToExcelFile(m_spList, QStringLiteral("Sheet1"), true, false, false, true, true);
}

void ReportWindowBase::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void ReportWindowBase::Form_Resize()
{
    // Below the minimum size the layout is left as it is.
    if (!CheckFormMinSize(this, -1, -1))
        return;
    const double width = ScaleWidth(this);
    FitPanelWidth(m_pnlTop[0], width);
    FitPanelWidth(m_pnlTop[1], width);
    // On each bar, slot 1 is the rightmost button and slot 2 the one to its left: 닫기 and 엑셀 at the
    // edge, 조회 and 인쇄 beside them.
    PlaceRightButton(m_btnClose, width, 1, 0);
    PlaceRightButton(m_btnQuery, width, 2, 0);
    PlaceRightButton(m_btnExcel, width, 1, 0);
    PlaceRightButton(m_btnPrint, width, 2, 0);
    FitPanelWidth(m_pnlTop[2], width, m_spList, m_spSum);
    // Fits the list and the total grid into the window's height.
    FitControlHeight(m_pnlTop[2], ScaleHeight(this), m_spList, m_spSum);
}

void ReportWindowBase::closeEvent(QCloseEvent *e)
{
    // Stores the layout only when the frame reports a change, before the close goes on.
    m_frame.saveIfChanged();
    QWidget::closeEvent(e);
}

bool ReportWindowBase::previewKey(QKeyEvent *e)
{
    // PlainFunctionKey lets the switch match plain F5, F7 and F8.
    switch (PlainFunctionKey(e)) {
    case Qt::Key_F5:
        RunQuery();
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
