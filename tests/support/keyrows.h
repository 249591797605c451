#pragma once

// Rows of keys and clicks as a person gives them to a window: the focus put
// where the person is, the key pressed on that control, each modal window
// it opens met for real (the key's release delivered while it is open) and
// closed as a person closes it; what opened is compared, exactly.
#include "support/modalscript.h"

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace keysweep {

constexpr int kWaitMs = 20000;

inline QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// What a person does in one window that opened.
using Visit = std::vector<modal::Step>;

// One key (or click) of one window.
struct KeyRow {
    std::string name{};
    // The control the person is in; the row gives it the focus first.
    std::function<QWidget *()> at{};
    // The key pressed there; 0: act() instead (a click, say).
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    std::function<void()> act{};
    // Each window that opens, in order; the key's release reaches the first
    // one before its steps run.
    std::vector<Visit> visits{};
    // Exactly the windows that open, in order (each a prefix of what
    // modal::describe() says).
    QStringList opened{};
    // Set up before the press.
    std::function<void()> arrange{};
    // The effect, after the press.
    std::function<void()> check{};
};

// Steps of the visits that recur.
inline Visit answer(const char *caption)
{
    return {modal::click(q(caption))};
}
inline Visit yes()
{
    return answer("예(&Y)");
}
inline Visit no()
{
    return answer("아니요(&N)");
}
inline Visit ok()
{
    return answer("확인");
}
inline Visit esc()
{
    return {modal::key(Qt::Key_Escape)};
}

// Text typed into a control of the window (by its object name) after a
// click into it, as a person types it (ASCII only; QTest types no other).
inline modal::Step typeInto(const char *name, const QString &text)
{
    return modal::run([name, text](QWidget *w) {
        auto *field = w->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(field, nullptr) << name;
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClicks(field, text);
    });
}
// Key presses that carry Hangul (QTest's own carry ASCII only).
inline void typeKorean(QWidget *control, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Gives the control the focus; a grid whose cell editor is open hands it
// on to the editor, which is then where the keys go.
inline QWidget *giveFocus(QWidget *control)
{
    // As the desktop does when a box over the window closes (offscreen
    // nothing does it).
    QWidget *window = control->window();
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }
    control->setFocus(Qt::OtherFocusReason);
    const auto there = [control] {
        QWidget *f = QApplication::focusWidget();
        return f && (f == control || control->isAncestorOf(f));
    };
    EXPECT_TRUE(QTest::qWaitFor(there, kWaitMs))
        << control->objectName().toStdString() << " in " << modal::describe(control->window()).toStdString()
        << "; the focus is in "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing")
        << ", the active window "
        << (QApplication::activeWindow() ? modal::describe(QApplication::activeWindow()).toStdString() : "none");
    return there() ? QApplication::focusWidget() : control;
}

// A key pressed as a person presses it on a control of the window (by its
// object name; the window itself for ""), after the focus went there.
inline modal::Step pressOn(const char *name, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return modal::run([name, key, modifiers](QWidget *w) {
        QWidget *control = *name ? w->findChild<QWidget *>(QString::fromLatin1(name)) : w;
        ASSERT_NE(control, nullptr) << name;
        modal::press(giveFocus(control), key, modifiers);
    });
}

// A mouse click on a control of the window by its object name.
inline modal::Step clickOn(const char *name)
{
    return modal::run([name](QWidget *w) {
        auto *control = w->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        QTest::mouseClick(control, Qt::LeftButton);
    });
}

// The key pressed on the control that has the focus in the window, its
// release where the focus is once the press is done.
inline modal::Step pressHere(int key)
{
    return modal::run([key](QWidget *w) { modal::press(modal::focusIn(w), key); });
}

// Runs only while the window is still open: the steps before it were to
// close it.
inline modal::Step closedByNow()
{
    return modal::run([](QWidget *w) { ADD_FAILURE() << modal::describe(w).toStdString() << " is still open"; });
}

// The window is open and the focus is in the control that control() gives.
inline modal::Step expectFocus(std::function<QWidget *(QWidget *)> control)
{
    return modal::run([control](QWidget *w) {
        EXPECT_TRUE(w->isVisible());
        QWidget *wanted = control(w);
        // The window's own focus control: what the desktop gives the focus
        // back to when a box over the window closes (offscreen nothing does).
        QWidget *focus = w->focusWidget();
        EXPECT_TRUE(focus && wanted && (focus == wanted || wanted->isAncestorOf(focus)))
            << "the focus is in " << (focus ? focus->metaObject()->className() : "nothing") << " "
            << (focus ? focus->objectName().toStdString() : "");
    });
}

inline void expectOpened(const QStringList &actual, const QStringList &expected)
{
    EXPECT_EQ(actual.size(), expected.size()) << "opened: " << actual.join(" | ").toStdString();
    for (qsizetype i = 0; i < qMin(actual.size(), expected.size()); ++i)
        EXPECT_TRUE(actual.at(i).startsWith(expected.at(i)))
            << actual.at(i).toStdString() << " is not " << expected.at(i).toStdString();
}

// One row: arranged, the focus given, beforePress(), the key pressed there
// (or act()), the windows it opens met as the visits say; then what opened
// is compared and the row's check runs.
inline void runKeyRow(const KeyRow &row, const std::function<void()> &beforePress = {})
{
    if (row.arrange)
        row.arrange();
    QWidget *control = row.at ? row.at() : nullptr;
    if (control)
        control = giveFocus(control);
    if (::testing::Test::HasFatalFailure())
        return;
    if (beforePress)
        beforePress();
    modal::Script script;
    for (size_t i = 0; i < row.visits.size(); ++i) {
        Visit visit = row.visits[i];
        if (i == 0 && row.key)
            visit.insert(visit.begin(), modal::releaseKey(row.key));
        script.then(std::move(visit));
    }
    if (row.key)
        modal::press(control, row.key, row.modifiers);
    else if (row.act)
        row.act();
    expectOpened(script.opened(), row.opened);
    EXPECT_EQ(script.unused(), 0) << "windows that did not open";
    if (row.check)
        row.check();
}

// The rows in order, each on the windows as the row before left them.
inline void runKeyRows(const std::vector<KeyRow> &rows, const std::function<void()> &beforePress = {})
{
    for (const KeyRow &row : rows) {
        SCOPED_TRACE(row.name);
        runKeyRow(row, beforePress);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace keysweep
