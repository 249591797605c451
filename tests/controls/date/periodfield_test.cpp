/*
 * Tests PeriodField, a pair of DateFields for a first and a last day, with the clock fixed so that
 * today-based setters give exact days. fixToday moves the fixed time within a test to try other
 * months. The checks cover the today and this-month setters, setPeriod taking both days or
 * neither, and keyboard movement between the two fields and on.
 */
#include "controls/date/datefield.h"
#include "controls/date/periodfield.h"
#include "platform/clock.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class PeriodFieldTest : public ::testing::Test {
protected:
    // Changes the fixed time while the fixture's ScopedFixedClock is alive.
    static void fixToday(const QDate &day) { platform::clock::setFixed(QDateTime(day, QTime(9, 0))); }

    platform::clock::ScopedFixedClock clock{QDateTime(QDate(2009, 5, 12), QTime(10, 0))};
};

} // namespace

TEST_F(PeriodFieldTest, StartsAtTodayAndSetsItsInitialPeriods)
{
    // A new period starts with both days at today.
    PeriodField period;
    EXPECT_EQ(period.firstDay(), "2009-05-12");
    EXPECT_EQ(period.lastDay(), "2009-05-12");

    struct Case {
        const char *name;
        QDate today;
        QString monthFirst;
    };
    const Case cases[] = {
        {"mid month", QDate(2009, 5, 12), "2009-05-01"},
        {"first of the month", QDate(2009, 6, 1), "2009-06-01"},
        {"last of a leap February", QDate(2008, 2, 29), "2008-02-01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fixToday(c.today);
        const QString today = c.today.toString("yyyy-MM-dd");
        // Each setter starts from an unrelated period, so a result cannot be left over from the
        // previous case.
        period.setPeriod("2004-01-01", "2004-01-01");
        // This month runs from the first of today's month to today: for 2008-02-29 that is
        // 2008-02-01 to 2008-02-29.
        period.setThisMonth();
        EXPECT_EQ(period.firstDay(), c.monthFirst);
        EXPECT_EQ(period.lastDay(), today);
        period.setToday();
        EXPECT_EQ(period.firstDay(), today);
        EXPECT_EQ(period.lastDay(), today);
    }
}

TEST_F(PeriodFieldTest, SetPeriodTakesBothDaysOrNeither)
{
    PeriodField period;
    EXPECT_TRUE(period.setPeriod("2004/1/1", "2004-12-31"));
    EXPECT_EQ(period.firstDay(), "2004-01-01");
    EXPECT_EQ(period.lastDay(), "2004-12-31");
    // An impossible last day or an empty first day refuses the whole call, and neither day
    // changes.
    EXPECT_FALSE(period.setPeriod("2005-01-01", "2005-02-30"));
    EXPECT_FALSE(period.setPeriod("", "2005-01-31"));
    EXPECT_EQ(period.firstDay(), "2004-01-01");
    EXPECT_EQ(period.lastDay(), "2004-12-31");
}

TEST_F(PeriodFieldTest, TypedDaysAreReadAndEmptyDaysPutBack)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *period = new PeriodField;
    auto *next = new QLineEdit;
    layout->addWidget(period);
    layout->addWidget(next);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 20000));
    period->setPeriod("2004-01-01", "2004-01-31");

    // Enter moves from the first day to the last and on; Up comes back.
    period->setFocus();
    // Focusing the period gives the focus to its first field.
    ASSERT_TRUE(QTest::qWaitFor([&] { return period->firstField()->hasFocus(); }, 20000));
    period->firstField()->setCursorPosition(0);
    QTest::keyClicks(period->firstField(), "20031201");
    QTest::keyClick(period->firstField(), Qt::Key_Return);
    EXPECT_TRUE(period->lastField()->hasFocus());
    period->lastField()->selectAll();
    QTest::keyClick(period->lastField(), Qt::Key_Backspace);
    // Return on the emptied last field still moves on, and the day is put back on leaving.
    QTest::keyClick(period->lastField(), Qt::Key_Return);
    EXPECT_TRUE(next->hasFocus());
    // Backtab from next returns to the last field, and Up from there returns to the first.
    QTest::keyClick(next, Qt::Key_Backtab);
    EXPECT_TRUE(period->lastField()->hasFocus());
    QTest::keyClick(period->lastField(), Qt::Key_Up);
    EXPECT_TRUE(period->firstField()->hasFocus());

    EXPECT_EQ(period->firstDay(), "2003-12-01");
    EXPECT_EQ(period->lastDay(), "2004-01-31") << "an emptied day is put back";
    EXPECT_EQ(period->lastField()->maskedText(), "2004-01-31");
}
