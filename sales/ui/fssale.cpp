#include "sales/ui/fssale.h"

#include "common/appstate.h"
#include "common/entryrules.h"
#include "common/msgbox.h"
#include "common/numberformat.h"
#include "common/popupnote.h"
#include "common/ui/controlhelpers.h"
#include "common/ui/formctrl.h"
#include "common/ui/formlayout.h"
#include "common/ui/formstyle.h"
#include "common/ui/systemhelpers.h"
#include "common/values.h"
#include "controls/date/datefield.h"
#include "controls/spread/spreadgrid.h"
#include "database/dberror.h"
#include "grid/formini.h"
#include "grid/inputbox.h"
#include "grid/spreadhelpers.h"
#include "grid/spreadmenu.h"
#include "sales/points.h"
#include "sales/ui/fsreceipt.h"
#include "shell/searchorregister.h"
#include "shell/ui/frmmain.h"
#include "shell/ui/keypreview.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

namespace {

int px(double twips)
{
    return twips::toPixels(twips);
}

void place(QWidget *w, double left, double top, double width, double height)
{
    w->setGeometry(px(left), px(top), px(width), px(height));
}

QFont boldFont(const QWidget *w, double points)
{
    QFont f = w->font();
    f.setBold(true);
    if (points > 0)
        f.setPointSizeF(points);
    return f;
}

QPushButton *makeButton(const QString &name, int index, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    if (index >= 0)
        b->setProperty(kCtlIndexProperty, index);
    b->setAutoDefault(false);
    return b;
}

QString numberText(double v)
{
    return QString::number(v, 'g', 15);
}

// A number as a field shows it, thousands separators allowed.
double fieldNumber(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char(','));
    return LeadingNumber(t);
}

void setBack(QWidget *w, const QColor &c)
{
    w->setStyleSheet(QStringLiteral("background-color: %1;").arg(c.name()));
}

const QString kWhere = QStringLiteral("Form fSSale");
const QString kNotStored = QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다.");

// Columns of the day's list and of the detail grid.
enum ListCol { LCode13 = 1, LDate, LTime, LTel, LName, LTotal, LPaid, LMemo, LSale, LCust, LCash, LUsed, LGranted,
               LTotalSum, LPaidSum };
enum DetailCol { DName = 1, DQnt, DPrice, DAmount, DLine, DProduct, DAmountSum };

} // namespace

SalePaymentFactory &fSSale::paymentFactory()
{
    static SalePaymentFactory factory = [] { return std::make_unique<fSReceipt>(); };
    return factory;
}

void fSSale::setPaymentFactory(SalePaymentFactory factory)
{
    if (!factory)
        factory = [] { return std::make_unique<fSReceipt>(); };
    paymentFactory() = std::move(factory);
}

fSSale::fSSale(QWidget *parent) : QWidget(parent), m_table(g_iOfficeCode)
{
    setObjectName(QStringLiteral("fSSale"));
    setWindowTitle(QStringLiteral("매출등록"));
    resize(px(15300), px(9510));
    buildControls();
    new KeyPreview(this, [this](QKeyEvent *e) { return previewKey(e); });
}

fSSale::~fSSale() = default;

