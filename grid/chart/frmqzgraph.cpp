/*
 * A top-level window around a GraphChart. A caller fills the chart with AddData, then calls
 * ReDrawGraph to show the count and draw a page, and ClearGraph to start over. The constructor
 * builds the panels, loads each stored option into its control and the chart, then connects the
 * handlers. Each handler stores its option and redraws, returning while the window is hidden.
 * Paging and the two number boxes take effect through Refresh, which clamps the page before
 * drawing.
 */
#include "grid/chart/frmqzgraph.h"

#include "grid/chart/graphchart.h"
#include "platform/settingsstore.h"
#include "common/ui/cmdialog.h"
#include "common/colorvalue.h"
#include "common/ui/formstyle.h"
#include "common/msgbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Every option is read and written under this application and section.
const QString kApp = QStringLiteral("KeltrovGraphOCX");
const QString kSection = QStringLiteral("Config");
// A color's key also begins the title of its color dialog; the defaults are read with toLong.
const QString kColorKeys[2] = {QStringLiteral("막대색"), QStringLiteral("꺾은선색")};
const QString kColorDefaults[2] = {QStringLiteral("255"), QStringLiteral("16711680")};
// The index order is shared with the check boxes and FlagClicked: values, horizontal lines, filled
// bars, rotated labels.
const QString kFlagKeys[4] = {QStringLiteral("값보기"), QStringLiteral("가로선"), QStringLiteral("막대채움"),
                              QStringLiteral("세로글자회전")};
// Read back with toInt() != 0, so any nonzero number means on.
const QString kFlagDefaults[4] = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0")};
const QString kFlagCaptions[4] = {QStringLiteral("값보기"), QStringLiteral("가로선"), QStringLiteral("막대채움"),
                                  QStringLiteral("세로글자 회전")};

// Never smaller than 5000 by 5000 twips.
constexpr int kMinSide = 333;

// The fallback is returned when nothing is stored under the key.
QString setting(const QString &key, const QString &fallback)
{
    return platform::settings::get(kApp, kSection, key, fallback);
}

void store(const QString &key, const QString &value)
{
    platform::settings::set(kApp, kSection, key, value);
}

