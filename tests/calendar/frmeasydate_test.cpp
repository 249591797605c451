/*
 * Tests the period dialog FrmEasyDate with the clock fixed at 2009-05-12 10:00 and message boxes
 * recorded rather than shown, so every expected date follows from that one day. Each test builds a
 * fresh dialog and works it through its public widget arrays: date fields, period buttons, move
 * buttons, day spins and calendar buttons. It then checks visibility, OK(), Text1/Text2 and the
 * recorded boxes. Keyboard and focus tests first make the window active, because key clicks and
 * focus moves need an active window. Calendar tests queue their answer before the click that opens
 * the modal calendar, so the answer runs inside the calendar's own event loop.
 */
#include "controls/date/datemaskedit.h"
#include "calendar/ui/frmcalendar.h"
#include "calendar/ui/frmeasydate.h"
#include "calendar/ui/updowncontrol.h"
#include "platform/clock.h"
#include "platform/messagebox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include <gtest/gtest.h>

using platform::MsgIcon;

namespace {

// The text of the box that refuses a field holding no real date, spaces and CRLF included; tests
// compare it verbatim.
const QString kDateMessage = QStringLiteral("날짜의 입력형식이 잘못 되었거나,          \r\n존재하지 않는 날짜입니다.");
// Masked form of the fixed clock's date; both fields of a fresh dialog hold it.
const QString kToday = QStringLiteral("2009-05-12");

class FrmEasyDateTest : public ::testing::Test {
protected:
    // Any dialog built while the fixture lives sees 2009-05-12 as today, which the period-button
    // and calendar expectations depend on.
    platform::clock::ScopedFixedClock clock{QDateTime(QDate(2009, 5, 12), QTime(10, 0))};
    // Collects every message box request, so tests can count refusals through boxes->shown without
    // a modal box blocking the test.
    platform::ScopedMessageRecorder boxes;

    // Reads the masked text, so a field with nothing typed reads as the bare mask "____-__-__"
    // rather than an empty string.
    static QString field(const FrmEasyDate &frm, int i) { return frm.meDate[i]->maskedText(); }
    // Writes both fields directly, with no focus change and so no leave check; this is how tests
    // put impossible dates in place.
    static void setFields(FrmEasyDate &frm, const QString &start, const QString &end)
    {
        frm.meDate[0]->setMaskedText(start);
        frm.meDate[1]->setMaskedText(end);
    }
    // A failed ASSERT here returns only from this helper, and the calling test goes on.
    static void showActive(FrmEasyDate &frm)
    {
        frm.show();
        QApplication::setActiveWindow(&frm);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frm, 20000));
    }
    // Types over a field from its first position, as the user would.
    static void typeInto(DateMaskEdit *edit, const QString &digits)
    {
        // With the cursor at 0 the digits overwrite the mask from its start and the mask skips the
        // dashes, so "20090230" becomes "2009-02-30".
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, digits);
    }
    // Runs `answer` against the calendar window once it is shown modally.
    static void whenCalendarOpens(std::function<void(FrmCalendar *)> answer)
    {
        // A zero-delay single shot runs only once an event loop spins, and the click that follows
        // starts the calendar's modal loop, so activeModalWidget is the calendar by then. An
        // ASSERT failure here returns from the lambda only.
        QTimer::singleShot(0, [answer] {
            auto *cal = qobject_cast<FrmCalendar *>(QApplication::activeModalWidget());
            ASSERT_NE(cal, nullptr);
            answer(cal);
        });
    }
};

bool isBold(const QWidget *w)
{
    return w->font().bold();
}

} // namespace

