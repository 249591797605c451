/*
 * Builds a fixed-size modal dialog with two masked date fields. Each field has a day spinner and a
 * month-calendar button, and other buttons set both fields to a named period or move them
 * together. All layout values are twips passed through px(), with the period table and row tops
 * placing each button. Every field change goes through setField, and isFieldValid decides whether
 * a field may be left, moved from or filled with today. The dialog's result is m_ok, m_text1 and
 * m_text2, written only by confirm() and setConfirmed(); Close leaves them as they were.
 */
#include "calendar/ui/frmeasydate.h"

#include "calendar/daterangerules.h"
#include "controls/date/datemaskedit.h"
#include "calendar/ui/frmcalendar.h"
#include "calendar/ui/updowncontrol.h"
#include "platform/clock.h"
#include "common/msgbox.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// Put into a field when the calendar hands back an empty text; fillTodayIfInvalid then decides
// whether today replaces it.
const QString kEmptyDate = QStringLiteral("____-__-__");

// The window was drawn in twips; 15 of them make a pixel at 96 dpi.
int px(int twips)
{
    // Adding 7 before the division rounds to the nearest pixel: px(5970) = 5977 / 15 = 398, px(7)
    // = 0 and px(8) = 1.
    return (twips + 7) / 15;
}

QRect twipRect(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

// The frames of date group 0 (left) and group 1 (right): paintEvent draws them and buildDateGroup
// lays each group inside one; kRectRound[0] comes to QRect(6, 6, 120, 26).
const QRect kRectRound[2] = {twipRect(90, 90, 1800, 390), twipRect(1935, 90, 1800, 390)};
// Top of each of the seven button rows in twips, shared by the row labels, the period buttons and
// the move buttons.
constexpr int kRowTop[7] = {630, 1035, 1440, 1845, 2250, 2655, 3060};
constexpr int kRowHeight = 375;

// A period button: its caption, the kRowTop row it sits in, and its left edge and width in twips.
struct Period {
    const char16_t *caption;
    int row;
    int left;
    int width;
};

// The position in this table is the index termChange hands to daterange::period; only the two row
// 5 buttons are 2130 twips wide, so each spans two columns.
const Period kPeriods[daterange::kPeriodCount] = {
    {u"그제", 0, 495, 1050},       {u"어제", 0, 1575, 1050},      {u"오늘   日", 0, 2655, 1050},
    {u"내일", 0, 3735, 1050},      {u"지지난주", 1, 495, 1050},   {u"지난주", 1, 1575, 1050},
    {u"이번주   ", 1, 2655, 1050}, {u"다음주", 1, 3735, 1050},    {u"지지난달", 2, 495, 1050},
    {u"지난달", 2, 1575, 1050},    {u"이번달 月", 2, 2655, 1050}, {u"다음달", 2, 3735, 1050},
    {u"지지난해", 3, 495, 1050},   {u"지난해", 3, 1575, 1050},    {u"올해   年", 3, 2655, 1050},
    {u"다음해", 3, 3735, 1050},    {u"1분기", 4, 495, 1050},      {u"2분기", 4, 1575, 1050},
    {u"3분기", 4, 2655, 1050},     {u"4분기", 4, 3735, 1050},     {u"전반기", 5, 495, 2130},
    {u"후반기", 5, 2655, 2130},    {u"최근1개월", 6, 495, 1050},  {u"최근2개월", 6, 1575, 1050},
    {u"최근3개월", 6, 2655, 1050}, {u"최근6개월", 6, 3735, 1050}, {u"최근1년", 6, 4815, 1050},
};

// One caption per row, shown as the label at the left end of that row.
const char16_t *const kRowCaptions[7] = {u"일", u"주", u"월", u"년", u"분기", u"반기", u"최근"};

// Buttons always shown bold, and the three with coloured faces.
constexpr int kBoldPeriods[] = {2, 6, 10, 14};
// Each of these indices is also in kBoldPeriods.
const struct {
    int index;
    const char *colour;
} kColouredPeriods[] = {{2, "#00ff00"}, {10, "#ffff00"}, {14, "#00ffff"}};

void setBold(QWidget *w)
{
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
}

// A 14-pixel square built on each call: a grey frame, a red band along the top and a grid of dots
// at x 2, 5, 8, 11 and y 6, 9, 12, three rows of four.
QIcon calendarIcon()
{
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::darkGray);
    p.setBrush(Qt::white);
    p.drawRect(0, 1, 13, 12);
    p.fillRect(1, 2, 12, 3, QColor(200, 40, 40));
    for (int y = 6; y < 13; y += 3)
        for (int x = 2; x < 13; x += 3)
            p.fillRect(x, y, 2, 2, Qt::darkGray);
    return QIcon(pm);
}