// Restores the cursor in its destructor, so a draw that raises still gives it back.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Qt::Window makes this a separate top-level window even though it has a parent.
FrmQzGraph::FrmQzGraph(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmQzGraph"));
    setWindowTitle(QStringLiteral("그래프"));
    setMinimumSize(kMinSide, kMinSide);

    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    top->setFrameShape(QFrame::StyledPanel);

    auto *row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(QStringLiteral("Page:"), top));
    m_cmdMovePage[0] = new QPushButton(QStringLiteral("<"), top);
    m_lblPage = new QLabel(top);
    m_lblPage->setObjectName(QStringLiteral("lblPage"));
    m_lblPage->setMinimumWidth(48);
    m_lblPage->setAlignment(Qt::AlignCenter);
    m_cmdMovePage[1] = new QPushButton(QStringLiteral(">"), top);
    for (QPushButton *b : m_cmdMovePage)
        b->setFixedWidth(28);
    m_lblDataCnt = new QLabel(top);
    m_lblDataCnt->setObjectName(QStringLiteral("lblDataCnt"));
    m_lblDataCnt->setMinimumWidth(80);
    m_htMax2 = new QLineEdit(top);
    m_htMax0 = new QLineEdit(top);
    for (QLineEdit *box : {m_htMax2, m_htMax0}) {
        box->setFixedWidth(56);
        box->setAlignment(Qt::AlignRight);
    }
    m_cmdRefresh = new QToolButton(top);
    m_cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    m_cmdRefresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    m_btnColor[0] = new QPushButton(top);
    m_btnColor[1] = new QPushButton(top);
    for (QPushButton *b : m_btnColor)
        b->setFixedSize(40, 22);
    row1->addWidget(m_cmdMovePage[0]);
    row1->addWidget(m_lblPage);
    row1->addWidget(m_cmdMovePage[1]);
    row1->addWidget(m_lblDataCnt);
    row1->addWidget(new QLabel(QStringLiteral("하단여백:"), top));
    row1->addWidget(m_htMax2);
    row1->addWidget(new QLabel(QStringLiteral("칼럼수:"), top));
    row1->addWidget(m_htMax0);
    row1->addWidget(m_cmdRefresh);
    row1->addWidget(new QLabel(QStringLiteral("막대색상:"), top));
    row1->addWidget(m_btnColor[0]);
    row1->addWidget(new QLabel(QStringLiteral("꺾은선색:"), top));
    row1->addWidget(m_btnColor[1]);
    row1->addStretch();

    auto *row2 = new QHBoxLayout;
    auto *flags = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        m_chkGrpStat[i] = new QCheckBox(kFlagCaptions[i], top);
        // Laid out two by two: boxes 0 and 1 on the first row, 2 and 3 on the second.
        flags->addWidget(m_chkGrpStat[i], i / 2, i % 2);
    }
    m_cboGraphType = new QComboBox(top);
    m_cboUnit = new QComboBox(top);
    row2->addLayout(flags);
    row2->addWidget(new QLabel(QStringLiteral("그래프형:"), top));
    row2->addWidget(m_cboGraphType);
    row2->addWidget(new QLabel(QStringLiteral("자료단위:"), top));
    row2->addWidget(m_cboUnit);
    row2->addStretch();

    // &C makes Alt+C press the button.
    m_btnClose = new QPushButton(QStringLiteral("닫기 &C"), top);
    m_btnPrint = new QPushButton(QStringLiteral("인쇄 F7"), top);
    auto *right = new QVBoxLayout;
    right->addWidget(m_btnClose);
    right->addWidget(m_btnPrint);

    auto *rows = new QVBoxLayout;
    rows->addLayout(row1);
    rows->addLayout(row2);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(6, 4, 2, 4);
    topLayout->addLayout(rows, 1);
    topLayout->addLayout(right);

    auto *lower = new QFrame(this);
    lower->setObjectName(QStringLiteral("pnlList"));
    auto *picBoard = new QFrame(lower);
    picBoard->setObjectName(QStringLiteral("picBoard"));
    picBoard->setAutoFillBackground(true);
    QPalette white = picBoard->palette();
    white.setColor(QPalette::Window, Qt::white);
    picBoard->setPalette(white);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(4, 4, 4, 4);
    lowerLayout->addWidget(picBoard);
    // The chart fills picBoard through a layout with no margins.
    m_graph = new GraphChart(picBoard);
    auto *boardLayout = new QVBoxLayout(picBoard);
    boardLayout->setContentsMargins(0, 0, 0, 0);
    boardLayout->addWidget(m_graph);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(top);
    outer->addWidget(lower, 1);
    resize(900, 600);
    // resize sets the size the window takes when it leaves the maximized state.
    setWindowState(Qt::WindowMaximized);
    ApplyFormStyle(this, true);

    // Loading: the stored options into the boxes and the chart. The change
    // handlers stay quiet until the window is visible.
    QString maxCols = setting(QStringLiteral("MaxCols"), QStringLiteral("50"));
    // Text that is not a number reads as 0 and becomes "1"; NumberIn clamps again below.
    if (maxCols.toDouble() < 1)
        maxCols = QStringLiteral("1");
    m_htMax0->setText(maxCols);
    // NumberIn keeps the value in 1..32767, so the cast to short cannot wrap.
    m_graph->setMaxCols(static_cast<short>(NumberIn(m_htMax0)));
    m_htMax2->setText(setting(QStringLiteral("MGBottom"), QStringLiteral("500")));
    m_graph->setBottomMargin(NumberIn(m_htMax2));
    for (int i = 0; i < 4; ++i)
        m_chkGrpStat[i]->setChecked(setting(kFlagKeys[i], kFlagDefaults[i]).toInt() != 0);
    m_graph->setShowValues(m_chkGrpStat[0]->isChecked());
    m_graph->setHorizontalLines(m_chkGrpStat[1]->isChecked());
    m_graph->setFilledBars(m_chkGrpStat[2]->isChecked());
    m_graph->setRotatedLabels(m_chkGrpStat[3]->isChecked());
    m_graph->fillGraphTypes(m_cboGraphType);
    // Cleared first, so a stored index outside the list (say 7 of 3 entries) leaves the box blank
    // and the chart's type untouched. setCurrentIndex does not emit activated, so nothing is
    // stored again.
    m_cboGraphType->setCurrentIndex(-1);
    if (const int type = setting(QStringLiteral("GraphType"), QStringLiteral("0")).toInt();
        type >= 0 && type < m_cboGraphType->count()) {
        m_cboGraphType->setCurrentIndex(type);
        m_graph->setGraphType(type);
    }
    m_graph->fillDataUnits(m_cboUnit);
    m_cboUnit->setCurrentIndex(-1);
    if (const int unit = setting(QStringLiteral("DataUnit"), QStringLiteral("0")).toInt();
        unit >= 0 && unit < m_cboUnit->count()) {
        m_cboUnit->setCurrentIndex(unit);
        m_graph->setDataUnit(unit);
    }
    // ApplyColorButton fills m_colors, and the chart's colors are then taken from there.
    for (int i = 0; i < 2; ++i)
        ApplyColorButton(i, setting(kColorKeys[i], kColorDefaults[i]).toLong());
    m_graph->setBarColor(ColorFromValue(m_colors[0]));
    m_graph->setLineColor(ColorFromValue(m_colors[1]));
    m_iPage = 1;

    connect(m_cmdRefresh, &QToolButton::clicked, this, &FrmQzGraph::Refresh);
    connect(m_htMax0, &QLineEdit::returnPressed, this, &FrmQzGraph::Refresh);
    connect(m_htMax2, &QLineEdit::returnPressed, this, &FrmQzGraph::Refresh);
    // textChanged also fires on setText, as NumberChanged's own reset does; m_settingBox stops
    // that one from coming back.
    connect(m_htMax0, &QLineEdit::textChanged, this, [this] { NumberChanged(m_htMax0, QStringLiteral("MaxCols")); });
    connect(m_htMax2, &QLineEdit::textChanged, this, [this] { NumberChanged(m_htMax2, QStringLiteral("MGBottom")); });
    for (int i = 0; i < 2; ++i) {
        connect(m_cmdMovePage[i], &QPushButton::clicked, this, [this, i] { MovePage(i); });
        connect(m_btnColor[i], &QPushButton::clicked, this, [this, i] { ColorClicked(i); });
    }
    for (int i = 0; i < 4; ++i)
        connect(m_chkGrpStat[i], &QCheckBox::clicked, this, [this, i] { FlagClicked(i); });
    // activated comes only from a user's choice.
    connect(m_cboGraphType, &QComboBox::activated, this, &FrmQzGraph::GraphTypeChosen);
    connect(m_cboUnit, &QComboBox::activated, this, &FrmQzGraph::DataUnitChosen);
    connect(m_btnPrint, &QPushButton::clicked, this, &FrmQzGraph::PrintGraph);
    connect(m_btnClose, &QPushButton::clicked, this, &QWidget::close);

    // F7 and Esc work wherever the focus is in the window.
    qApp->installEventFilter(this);
}

