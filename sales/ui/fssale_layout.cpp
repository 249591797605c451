/*
 * Builds the order screen's controls from design sizes in twips, colours them, gives the list and
 * detail grids their columns, and re-lays them out when the window is resized. buildControls
 * creates every widget, records it in the member arrays by index, and wires it to its command,
 * usually through runCommand. InitListGrid needs the grids that buildControls made. PaintButtons
 * and Form_Resize then find the panels and labels through those arrays. Form_Resize does nothing
 * until m_loaded is set. It reads each control's current pixel position back as twips, so it works
 * from the layout as it stands, not from the design.
 */
#include "sales/ui/fssale.h"

#include "common/ui/controlhelpers.h"
#include "common/ui/fieldleave.h"
#include "common/ui/formctrl.h"
#include "controls/date/datefield.h"
#include "controls/label/fittedlabel.h"
#include "controls/spread/spreadgrid.h"
#include "grid/formini.h"
#include "grid/spreadhelpers.h"
#include "grid/spreadmenu.h"
#include "sales/ui/fssale_grids.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The window's controls as designed (twips), their colours, the grids'
// design and the layout on resize.

namespace {

void place(QWidget *w, double left, double top, double width, double height)
{
    w->setGeometry(fssale::px(left), fssale::px(top), fssale::px(width), fssale::px(height));
}

QFont boldFont(const QWidget *w, double points)
{
    QFont f = w->font();
    f.setBold(true);
    if (points > 0)
        f.setPointSizeF(points);
    return f;
}

// An index below zero sets no kCtlIndexProperty, so the button stands alone rather than as one of
// an indexed set. autoDefault is turned off so the button never becomes the default that Enter
// presses.
QPushButton *makeButton(const QString &name, int index, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    if (index >= 0)
        b->setProperty(kCtlIndexProperty, index);
    b->setAutoDefault(false);
    return b;
}

// setStyleSheet replaces the widget's whole style sheet, so any earlier rule on that widget, such
// as a text colour, is lost.
void setBack(QWidget *w, const QColor &c)
{
    w->setStyleSheet(QStringLiteral("background-color: %1;").arg(c.name()));
}

} // namespace