void fSSale::buildControls()
{
    auto panel = [this](int index, QWidget *parent, double l, double t, double w, double h) {
        auto *f = new QFrame(parent);
        f->setObjectName(QStringLiteral("pnlTop"));
        f->setProperty(kCtlIndexProperty, index);
        f->setFrameShape(QFrame::Panel);
        f->setFrameShadow(QFrame::Raised);
        place(f, l, t, w, h);
        m_pnlTop[index] = f;
        return f;
    };
    auto info = [this](int index, QWidget *parent, double l, double t, double w, double h, bool right) {
        auto *lbl = new QLabel(parent);
        lbl->setObjectName(QStringLiteral("pnlInfo"));
        lbl->setProperty(kCtlIndexProperty, index);
        lbl->setFrameShape(QFrame::Panel);
        lbl->setFrameShadow(QFrame::Sunken);
        lbl->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        place(lbl, l, t, w, h);
        m_pnlInfo[index] = lbl;
        return lbl;
    };
    auto label = [this](int index, QWidget *parent, const QString &caption, double l, double t, double w, double h) {
        auto *lbl = new QLabel(caption, parent);
        lbl->setObjectName(QStringLiteral("pnlLabel"));
        lbl->setProperty(kCtlIndexProperty, index);
        lbl->setFrameShape(QFrame::Panel);
        lbl->setFrameShadow(QFrame::Raised);
        lbl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        place(lbl, l, t, w, h);
        m_pnlLabel[index] = lbl;
        return lbl;
    };

    // The customer card.
    QFrame *card = panel(4, this, 0, 0, 5280, 3540);
    label(4, card, QStringLiteral(" 고 객 명"), 45, 45, 1515, 330);
    info(0, card, 1620, 45, 1230, 330, false);
    info(1, card, 2880, 45, 2310, 330, false);
    label(2, card, QStringLiteral(" 전화번호"), 45, 450, 1515, 330);
    info(2, card, 1620, 450, 1770, 330, false);
    info(3, card, 3420, 450, 1770, 330, false);
    info(4, card, 1620, 810, 1770, 330, false);
    info(5, card, 3420, 810, 1770, 330, false);
    label(0, card, QStringLiteral(" 주    소"), 45, 1215, 1515, 330);
    info(6, card, 1620, 1215, 3570, 330, false);
    info(7, card, 1620, 1575, 3570, 330, false);
    label(8, card, QStringLiteral(" 주    소"), 45, 1980, 1515, 330);
    info(11, card, 1620, 1980, 3570, 330, false);
    info(12, card, 1620, 2340, 3570, 330, false);
    label(1, card, QStringLiteral(" 회원코드"), 45, 2745, 1515, 330);
    info(8, card, 1620, 2745, 3570, 330, false);
    label(3, card, QStringLiteral("사용가능포인트"), 45, 3150, 1515, 330);
    info(9, card, 1620, 3150, 3570, 330, true);

    // The open sale.
    QFrame *sale = panel(1, this, 0, 3555, 5280, 4350);
    m_spListD = new spread::SpreadGrid(sale);
    m_spListD->setObjectName(QStringLiteral("spListD"));
    place(m_spListD, 45, 45, 5175, 2475);
    QLabel *total = info(10, sale, 45, 2565, 5190, 510, true);
    total->setFont(boldFont(total, 15.75));
    m_btnReceipt[0] = makeButton(QStringLiteral("btnReceipt"), 0, QStringLiteral("주문확인 / 출력      "), sale);
    m_btnReceipt[1] = makeButton(QStringLiteral("btnReceipt"), 1, QStringLiteral("포인트사용     "), sale);
    place(m_btnReceipt[0], 45, 3105, 2565, 645);
    place(m_btnReceipt[1], 2655, 3105, 2565, 645);
    for (QPushButton *b : m_btnReceipt)
        b->setFont(boldFont(b, 15.75));
    setBack(m_btnReceipt[1], QColor(255, 192, 128));
    QLabel *store = info(13, sale, 45, 3780, 5190, 510, true);
    store->setFont(boldFont(store, 15.75));

    m_btnRecProd = makeButton(QStringLiteral("btnRecProd"), -1, QStringLiteral("상품관리    "), this);
    m_btnRecCust = makeButton(QStringLiteral("btnRecCust"), -1, QStringLiteral("고객관리    "), this);
    m_btnClose = makeButton(QStringLiteral("btnClose"), -1, QStringLiteral("닫기 &C   "), this);
    place(m_btnRecProd, 0, 7950, 1710, 1140);
    place(m_btnRecCust, 1770, 7950, 1710, 1140);
    place(m_btnClose, 3555, 7950, 1710, 1140);
    m_btnRecProd->setFont(boldFont(m_btnRecProd, 0));
    m_btnRecCust->setFont(boldFont(m_btnRecCust, 0));

    // Class and product buttons.
    QFrame *buttons = panel(3, this, 5295, 0, 9720, 4590);
    const double tops[] = {60, 1185, 2310, 3435};
    const double lefts[] = {1665, 3270, 4875, 6480, 8085};
    for (int i = 0; i < 4; ++i) {
        m_btnMenu[i] = makeButton(QStringLiteral("btnMenu"), i, QString(), buttons);
        place(m_btnMenu[i], 60, tops[i], 1575, 1095);
        m_btnMenu[i]->setFont(boldFont(m_btnMenu[i], 11.25));
        connect(m_btnMenu[i], &QPushButton::clicked, this, [this, i] { btnMenu_Click(i); });
    }
    for (int i = 0; i < 20; ++i) {
        m_btnProd[i] = makeButton(QStringLiteral("btnProd"), i, QString(), buttons);
        place(m_btnProd[i], lefts[i % 5], tops[i / 5], 1575, 1095);
        m_btnProd[i]->setFont(boldFont(m_btnProd[i], 11.25));
        connect(m_btnProd[i], &QPushButton::clicked, this, [this, i] { btnProd_Click(i); });
    }

    // The search bar.
    QFrame *bar = panel(0, this, 5295, 4605, 9885, 525);
    auto barLabel = [bar](const QString &caption, double left) {
        auto *lbl = new QLabel(caption, bar);
        place(lbl, left, 90, 720, 330);
        return lbl;
    };
    m_pnlLabel[5] = barLabel(QStringLiteral("고객"), 45);
    m_pnlLabel[6] = barLabel(QStringLiteral("주문"), 2385);
    m_pnlLabel[7] = barLabel(QStringLiteral("일자"), 4815);
    for (int i : {5, 6, 7}) {
        m_pnlLabel[i]->setObjectName(QStringLiteral("pnlLabel"));
        m_pnlLabel[i]->setProperty(kCtlIndexProperty, i);
    }
    for (int i = 0; i < 2; ++i) {
        m_htField[i] = new QLineEdit(bar);
        m_htField[i]->setObjectName(QStringLiteral("htField"));
        m_htField[i]->setProperty(kCtlIndexProperty, i);
        m_htField[i]->installEventFilter(this);
    }
    place(m_htField[0], 810, 90, 1005, 330);
    place(m_htField[1], 3150, 90, 1410, 330);
    m_btnCharge = makeButton(QStringLiteral("btnCharge"), 0, QString(), bar);
    place(m_btnCharge, 1845, 90, 330, 330);
    // The search reads the customer field: a click must not take its focus,
    // or leaving the field would empty it first.
    m_btnCharge->setFocusPolicy(Qt::NoFocus);
    m_hdField = new DateField(bar);
    m_hdField->setObjectName(QStringLiteral("hdField"));
    m_hdField->setProperty(kCtlIndexProperty, 0);
    place(m_hdField, 5580, 90, 1545, 330);
    m_btnRecAdd = makeButton(QStringLiteral("btnRecAdd"), -1, QStringLiteral("새주문   "), bar);
    place(m_btnRecAdd, 7425, 90, 1125, 375);
    m_btnRecAdd->hide();
    m_btnRecDel = makeButton(QStringLiteral("btnRecDel"), -1, QStringLiteral("삭제 F4  "), bar);
    place(m_btnRecDel, 8550, 90, 1125, 375);
    m_btnRecDel->setStyleSheet(QStringLiteral("color: red;"));
    m_btnRecDel->hide();

    // The day's sales.
    QFrame *list = panel(2, this, 5295, 5145, 9885, 3960);
    m_spList = new spread::SpreadGrid(list);
    m_spList->setObjectName(QStringLiteral("spList"));
    place(m_spList, 45, 45, 9780, 3405);
    m_spSum = new spread::SpreadGrid(list);
    m_spSum->setObjectName(QStringLiteral("spSum"));
    place(m_spSum, 45, 3510, 9780, 375);
    // One row of totals under the list's own headers.
    m_spSum->setColHeadersShow(false);
    m_spSum->setScrollBars(0);

    connect(m_btnReceipt[0], &QPushButton::clicked, this, [this] { btnReceipt_Click(0); });
    connect(m_btnReceipt[1], &QPushButton::clicked, this, [this] { btnReceipt_Click(1); });
    connect(m_btnRecProd, &QPushButton::clicked, this, &fSSale::btnRecProd_Click);
    connect(m_btnRecCust, &QPushButton::clicked, this, &fSSale::btnRecCust_Click);
    connect(m_btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(m_btnCharge, &QPushButton::clicked, this, &fSSale::btnCharge_Click);
    connect(m_btnRecAdd, &QPushButton::clicked, this, &fSSale::btnRecAdd_Click);
    connect(m_btnRecDel, &QPushButton::clicked, this, &fSSale::btnRecDel_Click);
    connect(m_htField[0], &QLineEdit::textChanged, this, [this] { customerField_Changed(); });
    connect(m_spList, &spread::SpreadGrid::leaveCell, this, &fSSale::spList_LeaveCell);
    connect(m_spList, &spread::SpreadGrid::change, this, &fSSale::spList_Change);
    connect(m_spListD, &spread::SpreadGrid::change, this, &fSSale::spListD_Change);
    connect(m_spListD, &spread::SpreadGrid::dblClick, this, [this](int, int) { spListD_DblClick(); });
    connect(m_spList, &spread::SpreadGrid::rightClick, this, [this](int clickType, int, int, int, int) {
        if (clickType == 2)
            ShowSpreadPopupMenu(this, m_spList, false, QString(), false, true);
    });
    connect(m_spList, &spread::SpreadGrid::colWidthChange, this, [this](int col1, int col2) {
        SetupSumSpread(m_spSum, m_spList, LName);
        for (int c = col1; c <= col2; ++c)
            SaveSpreadColWidth(this, m_spList, c, QString(), -1);
    });
    connect(m_spList, &spread::SpreadGrid::keyDown, this,
            [this](spread::SpreadKeyEvent *e) { SpreadKeyDown(m_spList, e->keyCode, e->shift); });
}

QRect fSSale::frameRect() const
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        return sub->geometry();
    return geometry();
}