// Shared by checkLeave, moveDate and the refused click in eventFilter.
void showDateMessage()
{
    MsgInfo(QStringLiteral("날짜의 입력형식이 잘못 되었거나,          \r\n존재하지 않는 날짜입니다."),
            QStringLiteral("날짜입력 확인"));
}

} // namespace

FrmEasyDate::FrmEasyDate(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("기간 간편설정"));
    // 398 by 234 pixels once px() has rounded them.
    setFixedSize(px(5970), px(3510));

    // The groups and buttons must exist before buildTabOrder chains them and before the loop below
    // puts its filter on them; widgets made later would not be filtered.
    buildDateGroup(0);
    buildDateGroup(1);
    buildButtons();
    buildTabOrder();

    const QDate today = platform::clock::today();
    // Today's quarter and half-year buttons are made bold on top of the fixed bold ones; daterange
    // picks their indices into cmdTermCng.
    setBold(cmdTermCng[daterange::quarterButton(today)]);
    setBold(cmdTermCng[daterange::halfYearButton(today)]);
    setField(0, daterange::formatDate(today));
    // Field 1 copies field 0's text, so both fields open on today.
    setField(1, meDate[0]->maskedText());

    // Every control reports its clicks and access keys here first, so that a
    // field holding no date can refuse to be left.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    meDate[0]->setFocus();
}

void FrmEasyDate::buildDateGroup(int i)
{
    meDate[i] = new DateMaskEdit(this);
    udMvDay[i] = new UpDownControl(this);
    cmdCaln[i] = new QPushButton(this);
    meDate[i]->setObjectName(QStringLiteral("meDate_%1").arg(i));
    meDate[i]->setFont(QFont(QStringLiteral("굴림체"), 9));
    cmdCaln[i]->setIcon(calendarIcon());
    cmdCaln[i]->setAutoDefault(false);

    // Field, spin and button share the rectangle's inner height, left to right.
    const QRect r = kRectRound[i];
    // For group 0, r is (6, 6, 120, 26) and spin, button and gap come to 16, 19 and 2 pixels: the
    // field starts at x 8 with width 120 - 16 - 19 - 8 = 77 and height 22, the spin starts at x 87
    // and the button at x 105, ending at 123 inside the frame's right edge of 125.
    const int spinWidth = px(240);
    const int buttonWidth = px(285);
    const int gap = px(30);
    const QRect field(r.left() + gap, r.top() + gap, r.width() - spinWidth - buttonWidth - px(120),
                      r.height() - px(60));
    meDate[i]->setGeometry(field);
    udMvDay[i]->setGeometry(field.right() + 1 + gap, field.top(), spinWidth, field.height());
    cmdCaln[i]->setGeometry(udMvDay[i]->geometry().right() + 1 + gap, field.top(), buttonWidth, field.height());

    // checkLeave(i) is handed to the field as its leave check, so the message and the verdict both
    // come from this dialog.
    meDate[i]->setLeaveCheck([this, i] { return checkLeave(i); });
    connect(meDate[i], &DateMaskEdit::focusEntered, this, [this, i](Qt::FocusReason r) { onFieldFocusIn(i, r); });
    connect(meDate[i], &DateMaskEdit::focusLeft, this, [this, i](Qt::FocusReason r) { onFieldFocusOut(i, r); });
    // m_step is set just before MoveDay reads it, so both arrows share one stepping path.
    connect(udMvDay[i], &UpDownControl::upClicked, this, [this, i] {
        m_step = 1;
        MoveDay(i);
    });
    connect(udMvDay[i], &UpDownControl::downClicked, this, [this, i] {
        m_step = -1;
        MoveDay(i);
    });
    connect(cmdCaln[i], &QPushButton::clicked, this, [this, i] { openCalendar(i); });
}

