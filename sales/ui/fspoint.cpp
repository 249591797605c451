/*
 * Builds the point purchase window and keeps its grid in step with PointPurchaseTable. The
 * constructor lays out three bars and wires the buttons, the grid signals and a key preview.
 * FormLoad runs on the first show: it shapes the grids, loads the saved layout and runs
 * QueryPointList. For an admin login, QueryPointList ends the grid with an entry row whose key
 * column is still 0; sorting and printing take that row out, and AddEntryRow puts it back. The
 * hidden column 10 holds a sum formula over column 5, and each change to its first cell is copied
 * to the totals grid by CopyPointsSum.
 */
#include "sales/ui/fspoint.h"

#include "common/appstate.h"
#include "common/popupnote.h"
#include "common/spreadpreviewref.h"
#include "common/ui/controlhelpers.h"
#include "common/ui/formctrl.h"
#include "common/ui/formlayout.h"
#include "common/ui/formstyle.h"
#include "common/ui/systemhelpers.h"
#include "common/values.h"
#include "controls/date/periodfield.h"
#include "controls/spread/spreadgrid.h"
#include "grid/export/modexcel_sp.h"
#include "grid/formini.h"
#include "grid/print/cfppreview.h"
#include "grid/spreadhelpers.h"
#include "grid/spreadmenu.h"
#include "sales/pointpurchase.h"
#include "shell/loginuser.h"
#include "shell/ui/keypreview.h"
#include "shell/ui/recordgrid.h"
#include "shell/ui/workwindowframe.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Column 10 is the last one, so the grid has ten columns, and the last four of them (7..10) are
// hidden.
constexpr int kColumnCount = fSpoint::ColPointsSum;
// The bars stack with a 15 gap, at 0, 495 and 2 × (480 + 15) = 990. kSumHeight is converted
// through twips::toPixels.
constexpr double kBarHeight = 480;
constexpr double kSumHeight = 375;

QLabel *makeLabel(const QString &text, QWidget *parent, int index)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("lblField"));
    label->setProperty(kCtlIndexProperty, index);
    label->move(twips::toPixels(135), twips::toPixels(180) - 4);
    return label;
}

} // namespace

