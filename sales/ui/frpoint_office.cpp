#include "sales/ui/frpoint_office.h"

#include "common/appstate.h"
#include "common/msgbox.h"
#include "common/numberformat.h"
#include "common/popupnote.h"
#include "common/spreadpreviewref.h"
#include "common/ui/controlhelpers.h"
#include "common/ui/fieldleave.h"
#include "common/ui/formctrl.h"
#include "common/ui/formlayout.h"
#include "common/ui/formstyle.h"
#include "common/ui/systemhelpers.h"
#include "common/ui/workprogress.h"
#include "common/values.h"
#include "controls/date/periodfield.h"
#include "controls/spread/spreadgrid.h"
#include "database/dberror.h"
#include "grid/export/modexcel_sp.h"
#include "grid/formini.h"
#include "grid/print/cfppreview.h"
#include "grid/spreadhelpers.h"
#include "grid/spreadmenu.h"
#include "sales/pointledger.h"
#include "shell/searchorregister.h"
#include "shell/ui/keypreview.h"
#include "shell/ui/recordgrid.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr char kStoreTagProperty[] = "Tag";

QLabel *makeLedgerLabel(QWidget *parent, int index, const QString &caption, double left)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QStringLiteral("lblField"));
    label->setProperty(kCtlIndexProperty, index);
    label->move(twips::toPixels(left), twips::toPixels(180) - 4);
    return label;
}

QString ledgerNumber(double v)
{
    return QString::number(v, 'g', 15);
}

// A count as the boxes show it, grouped by thousands.
QString countText(int n)
{
    return FormatNum(n, 0, true, true);
}

// The sales taken back of those the plan counted.
QString salesLine(const sales::ReclaimOutcome &soFar)
{
    return QStringLiteral("\n매출 ") + countText(soFar.sales) + QStringLiteral(" / ") + countText(soFar.plannedSales)
           + QStringLiteral("건");
}

QString reclaimLine(const sales::ReclaimOutcome &soFar)
{
    return QStringLiteral("포인트를 회수하고 있습니다.") + salesLine(soFar);
}

// While the run waits for what another program holds.
QString waitingLine(const sales::ReclaimOutcome &soFar)
{
    return QStringLiteral("다른 작업이 쓰고 있는 자료를 기다리는 중입니다.") + salesLine(soFar);
}

} // namespace