// A fresh dialog is unconfirmed, shows today in both fields and has no caller text yet.
TEST_F(FrmEasyDateTest, LoadsWithTodayAndBoldButtons)
{
    FrmEasyDate frm;
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("기간 간편설정"));
    EXPECT_FALSE(frm.OK());
    EXPECT_EQ(field(frm, 0), kToday);
    EXPECT_EQ(field(frm, 1), kToday);
    EXPECT_TRUE(frm.Text1().isEmpty());
    // A day in May: second quarter and first half, besides the four always bold.
    for (int i = 0; i < 27; ++i) {
        // Indexes 17 and 20 are the May ones; 2, 6, 10 and 14 are bold whatever the date.
        const bool bold = i == 2 || i == 6 || i == 10 || i == 14 || i == 17 || i == 20;
        EXPECT_EQ(isBold(frm.cmdTermCng[i]), bold) << i;
    }
    // The trailing blanks are part of the label and are compared exactly.
    EXPECT_EQ(frm.cmdTermCng[6]->text(), QStringLiteral("이번주   "));
    EXPECT_EQ(frm.cmdMvDate[4]->text(), QStringLiteral("◀"));
    EXPECT_EQ(frm.cmdMvDate[5]->text(), QStringLiteral("▶"));

    // A second, inner fixed clock. Only a dialog built after it sees July 1, so bolding is decided
    // at construction. July moves the bold to 18 and 21 and leaves 17 plain.
    platform::clock::ScopedFixedClock july(QDateTime(QDate(2009, 7, 1), QTime(9, 0)));
    FrmEasyDate second;
    EXPECT_TRUE(isBold(second.cmdTermCng[18]));
    EXPECT_TRUE(isBold(second.cmdTermCng[21]));
    EXPECT_FALSE(isBold(second.cmdTermCng[17]));
}

// Caller texts are checked before use. Closing without confirming reports the caller's texts, not
// what the fields were edited to.
TEST_F(FrmEasyDateTest, CallerTextsAndClosingWithoutConfirming)
{
    FrmEasyDate frm;
    frm.setText1(QStringLiteral("2009-03-01"));
    frm.setText2(QStringLiteral("2009-02-29")); // no such day: ignored
    frm.setText2(QStringLiteral("2009-3-5"));   // not the field's shape: ignored
    EXPECT_EQ(field(frm, 0), QStringLiteral("2009-03-01"));
    EXPECT_EQ(field(frm, 1), kToday);
    frm.show();
    setFields(frm, QStringLiteral("2009-04-01"), QStringLiteral("2009-04-02"));
    // Close hides the dialog without accepting; OK() stays false.
    frm.cmdClose->click();
    EXPECT_FALSE(frm.isVisible());
    EXPECT_FALSE(frm.OK());
    EXPECT_EQ(frm.Text1(), QStringLiteral("2009-03-01"));
    // Empty because neither setText2 call passed its check.
    EXPECT_TRUE(frm.Text2().isEmpty());
}

// Each period button takes its range from the fixed today alone, then accepts and hides the
// dialog. From Tuesday 2009-05-12: button 18 gives July to September, 1 gives the day before, 6
// gives Sunday 05-10 to Saturday 05-16, 9 gives all of April, and 22 gives one month back to
// today.
TEST_F(FrmEasyDateTest, PeriodButtonConfirmsItsRange)
{
    const struct {
        int button;
        const char *start;
        const char *end;
    } cases[] = {{18, "2009-07-01", "2009-09-30"}, {1, "2009-05-11", "2009-05-11"}, {6, "2009-05-10", "2009-05-16"},
                 {9, "2009-04-01", "2009-04-30"},  {22, "2009-04-12", "2009-05-12"}};
    for (const auto &t : cases) {
        FrmEasyDate frm;
        frm.show();
        setFields(frm, QStringLiteral("2001-01-01"), QStringLiteral("____-__-__")); // never read
        frm.cmdTermCng[t.button]->click();
        EXPECT_FALSE(frm.isVisible()) << t.button;
        EXPECT_EQ(frm.result(), QDialog::Accepted) << t.button;
        EXPECT_TRUE(frm.OK()) << t.button;
        EXPECT_EQ(frm.Text1(), QString::fromLatin1(t.start)) << t.button;
        EXPECT_EQ(frm.Text2(), QString::fromLatin1(t.end)) << t.button;
    }
}