void fSSale::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_loaded)
        FormLoad();
}

void fSSale::FormLoad()
{
    m_loaded = true;
    m_loading = true;
    const QSize size(px(15300), px(9510));
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->setGeometry(QRect(QPoint(0, 0), size));
    else
        setGeometry(QRect(pos().isNull() ? QPoint(0, 0) : pos(), size));
    if (paymentFactory())
        m_receipt = paymentFactory()();
    ApplyFormStyle(this, true);
    // The grids are shaped before their saved widths are laid over them.
    InitListGrid();
    LoadFormIni(this, false, QString());
    try {
        m_justPoint = m_table.justPoint();
    } catch (const DbError &) {
        m_justPoint = 0; // the box has been shown
    }
    m_remembered = frameRect();

    const QColor menuColours[] = {QColor(255, 215, 181), QColor(181, 223, 239), QColor(140, 182, 231),
                                  QColor(206, 195, 222)};
    for (int i = 0; i < 4; ++i)
        setBack(m_btnMenu[i], menuColours[i]);
    m_pnlTop[3]->setAutoFillBackground(true);
    QPalette pal = m_pnlTop[3]->palette();
    pal.setColor(QPalette::Window, QColor(0, 174, 239));
    m_pnlTop[3]->setPalette(pal);
    for (QPushButton *b : m_btnProd)
        setBack(b, QColor(214, 255, 255));

    LoadProdClassMenu();
    btnMenu_Click(0);
    ClearEntry();
    QuerySaleList();
    m_loading = false;
}