fRPoint_Office::fRPoint_Office(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fRPoint_Office"));
    setWindowTitle(QStringLiteral("가맹점별 포인트현황"));
    resize(twips::toPixels(15300), twips::toPixels(9195));

    m_pnlTop[0] = MakeWorkWindowBar(this, 0, 0, 480);
    m_lblField1 = makeLedgerLabel(m_pnlTop[0], 1, QStringLiteral("검색기간 :"), 135);
    m_htDate = new PeriodField(m_pnlTop[0]);
    m_htDate->setObjectName(QStringLiteral("htDate"));
    m_htDate->setGeometry(twips::toPixels(1035), twips::toPixels(60), twips::toPixels(3000), twips::toPixels(360));
    m_lblField2 = makeLedgerLabel(m_pnlTop[0], 2, QStringLiteral("가맹점검색 :"), 4200);
    m_htField1 = new QLineEdit(m_pnlTop[0]);
    m_htField1->setObjectName(QStringLiteral("htField"));
    m_htField1->setProperty(kCtlIndexProperty, 1);
    m_htField1->setGeometry(twips::toPixels(5280), twips::toPixels(75), twips::toPixels(2100), twips::toPixels(330));
    m_htField1->setProperty(kStoreTagProperty, QString());
    m_htField1->installEventFilter(this);
    m_btnCharge1 = new QPushButton(m_pnlTop[0]);
    m_btnCharge1->setObjectName(QStringLiteral("btnCharge"));
    m_btnCharge1->setProperty(kCtlIndexProperty, 1);
    m_btnCharge1->setAutoDefault(false);
    m_btnCharge1->setGeometry(twips::toPixels(7395), twips::toPixels(75), twips::toPixels(330), twips::toPixels(330));
    m_btnQuery = MakeSearchBarButton("btnQuery", QStringLiteral("조회 F5  "), m_pnlTop[0], 0);
    m_btnPrint = MakeSearchBarButton("btnPrint", QStringLiteral("인쇄 F7  "), m_pnlTop[0], 0);
    m_btnExcel = MakeSearchBarButton("btnExcel", QStringLiteral("엑셀 F8  "), m_pnlTop[0], 0);
    m_btnClose = MakeSearchBarButton("btnClose", QStringLiteral("닫기 &C   "), m_pnlTop[0], 0);

    m_pnlTop[1] = MakeWorkWindowBar(this, 1, 495, 480);
    m_btnRePoint = MakeSearchBarButton("btnRePoint", QStringLiteral("포인트회수     "), m_pnlTop[1], 0);
    QFont bold = m_btnRePoint->font();
    bold.setBold(true);
    m_btnRePoint->setFont(bold);

    m_pnlTop[2] = MakeWorkWindowBar(this, 2, 990, 8205);
    m_spList = new spread::SpreadGrid(m_pnlTop[2]);
    m_spList->setObjectName(QStringLiteral("spList"));
    m_spList->setGeometry(3, 3, twips::toPixels(15075), twips::toPixels(8100));

    // Setting the text from code counts as a change too, so a search sets
    // the name first and the tag after it.
    connect(m_htField1, &QLineEdit::textChanged, this, [this] { setStoreTag(QString()); });
    connect(m_htField1, &QLineEdit::returnPressed, this, &fRPoint_Office::SearchStore);
    connect(m_btnCharge1, &QPushButton::clicked, this, &fRPoint_Office::SearchStore);
    // A name typed but not searched does not stay; its own search button,
    // which reads it, is no leaving.
    new FieldLeaveRule(m_htField1, {m_btnCharge1}, [this] {
        if (storeTag().isEmpty())
            m_htField1->clear();
    });
    connect(m_btnQuery, &QPushButton::clicked, this, &fRPoint_Office::btnQuery_Click);
    connect(m_btnPrint, &QPushButton::clicked, this, &fRPoint_Office::btnPrint_Click);
    connect(m_btnExcel, &QPushButton::clicked, this, &fRPoint_Office::btnExcel_Click);
    connect(m_btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(m_btnRePoint, &QPushButton::clicked, this, &fRPoint_Office::btnRePoint_Click);
    connect(m_spList, &spread::SpreadGrid::colWidthChange, this, [this](int col1, int col2) {
        for (int c = col1; c <= col2; ++c)
            SaveSpreadColWidth(this, m_spList, c, QString(), -1);
    });
    connect(m_spList, &spread::SpreadGrid::keyDown, this, &fRPoint_Office::spList_KeyDown);
    ConnectGridPopupMenu(this, m_spList);

    new KeyPreview(this, [this](QKeyEvent *e) { return previewKey(e); });
}

fRPoint_Office::~fRPoint_Office() = default;

QFrame *fRPoint_Office::pnlTop(int index) const
{
    return index >= 0 && index < 3 ? m_pnlTop[index] : nullptr;
}

void fRPoint_Office::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_loaded)
        FormLoad();
}

void fRPoint_Office::FormLoad()
{
    m_loaded = true;
    m_frame.place();
    ApplyFormStyle(this, true);
    InitListGrid();
    InitSearchFields();
    m_frame.loadLayout();
}

void fRPoint_Office::InitListGrid()
{
    CommonSpreadDesign(m_spList, true, true, true, true, true);
    spread::SpreadModel *m = m_spList->sheet();
    m->setMaxCols(5);
    const QString heads[] = {QStringLiteral("구분"), QStringLiteral("내용"), QStringLiteral("추가된포인트"),
                             QStringLiteral("차감된포인트"), QStringLiteral("잔여포인트")};
    const double widths[] = {15.33, 17.75, 18.25, 18.25, 18.25};
    for (int c = 1; c <= 5; ++c) {
        m->setText(c, 0, heads[c - 1]);
        m->setColWidth(c, widths[c - 1]);
    }
    for (int c = 3; c <= 5; ++c)
        SetSpreadNumberCell(m_spList, c, g_iAmountDec, true, -1, true, false);
}