// m_admin is fixed at construction. It decides grid editing, the entry row, the branch filter and
// whether the delete button stays enabled.
fSpoint::fSpoint(QWidget *parent) : QWidget(parent), m_admin(IsAdminLogin())
{
    setObjectName(QStringLiteral("fSpoint"));
    setWindowTitle(QStringLiteral("포인트 관리"));
    resize(twips::toPixels(15180), twips::toPixels(8790));

    m_pnlTop[0] = MakeWorkWindowBar(this, 0, 0, kBarHeight);
    m_lblField[1] = makeLabel(QStringLiteral("검색기간 :"), m_pnlTop[0], 1);
    m_htDate = new PeriodField(m_pnlTop[0]);
    m_htDate->setObjectName(QStringLiteral("htDate"));
    m_htDate->move(twips::toPixels(1035), twips::toPixels(75));
    m_btnPrint = MakeSearchBarButton("btnPrint", QStringLiteral("인쇄 F7  "), m_pnlTop[0], 0);
    m_btnExcel = MakeSearchBarButton("btnExcel", QStringLiteral("엑셀 F8  "), m_pnlTop[0], 0);
    m_btnClose = MakeSearchBarButton("btnClose", QStringLiteral("닫기 &C   "), m_pnlTop[0], 0);

    m_pnlTop[1] = MakeWorkWindowBar(this, 1, kBarHeight + 15, kBarHeight);
    m_lblField[0] = makeLabel(QStringLiteral("검색(F3) :"), m_pnlTop[1], 0);
    m_cmbSearch = new QComboBox(m_pnlTop[1]);
    m_cmbSearch->setObjectName(QStringLiteral("cmbSearch"));
    m_cmbSearch->setProperty(kCtlIndexProperty, 0);
    m_cmbSearch->setGeometry(twips::toPixels(1035), twips::toPixels(90), twips::toPixels(1680), twips::toPixels(315));
    m_htField = new QLineEdit(m_pnlTop[1]);
    m_htField->setObjectName(QStringLiteral("htField"));
    m_htField->setProperty(kCtlIndexProperty, 0);
    m_htField->setGeometry(twips::toPixels(2745), twips::toPixels(90), twips::toPixels(1995), twips::toPixels(330));
    // eventFilter watches this field so that gaining focus turns Han input mode on.
    m_htField->installEventFilter(this);
    m_btnQuery = MakeSearchBarButton("btnQuery", QStringLiteral("조회 F5  "), m_pnlTop[1], 0);
    m_btnRecDel = MakeSearchBarButton("btnRecDel", QStringLiteral("삭제 F4  "), m_pnlTop[1], 0);
    m_btnRecDel->setStyleSheet(QStringLiteral("color: red;"));

    m_pnlTop[2] = MakeWorkWindowBar(this, 2, 2 * (kBarHeight + 15), 7800);
    m_spList = new spread::SpreadGrid(m_pnlTop[2]);
    m_spList->setObjectName(QStringLiteral("spList"));
    m_spList->setGeometry(3, 3, twips::toPixels(15075), twips::toPixels(7300));
    m_spSum = new spread::SpreadGrid(m_pnlTop[2]);
    m_spSum->setObjectName(QStringLiteral("spSum"));
    m_spSum->setGeometry(3, twips::toPixels(7330), twips::toPixels(15075), twips::toPixels(kSumHeight));
    m_spSum->setColHeadersShow(false);
    m_spSum->setScrollBars(0);

    connect(m_btnQuery, &QPushButton::clicked, this, &fSpoint::QueryPointList);
    connect(m_btnRecDel, &QPushButton::clicked, this, &fSpoint::RecDelete);
    connect(m_btnPrint, &QPushButton::clicked, this, &fSpoint::btnPrint_Click);
    connect(m_btnExcel, &QPushButton::clicked, this, &fSpoint::btnExcel_Click);
    connect(m_btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(m_spList, &spread::SpreadGrid::editMode, this, &fSpoint::spList_EditMode);
    connect(m_spList, &spread::SpreadGrid::keyDown, this, &fSpoint::spList_KeyDown);
    // These sort hooks keep the entry row out of the rows being sorted.
    connect(m_spList, &spread::SpreadGrid::beforeSort, this, [this](int, Qt::SortOrder, bool *) { spList_BeforeSort(); });
    connect(m_spList, &spread::SpreadGrid::afterSort, this, [this](int, Qt::SortOrder) { spList_AfterSort(); });
    // Row 1 of column 10 holds the sum formula's result, so any change there is mirrored into the
    // totals grid.
    connect(m_spList->sheet(), &spread::SpreadModel::cellChanged, this, [this](int col, int row) {
        if (col == ColPointsSum && row == 1)
            CopyPointsSum();
    });
    // Each width change rebuilds the totals grid to match and stores the width of every column in
    // the changed range.
    connect(m_spList, &spread::SpreadGrid::colWidthChange, this, [this](int col1, int col2) {
        SetupSumGrid();
        for (int c = col1; c <= col2; ++c)
            SaveSpreadColWidth(this, m_spList, c, QString(), -1);
    });
    ConnectGridPopupMenu(this, m_spList);

    new KeyPreview(this, [this](QKeyEvent *e) { return previewKey(e); });
}

fSpoint::~fSpoint() = default;

void fSpoint::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_loaded)
        FormLoad();
}

void fSpoint::FormLoad()
{
    // m_loaded is set at the top so that later show events do not load again.
    m_loaded = true;
    // m_loading keeps the first query from showing the empty note.
    m_loading = true;
    m_frame.place();
    // Only admin logins keep the delete button enabled; previewKey's F4 also checks the button
    // before deleting.
    if (!m_admin)
        m_btnRecDel->setEnabled(false);
    ApplyFormStyle(this, true);
    // The grids are shaped before their stored layout is laid over them.
    InitListGrid();
    InitSearchCombo();
    m_frame.loadLayout();
    SetupSumGrid();
    // This runs after InitSearchCombo's setThisMonth, so the first query uses the period that
    // setToday leaves.
    m_htDate->setToday();
    QueryPointList();
    m_loading = false;
}

void fSpoint::InitListGrid()
{
    // The second argument is the inverse of m_admin. Admin logins also get Han input mode here.
    CommonSpreadDesign(m_spList, !m_admin, true, true, true, true);
    if (m_admin)
        SetHanMode(true, this);
    spread::SpreadModel *m = m_spList->sheet();
    m->setMaxCols(kColumnCount);
    const struct {
        const char16_t *header;
        double width;
    } columns[kColumnCount] = {{u"일자", 10.08},   {u"시간", 8.58}, {u"지사", 13.5},     {u"가맹점명", 14.25},
                               {u"적립포인트", 11.58}, {u"메모", 60.5}, {u"code", 0},        {u"지사코드", 0},
                               {u"가맹점 코드", 0},  {u"포인트 합", 0}};
    // A width of 0 leaves that column at its default width; those columns are the hidden 7..10.
    for (int c = 1; c <= kColumnCount; ++c) {
        m->setText(c, 0, QString::fromUtf16(columns[c - 1].header));
        if (columns[c - 1].width > 0)
            m->setColWidth(c, columns[c - 1].width);
    }
    for (int c : {int(ColPoints), int(ColPointsSum)})
        SetSpreadNumberCell(m_spList, c, g_iAmountDec, true, -1, true, false);
    for (int c = ColCode; c <= ColPointsSum; ++c)
        SetColHidden(m_spList, c, true);
    SetupSumGrid();
}