void fSSale::InitListGrid()
{
    CommonSpreadDesign(m_spList, true, true, true, true, true);
    CommonSpreadDesign(m_spListD, true, true, true, true, true);

    struct Column {
        const char16_t *header;
        double width; // 0: the grid's default
    };
    const Column listCols[] = {{u"주문번호", 12.08}, {u"일자", 10},       {u"시간", 7.25},   {u"주문정보", 11.83},
                               {u"고객명", 8.83},    {u"합계", 12.08},    {u"입금액", 12.08}, {u"메모", 6.25},
                               {u"code", 10},       {u"고객코드", 0},     {u"현금", 8.33},   {u"사용포인트", 11},
                               {u"적립포인트", 10},  {u"합계 합", 0},      {u"입금합", 0}};
    const Column detailCols[] = {{u"메뉴", 10.33}, {u"수량", 5.37}, {u"단가", 9},     {u"합계", 11.58},
                                 {u"코드", 0},     {u"메뉴코드", 0}, {u"합계합", 0}};
    auto design = [](spread::SpreadGrid *sp, const Column *cols, int count) {
        spread::SpreadModel *m = sp->sheet();
        m->setMaxCols(count);
        for (int c = 1; c <= count; ++c) {
            m->setText(c, 0, QString::fromUtf16(cols[c - 1].header));
            if (cols[c - 1].width > 0)
                m->setColWidth(c, cols[c - 1].width);
        }
    };
    design(m_spList, listCols, static_cast<int>(std::size(listCols)));
    design(m_spListD, detailCols, static_cast<int>(std::size(detailCols)));

    for (int c : {LTotal, LPaid, LCash, LUsed, LGranted, LTotalSum, LPaidSum})
        SetSpreadNumberCell(m_spList, c, 0, true, -1, true, false);
    for (int c : {DQnt, DPrice, DAmount, DAmountSum})
        SetSpreadNumberCell(m_spListD, c, 0, true, -1, true, false);
    for (int c = LMemo; c <= LPaidSum; ++c)
        SetColHidden(m_spList, c, true);
    for (int c = DLine; c <= DAmountSum; ++c)
        SetColHidden(m_spListD, c, true);
    SetupSumSpread(m_spSum, m_spList, LName);
    SetSpreadNumberCell(m_spSum, LTotal, 0, true, -1, true, false);
    SetSpreadNumberCell(m_spSum, LPaid, 0, true, -1, true, false);
}

void fSSale::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void fSSale::Form_Resize()
{
    if (!m_loaded || !CheckFormMinSize(this, 15300, 9510))
        return;
    auto left = [](const QWidget *w) { return twips::fromPixels(w->x()); };
    auto top = [](const QWidget *w) { return twips::fromPixels(w->y()); };
    auto height = [](const QWidget *w) { return twips::fromPixels(w->height()); };
    auto bottom = [&](const QWidget *w) { return top(w) + height(w); };
    auto setWidth = [](QWidget *w, double t) { w->resize(px(t), w->height()); };
    auto setHeight = [](QWidget *w, double t) { w->resize(w->width(), px(t)); };
    auto setTop = [](QWidget *w, double t) { w->move(w->x(), px(t)); };

    const double L = left(m_pnlTop[0]);
    const double W = ScaleWidth(this);
    const double H = ScaleHeight(this);
    setWidth(m_pnlTop[0], W - L);
    setWidth(m_pnlTop[2], W - L);
    setWidth(m_spList, W - L - 105);
    setWidth(m_spSum, W - L - 105);

    setHeight(m_pnlTop[1], H - top(m_pnlTop[1]) - 1170);
    setHeight(m_spListD, height(m_pnlTop[1]) - 1860);
    setTop(m_pnlInfo[10], bottom(m_spListD) + 30);
    setTop(m_btnReceipt[0], bottom(m_pnlInfo[10]) + 30);
    setTop(m_btnReceipt[1], bottom(m_pnlInfo[10]) + 30);
    setTop(m_pnlInfo[13], bottom(m_btnReceipt[0]) + 30);
    for (QPushButton *b : {m_btnRecProd, m_btnRecCust, m_btnClose})
        setTop(b, bottom(m_pnlTop[1]) + 30);

    setHeight(m_pnlTop[2], H - top(m_pnlTop[2]));
    setHeight(m_spList, height(m_pnlTop[2]) - top(m_spList) - height(m_spSum) - 90);
    setTop(m_spSum, bottom(m_spList) + 30);
}