void FrmEasyDate::buildButtons()
{
    cmdOK = new QPushButton(QStringLiteral("확인(&O)"), this);
    cmdOK->setGeometry(twipRect(3780, 75, 1005, 420));
    cmdClose = new QPushButton(QStringLiteral("닫기(&C)"), this);
    cmdClose->setGeometry(twipRect(4815, 75, 1050, 420));
    connect(cmdOK, &QPushButton::clicked, this, &FrmEasyDate::confirm);
    // Close rejects without touching m_ok, m_text1 or m_text2, so the caller still reads the
    // values from before.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    for (int row = 0; row < 7; ++row) {
        Label1[row] = new QLabel(QString::fromUtf16(kRowCaptions[row]), this);
        Label1[row]->setFont(QFont(QStringLiteral("굴림"), 9, QFont::Bold));
        Label1[row]->setAlignment(Qt::AlignCenter);
        Label1[row]->setGeometry(twipRect(45, kRowTop[row], 420, kRowHeight));
    }
    const QFont buttonFont(QStringLiteral("굴림체"), 9);
    for (int i = 0; i < daterange::kPeriodCount; ++i) {
        const Period &p = kPeriods[i];
        cmdTermCng[i] = new QPushButton(QString::fromUtf16(p.caption), this);
        cmdTermCng[i]->setFont(buttonFont);
        cmdTermCng[i]->setGeometry(twipRect(p.left, kRowTop[p.row], p.width, kRowHeight));
        connect(cmdTermCng[i], &QPushButton::clicked, this, [this, i] { termChange(i); });
    }
    for (int i : kBoldPeriods)
        setBold(cmdTermCng[i]);
    for (const auto &c : kColouredPeriods)
        cmdTermCng[c.index]->setStyleSheet(QStringLiteral("background-color: %1;").arg(QLatin1String(c.colour)));

    // Move buttons come in pairs, button i on row i / 2: even indices are left arrows at 4815
    // twips and odd ones right arrows at 5355, so index 7 is a right arrow on row 3.
    for (int i = 0; i < daterange::kMoveCount; ++i) {
        cmdMvDate[i] = new QPushButton(i % 2 == 0 ? QStringLiteral("◀") : QStringLiteral("▶"), this);
        cmdMvDate[i]->setGeometry(twipRect(i % 2 == 0 ? 4815 : 5355, kRowTop[i / 2], 510, kRowHeight));
        connect(cmdMvDate[i], &QPushButton::clicked, this, [this, i] { moveDate(i); });
    }
    // No button becomes the default, so Return in the dialog does not click the button that has
    // the focus.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
}

void FrmEasyDate::buildTabOrder()
{
    QList<QWidget *> order;
    for (int i = 0; i < 2; ++i)
        order << meDate[i] << udMvDay[i] << cmdCaln[i];
    order << cmdOK;
    for (QPushButton *b : cmdTermCng)
        order << b;
    for (QPushButton *b : cmdMvDate)
        order << b;
    order << cmdClose;
    // Chains neighbours pairwise: field 0 with its spin and button, then group 1, OK, the period
    // buttons, the move buttons and Close; the labels are not part of it.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void FrmEasyDate::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    p.setPen(QColor(128, 128, 128));
    for (const QRect &r : kRectRound)
        p.drawRect(r.adjusted(0, 0, -1, -1));
    // A grey rule at y 36 with a white one at y 37 just beneath it, running across the dialog
    // below the date groups and the OK and Close buttons.
    p.drawLine(px(90), px(540), px(5900), px(540));
    p.setPen(Qt::white);
    p.drawLine(px(90), px(555), px(5900), px(555));
}

void FrmEasyDate::setConfirmed(int index, const QString &value)
{
    // A value that fails daterange::isValidDate leaves both the stored text and the field as they
    // were.
    if (!daterange::isValidDate(value))
        return;
    (index == 0 ? m_text1 : m_text2) = value;
    setField(index, value);
}

void FrmEasyDate::confirm()
{
    m_ok = true;
    // The fields' texts are taken as they stand at this moment.
    m_text1 = meDate[0]->maskedText();
    m_text2 = meDate[1]->maskedText();
    accept();
}

void FrmEasyDate::termChange(int index)
{
    const daterange::Range r = daterange::period(index, platform::clock::today());
    setField(0, daterange::formatDate(r.start));
    setField(1, daterange::formatDate(r.end));
    // A period button fills both fields and then closes the dialog as OK would.
    confirm();
}