void fSSale::buildControls()
{
    // Each frame is stored in m_pnlTop under its design index. Form_Resize and PaintButtons reach
    // the panels only through these indexes, not by their order on screen.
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
    // The card's values keep the design's widths: one too wide for its panel
    // shows incomplete ('…', a figure '###'), never cut through a character.
    auto info = [this](int index, QWidget *parent, double l, double t, double w, double h, bool right) {
        auto *lbl = new FittedLabel(parent);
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
    // This is the only card value aligned right, because it shows a figure.
    info(9, card, 1620, 3150, 3570, 330, true);

    // The open sale.
    QFrame *sale = panel(1, this, 0, 3555, 5280, 4350);
    m_spListD = new spread::SpreadGrid(sale);
    m_spListD->setObjectName(QStringLiteral("spListD"));
    place(m_spListD, 45, 45, 5175, 2475);
    // The order total spans the panel in bold 15.75 pt. Form_Resize keeps it 30 twips under
    // spListD.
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

    // These three buttons sit under the left panels. Their design top of 7950 holds only until
    // Form_Resize moves them to 30 twips below pnlTop[1].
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
    // The class buttons use tops for their single column, and the product buttons use it for their
    // rows. Product i goes to row i / 5 and column i % 5. For example, i = 7 lands at tops[1] =
    // 1185 and lefts[2] = 4875.
    const double tops[] = {60, 1185, 2310, 3435};
    const double lefts[] = {1665, 3270, 4875, 6480, 8085};
    for (int i = 0; i < 4; ++i) {
        m_btnMenu[i] = makeButton(QStringLiteral("btnMenu"), i, QString(), buttons);
        place(m_btnMenu[i], 60, tops[i], 1575, 1095);
        m_btnMenu[i]->setFont(boldFont(m_btnMenu[i], 11.25));
        // i is captured by value, so each button runs its own index.
        connect(m_btnMenu[i], &QPushButton::clicked, this,
                [this, i] { runCommand("btnMenu_Click", [this, i] { btnMenu_Click(i); }); });
    }
    for (int i = 0; i < 20; ++i) {
        m_btnProd[i] = makeButton(QStringLiteral("btnProd"), i, QString(), buttons);
        place(m_btnProd[i], lefts[i % 5], tops[i / 5], 1575, 1095);
        m_btnProd[i]->setFont(boldFont(m_btnProd[i], 11.25));
        connect(m_btnProd[i], &QPushButton::clicked, this,
                [this, i] { runCommand("btnProd_Click", [this, i] { btnProd_Click(i); }); });
    }

    // The search bar.
    QFrame *bar = panel(0, this, 5295, 4605, 9885, 525);
    auto barLabel = [bar](const QString &caption, double left) {
        auto *lbl = new QLabel(caption, bar);
        place(lbl, left, 90, 720, 330);
        return lbl;
    };
    // These labels are made without the label lambda, so they have no panel frame. Their name and
    // index are set afterwards so they match the card's labels.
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
        // Both search fields pass their events to fSSale::eventFilter before the field handles
        // them.
        m_htField[i]->installEventFilter(this);
    }
    place(m_htField[0], 810, 90, 1005, 330);
    place(m_htField[1], 3150, 90, 1410, 330);
    m_btnCharge = makeButton(QStringLiteral("btnCharge"), 0, QString(), bar);
    place(m_btnCharge, 1845, 90, 330, 330);
    m_hdField = new DateField(bar);
    m_hdField->setObjectName(QStringLiteral("hdField"));
    m_hdField->setProperty(kCtlIndexProperty, 0);
    place(m_hdField, 5580, 90, 1545, 330);
    m_btnRecAdd = makeButton(QStringLiteral("btnRecAdd"), -1, QStringLiteral("새주문   "), bar);
    place(m_btnRecAdd, 7425, 90, 1125, 375);
    // The new-order and delete buttons start hidden.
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

    // Every command through runCommand: no database error leaves a slot.
    auto command = [this](const char *procedure, void (fSSale::*handler)()) {
        return [this, procedure, handler] { runCommand(procedure, [this, handler] { (this->*handler)(); }); };
    };
    connect(m_btnReceipt[0], &QPushButton::clicked, this,
            [this] { runCommand("btnReceipt_Click", [this] { btnReceipt_Click(0); }); });
    connect(m_btnReceipt[1], &QPushButton::clicked, this,
            [this] { runCommand("btnReceipt_Click", [this] { btnReceipt_Click(1); }); });
    connect(m_btnRecProd, &QPushButton::clicked, this, command("btnRecProd_Click", &fSSale::btnRecProd_Click));
    connect(m_btnRecCust, &QPushButton::clicked, this, command("btnRecCust_Click", &fSSale::btnRecCust_Click));
    // Close goes straight to QWidget::close, so it is handled by closeEvent rather than by
    // runCommand.
    connect(m_btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(m_btnCharge, &QPushButton::clicked, this, command("btnCharge_Click", &fSSale::btnCharge_Click));
    connect(m_btnRecAdd, &QPushButton::clicked, this, command("btnRecAdd_Click", &fSSale::btnRecAdd_Click));
    connect(m_btnRecDel, &QPushButton::clicked, this, command("btnRecDel_Click", &fSSale::btnRecDel_Click));
    // Text changes call customerField_Changed directly, with no runCommand around them.
    connect(m_htField[0], &QLineEdit::textChanged, this, [this] { customerField_Changed(); });
    // Leaving the customer field with no customer chosen empties it; its
    // search button, which reads it, is no leaving (a click on it, or on a
    // control that takes no focus, would otherwise hand the focus on first).
    setTabOrder(m_htField[0], m_btnCharge);
    setTabOrder(m_btnCharge, m_htField[1]);
    // The rule empties the field on leave only when chosenCustomer() is 0, meaning the field is
    // empty or holds the placeholder 1. Focus moving to m_btnCharge is excepted.
    new FieldLeaveRule(m_htField[0], {m_btnCharge}, [this] {
        if (chosenCustomer() == 0)
            m_htField[0]->clear();
    });
    // [=, this] copies the four cell coordinates into the command, so it runs with the values the
    // signal carried.
    connect(m_spList, &spread::SpreadGrid::leaveCell, this, [this](int col, int row, int newCol, int newRow) {
        runCommand("spList_LeaveCell", [=, this] { spList_LeaveCell(col, row, newCol, newRow); });
    });
    // The grids' change signals reach their handlers directly, without runCommand.
    connect(m_spList, &spread::SpreadGrid::change, this, &fSSale::spList_Change);
    connect(m_spListD, &spread::SpreadGrid::change, this, &fSSale::spListD_Change);
    // The clicked cell is ignored. command(...) builds the wrapped slot and calls it at once, and
    // command is captured by copy so the lambda holds everything it needs.
    connect(m_spListD, &spread::SpreadGrid::dblClick, this, [command](int, int) {
        command("spListD_DblClick", &fSSale::spListD_DblClick)();
    });
    // The popup menu opens only for click type 2. Other click types do nothing here.
    connect(m_spList, &spread::SpreadGrid::rightClick, this, [this](int clickType, int, int, int, int) {
        if (clickType == 2)
            ShowSpreadPopupMenu(this, m_spList, false, QString(), false, true);
    });
    // After a width change, the totals grid is rebuilt from spList so its columns stay under the
    // list's. Then each changed column from col1 to col2 is saved.
    connect(m_spList, &spread::SpreadGrid::colWidthChange, this, [this](int col1, int col2) {
        SetupSumSpread(m_spSum, m_spList, LName);
        for (int c = col1; c <= col2; ++c)
            SaveSpreadColWidth(this, m_spList, c, QString(), -1);
    });
    connect(m_spList, &spread::SpreadGrid::keyDown, this,
            [this](spread::SpreadKeyEvent *e) { SpreadKeyDown(m_spList, e->keyCode, e->shift); });
}

void fSSale::PaintButtons()
{
    const QColor menuColours[] = {QColor(255, 215, 181), QColor(181, 223, 239), QColor(140, 182, 231),
                                  QColor(206, 195, 222)};
    for (int i = 0; i < 4; ++i)
        setBack(m_btnMenu[i], menuColours[i]);
    // Panel 3 is coloured through its palette, not a style sheet. A selector-less style sheet on
    // the frame would cascade to the menu and product buttons inside it and override their own
    // colours.
    m_pnlTop[3]->setAutoFillBackground(true);
    QPalette pal = m_pnlTop[3]->palette();
    pal.setColor(QPalette::Window, QColor(0, 174, 239));
    m_pnlTop[3]->setPalette(pal);
    for (QPushButton *b : m_btnProd)
        setBack(b, QColor(214, 255, 255));
}

// Shapes both grids alike, then gives each grid its headers, widths, number columns and hidden
// columns from the two tables below. The column numbers match ListCol and DetailCol.
void fSSale::InitListGrid()
{
    CommonSpreadDesign(m_spList, true, true, true, true, true);
    CommonSpreadDesign(m_spListD, true, true, true, true, true);

    // A width of 0 leaves the column at the grid's default width.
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
        // Columns count from 1 and headers sit in row 0, so column c takes table entry c − 1.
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
    // Only list columns 1 to 7 (code through paid) stay visible. Memo through the hidden sums (8
    // to 15) still hold data for the window's own use.
    for (int c = LMemo; c <= LPaidSum; ++c)
        SetColHidden(m_spList, c, true);
    // The detail grid shows only name, quantity, price and amount. The line, product and sum
    // columns are hidden.
    for (int c = DLine; c <= DAmountSum; ++c)
        SetColHidden(m_spListD, c, true);
    // Runs after spList has its columns and widths, and before spSum's total and paid cells are
    // made numeric.
    SetupSumSpread(m_spSum, m_spList, LName);
    SetSpreadNumberCell(m_spSum, LTotal, 0, true, -1, true, false);
    SetSpreadNumberCell(m_spSum, LPaid, 0, true, -1, true, false);
}

void fSSale::Form_Resize()
{
    // Below 15300 by 9510 twips nothing moves. A resize before the window has loaded is ignored
    // too.
    if (!m_loaded || !CheckFormMinSize(this, 15300, 9510))
        return;
    auto left = [](const QWidget *w) { return twips::fromPixels(w->x()); };
    auto top = [](const QWidget *w) { return twips::fromPixels(w->y()); };
    auto height = [](const QWidget *w) { return twips::fromPixels(w->height()); };
    auto bottom = [&](const QWidget *w) { return top(w) + height(w); };
    auto setWidth = [](QWidget *w, double t) { w->resize(fssale::px(t), w->height()); };
    auto setHeight = [](QWidget *w, double t) { w->resize(w->width(), fssale::px(t)); };
    auto setTop = [](QWidget *w, double t) { w->move(w->x(), fssale::px(t)); };

    // The right-hand panels stretch from their fixed left edge L to the window's width. The grids
    // inside them stay 105 twips narrower, which keeps their 45-twip inset. For example, W = 18000
    // and L = 5295 give panels 12705 wide and grids 12600.
    const double L = left(m_pnlTop[0]);
    const double W = ScaleWidth(this);
    const double H = ScaleHeight(this);
    setWidth(m_pnlTop[0], W - L);
    setWidth(m_pnlTop[2], W - L);
    setWidth(m_spList, W - L - 105);
    setWidth(m_spSum, W - L - 105);

    // The left sale panel leaves 1170 twips at the bottom for the 1140-tall command buttons plus a
    // 30-twip gap. spListD gives up 1860 twips for the total, the two confirm buttons and the
    // store points beneath it.
    setHeight(m_pnlTop[1], H - top(m_pnlTop[1]) - 1170);
    setHeight(m_spListD, height(m_pnlTop[1]) - 1860);
    // Each top is taken from the bottom of a control moved just before it, so these lines must run
    // in this order. Reordering them would place a control by its stale position.
    setTop(m_pnlInfo[10], bottom(m_spListD) + 30);
    setTop(m_btnReceipt[0], bottom(m_pnlInfo[10]) + 30);
    setTop(m_btnReceipt[1], bottom(m_pnlInfo[10]) + 30);
    setTop(m_pnlInfo[13], bottom(m_btnReceipt[0]) + 30);
    for (QPushButton *b : {m_btnRecProd, m_btnRecCust, m_btnClose})
        setTop(b, bottom(m_pnlTop[1]) + 30);

    // The day's-sales panel runs to the bottom of the window.
    setHeight(m_pnlTop[2], H - top(m_pnlTop[2]));
    // spList's height is set first: it fills the panel above the totals row, with 90 twips left
    // over. spSum is then moved to 30 twips under spList's new bottom.
    setHeight(m_spList, height(m_pnlTop[2]) - top(m_spList) - height(m_spSum) - 90);
    setTop(m_spSum, bottom(m_spList) + 30);
}