void fSSale::closeEvent(QCloseEvent *e)
{
    if (m_loaded && frameRect() != m_remembered)
        SaveFormIni(this, QString());
    QWidget::closeEvent(e);
}

bool fSSale::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_htField[0] || watched == m_htField[1]) {
        if (e->type() == QEvent::FocusIn) {
            SetHanMode(true, this);
        } else if (e->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(e);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                if (watched == m_htField[0])
                    btnCharge_Click();
                else
                    QuerySaleList();
                return true;
            }
        } else if (e->type() == QEvent::FocusOut && watched == m_htField[0] && chosenCustomer() == 0) {
            m_htField[0]->clear();
        }
    }
    return QWidget::eventFilter(watched, e);
}

bool fSSale::previewKey(QKeyEvent *e)
{
    switch (PlainFunctionKey(e)) {
    case Qt::Key_F4:
        btnRecDel_Click();
        break;
    case Qt::Key_F5:
        QuerySaleList();
        break;
    case Qt::Key_F12:
        TestCallerId();
        break;
    default:
        break;
    }
    // The window only looks at the key; the control still gets it.
    return false;
}

int fSSale::chosenCustomer() const
{
    return m_chosenCustomer > 1 ? m_chosenCustomer : 0;
}

void fSSale::setChosenCustomer(const QString &name, int code)
{
    m_settingCustomer = true;
    m_htField[0]->setText(name);
    m_settingCustomer = false;
    m_chosenCustomer = code;
}

void fSSale::customerField_Changed()
{
    if (!m_settingCustomer)
        m_chosenCustomer = 0;
}

int fSSale::GetSelCode(int lRow) const
{
    if (m_spList->sheet()->maxRows() == 0)
        return 0;
    return GetSpreadText(m_spList, LSale, lRow).trimmed().toInt();
}

// --- the day's list and the selection ---

void fSSale::QuerySaleList()
{
    setCursor(Qt::WaitCursor);
    m_spList->setReDraw(false);
    m_selecting = true;
    spread::SpreadModel *m = m_spList->sheet();
    m->setMaxRows(0);

    const std::vector<SaleListRow> sales = m_table.dayList(m_hdField->dateText(), m_htField[1]->text(), chosenCustomer());
    std::vector<QStringList> rows;
    rows.reserve(sales.size());
    for (const SaleListRow &s : sales) {
        rows.push_back({SaleOrderNumber(s.code), s.mdate, s.mtime, s.nowtel, s.custName, numberText(s.amount),
                        numberText(s.mcash + s.upoint), s.bigo, QString::number(s.code), QString::number(s.custCode),
                        numberText(s.mcash), numberText(s.upoint), numberText(s.spoint)});
    }
    m->setMaxRows(static_cast<int>(rows.size()));
    if (!rows.empty())
        m->setRows(1, std::move(rows));
    else if (isVisible() && !m_loading)
        ShowPopupNote(QStringLiteral("검색된 결과가 없습니다."), 500);
    m_selecting = false;

    SetSumFormula();
    ShowStorePoint();
    SetFocusEx(m_spList, false);
    // The newest sale ends selected.
    if (m->maxRows() > 0)
        SelectSale(LName, m->maxRows());
    m_spList->setReDraw(true);
    unsetCursor();
    if (m->maxRows() > 0)
        SetFocusEx(m_spList, false);
}

void fSSale::spList_LeaveCell(int, int, int newCol, int newRow)
{
    if (m_selecting || newRow < 1)
        return;
    SelectSale(newCol, newRow);
}

void fSSale::SelectSale(int col, int row)
{
    if (row >= 1 && row <= m_spList->sheet()->maxRows()) {
        m_selecting = true;
        m_spList->setActiveCell(qMax(1, col), row);
        m_selecting = false;
    }
    const bool hasRow = row >= 1 && row <= m_spList->sheet()->maxRows();
    m_openSale = hasRow ? GetSelCode(row) : 0;
    int customer = hasRow ? GetSpreadText(m_spList, LCust, row).trimmed().toInt() : 0;
    if (customer == 0)
        customer = 1;
    QString name;
    try {
        name = SaleTable::customerName(customer);
    } catch (const DbError &) {
        // the box has been shown; the field shows no name
    }
    setChosenCustomer(name, customer);
    DispRec(customer);
    LoadSaleItems();
}

void fSSale::LoadSaleItems()
{
    setCursor(Qt::WaitCursor);
    m_spListD->setReDraw(false);
    spread::SpreadModel *m = m_spListD->sheet();
    m->setMaxRows(0);
    std::vector<QStringList> rows;
    if (m_openSale != 0) {
        for (const SaleLineRow &l : SaleTable::lines(m_openSale))
            rows.push_back({l.mname, numberText(l.qnt), numberText(l.sprice), numberText(l.mamount),
                            QString::number(l.lineCode), QString::number(l.productCode)});
    }
    m->setMaxRows(static_cast<int>(rows.size()));
    if (!rows.empty())
        m->setRows(1, std::move(rows));
    SetSumFormula();
    if (m->maxRows() > 0)
        m_spListD->setActiveCell(1, m->maxRows());
    m_spListD->setReDraw(true);
    unsetCursor();
}

