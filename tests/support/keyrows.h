#pragma once

// Rows of keys and clicks as a person gives them to a window: the focus put
// where the person is, the key pressed on that control, each modal window
// it opens met for real (the key's release delivered while it is open) and
// closed as a person closes it; what opened is compared, exactly.
#include "support/modalscript.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QMessageBox>
#include <QPushButton>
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
    // Its boxes answered by clicks alone: what it does cannot be done twice
    // over (arrange does not set it up afresh).
    bool clicksOnly = false;
};

// How a row answers the message boxes it meets: by a click on the answer,
// or by the key that gives that answer in that box (Enter, its default or
// focused button; Esc, its escape button). The runner runs a row once by
// clicks, then once more by each key that one of its boxes answers so.
enum class AnswerWay { Click, Enter, Esc };

struct AnswerWays {
    AnswerWay current = AnswerWay::Click;
    // The keys the boxes of the run met would have answered as the row does.
    bool enter = false;
    bool esc = false;
};
inline AnswerWays &answerWays()
{
    static AnswerWays ways;
    return ways;
}

// The button that Enter presses in a box: the focused push button, or the
// default one.
inline QAbstractButton *enterButton(QMessageBox *box)
{
    auto *focused = qobject_cast<QPushButton *>(QApplication::focusWidget());
    if (focused && box->isAncestorOf(focused) && focused->autoDefault())
        return focused;
    return box->defaultButton();
}

// The button that Esc presses in a box, as the box finds it.
inline QAbstractButton *escButton(QMessageBox *box)
{
    if (box->escapeButton())
        return box->escapeButton();
    const QList<QAbstractButton *> buttons = box->buttons();
    if (buttons.size() == 1)
        return buttons.first();
    QAbstractButton *no = nullptr;
    int noes = 0;
    for (QAbstractButton *b : buttons) {
        const QMessageBox::ButtonRole role = box->buttonRole(b);
        if (role == QMessageBox::RejectRole)
            return b;
        if (role == QMessageBox::NoRole) {
            no = b;
            ++noes;
        }
    }
    return noes == 1 ? no : nullptr;
}

// The box answered with the button of this caption, the way the run asks
// where that key gives this answer, else by a click. In a window that is
// not a message box, a click.
inline modal::Step answerWith(const QString &caption)
{
    return [caption](QWidget *window) {
        auto *box = qobject_cast<QMessageBox *>(window);
        if (!box) {
            modal::click(caption)(window);
            return;
        }
        QAbstractButton *wanted = nullptr;
        for (QAbstractButton *b : box->buttons())
            if (b->isVisible() && b->text().remove(QLatin1Char('&')).trimmed() == QString(caption).remove(QLatin1Char('&')).trimmed())
                wanted = b;
        if (!wanted) {
            ADD_FAILURE() << "no button \"" << caption.toStdString() << "\" in " << modal::describe(window).toStdString();
            return;
        }
        AnswerWays &ways = answerWays();
        const bool byEnter = enterButton(box) == wanted;
        const bool byEsc = escButton(box) == wanted;
        ways.enter = ways.enter || byEnter;
        ways.esc = ways.esc || byEsc;
        if (ways.current == AnswerWay::Enter && byEnter)
            QTest::keyClick(modal::focusIn(box), Qt::Key_Return);
        else if (ways.current == AnswerWay::Esc && byEsc)
            QTest::keyClick(modal::focusIn(box), Qt::Key_Escape);
        else
            QTest::mouseClick(wanted, Qt::LeftButton);
    };
}

