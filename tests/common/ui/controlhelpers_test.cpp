/*
 * Tests small widget helpers: padding text with a blank per double-byte character, and deciding
 * whether a widget may take the focus. It also covers marking controls of an indexed set by a
 * property, and the colours and font of a title panel.
 */
#include "common/ui/controlhelpers.h"
#include "support/qtext.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

TEST(ControlHelpers, PadDBCSAddsOneBlankPerDoubleByteCharacter)
{
    struct Case { const char *text; const char *expected; };
    // 커피 has two double-byte characters and gains two blanks; in A세트(L) only the two characters of
    // 세트 count.
    const Case cases[] = {
        {"", ""}, {"Coffee", "Coffee"}, {"커피", "커피  "}, {"A세트(L)", "A세트(L)  "}, {"똠", "똠 "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PadDBCS(q(c.text)), q(c.expected)) << c.text;
    // A leading NUL does not cut the text short, and the result gains one blank.
    EXPECT_EQ(PadDBCS(QString(QChar(0)) + q("a")), QString(QChar(0)) + q("a "));

    QPushButton button(q("라떼"));
    // The widget overload pads the button's text in place.
    PadDBCS(&button);
    EXPECT_EQ(button.text(), q("라떼  "));
}

TEST(ControlHelpers, FocusOnlyWhereTheUserCouldGo)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *shown = new QLineEdit;
    auto *hidden = new QLineEdit;
    auto *disabled = new QLineEdit;
    auto *start = new QLineEdit;
    for (QLineEdit *e : {start, shown, hidden, disabled})
        layout->addWidget(e);
    hidden->hide();
    disabled->setEnabled(false);

    // Before the window is shown its fields count as visible already.
    EXPECT_TRUE(CanFocus(shown));
    EXPECT_FALSE(CanFocus(hidden));
    EXPECT_FALSE(CanFocus(disabled));
    // A null widget can never take the focus.
    EXPECT_FALSE(CanFocus(nullptr));

    window.show();
    QApplication::setActiveWindow(&window);
    start->setFocus();
    QApplication::processEvents();
    // The focus must start on a known field so that a move away from it can be seen.
    ASSERT_EQ(QApplication::focusWidget(), start);

    // Moving to a disabled or hidden field does nothing, and the focus stays where it was.
    SetFocusEx(disabled, false);
    SetFocusEx(hidden, false);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), start);
    SetFocusEx(shown, false);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), shown);
}

TEST(ControlHelpers, IndexedSetsAndTitleStyle)
{
    QLineEdit plain, member;
    // Only the property's presence counts; the value 0 still marks a member.
    member.setProperty(kCtlIndexProperty, 0);
    EXPECT_FALSE(IsCtlArray(&plain));
    EXPECT_TRUE(IsCtlArray(&member));

    QWidget panel;
    SetTitleStyle(&panel);
    EXPECT_EQ(panel.palette().color(QPalette::Window), QColor(234, 233, 233));
    EXPECT_EQ(panel.palette().color(QPalette::WindowText), QColor(87, 159, 174));
    EXPECT_TRUE(panel.font().bold());
    EXPECT_EQ(panel.font().pointSize(), 16);
}