void fSSale::DispRec(int code)
{
    SaleCustomerCard c;
    try {
        if (!SaleTable::readCustomer(code, &c))
            return;
        const QString values[] = {c.name, c.mcode, c.hp, c.tel1, c.tel2, c.tel3, c.addr1, c.addr2};
        for (int i = 0; i < 8; ++i)
            m_pnlInfo[i]->setText(values[i]);
        m_pnlInfo[11]->setText(c.addr21);
        m_pnlInfo[12]->setText(c.addr22);
        m_cardId = c.cardid;
        m_member = c.isMember();
        m_pnlInfo[8]->setText(m_member ? QStringLiteral(" 회  원(") + FormatSerialNo(c.mcode) + QLatin1Char(')')
                                       : QStringLiteral(" 비회원"));
        m_pnlInfo[9]->setText(FormatNum(c.actualpoint, 0, true, true));
        m_cardCustomer = code;
    } catch (const DbError &err) {
        ShowTrappedError({err.number(), err.description()}, QStringLiteral("DispRec"), kWhere);
    }
}

void fSSale::ClearCustCard()
{
    for (int i = 0; i <= 12; ++i)
        m_pnlInfo[i]->setText(i == 9 || i == 10 ? QStringLiteral("0") : QString());
    m_cardCustomer = 0;
    m_orderPhone.clear();
    m_cardId.clear();
    ShowStorePoint();
}

void fSSale::ClearEntry()
{
    ClearCustCard();
    m_hdField->setToday();
    m_htField[0]->clear();
    m_htField[1]->clear();
    m_spListD->sheet()->setMaxRows(0);
    m_pnlInfo[10]->setText(QStringLiteral("0"));
}

void fSSale::ShowStorePoint()
{
    try {
        m_storePoints = GetStorePointAccount(g_iOfficeCode);
    } catch (const DbError &) {
        return; // the box has been shown; the panel keeps its last figure
    }
    const QString caption = StorePointCaption(m_storePoints);
    if (m_pnlInfo[13]->text() != caption)
        m_pnlInfo[13]->setText(caption);
}

// --- totals ---

void fSSale::SetSumFormula()
{
    if (m_spList->sheet()->maxRows() > 0) {
        SetColSumFormula(m_spList, LTotal, LTotalSum);
        SetColSumFormula(m_spList, LPaid, LPaidSum);
    }
    if (m_spListD->sheet()->maxRows() > 0)
        SetColSumFormula(m_spListD, DAmount, DAmountSum);
    copyListTotals();
    copyOrderTotal();
}

void fSSale::copyListTotals()
{
    spread::SpreadModel *m = m_spList->sheet();
    spread::SpreadModel *sum = m_spSum->sheet();
    const bool rows = m->maxRows() > 0;
    sum->setText(LTotal, 1, rows ? m->text(LTotalSum, 1) : QStringLiteral("0"));
    sum->setText(LPaid, 1, rows ? m->text(LPaidSum, 1) : QStringLiteral("0"));
}

void fSSale::copyOrderTotal()
{
    spread::SpreadModel *d = m_spListD->sheet();
    double total = 0;
    if (d->maxRows() > 0 && !d->numberValue(DAmountSum, 1, &total))
        total = 0;
    m_pnlInfo[10]->setText(FormatNum(total, 0, true, true));
    // Only the open sale's own row takes its lines' total: after a new
    // order the active row is some other sale.
    const int row = m_spList->activeRow();
    if (m_openSale != 0 && row >= 1 && GetSelCode(row) == m_openSale)
        m_spList->sheet()->setText(LTotal, row, numberText(total));
}

void fSSale::spList_Change(int col, int row)
{
    if (row == 1 && (col == LTotalSum || col == LPaidSum))
        copyListTotals();
}

void fSSale::spListD_Change(int col, int row)
{
    if (row == 1 && col == DAmountSum)
        copyOrderTotal();
}

// --- class and product buttons, order lines ---

void fSSale::LoadProdClassMenu()
{
    for (int i = 0; i < 4; ++i) {
        m_btnMenu[i]->setText(QString());
        m_menuCode[i] = 0;
    }
    const std::vector<SaleButton> classes = m_table.classButtons();
    for (std::size_t i = 0; i < classes.size() && i < 4; ++i) {
        m_btnMenu[i]->setText(classes[i].caption);
        m_menuCode[i] = classes[i].code;
        PadDBCS(m_btnMenu[i]);
    }
}

void fSSale::btnMenu_Click(int index)
{
    LoadProdButtons(m_menuCode[index] != 0 ? m_menuCode[index] : 1);
}

void fSSale::LoadProdButtons(int classCode)
{
    for (int i = 0; i < 20; ++i) {
        m_btnProd[i]->setText(QString());
        m_prodCode[i] = 0;
    }
    const std::vector<SaleButton> products = m_table.productButtons(classCode);
    for (std::size_t i = 0; i < products.size() && i < 20; ++i) {
        m_btnProd[i]->setText(products[i].caption);
        m_prodCode[i] = products[i].code;
        PadDBCS(m_btnProd[i]);
    }
}