// OK takes the fields as they stand, with no check that the start comes before the end and no box.
TEST_F(FrmEasyDateTest, OkReturnsTheFieldsAsTheyStand)
{
    FrmEasyDate frm;
    frm.show();
    setFields(frm, QStringLiteral("2009-03-31"), QStringLiteral("2009-01-15"));
    frm.cmdOK->click();
    EXPECT_TRUE(frm.OK());
    EXPECT_EQ(frm.Text1(), QStringLiteral("2009-03-31"));
    EXPECT_EQ(frm.Text2(), QStringLiteral("2009-01-15"));
    EXPECT_TRUE(boxes->shown.isEmpty());
}

// Move buttons shift both fields by whole months without confirming. The day spins move a single
// field by one day.
TEST_F(FrmEasyDateTest, MoveButtonsAndDaySpins)
{
    FrmEasyDate frm;
    frm.show();
    setFields(frm, QStringLiteral("2009-03-31"), QStringLiteral("2009-01-15"));
    // Each field moves on its own: the start goes to the first day of the month before its own
    // (03-31 to 02-01), the end to the last day of the month before its own (01-15 to 2008-12-31).
    frm.cmdMvDate[4]->click(); // month back, unordered range kept
    EXPECT_EQ(field(frm, 0), QStringLiteral("2009-02-01"));
    EXPECT_EQ(field(frm, 1), QStringLiteral("2008-12-31"));
    // Six months on with the same snapping: 02-01 goes to 08-01, and 2008-12-31 goes to
    // 2009-06-30.
    frm.cmdMvDate[11]->click(); // half-year forward
    EXPECT_EQ(field(frm, 0), QStringLiteral("2009-08-01"));
    EXPECT_EQ(field(frm, 1), QStringLiteral("2009-06-30"));
    EXPECT_TRUE(frm.isVisible());
    EXPECT_FALSE(frm.OK());

    setFields(frm, QStringLiteral("2009-12-31"), QStringLiteral("2009-03-01"));
    // One day each way crosses a year (12-31 to 2010-01-01) and a month end (03-01 to 02-28, as
    // 2009 is not a leap year).
    frm.udMvDay[0]->upButton()->click();
    frm.udMvDay[1]->downButton()->click();
    EXPECT_EQ(field(frm, 0), QStringLiteral("2010-01-01"));
    EXPECT_EQ(field(frm, 1), QStringLiteral("2009-02-28"));
    // A spin on a field without a date does nothing and raises no box, unlike the move buttons.
    frm.meDate[1]->setMaskedText(QString());
    frm.udMvDay[1]->upButton()->click();
    EXPECT_EQ(field(frm, 1), QStringLiteral("____-__-__")); // the empty mask is no date: unchanged
    EXPECT_EQ(field(frm, 0), QStringLiteral("2010-01-01"));
    EXPECT_TRUE(boxes->shown.isEmpty());
}

// A move button checks both fields first and, if either holds no date, shows a single box, changes
// nothing and focuses the first bad field.
TEST_F(FrmEasyDateTest, MoveRefusedWhileAFieldHoldsNoDate)
{
    const struct {
        const char *start;
        const char *end;
        int focused;
    } cases[] = {{"2009-02-30", "2009-03-01", 0}, {"2009-03-01", "2009-1_-__", 1}, {"2009-13-01", "2009-02-30", 0}};
    for (const auto &t : cases) {
        FrmEasyDate frm;
        frm.show();
        boxes->shown.clear();
        setFields(frm, QString::fromLatin1(t.start), QString::fromLatin1(t.end));
        frm.cmdMvDate[1]->click();
        ASSERT_EQ(boxes->shown.size(), 1) << t.start;
        EXPECT_EQ(boxes->shown[0].title, QStringLiteral("날짜입력 확인"));
        EXPECT_EQ(boxes->shown[0].text, kDateMessage);
        EXPECT_EQ(boxes->shown[0].icon, MsgIcon::Information);
        EXPECT_EQ(field(frm, 0), QString::fromLatin1(t.start));
        EXPECT_EQ(field(frm, 1), QString::fromLatin1(t.end));
        // In the third case both fields are bad and the focus goes to the start field: one box,
        // first field first.
        EXPECT_EQ(frm.focusWidget(), frm.meDate[t.focused]) << t.start;
    }
}