// Steps of the visits that recur.
inline Visit answer(const char *caption)
{
    return {answerWith(q(caption))};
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

// Whether a timer of the windows is due soon (an access key's button clicks
// 100 ms after the key); a blinking cursor or a clock is no such timer.
inline bool timerDueSoon()
{
    constexpr int kSoonMs = 350;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return false;
    const auto soon = [dispatcher](QObject *o) {
        for (const QAbstractEventDispatcher::TimerInfo &t : dispatcher->registeredTimers(o))
            if (t.interval < kSoonMs)
                return true;
        return false;
    };
    QList<QObject *> roots{qApp};
    for (QWidget *w : QApplication::topLevelWidgets())
        roots << w;
    for (QObject *root : roots) {
        if (soon(root))
            return true;
        for (QObject *o : root->findChildren<QObject *>())
            if (soon(o))
                return true;
    }
    return false;
}

// Lets what the action left to come run: posted events, queued calls and
// timers due soon, until a round passes in which nothing of the program's
// ran and no such timer waits, so that a repeat arriving late happens while
// the row still records. Bounded, for a program that never falls quiet.
inline void settle()
{
    class Watch : public QObject {
    public:
        int events = 0;
        QObject *sentinel = nullptr;
        bool eventFilter(QObject *watched, QEvent *) override
        {
            if (watched != sentinel)
                ++events;
            return false;
        }
    };
    QObject sentinel;
    Watch watch;
    watch.sentinel = &sentinel;
    qApp->installEventFilter(&watch);
    QElapsedTimer bound;
    bound.start();
    int quietRounds = 0;
    while (quietRounds < 2 && bound.elapsed() < kWaitMs) {
        watch.events = 0;
        bool reached = false;
        // The sentinel's call comes after everything posted before it.
        QMetaObject::invokeMethod(&sentinel, [&reached] { reached = true; }, Qt::QueuedConnection);
        static_cast<void>(QTest::qWaitFor([&reached] { return reached; }, kWaitMs));
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const bool quiet = watch.events == 0 && !timerDueSoon();
        quietRounds = quiet ? quietRounds + 1 : 0;
        if (!quiet && watch.events == 0)
            static_cast<void>(QTest::qWaitFor([] { return !timerDueSoon(); }, kWaitMs));
    }
    qApp->removeEventFilter(&watch);
}

// Inside a window's visit: what the steps before left to come runs (an
// access key's button clicks a moment after the key).
inline modal::Step settled()
{
    return modal::run([](QWidget *) { settle(); });
}

// Runs fn from a running event loop, as the desktop delivers a key: what
// fn's handlers delete later is deleted once that loop gets back to it, not
// by the first window they open (a test's own code runs outside any loop).
inline void fromEventLoop(const std::function<void()> &fn)
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        fn();
        loop.quit();
    });
    loop.exec();
}

// One run of a row, its boxes answered the way given.
inline void runKeyRowOnce(const KeyRow &row, AnswerWay way, const std::function<void()> &beforePress)
{
    answerWays() = {way};
    if (row.arrange)
        row.arrange();
    QWidget *control = row.at ? row.at() : nullptr;
    if (control)
        control = giveFocus(control);
    if (::testing::Test::HasFatalFailure())
        return;
    if (beforePress)
        beforePress();
    {
        modal::Script script;
        for (size_t i = 0; i < row.visits.size(); ++i) {
            Visit visit = row.visits[i];
            if (i == 0 && row.key)
                visit.insert(visit.begin(), modal::releaseKey(row.key));
            script.then(std::move(visit));
        }
        fromEventLoop([&] {
            if (row.key)
                modal::press(control, row.key, row.modifiers);
            else if (row.act)
                row.act();
        });
        settle();
        expectOpened(script.opened(), row.opened);
        EXPECT_EQ(script.unused(), 0) << "windows that did not open";
        if (row.check)
            row.check();
    }
}

// One row: arranged, the focus given, beforePress(), the key pressed there
// (or act()), the windows it opens met as the visits say; then what opened
// is compared and the row's check runs. Its boxes are answered by clicks;
// then the row runs again for each key (Enter, Esc) that gives the same
// answer in one of its boxes, unless it answers by clicks only.
inline void runKeyRow(const KeyRow &row, const std::function<void()> &beforePress = {})
{
    runKeyRowOnce(row, AnswerWay::Click, beforePress);
    const AnswerWays met = answerWays();
    answerWays() = {};
    if (row.clicksOnly)
        return;
    const std::pair<AnswerWay, const char *> keys[] = {{AnswerWay::Enter, "the boxes answered by Enter"},
                                                       {AnswerWay::Esc, "the boxes answered by Esc"}};
    for (const auto &[way, what] : keys) {
        if (::testing::Test::HasFatalFailure())
            return;
        if ((way == AnswerWay::Enter && !met.enter) || (way == AnswerWay::Esc && !met.esc))
            continue;
        SCOPED_TRACE(what);
        runKeyRowOnce(row, way, beforePress);
        answerWays() = {};
    }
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