void fSSale::btnProd_Click(int index)
{
    const int product = m_prodCode[index];
    if (product == 0 || product == 1)
        return;
    if (m_openSale == 0) {
        if (chosenCustomer() == 0) {
            MsgInfo(QStringLiteral("고객정보가 등록되지 않아서 매출을 등록할수 없습니다."));
            SetFocusEx(m_htField[0], false);
            return;
        }
        int code = 0;
        if (SaveSaleHead(code))
            m_openSale = code;
        if (m_openSale == 0)
            return;
    }
    ChangeSaleItem(product);
}

bool fSSale::SaveSaleHead(int &code)
{
    QString mdate, mtime;
    const int customer = chosenCustomer();
    code = m_table.insertHead(customer, m_orderPhone, &mdate, &mtime);
    if (code > 0) {
        spread::SpreadModel *m = m_spList->sheet();
        const int row = m->maxRows() + 1;
        m->setMaxRows(row);
        m->setRows(row, {{SaleOrderNumber(code), mdate, mtime, m_orderPhone, m_pnlInfo[0]->text(), QStringLiteral("0"),
                          QStringLiteral("0"), QString(), QString::number(code), QString::number(customer),
                          QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}});
        SelectSale(LCode13, row);
    } else {
        MsgInfo(kNotStored);
        SetFocusEx(m_spList, false);
    }
    SetSumFormula();
    SetFocusEx(m_spList, false);
    return code > 0;
}

bool fSSale::ChangeSaleItem(int productCode)
{
    double paid = 0;
    const int listRow = m_spList->activeRow();
    if (listRow >= 1 && m_spList->sheet()->numberValue(LPaid, listRow, &paid) && paid != 0) {
        MsgInfo(QStringLiteral("주문확인된 매출은 수정할수 없습니다."));
        return false;
    }

    spread::SpreadModel *d = m_spListD->sheet();
    int row = 0;
    int lineCode = 0;
    int step = 1;
    double qnt = 0;
    auto number = [d](int col, int r) {
        double v = 0;
        return d->numberValue(col, r, &v) ? v : LeadingNumber(d->text(col, r));
    };
    if (productCode == -1) {
        step = -1;
        row = d->maxRows() > 0 ? m_spListD->activeRow() : 0;
        if (row >= 1) {
            lineCode = d->text(DLine, row).trimmed().toInt();
            productCode = d->text(DProduct, row).trimmed().toInt();
            qnt = number(DQnt, row);
        }
    } else {
        for (int r = 1; r <= d->maxRows(); ++r) {
            if (d->text(DProduct, r).trimmed().toInt() == productCode) {
                row = r;
                break;
            }
        }
        if (row >= 1) {
            lineCode = d->text(DLine, row).trimmed().toInt();
            qnt = number(DQnt, row);
        }
    }

    SaleLineChange change;
    try {
        change = SaleTable::changeLine(m_openSale, lineCode, productCode, qnt, step);
    } catch (const DbError &) {
        change.stored = false; // the box has been shown
    }
    if (!change.stored) {
        MsgInfo(kNotStored);
        SetFocusEx(m_spList, false);
        // The grid shows what is stored, not what was tried.
        LoadSaleItems();
    } else if (change.qnt != 0) {
        if (row < 1) {
            row = d->maxRows() + 1;
            d->setMaxRows(row);
        }
        m_spListD->setActiveCell(1, row);
        QString name;
        try {
            name = SaleTable::productName(productCode);
        } catch (const DbError &) {
        }
        d->setRows(row, {{name, numberText(change.qnt), numberText(change.price), numberText(change.amount),
                          QString::number(change.lineCode), QString::number(productCode)}});
    } else {
        m_spListD->setActiveCell(1, row);
        DeleteSpreadRow(m_spListD, int(kActiveCell), true, true);
    }
    SetSumFormula();
    SetFocusEx(m_spList, false);
    return change.stored;
}

void fSSale::spListD_DblClick()
{
    ChangeSaleItem(-1);
}

// --- customer, confirmation, delete, calls ---

void fSSale::btnCharge_Click()
{
    if (chosenCustomer() != 0)
        return;
    const QString text = m_htField[0]->text();
    if (text.isEmpty()) {
        MsgInfo(QStringLiteral("검색어가 없어서 고객검색을 할수 없습니다."));
        return;
    }
    btnRecAdd_Click();
    if (IsNumericText(text))
        m_orderPhone = FormatTelNo(text);
    m_htField[0]->setText(text);
    int code = 0;
    bool found = false;
    const QString name = SearchOrRegister(0, text, code, found, QString(), true);
    if (code == 0)
        code = 1;
    setChosenCustomer(name, code);
    DispRec(code);
}

void fSSale::btnRecAdd_Click()
{
    ClearEntry();
    QuerySaleList();
    m_openSale = 0;
    ClearEntry();
}