void fSpoint::SetupSumGrid()
{
    SetupSumSpread(m_spSum, m_spList, ColStore);
    SetSpreadNumberCell(m_spSum, ColPoints, g_iAmountDec, true, -1, true, false);
}

void fSpoint::InitSearchCombo()
{
    m_htDate->setThisMonth();
    m_cmbSearch->clear();
    m_cmbSearch->addItems(PointPurchaseTable::SearchFields());
    m_cmbSearch->setCurrentIndex(0);
    m_htField->clear();
}

void fSpoint::QueryPointList()
{
    setCursor(Qt::WaitCursor);
    // A cell being edited is finished first: its change counts as made.
    m_spList->setEditMode(false);
    m_spList->setReDraw(false);
    spread::SpreadModel *m = m_spList->sheet();
    // All rows are dropped first, so a failed read shows an empty grid.
    m->setMaxRows(0);

    PointPurchaseFilter filter;
    filter.firstDay = m_htDate->firstDay();
    filter.lastDay = m_htDate->lastDay();
    // An admin login reads all branches; any other login reads only branch g_iLOfficeCode.
    filter.allBranches = m_admin;
    filter.branchCode = g_iLOfficeCode;
    filter.searchField = m_cmbSearch->currentText();
    filter.text = m_htField->text();
    std::optional<std::vector<QStringList>> rows = PointPurchaseTable::List(filter);
    // A nullopt result marks the list unread. That blocks the entry row and makes CopyPointsSum
    // leave the total blank.
    m_listUnread = !rows;
    if (rows && !rows->empty())
        m->setRows(1, std::move(*rows));
    else if (rows && isVisible() && !m_loading)
        ShowPopupNote(QStringLiteral("검색된 결과가 없습니다."), 500);

    // A list that could not be read shows no rows, no total and no entry
    // row until 조회 reads it (its box has told it).
    if (!m_listUnread) {
        AddEntryRow();
        // The admin's entry row takes the period's last day, replacing the date AddEntryRow gave
        // it.
        if (m_admin)
            m->setText(ColDate, m->maxRows(), filter.lastDay);
    }
    SetSumFormula();
    SetFocusEx(m_spList, false);
    // The cursor lands on the store cell of the last row, which for an admin login is the entry
    // row.
    m_spList->setActiveCell(ColStore, m->maxRows());
    m_spList->setReDraw(true);
    unsetCursor();
}

void fSpoint::AddEntryRow()
{
    if (!m_admin || m_listUnread)
        return;
    spread::SpreadModel *m = m_spList->sheet();
    const int row = m->maxRows() + 1;
    m->setMaxRows(row);
    // Example: with three rows read, new row 4 copies row 3's date; an empty grid's first row gets
    // GetDateStr(0) instead.
    m->setText(ColDate, row, row == 1 ? GetDateStr(0) : m->text(ColDate, row - 1));
}

void fSpoint::EnsureEntryRow()
{
    const int last = m_spList->sheet()->maxRows();
    // A new entry row is added when the grid is empty or its last row already has a key; a last
    // row with no key is left as it is.
    if (m_admin && (last == 0 || GetRowCode(last) != 0))
        AddEntryRow();
}

bool fSpoint::IsEntryRow(int lRow) const
{
    // Only the last row can qualify, and only while its key reads 0, so a row with a nonzero key
    // is never the entry row.
    return m_admin && lRow >= 1 && lRow == m_spList->sheet()->maxRows() && GetRowCode(lRow) == 0;
}

int fSpoint::GetRowCode(int lRow) const
{
    if (m_spList->sheet()->maxRows() == 0)
        return 0;
    // The key is the leading number of the column 7 text, truncated to int.
    return static_cast<int>(LeadingNumber(GetSpreadText(m_spList, ColCode, lRow)));
}

void fSpoint::SetSumFormula()
{
    if (m_spList->sheet()->maxRows() > 0)
        SetColSumFormula(m_spList, ColPoints, ColPointsSum);
    // This runs even with no rows, so the totals grid shows 0 (or a blank when the list is unread)
    // instead of the last query's total.
    CopyPointsSum();
}

