#include "calendar/ui/frmcalendar.h"

#include "platform/clock.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QRegularExpression>

namespace {

// The shapes a caller may hand over: year first, "-", "/" or "." between the
// parts, month and day with or without a leading zero.
QDate readDate(const QString &text)
{
    static const QRegularExpression shape(
        QStringLiteral("^\\s*(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
}

} // namespace

FrmCalendar::FrmCalendar(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
    , MonthView1(new QCalendarWidget(this))
{
    setWindowTitle(QStringLiteral("날짜 선택"));
    MonthView1->setObjectName(QStringLiteral("MonthView1"));
    MonthView1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    MonthView1->setFirstDayOfWeek(Qt::Sunday);
    // The client area is exactly the month calendar.
    MonthView1->move(0, 0);
    MonthView1->resize(MonthView1->sizeHint());
    setFixedSize(MonthView1->size());
    MonthView1->setSelectedDate(platform::clock::today());

    connect(MonthView1, &QCalendarWidget::clicked, this, &FrmCalendar::pick);
    // Keys reach this window first, whichever part of the calendar has the focus.
    MonthView1->installEventFilter(this);
    for (QWidget *w : MonthView1->findChildren<QWidget *>())
        w->installEventFilter(this);
}

void FrmCalendar::setText(const QString &sText)
{
    const QDate d = readDate(sText);
    if (!d.isValid())
        return;
    m_text = sText;
    MonthView1->setSelectedDate(d);
}

void FrmCalendar::pick(const QDate &date)
{
    m_text = date.toString(QStringLiteral("yyyy-MM-dd"));
    accept();
}

bool FrmCalendar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pick(MonthView1->selectedDate());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