void FrmEasyDate::moveDate(int index)
{
    // Field 0 is checked first, so when both fail only field 0 gets the focus and the message.
    for (int i = 0; i < 2; ++i) {
        if (!isFieldValid(i)) {
            showDateMessage();
            meDate[i]->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    const auto r = daterange::move(index, daterange::parseDate(meDate[0]->maskedText()),
                                   daterange::parseDate(meDate[1]->maskedText()));
    // An empty result from daterange::move leaves both fields unchanged.
    if (!r) {
        showDateMessage();
        return;
    }
    setField(0, daterange::formatDate(r->start));
    setField(1, daterange::formatDate(r->end));
}

void FrmEasyDate::MoveDay(int index)
{
    // m_step is 1 or -1 as set by the arrow that called; today is passed to stepDay along with the
    // field's text.
    setField(index, daterange::stepDay(meDate[index]->maskedText(), m_step, platform::clock::today()));
}

void FrmEasyDate::openCalendar(int index)
{
    // A modal calendar on the stack, placed at the field's left edge and lower by the calendar
    // button's height, which buildDateGroup made equal to the field's.
    FrmCalendar cal(this);
    cal.setText(meDate[index]->maskedText());
    const QPoint origin = meDate[index]->mapToGlobal(QPoint(0, 0));
    cal.move(origin.x(), origin.y() + cmdCaln[index]->height());
    cal.exec();
    // FrmCalendar keeps Text empty when the field held no date and the user closed without a pick;
    // the field then gets the empty mask, and fillTodayIfInvalid turns any invalid result into
    // today.
    setField(index, cal.Text().isEmpty() ? kEmptyDate : cal.Text());
    fillTodayIfInvalid(index);
    // OtherFocusReason keeps onFieldFocusIn from acting on this return of the focus.
    meDate[index]->setFocus(Qt::OtherFocusReason);
}

bool FrmEasyDate::isFieldValid(int index) const
{
    return daterange::isValidDate(meDate[index]->maskedText());
}

void FrmEasyDate::setField(int index, const QString &text)
{
    meDate[index]->setMaskedText(text);
}

void FrmEasyDate::fillTodayIfInvalid(int index)
{
    if (!isFieldValid(index))
        setField(index, daterange::formatDate(platform::clock::today()));
}

// Returns whether field index may be left; a refusal shows the message here, so callers act only
// on the result.
bool FrmEasyDate::checkLeave(int index)
{
    if (isFieldValid(index))
        return true;
    showDateMessage();
    return false;
}

// Index of the date field that holds the focus, or -1 when the focus is elsewhere or nowhere.
int FrmEasyDate::focusedField() const
{
    QWidget *fw = focusWidget();
    for (int i = 0; i < 2; ++i)
        if (fw == meDate[i])
            return i;
    return -1;
}

void FrmEasyDate::onFieldFocusIn(int index, Qt::FocusReason reason)
{
    // A field the user comes to gets today when it holds no date; not when the
    // focus only comes back to it from a message box or after a refused move.
    const bool byUser = reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason
                        || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    // When field 0 is left empty by a click that lands in field 1, m_leftByMouse is 0 and index is
    // 1, so field 1 is not filled; the press that follows is refused in eventFilter and the focus
    // returns to field 0.
    if (byUser && (m_leftByMouse < 0 || m_leftByMouse == index))
        fillTodayIfInvalid(index);
}

void FrmEasyDate::onFieldFocusOut(int index, Qt::FocusReason reason)
{
    // A click has already moved the focus before any handler sees it; note the
    // field so the click that follows can be refused and the focus put back.
    if (reason == Qt::MouseFocusReason && !isFieldValid(index))
        m_leftByMouse = index;
}

bool FrmEasyDate::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (m_leftByMouse >= 0) {
            const int i = m_leftByMouse;
            // Cleared before the check, so only the first press after leaving is examined; if the
            // field became valid in between, the press goes through.
            m_leftByMouse = -1;
            if (!isFieldValid(i)) {
                // The focus goes back before the message, with OtherFocusReason so onFieldFocusIn
                // does not fill in today; returning true keeps the press from the clicked widget.
                meDate[i]->setFocus(Qt::OtherFocusReason);
                showDateMessage();
                return true;
            }
        }
        break;
    case QEvent::Shortcut: {
        // An access key such as Alt+O or Alt+C pressed while the focused date field is invalid is
        // swallowed, so neither OK nor Close runs.
        const int i = focusedField();
        if (i >= 0 && !checkLeave(i))
            return true;
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
