/*
 * Drives the FrmCalendar dialog through real key presses and mouse clicks, with the clock fixed at
 * 2009-05-12 10:00 so "today" is the same on every run. The helpers reach the item view inside the
 * dialog's calendar widget and send input to it. The tests check what Esc leaves in the text, that
 * Enter or a click accepts and writes yyyy-MM-dd text, and the window's fixed layout.
 */
#include "calendar/ui/frmcalendar.h"
#include "platform/clock.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class FrmCalendarTest : public ::testing::Test {
protected:
    // The clock is held for each test's lifetime, so every dialog sees 2009-05-12 as today.
    platform::clock::ScopedFixedClock clock{QDateTime(QDate(2009, 5, 12), QTime(10, 0))};

    // Keys and clicks go to the calendar widget's inner item view, since that child is what takes
    // them.
    static QAbstractItemView *view(FrmCalendar &cal) { return cal.MonthView1->findChild<QAbstractItemView *>(); }

    static void press(FrmCalendar &cal, Qt::Key key) { QTest::keyClick(view(cal), key); }

    // Clicks the cell showing the day number of the month on display.
    static void clickDay(FrmCalendar &cal, int day)
    {
        QAbstractItemView *v = view(cal);
        const QAbstractItemModel *model = v->model();
        // Row 0 is skipped so header cells are never matched, and the first matching cell from the
        // top wins.
        for (int r = 1; r < model->rowCount(); ++r) {
            for (int c = 0; c < model->columnCount(); ++c) {
                const QModelIndex index = model->index(r, c);
                if (model->data(index).toInt() == day) {
                    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(index).center());
                    return;
                }
            }
        }
        // FAIL only returns from this helper, so the calling test goes on running.
        FAIL() << "no cell for day " << day;
    }
};

} // namespace

TEST_F(FrmCalendarTest, EscKeepsWhatTheCallerWrote)
{
    // A null written value means setText is never called. Valid text, with any separator, is shown
    // and kept on Esc, while blank or impossible text shows today and is replaced by empty text.
    const struct {
        const char *written;
        const char *textAfterEsc;
        QDate shown;
    } cases[] = {
        {nullptr, "", QDate(2009, 5, 12)},
        {"2009-03-05", "2009-03-05", QDate(2009, 3, 5)},
        {"2009/3/5", "2009/3/5", QDate(2009, 3, 5)},
        {"____-__-__", "", QDate(2009, 5, 12)},
        {"2009-02-30", "", QDate(2009, 5, 12)},
        {"", "", QDate(2009, 5, 12)},
    };
    for (const auto &t : cases) {
        FrmCalendar cal;
        if (t.written)
            cal.setText(QString::fromLatin1(t.written));
        cal.show();
        EXPECT_EQ(cal.MonthView1->selectedDate(), t.shown) << (t.written ? t.written : "(nothing)");
        press(cal, Qt::Key_Escape);
        // Esc closes the dialog without accepting.
        EXPECT_FALSE(cal.isVisible());
        EXPECT_EQ(cal.Text(), QString::fromLatin1(t.textAfterEsc)) << (t.written ? t.written : "(nothing)");
    }
}

TEST_F(FrmCalendarTest, EnterPicksTheSelectedDay)
{
    FrmCalendar cal;
    // A dotted, unpadded date is accepted as input, and Enter rewrites it in yyyy-MM-dd form.
    cal.setText(QStringLiteral("2009.3.5"));
    cal.show();
    press(cal, Qt::Key_Return);
    EXPECT_EQ(cal.result(), QDialog::Accepted);
    EXPECT_EQ(cal.Text(), QStringLiteral("2009-03-05"));

    FrmCalendar moved;
    moved.show();
    // Nothing was written, so the selection starts on today, 2009-05-12, and Right moves it to the
    // 13th.
    press(moved, Qt::Key_Right); // the arrows move the selection from today
    press(moved, Qt::Key_Enter);
    EXPECT_EQ(moved.Text(), QStringLiteral("2009-05-13"));
}

TEST_F(FrmCalendarTest, ClickOnADayPicksIt)
{
    FrmCalendar cal;
    cal.setText(QStringLiteral("2009-03-05"));
    cal.show();
    // The month shown is March 2009 from the written text, so the day clicked falls in March.
    clickDay(cal, 15);
    EXPECT_EQ(cal.result(), QDialog::Accepted);
    EXPECT_FALSE(cal.isVisible());
    EXPECT_EQ(cal.Text(), QStringLiteral("2009-03-15"));
}

TEST_F(FrmCalendarTest, WindowIsTheCalendar)
{
    FrmCalendar cal;
    EXPECT_EQ(cal.windowTitle(), QStringLiteral("날짜 선택"));
    // The calendar fills the whole dialog.
    EXPECT_EQ(cal.MonthView1->geometry(), QRect(QPoint(0, 0), cal.size()));
    // Equal minimum and maximum sizes keep the dialog from being resized.
    EXPECT_EQ(cal.minimumSize(), cal.maximumSize());
}