FrmQzGraph::~FrmQzGraph()
{
    // The filter sits on the application, which outlives the window, so it must be removed before
    // the window goes.
    qApp->removeEventFilter(this);
}

// Only adds to the chart; nothing is redrawn until ReDrawGraph.
void FrmQzGraph::AddData(double fData, const QString &sName)
{
    m_graph->addData(fData, sName);
}

// Empties the count label and the data; the chart is not redrawn here.
void FrmQzGraph::ClearGraph()
{
    m_lblDataCnt->clear();
    m_graph->clear();
}

void FrmQzGraph::ReDrawGraph()
{
    // The label shows the chart's data count; Refresh then recomputes the pager and draws.
    m_lblDataCnt->setText(QStringLiteral("총 ") + QString::number(m_graph->dataCount()) + QStringLiteral("건"));
    Refresh();
}

// Reads a box as a count per page: "2.6" gives 3; "0.4", "", "abc" and infinities give 1; "99999"
// gives 32767.
int FrmQzGraph::NumberIn(const QLineEdit *box)
{
    bool ok = false;
    const double v = box->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 1;
    const double rounded = std::round(v);
    // The chart takes a 16-bit count of values per page.
    return rounded < 1 ? 1 : rounded > 32767 ? 32767 : static_cast<int>(rounded);
}

void FrmQzGraph::Refresh()
{
    WaitCursor wait;
    // The boxes are read here, so a typed number reaches the chart only on Enter or the refresh
    // button; NumberChanged just stores it.
    m_graph->setMaxCols(static_cast<short>(NumberIn(m_htMax0)));
    m_graph->setBottomMargin(NumberIn(m_htMax2));
    // Runs before draw, so the page drawn is the one clamped to the page count.
    UpdatePager();
    m_graph->draw(m_iPage);
}

void FrmQzGraph::UpdatePager()
{
    const short pages = m_graph->pageCount();
    if (pages == 0) {
        // Nothing to page through.
        m_iPage = 1;
        m_cmdMovePage[0]->setEnabled(false);
        m_cmdMovePage[1]->setEnabled(false);
        m_lblPage->setText(QStringLiteral("0/0"));
        return;
    }
    // For 3 pages: page 5 becomes 3 with only back enabled, page 2 enables both buttons, and page
    // 1 enables only forward.
    if (m_iPage == 1 && pages == 1) {
        m_cmdMovePage[0]->setEnabled(false);
        m_cmdMovePage[1]->setEnabled(false);
    } else if (m_iPage >= pages) {
        m_iPage = pages;
        m_cmdMovePage[1]->setEnabled(false);
        m_cmdMovePage[0]->setEnabled(true);
    } else if (m_iPage <= 1) {
        m_iPage = 1;
        m_cmdMovePage[0]->setEnabled(false);
        m_cmdMovePage[1]->setEnabled(true);
    } else {
        m_cmdMovePage[0]->setEnabled(true);
        m_cmdMovePage[1]->setEnabled(true);
    }
    m_lblPage->setText(QString::number(m_iPage) + QLatin1Char('/') + QString::number(pages));
}

