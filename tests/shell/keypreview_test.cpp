// The window that sees keys first: one press runs its handler once, however
// the press travels (up the parents, through a box the handler opens that
// takes the key's release, past a filter installed meanwhile), and a key
// the handler leaves reaches the focus control once.
#include "shell/ui/keypreview.h"
#include "support/modalscript.h"
#include "support/qtprint.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr int kWaitMs = 20000;

// A control that takes the focus and leaves every key it gets (as a grid
// leaves the function keys), so a press goes on up its parents.
class LeavingControl : public QWidget {
public:
    explicit LeavingControl(QWidget *parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        ++presses;
        e->ignore();
    }
};

// A work window in the main window's MDI area: the control sits two panels
// deep, a line edit beside it; the window previews keys.
class KeyPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<QMainWindow>();
        auto *area = new QMdiArea(main.get());
        main->setCentralWidget(area);
        window = new QWidget;
        window->setObjectName("work");
        auto *outer = new QWidget(window);
        auto *inner = new QWidget(outer);
        control = new LeavingControl(inner);
        control->setObjectName("control");
        field = new QLineEdit(window);
        field->setObjectName("field");
        auto *layout = new QVBoxLayout(window);
        layout->addWidget(outer);
        layout->addWidget(field);
        new KeyPreview(window, [this](QKeyEvent *e) {
            if (e->key() != key)
                return false;
            ++runs;
            if (action)
                action();
            return uses;
        });
        area->addSubWindow(window)->resize(400, 300);
        main->resize(800, 600);
        main->show();
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == main.get(); }, kWaitMs));
        window->show();
        control->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return control->hasFocus(); }, kWaitMs));
    }

    // What a handler opens: a question box as the windows ask it.
    static void askQuestion()
    {
        QMessageBox box(QMessageBox::Question, "title", "delete?", QMessageBox::Yes | QMessageBox::No,
                        QApplication::activeWindow());
        box.button(QMessageBox::Yes)->setText("예(&Y)");
        box.button(QMessageBox::No)->setText("아니요(&N)");
        box.exec();
    }

    std::unique_ptr<QMainWindow> main;
    QWidget *window = nullptr;
    LeavingControl *control = nullptr;
    QLineEdit *field = nullptr;
    int key = Qt::Key_F4;
    int runs = 0;
    bool uses = false;
    std::function<void()> action;
};

TEST_F(KeyPreviewTest, APressRunsTheHandlerOnceWhateverItsWindowDoesWithTheRelease)
{
    struct Case {
        const char *name;
        std::function<void()> action;
        std::function<void(modal::Script &)> script;
        QStringList opened;
    } cases[] = {
        {"nothing opens", {}, [](modal::Script &) {}, {}},
        {"a question answered with a click, the release inside it", askQuestion,
         [this](modal::Script &s) { s.then({modal::releaseKey(key), modal::click("예(&Y)")}); }, {"box: delete?"}},
        {"a question answered with Esc", askQuestion,
         [this](modal::Script &s) { s.then({modal::releaseKey(key), modal::key(Qt::Key_Escape)}); },
         {"box: delete?"}},
        {"a dialog typed into, the key itself pressed again in it",
         [] {
             QDialog dlg(QApplication::activeWindow());
             dlg.setObjectName("entry");
             auto *edit = new QLineEdit(&dlg);
             edit->setFocus();
             dlg.exec();
         },
         [this](modal::Script &s) {
             s.then({modal::releaseKey(key), modal::type("abc"), modal::key(key), modal::key(Qt::Key_Escape)});
         },
         {"entry: "}},
        {"a dialog with a key preview of its own (a filter installed meanwhile)",
         [] {
             QDialog dlg(QApplication::activeWindow());
             dlg.setObjectName("previewing");
             new KeyPreview(&dlg, [&dlg](QKeyEvent *e) {
                 if (e->key() == Qt::Key_Escape)
                     dlg.reject();
                 return e->key() == Qt::Key_Escape;
             });
             dlg.exec();
         },
         [this](modal::Script &s) { s.then({modal::releaseKey(key), modal::key(Qt::Key_Escape)}); },
         {"previewing: "}},
    };
    for (bool used : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (used ? ", key used up" : ", key left"));
            runs = 0;
            control->presses = 0;
            uses = used;
            action = c.action;
            modal::Script script;
            c.script(script);
            modal::press(control, key);
            EXPECT_EQ(runs, 1);
            EXPECT_EQ(script.opened(), c.opened);
            EXPECT_EQ(script.unused(), 0);
            EXPECT_EQ(control->presses, used ? 0 : 1);
            control->setFocus();
        }
    }
}

TEST_F(KeyPreviewTest, EveryNewPressCountsEvenAtTheSameAddress)
{
    action = askQuestion;
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        modal::Script script;
        script.then({modal::releaseKey(key), modal::click("아니요(&N)")});
        modal::press(control, key);
        EXPECT_EQ(runs, n);
        EXPECT_EQ(script.opened().size(), 1);
    }
    // Held down: the desktop repeats the press, each one a press of its own.
    action = nullptr;
    runs = 0;
    for (int n = 0; n < 3; ++n)
        QTest::keyPress(control, Qt::Key(key));
    QTest::keyRelease(control, Qt::Key(key));
    EXPECT_EQ(runs, 3);
    // Events sent straight to the control (no shortcut check before them)
    // end with their release.
    runs = 0;
    for (int n = 0; n < 2; ++n) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(control, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(control, &release);
    }
    EXPECT_EQ(runs, 2);
}

TEST_F(KeyPreviewTest, AKeyTheControlActsOnAndLeavesIsNotTakenForANewPressOnItsWayUp)
{
    // Enter in a line edit: it acts (here a question), then leaves the key,
    // which goes on up to the window; the release came inside the box.
    key = Qt::Key_Return;
    QObject::connect(field, &QLineEdit::returnPressed, field, [] { askQuestion(); });
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return field->hasFocus(); }, kWaitMs));
    modal::Script script;
    script.then({modal::releaseKey(key), modal::click("예(&Y)")});
    modal::press(field, key);
    EXPECT_EQ(script.opened(), QStringList{"box: delete?"});
    EXPECT_EQ(runs, 1);
}

TEST_F(KeyPreviewTest, KeysOfOtherWindowsAreNotSeen)
{
    QDialog other(main.get());
    auto *edit = new QLineEdit(&other);
    other.show();
    QApplication::setActiveWindow(&other);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key(key));
    EXPECT_EQ(runs, 0);
}

TEST(PlainFunctionKeyTest, OnlyFunctionKeysWithoutShiftCtrlOrAlt)
{
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers mods;
        int expected;
    } cases[] = {
        {"F2", Qt::Key_F2, Qt::NoModifier, Qt::Key_F2},
        {"F12 on the keypad", Qt::Key_F12, Qt::KeypadModifier, Qt::Key_F12},
        {"Shift+F4", Qt::Key_F4, Qt::ShiftModifier, 0},
        {"Ctrl+F5", Qt::Key_F5, Qt::ControlModifier, 0},
        {"Alt+F4", Qt::Key_F4, Qt::AltModifier, 0},
        {"Enter", Qt::Key_Return, Qt::NoModifier, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(PlainFunctionKey(&e), c.expected);
    }
}

} // namespace