// While the focused field holds no real date, every way out of it is refused with one box: Tab,
// Enter, clicking OK, a period button or the other field, and the close key. Even the period
// button, which elsewhere ignores the fields, does nothing here.
TEST_F(FrmEasyDateTest, LeavingAFieldWithoutADateIsRefused)
{
    FrmEasyDate frm;
    showActive(frm);
    frm.meDate[0]->setFocus(Qt::TabFocusReason);
    typeInto(frm.meDate[0], QStringLiteral("20090230"));
    ASSERT_EQ(field(frm, 0), QStringLiteral("2009-02-30"));

    QTest::keyClick(frm.meDate[0], Qt::Key_Tab);
    QTest::keyClick(frm.meDate[0], Qt::Key_Return);
    QTest::mouseClick(frm.cmdOK, Qt::LeftButton);
    QTest::mouseClick(frm.cmdTermCng[2], Qt::LeftButton);
    QTest::mouseClick(frm.meDate[1], Qt::LeftButton);
    QTest::keyClick(&frm, Qt::Key_C, Qt::AltModifier); // the close button's access key
    // Six attempts, six boxes: each refusal shows exactly one.
    EXPECT_EQ(boxes->shown.size(), 6);
    for (const auto &box : boxes->shown)
        EXPECT_EQ(box.text, kDateMessage);
    EXPECT_TRUE(frm.isVisible());
    EXPECT_FALSE(frm.OK());
    // The focus never left the bad field and neither field changed.
    EXPECT_EQ(QApplication::focusWidget(), frm.meDate[0]);
    EXPECT_EQ(field(frm, 0), QStringLiteral("2009-02-30"));
    EXPECT_EQ(field(frm, 1), kToday);

    // Corrected, the field lets the focus go; Enter moves to the next control.
    typeInto(frm.meDate[0], QStringLiteral("20090228"));
    QTest::keyClick(frm.meDate[0], Qt::Key_Return);
    // Enter moved the focus to the start field's day spin, the next control in tab order.
    EXPECT_EQ(QApplication::focusWidget(), frm.udMvDay[0]);
    QTest::mouseClick(frm.cmdOK, Qt::LeftButton);
    // Still six: a valid field leaves without a box.
    EXPECT_EQ(boxes->shown.size(), 6);
    EXPECT_TRUE(frm.OK());
    EXPECT_EQ(frm.Text1(), QStringLiteral("2009-02-28"));
    EXPECT_EQ(frm.Text2(), kToday);
}

// Esc closes the dialog even from a half-typed field, skipping the leave check and the box.
TEST_F(FrmEasyDateTest, EscClosesWithoutTheCheck)
{
    FrmEasyDate frm;
    showActive(frm);
    frm.meDate[1]->setFocus(Qt::TabFocusReason);
    frm.meDate[1]->setMaskedText(QStringLiteral("2009-__-__"));
    QTest::keyClick(frm.meDate[1], Qt::Key_Escape);
    EXPECT_FALSE(frm.isVisible());
    EXPECT_FALSE(frm.OK());
    EXPECT_TRUE(boxes->shown.isEmpty());
}