void fSpoint::CopyPointsSum()
{
    // The printout's totals row stands in the summed column for a moment.
    if (m_printing)
        return;
    const spread::SpreadModel *m = m_spList->sheet();
    // Row 1 of column 10 carries the formula's result; an empty grid gives an empty total.
    const QString total = m->maxRows() > 0 ? m->text(ColPointsSum, 1) : QString();
    // Nothing read totals nothing, not 0.
    m_spSum->sheet()->setText(ColPoints, 1, total.isEmpty() && !m_listUnread ? QStringLiteral("0") : total);
}

void fSpoint::btnPrint_Click()
{
    if (!g_oSpreadPreview)
        return;
    m_spList->setEditMode(false);
    spread::SpreadModel *m = m_spList->sheet();
    const spread::SpreadModel *sum = m_spSum->sheet();
    // The totals row takes the entry row's place; others get it appended.
    int row = m->maxRows();
    // Example: with rows 1..5 where row 5 is the entry row, the totals go into row 5; a non-admin
    // grid of 5 rows gets a new row 6 for them.
    if (!IsEntryRow(row))
        m->setMaxRows(++row);
    // This is set before the writes because, when the totals row is row 1, clearing its column 10
    // fires cellChanged, and CopyPointsSum must not blank the totals grid then.
    m_printing = true;
    for (int c = 1; c <= m->maxCols(); ++c)
        m->setText(c, row, c <= ColMemo ? sum->text(c, 1) : QString());
    g_oSpreadPreview->SpreadPreview(m_spList, objectName(), windowTitle(), g_sPrintHeadLeft, QString(), 2, 0.3, 0.2,
                                    0.5, 0.5, false, 1, QString());
    // This drops the totals row. AddEntryRow and SetSumFormula then restore the entry row and the
    // formula that the print row may have overwritten.
    m->setMaxRows(row - 1);
    m_printing = false;
    AddEntryRow();
    SetSumFormula();
}

void fSpoint::btnExcel_Click()
{
    m_spList->setEditMode(false);
    ExportToExcelFile(m_spList, QStringLiteral("Sheet1"), true, false, false, true, true);
}

void fSpoint::spList_BeforeSort()
{
    const int last = m_spList->sheet()->maxRows();
    // The entry row is removed before sorting so it is not mixed into the data. spList_AfterSort
    // appends a fresh one, dated from the new last row.
    if (IsEntryRow(last))
        m_spList->sheet()->setMaxRows(last - 1);
}

void fSpoint::spList_AfterSort()
{
    AddEntryRow();
}

void fSpoint::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void fSpoint::Form_Resize()
{
    // Below the minimum size nothing is moved.
    if (!CheckFormMinSize(this, -1, -1))
        return;
    const double width = ScaleWidth(this);
    FitPanelWidth(m_pnlTop[0], width);
    FitPanelWidth(m_pnlTop[1], width);
    // Buttons take slots counted from the right edge: close, Excel and print on the first bar, and
    // delete and query on the second.
    PlaceRightButton(m_btnClose, width, 1, 0);
    PlaceRightButton(m_btnExcel, width, 2, 0);
    PlaceRightButton(m_btnPrint, width, 3, 0);
    PlaceRightButton(m_btnRecDel, width, 1, 0);
    PlaceRightButton(m_btnQuery, width, 2, 0);
    FitPanelWidth(m_pnlTop[2], width, m_spList, m_spSum);
    FitControlHeight(m_pnlTop[2], ScaleHeight(this), m_spList, m_spSum);
}

void fSpoint::closeEvent(QCloseEvent *e)
{
    m_frame.saveIfChanged();
    QWidget::closeEvent(e);
}

bool fSpoint::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_htField && e->type() == QEvent::FocusIn)
        SetHanMode(true, this);
    return QWidget::eventFilter(watched, e);
}

bool fSpoint::previewKey(QKeyEvent *e)
{
    switch (PlainFunctionKey(e)) {
    case Qt::Key_F4:
        // While the delete button cannot take focus, as for non-admin logins, F4 does nothing.
        if (CanFocus(m_btnRecDel))
            RecDelete();
        break;
    case Qt::Key_F5:
        QueryPointList();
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

void fSpoint::spList_KeyDown(spread::SpreadKeyEvent *event)
{
    // Key code 13 only sets m_bEnter and skips SpreadKeyDown.
    if (event->keyCode == 13) {
        m_bEnter = true;
        return;
    }
    // For key code 40 without shift on the entry row, the key is swallowed and the row's date is
    // filled. On any other row it also returns before SpreadKeyDown.
    if (event->keyCode == 40 && event->shift == 0) {
        if (IsEntryRow(m_spList->activeRow())) {
            event->keyCode = 0;
            FillRowDate(m_spList->activeRow());
        }
        return;
    }
    // Every other key goes to the shared grid key handling.
    SpreadKeyDown(m_spList, event->keyCode, event->shift);
}
