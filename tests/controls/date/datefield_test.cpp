/*
 * Tests DateField, a masked date input, in a shown and active window between two line edits, so
 * that real focus changes trigger what the field does on leaving. The clock is fixed at 2009-05-12
 * so that results based on today are exact. typeAndLeave and eraseAll send keystrokes through
 * QTest. The checks read maskedText, what is shown with '_' for untyped places, and dateText, the
 * accepted date as yyyy-MM-dd or empty.
 */
#include "controls/date/datefield.h"
#include "platform/clock.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window with the date field between two plain fields, shown and active,
// so that focus moves as the user would move it.
class DateFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(field);
        layout->addWidget(after);
        window.show();
        QApplication::setActiveWindow(&window);
        // Unless the window is active, setFocus may not take effect and leaving the field would
        // never be seen.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 20000));
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return field->hasFocus(); }, 20000));
    }

    // Types from the field's first position and leaves it with Tab.
    void typeAndLeave(const QString &keys)
    {
        field->setFocus();
        // Typing from position 0 overwrites the mask from the year onward, so four keys change
        // only the year.
        field->setCursorPosition(0);
        QTest::keyClicks(field, keys);
        // A Tab reason makes the focus change look like the user tabbing out.
        after->setFocus(Qt::TabFocusReason);
    }
    void eraseAll()
    {
        field->setFocus();
        field->selectAll();
        // Backspace over the whole selection returns the field to the blank mask.
        QTest::keyClick(field, Qt::Key_Backspace);
    }

    // Declared first, so the fixed clock is set before the field is built.
    platform::clock::ScopedFixedClock clock{QDateTime(QDate(2009, 5, 12), QTime(10, 0))};
    QWidget window;
    // The layout made in SetUp reparents these widgets, so they are deleted with window.
    QLineEdit *before = new QLineEdit;
    DateField *field = new DateField;
    QLineEdit *after = new QLineEdit;
};

} // namespace

TEST_F(DateFieldTest, StartsEmptyAndTakesTypedDates)
{
    EXPECT_EQ(field->dateText(), "");
    EXPECT_FALSE(field->date().isValid());
    EXPECT_EQ(field->maskedText(), "____-__-__");

    typeAndLeave("20040105");
    EXPECT_EQ(field->maskedText(), "2004-01-05");
    EXPECT_EQ(field->dateText(), "2004-01-05");
    EXPECT_EQ(field->date(), QDate(2004, 1, 5));
}

TEST_F(DateFieldTest, LeavingPutsBackWhatIsNoDate)
{
    struct Case {
        const char *name;
        bool eraseFirst;
        QString typed; // over a field holding 2004-01-05
        QString kept;
    };
    // For example, 2009 has no Feb 29, so the earlier date comes back. Typing "2005" over
    // 2004-01-05 gives 2005-01-05, and a half-typed date after erasing reverts.
    const Case cases[] = {
        {"another date", false, "20090229", "2004-01-05"},
        {"leap day", false, "20080229", "2008-02-29"},
        {"month 13", false, "20041301", "2004-01-05"},
        {"day 32", false, "20040132", "2004-01-05"},
        {"half typed", true, "2004", "2004-01-05"},
        {"letters are not taken", false, "abcd", "2004-01-05"},
        {"one digit changed", false, "2005", "2005-01-05"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same accepted date.
        ASSERT_TRUE(field->setDateText("2004-01-05"));
        if (c.eraseFirst)
            eraseAll();
        typeAndLeave(c.typed);
        EXPECT_EQ(field->maskedText(), c.kept);
        EXPECT_EQ(field->dateText(), c.kept);
    }
}

TEST_F(DateFieldTest, EmptyIsKeptOnlyWhereAllowed)
{
    field->setDateText("2004-01-05");
    eraseAll();
    after->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(field->dateText(), "");
    EXPECT_EQ(field->maskedText(), "____-__-__");

    // Forbidding empty on an empty field fills it with today.
    field->setEmptyAllowed(false);
    EXPECT_EQ(field->dateText(), "2009-05-12") << "a field that may not be empty starts at today";
    eraseAll();
    // While erased, dateText still reports the last accepted date.
    EXPECT_EQ(field->dateText(), "2009-05-12") << "read while erased";
    after->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(field->maskedText(), "2009-05-12");
}

TEST_F(DateFieldTest, AHalfTypedDateReadsAsTheDateBefore)
{
    field->setDateText("2004-01-05");
    field->setFocus();
    field->setCursorPosition(0);
    QTest::keyClicks(field, "2009");
    // A whole, possible date reads at once, but "201" after erasing is incomplete, so the earlier
    // date 2004-01-05 is reported.
    EXPECT_EQ(field->maskedText(), "2009-01-05");
    EXPECT_EQ(field->dateText(), "2009-01-05") << "whole and possible: read at once";
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, "201");
    EXPECT_EQ(field->dateText(), "2004-01-05");
}

TEST_F(DateFieldTest, SetDateTextNormalisesOrRefuses)
{
    struct Case {
        const char *name;
        QString text;
        bool taken;
        QString shown;
    };
    // Slashes, dots, one-digit parts and surrounding blanks are normalised. Where empty is
    // allowed, a refused text leaves the field empty rather than at 1999-12-31.
    const Case cases[] = {
        {"stored form", "2004-01-05", true, "2004-01-05"},
        {"slashes", "2004/1/5", true, "2004-01-05"},
        {"dots and blanks", " 2004.1.5 ", true, "2004-01-05"},
        {"empty", "", true, ""},
        {"impossible", "2004-02-30", false, ""},
        {"not a date", "개업일", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        field->setDateText("1999-12-31");
        EXPECT_EQ(field->setDateText(c.text), c.taken);
        EXPECT_EQ(field->dateText(), c.shown);
    }

    field->setEmptyAllowed(false);
    field->setDateText("1999-12-31");
    EXPECT_FALSE(field->setDateText(""));
    EXPECT_FALSE(field->setDateText("2004-02-30"));
    // Where empty is forbidden, both an empty and an impossible text are refused and the earlier
    // date stays.
    EXPECT_EQ(field->dateText(), "1999-12-31") << "a field that may not be empty keeps its date";
}

TEST_F(DateFieldTest, TodayAndClear)
{
    field->setToday();
    EXPECT_EQ(field->dateText(), "2009-05-12");
    field->clearDate();
    EXPECT_EQ(field->dateText(), "");
}

TEST_F(DateFieldTest, EnterAndDownMoveOnUpMovesBack)
{
    struct Case {
        const char *name;
        Qt::Key key;
        QLineEdit *target;
    };
    const Case cases[] = {
        {"Enter", Qt::Key_Return, after},
        {"Down", Qt::Key_Down, after},
        {"Up", Qt::Key_Up, before},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return field->hasFocus(); }, 20000));
        field->setCursorPosition(0);
        QTest::keyClicks(field, "2008");
        QTest::keyClick(field, c.key);
        EXPECT_TRUE(c.target->hasFocus());
        // The field starts empty here, so the half-typed "2008" is dropped and nothing is kept.
        EXPECT_EQ(field->dateText(), "") << "a half-typed date is not kept";
    }
}

TEST_F(DateFieldTest, AnotherWindowTakingTheFocusKeepsTheTyping)
{
    field->setCursorPosition(0);
    QTest::keyClicks(field, "2008");
    // A focus loss because another window became active is not treated as leaving, so the partial
    // typing stays in the mask.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(field, &out);
    EXPECT_EQ(field->maskedText(), "2008-__-__");
}