// Taking the focus fills a field holding no date with today. The tab order runs start field, its
// spin, its calendar button, then the end field.
TEST_F(FrmEasyDateTest, FocusFillsAFieldWithoutADate)
{
    FrmEasyDate frm;
    showActive(frm);
    frm.meDate[1]->setMaskedText(QStringLiteral("____-__-__"));
    QTest::keyClick(frm.meDate[0], Qt::Key_Tab);   // to the spin
    QTest::keyClick(frm.udMvDay[0], Qt::Key_Tab);  // to the calendar button
    QTest::keyClick(frm.cmdCaln[0], Qt::Key_Tab);  // to the end field
    EXPECT_EQ(QApplication::focusWidget(), frm.meDate[1]);
    EXPECT_EQ(field(frm, 1), kToday);
    // Up in a field moves the focus to the previous control rather than changing the date.
    QTest::keyClick(frm.meDate[1], Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), frm.cmdCaln[0]);
}

// A calendar button opens the calendar on its field's date and places it under the field. The
// picked date is written into that field only, and the focus returns to the field.
TEST_F(FrmEasyDateTest, CalendarButtonPicksAndClears)
{
    FrmEasyDate frm;
    showActive(frm);
    frm.meDate[1]->setMaskedText(QStringLiteral("2009-03-05"));
    QPoint calendarPos;
    QDate shown;
    whenCalendarOpens([&](FrmCalendar *cal) {
        calendarPos = cal->pos();
        shown = cal->MonthView1->selectedDate();
        cal->MonthView1->setSelectedDate(QDate(2009, 3, 20));
        // Enter on the month view picks the selected date and closes the calendar.
        QTest::keyClick(cal->MonthView1->findChild<QAbstractItemView *>(), Qt::Key_Return);
    });
    frm.cmdCaln[1]->click();
    EXPECT_EQ(shown, QDate(2009, 3, 5));
    EXPECT_EQ(field(frm, 1), QStringLiteral("2009-03-20"));
    EXPECT_EQ(field(frm, 0), kToday);
    // The calendar's top-left is the field's top-left on screen, moved down by the calendar
    // button's height.
    EXPECT_EQ(calendarPos, frm.meDate[1]->mapToGlobal(QPoint(0, 0)) + QPoint(0, frm.cmdCaln[1]->height()));
    EXPECT_EQ(frm.focusWidget(), frm.meDate[1]);

    // Esc on a field with no date clears it; taking the focus then fills in today.
    frm.meDate[0]->setMaskedText(QStringLiteral("2009-02-30"));
    // With an impossible date in the field, the calendar opens on today. Esc clears the field, and
    // the focus coming back fills in today again, so the field ends at kToday with no box.
    whenCalendarOpens([&](FrmCalendar *cal) {
        shown = cal->MonthView1->selectedDate();
        QTest::keyClick(cal->MonthView1->findChild<QAbstractItemView *>(), Qt::Key_Escape);
    });
    frm.cmdCaln[0]->click();
    EXPECT_EQ(shown, QDate(2009, 5, 12));
    EXPECT_EQ(field(frm, 0), kToday);
    EXPECT_EQ(frm.focusWidget(), frm.meDate[0]);
    EXPECT_TRUE(boxes->shown.isEmpty());
}

// Alt+O confirms and Alt+C closes, with the end field set to a valid date.
TEST_F(FrmEasyDateTest, AccessKeysPressTheButtons)
{
    const struct {
        Qt::Key key;
        bool ok;
    } cases[] = {{Qt::Key_O, true}, {Qt::Key_C, false}};
    for (const auto &t : cases) {
        FrmEasyDate frm;
        showActive(frm);
        frm.meDate[1]->setMaskedText(QStringLiteral("2009-06-01"));
        QTest::keyClick(&frm, t.key, Qt::AltModifier);
        // An access key clicks after a short animation.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !frm.isVisible(); }, 20000));
        EXPECT_EQ(frm.OK(), t.ok);
        // Closing gives an empty Text2 because no caller text was set; OK gives the field's date.
        EXPECT_EQ(frm.Text2(), t.ok ? QStringLiteral("2009-06-01") : QString());
    }
    EXPECT_TRUE(boxes->shown.isEmpty());
}