void FrmQzGraph::MovePage(int index)
{
    // Index 0 goes back and 1 goes forward. Going forward is not checked against the page count
    // here, because Refresh clamps it through UpdatePager.
    if (index == 0 && m_iPage > 1)
        --m_iPage;
    else if (index == 1 && m_iPage < 32767)
        ++m_iPage;
    Refresh();
}

void FrmQzGraph::GraphTypeChosen(int index)
{
    if (!isVisible() || index < 0)
        return;
    // Stores the choice, then redraws the current page.
    store(QStringLiteral("GraphType"), QString::number(index));
    m_graph->setGraphType(index);
    m_graph->draw(m_iPage);
}

void FrmQzGraph::DataUnitChosen(int index)
{
    if (!isVisible() || index < 0)
        return;
    store(QStringLiteral("DataUnit"), QString::number(index));
    m_graph->setDataUnit(index);
    m_graph->draw(m_iPage);
}

void FrmQzGraph::FlagClicked(int index)
{
    if (!isVisible())
        return;
    const bool on = m_chkGrpStat[index]->isChecked();
    switch (index) {
    case 0:
        m_graph->setShowValues(on);
        break;
    case 1:
        m_graph->setHorizontalLines(on);
        break;
    case 2:
        m_graph->setFilledBars(on);
        break;
    // Index 3 and any index past it go to the rotated labels.
    default:
        m_graph->setRotatedLabels(on);
        break;
    }
    // Stored as "1" or "0", which is how the loading reads it.
    store(kFlagKeys[index], on ? QStringLiteral("1") : QStringLiteral("0"));
    m_graph->draw(m_iPage);
}

void FrmQzGraph::NumberChanged(QLineEdit *box, const QString &key)
{
    if (!isVisible() || m_settingBox)
        return;
    bool ok = false;
    const double v = box->text().trimmed().toDouble(&ok);
    // A value above 32767 is stored as 32767, though the box keeps the text. Text that is not a
    // finite number counts as 0.
    int number = ok && std::isfinite(v) ? static_cast<int>(std::min(std::round(v), 32767.0)) : 0;
    // Below 1, e.g. "0", "0.4" or a box emptied while typing: a message shows, the box is reset to
    // "1" and "1" is stored. m_settingBox keeps that setText's textChanged from coming back here.
    if (number < 1) {
        MsgInfo(QStringLiteral("1이상의 수치만 입력가능합니다."));
        m_settingBox = true;
        box->setText(QStringLiteral("1"));
        m_settingBox = false;
        number = 1;
    }
    // Only the setting changes; the chart takes the value at the next Refresh.
    store(key, QString::number(number));
}

void FrmQzGraph::ApplyColorButton(int index, long value)
{
    // The value is kept as the starting color for the next color dialog.
    m_colors[index] = value;
    const QColor c = ColorFromValue(value);
    // The button shows the color as its background, named in #rrggbb form.
    m_btnColor[index]->setStyleSheet(QStringLiteral("background-color: %1;").arg(c.name()));
}

void FrmQzGraph::ColorClicked(int index)
{
    if (!isVisible())
        return;
    const long chosen = CMDialogColor(this, kColorKeys[index] + QStringLiteral(" 선택"), m_colors[index]);
    // A negative result changes nothing.
    if (chosen < 0)
        return;
    ApplyColorButton(index, chosen);
    store(kColorKeys[index], QString::number(chosen));
    if (index == 0)
        m_graph->setBarColor(ColorFromValue(chosen));
    else
        m_graph->setLineColor(ColorFromValue(chosen));
    m_graph->draw();
}

void FrmQzGraph::PrintGraph()
{
    // An empty name is passed to print; a false result shows a warning.
    if (!m_graph->print(QString()))
        MsgWarning(QStringLiteral("그래프를 인쇄할 수 없습니다."));
}

bool FrmQzGraph::eventFilter(QObject *watched, QEvent *e)
{
    // The filter sees the events of every object in the application, so only key presses to
    // widgets in this window are handled.
    if (e->type() != QEvent::KeyPress || !watched->isWidgetType()
        || static_cast<QWidget *>(watched)->window() != this)
        return false;
    const auto *key = static_cast<QKeyEvent *>(e);
    // With Ctrl, Alt or Shift held, keys go on as usual.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
        return false;
    if (key->key() == Qt::Key_F7) {
        PrintGraph();
        // Returning true consumes the key, so the focused widget never sees it.
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return false;
}