void fRPoint_Office::InitSearchFields()
{
    m_htDate->setThisMonth();
    m_htField1->clear();
}

QString fRPoint_Office::storeTag() const
{
    return m_htField1->property(kStoreTagProperty).toString();
}

void fRPoint_Office::setStoreTag(const QString &sTag)
{
    m_htField1->setProperty(kStoreTagProperty, sTag);
}

void fRPoint_Office::SearchStore()
{
    if (sales::ChosenStoreCode(storeTag()) != 0)
        return;
    int code = 0;
    bool found = false;
    bool failed = false;
    // The store picker keeps to the login's scope when given no condition.
    const QString name = SearchOrRegister(2, m_htField1->text(), code, found, QString(), false, &failed);
    // Not read (its box shown): the typed name stays for another search.
    if (failed)
        return;
    m_htField1->setText(name);
    setStoreTag(NzNum(code, 1).toString());
}

void fRPoint_Office::btnQuery_Click()
{
    if (sales::ChosenStoreCode(storeTag()) == 0) {
        MsgInfo(QStringLiteral("우선 가맹점을 선택해 주십시요."));
        SetFocusEx(m_htField1, false);
        return;
    }
    ShowPointLedger();
}

void fRPoint_Office::ShowPointLedger()
{
    setCursor(Qt::WaitCursor);
    // Emptied and drawn so before the reads: a read that fails tells it
    // over an empty ledger, never over the last query's rows.
    spread::SpreadModel *m = m_spList->sheet();
    m->setMaxRows(0);

    const std::optional<sales::PointLedger> ledger =
        sales::ReadPointLedger(sales::ChosenStoreCode(storeTag()), m_htDate->firstDay(), m_htDate->lastDay());
    m_spList->setReDraw(false);
    std::vector<QStringList> rows;
    if (ledger) {
        rows.reserve(ledger->rows.size());
        for (const sales::PointLedgerRow &r : ledger->rows)
            rows.push_back({r.mdate + QLatin1Char(' ') + r.mtime, sales::LedgerKindText(r.purchase),
                            ledgerNumber(r.added), ledgerNumber(r.taken), ledgerNumber(r.balance)});
    }
    m->setMaxRows(int(rows.size()));
    if (!rows.empty())
        m->setRows(1, std::move(rows));
    else if (ledger && isVisible())
        ShowPopupNote(QStringLiteral("검색된 결과가 없습니다."), 500);

    m_spList->setActiveCell(1, 1);
    m_spList->setReDraw(true);
    unsetCursor();
}

void fRPoint_Office::btnRePoint_Click()
{
    // Pressed again while the reclaim (or an export) runs: nothing.
    if (WorkProgress::running())
        return;
    int days = 0;
    try {
        days = sales::ReadReclaimDays(g_iLOfficeCode);
    } catch (const DbError &) {
        return; // the failed read has shown its box
    }
    if (days <= 0) {
        MsgInfo(QStringLiteral("포인트 회수 되지 않는 지사입니다."));
        return;
    }
    // One click of any user takes points back in every store of the chain,
    // by this branch's days whatever the others' own, and nothing in the
    // program gives them back: ask first, No by default.
    const QString question = QStringLiteral("비회원 매출 중 ") + QString::number(days)
                             + QStringLiteral("일이 지난 매출의 적립 포인트를 회수합니다.\r\n"
                                              "모든 지사 가맹점의 매출이 대상이며, 회수한 포인트는 되돌릴 수 없습니다.\r\n\r\n"
                                              "계속하시겠습니까?");
    if (MsgQuestion(question, QString(), false) != vbYes)
        return;
    ReclaimPoints(days);
}