void fSSale::btnRecCust_Click()
{
    if (!CanFocus(m_btnRecCust))
        return;
    if (m_cardCustomer > 1) {
        if (!m_custDialog) {
            const SearchKindWindows kind = RegisteredSearchKind(0);
            if (kind.dialog)
                m_custDialog = kind.dialog();
        }
        if (m_custDialog) {
            m_custDialog->SetFormMode(2, this, m_cardCustomer);
            m_custDialog->ShowModal();
        }
    } else {
        MsgInfo(QStringLiteral("먼저 그리드에서 수정할 자료를 선택하세요."));
    }
    SetFocusEx(m_spList, false);
}

void fSSale::btnRecProd_Click()
{
    FormFocus(QStringLiteral("fBProd_Admin"));
}

void fSSale::SyncUpdateCust(int)
{
    DispRec(m_cardCustomer);
}

void fSSale::btnReceipt_Click(int index)
{
    if (!CanFocus(m_btnReceipt[index]))
        return;
    const int sale = GetSelCode(kActiveCell);
    if (sale == 0) {
        MsgInfo(QStringLiteral("먼저 그리드에서 입금할 자료를 선택하세요."));
        SetFocusEx(m_spList, false);
        return;
    }
    double total = 0;
    if (!m_spList->sheet()->numberValue(LTotal, m_spList->activeRow(), &total))
        total = 0;
    if (!StorePointsCoverSale(m_member, total, m_storePoints, g_dCRate, g_dORate)) {
        MsgInfo(QStringLiteral("여분의 포인트가 없어 결제처리 할수 없습니다."));
        return;
    }
    if (m_storePoints < m_justPoint)
        MsgInfo(QStringLiteral("현재 가맹점의 유효포인트가 부족합니다. 충전하시기 바랍니다."));
    SaleTable::copyDeliveryAddress(sale);
    if (m_receipt) {
        m_receipt->SetFormMode(2, index == 1, this, sale);
        m_receipt->AutoSave();
    }
    SetFocusEx(m_spList, false);
    btnRecAdd_Click();
    ShowStorePoint();
}

void fSSale::SyncUpdateReceipt(int eUpdateMode)
{
    if (!m_receipt)
        return;
    spread::SpreadModel *m = m_spList->sheet();
    int row = m_spList->activeRow();
    if (eUpdateMode == 1) {
        row = m->maxRows() + 1;
        m->setMaxRows(row);
    }
    if (row < 1)
        return;
    const double cash = fieldNumber(m_receipt->htFieldText(2));
    const double used = fieldNumber(m_receipt->htFieldText(3));
    const double granted = fieldNumber(m_receipt->htFieldText(4));
    m->setText(LPaid, row, numberText(cash + used));
    m->setText(LCash, row, numberText(cash));
    m->setText(LUsed, row, numberText(used));
    m->setText(LGranted, row, numberText(granted));
    m_selecting = true;
    m_spList->setActiveCell(qMax(1, m_spList->activeCol()), row);
    m_selecting = false;
}

void fSSale::btnRecDel_Click()
{
    RecDelete();
    // Whatever the delete did, the last row is the open sale.
    SelectSale(LCode13, m_spList->sheet()->maxRows());
}

void fSSale::RecDelete()
{
    const int sale = GetSelCode(kActiveCell);
    if (sale == 0) {
        MsgInfo(QStringLiteral("먼저 그리드에서 삭제할 자료를 선택하세요."));
        SetFocusEx(m_spList, false);
        return;
    }
    if (MsgQuestion(QStringLiteral("선택된 자료를 정말로 삭제 하시겠습니까?"), QStringLiteral("삭제"), true) != vbYes) {
        SetFocusEx(m_spList, false);
        return;
    }
    int deleted = 0;
    try {
        deleted = SaleTable::deleteSale(sale);
    } catch (const DbError &err) {
        ShowTrappedError({err.number(), err.description()}, QStringLiteral("RecDelete"), kWhere);
    }
    if (deleted <= 0) {
        MsgWarning(QStringLiteral("코드[") + QString::number(sale) + QStringLiteral("]에 해당하는 ")
                   + QStringLiteral("자료를 삭제 할 수 없습니다.") + QStringLiteral("\r\n\r\n")
                   + QStringLiteral("이미 삭제되었거나, 삭제할 수 없는 경우가 발생했습니다."));
    } else {
        m_selecting = true;
        DeleteSpreadRow(m_spList, int(kActiveCell), true, true);
        m_selecting = false;
    }
    m_spList->refresh();
    SetFocusEx(m_spList, false);
    SetSumFormula();
}

bool fSSale::InputFromSeeID(const QString &Telno)
{
    btnRecAdd_Click();
    QString number = Telno;
    if (number.isEmpty() && frmMain::current())
        number = frmMain::current()->PopStanbyTelno();
    if (number.isEmpty())
        return false;
    SetFocusEx(m_htField[0], false);
    m_htField[0]->setText(number);
    btnCharge_Click();
    return true;
}

void fSSale::TestCallerId()
{
    InputFromSeeID(InputBox(this, QStringLiteral("테스트할 전화번호를 입력하세요"), QString(), QString()));
}