void fRPoint_Office::ReclaimPoints(int iDays)
{
    sales::ReclaimOutcome outcome;
    {
        // A chain's old sales take seconds to go through: the window says
        // how far it has got between the plan's reads and between the
        // scopes, never inside one, and that it waits while it waits for
        // what another program holds (it repaints between the wait's
        // slices).
        const QString finding = QStringLiteral("회수할 매출을 찾고 있습니다.\n잠시 기다려 주십시오.");
        WorkProgress progress(this, QStringLiteral("포인트회수"), finding);
        sales::ReclaimSlicing slicing;
        slicing.duringPlan = [&progress, &finding](int ranges, int of) {
            if (ranges == 0)
                progress.setStage(finding, of);
            else
                progress.setProgress(ranges);
        };
        slicing.afterPlan = [&progress](const sales::ReclaimOutcome &plan) {
            progress.setStage(reclaimLine(plan), plan.plannedScopes);
        };
        slicing.afterScope = [&progress](const sales::ReclaimOutcome &soFar) {
            progress.setProgress(soFar.scopes, reclaimLine(soFar));
        };
        // While it waits the bar only shows that it works: a full bar
        // would read as done.
        slicing.waiting = [&progress](bool waiting, const sales::ReclaimOutcome &soFar) {
            if (waiting) {
                progress.setStage(waitingLine(soFar));
                return;
            }
            progress.setStage(reclaimLine(soFar), soFar.plannedScopes);
            progress.setProgress(soFar.scopes);
        };
        outcome = sales::ReclaimNonMemberPoints(iDays, slicing);
    }
    if (outcome.done)
        return;
    // The reclaim works in short scopes: the ones before the failure stay,
    // each whole, and the user should know that a second run finishes it.
    const QString kept = QStringLiteral("매출 ") + countText(outcome.sales) + QStringLiteral("건의 포인트는 회수했고 고객 ")
                         + countText(outcome.customers) + QStringLiteral("명의 포인트 잔액도 고쳤습니다.");
    QString text;
    if (outcome.unsure) // the last part may be kept too: nothing is said of the rest
        text = QStringLiteral("포인트 회수를 끝까지 하지 못했습니다.")
               + (outcome.sales > 0 ? QStringLiteral("\r\n") + kept : QString());
    else if (outcome.sales > 0)
        text = QStringLiteral("포인트 회수를 끝까지 하지 못했습니다.\r\n") + kept
               + QStringLiteral(" 나머지 매출은 그대로입니다.\r\n포인트회수를 다시 하면 나머지를 회수합니다.");
    else
        text = QStringLiteral("포인트를 회수하지 못했습니다. 바뀐 자료는 없습니다.");
    if (!outcome.error.isEmpty())
        text += QStringLiteral("\r\n\r\n") + outcome.error;
    MsgWarning(text);
}

void fRPoint_Office::btnPrint_Click()
{
    if (g_oSpreadPreview)
        g_oSpreadPreview->SpreadPreview(m_spList, objectName(), windowTitle(), g_sPrintHeadLeft, QString(), 1, 0.3, 0.2,
                                        0.5, 0.5, false, 1, QString());
}

void fRPoint_Office::btnExcel_Click()
{
    ExportToExcelFile(m_spList, QStringLiteral("Sheet1"), true, false, false, true, true);
}

void fRPoint_Office::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void fRPoint_Office::Form_Resize()
{
    if (!CheckFormMinSize(this, -1, -1))
        return;
    const double width = ScaleWidth(this);
    FitPanelWidth(m_pnlTop[0], width);
    short slot = 1;
    for (QPushButton *b : {m_btnClose, m_btnExcel, m_btnPrint, m_btnQuery})
        PlaceRightButton(b, width, slot++, 0);
    FitPanelWidth(m_pnlTop[1], width);
    PlaceRightButton(m_btnRePoint, width, 1, 0);
    FitPanelWidth(m_pnlTop[2], width, m_spList);
    FitControlHeight(m_pnlTop[2], ScaleHeight(this), m_spList);
}

void fRPoint_Office::closeEvent(QCloseEvent *e)
{
    m_frame.saveIfChanged();
    QWidget::closeEvent(e);
}

bool fRPoint_Office::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_htField1 && e->type() == QEvent::FocusIn)
        SetHanMode(true, this);
    return QWidget::eventFilter(watched, e);
}

void fRPoint_Office::spList_KeyDown(spread::SpreadKeyEvent *event)
{
    SpreadKeyDown(m_spList, event->keyCode, event->shift);
}

bool fRPoint_Office::previewKey(QKeyEvent *e)
{
    switch (PlainFunctionKey(e)) {
    case Qt::Key_F5:
        btnQuery_Click();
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
