#include "common/ui/workprogress.h"

#include "platform/messagebox.h"
#include "support/qtext.h"
#include "support/repaintwatch.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QWidget>

#include <functional>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace {

// A shown window standing for the one the work was started from; it
// counts the times it was painted.
class PaintedWindow : public QWidget {
public:
    PaintedWindow()
    {
        resize(400, 300);
        show();
        QApplication::setActiveWindow(this);
        static_cast<void>(QTest::qWaitForWindowExposed(this));
        QApplication::processEvents();
        paints = 0;
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

QDialog *progressWindow()
{
    return qobject_cast<QDialog *>(QApplication::activeModalWidget());
}

// A delay no test's work reaches.
constexpr int kNotYetMs = 10 * 60 * 1000;

// The titles of the modal windows that showed.
class ModalWindows : public QObject {
public:
    ModalWindows() { qApp->installEventFilter(this); }
    ~ModalWindows() override { qApp->removeEventFilter(this); }
    QStringList titles;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Show && watched->isWidgetType()) {
            const auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow() && w->isModal())
                titles << w->windowTitle();
        }
        return false;
    }
};

} // namespace

TEST(WorkProgress, AModalWindowWithTheWaitCursorShowsHowFarAndGoesAtTheEnd)
{
    WorkProgress::ScopedShowDelay atOnce(0);
    PaintedWindow under;
    QPointer<QDialog> window;
    {
        WorkProgress progress(&under, q("포인트회수"), q("회수할 매출을 찾고 있습니다."));
        window = progressWindow();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(window->parentWidget(), &under);
        EXPECT_EQ(window->windowTitle(), q("포인트회수"));
        auto *line = window->findChild<QLabel *>();
        auto *bar = window->findChild<QProgressBar *>();
        ASSERT_TRUE(line && bar);
        EXPECT_EQ(line->text(), q("회수할 매출을 찾고 있습니다."));
        EXPECT_EQ(bar->maximum(), 0); // works, how far not known yet
        ASSERT_TRUE(QGuiApplication::overrideCursor());
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_TRUE(WorkProgress::running());

        progress.setStage(q("쓰고 있습니다. 0 / 10"), 10);
        EXPECT_EQ(bar->maximum(), 10);
        EXPECT_EQ(bar->value(), 0);
        progress.setProgress(4, q("쓰고 있습니다. 4 / 10"));
        EXPECT_EQ(bar->value(), 4);
        EXPECT_EQ(line->text(), q("쓰고 있습니다. 4 / 10"));
        progress.setProgress(12); // past the total; the line stays
        EXPECT_EQ(bar->value(), 10);
        EXPECT_EQ(line->text(), q("쓰고 있습니다. 4 / 10"));

        // Neither Esc nor the title bar ends work that cannot stop.
        QTest::keyClick(window, Qt::Key_Escape);
        window->close();
        EXPECT_TRUE(window->isVisible());
    }
    EXPECT_FALSE(window);
    EXPECT_FALSE(QApplication::activeModalWidget());
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    EXPECT_FALSE(WorkProgress::running());
}

TEST(WorkProgress, TheWindowsUnderneathRepaintAtEveryUpdate)
{
    // What a box closed just before the work, or anything else, left to
    // paint is painted at once, not when the work ends, whether the
    // progress window shows yet or not.
    struct Update {
        const char *name;
        std::function<void(WorkProgress &)> update;
    };
    const Update updates[] = {
        {"a new stage", [](WorkProgress &p) { p.setStage(q("저장하고 있습니다.")); }},
        {"steps done", [](WorkProgress &p) { p.setProgress(3); }},
    };
    const struct {
        const char *name;
        int showDelayMs;
        bool shown;
    } windows[] = {
        {"the window shown", 0, true},
        {"the window not shown yet", kNotYetMs, false},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(w.name);
        WorkProgress::ScopedShowDelay delay(w.showDelayMs);
        PaintedWindow under;
        under.update();
        WorkProgress progress(&under, q("엑셀로 내보내기"), q("쓰고 있습니다."));
        EXPECT_GT(under.paints, 0) << "on opening";
        progress.setStage(q("쓰고 있습니다."), 10);
        EXPECT_EQ(progressWindow() != nullptr, w.shown);
        for (const Update &u : updates) {
            SCOPED_TRACE(u.name);
            under.paints = 0;
            under.update();
            EXPECT_EQ(under.paints, 0);
            u.update(progress);
            EXPECT_GT(under.paints, 0);
        }
    }
}

TEST(WorkProgress, ShortWorkShowsOnlyTheWaitCursorAndLongerWorkTheWindowWithWhatItSaysByThen)
{
    PaintedWindow under;
    ModalWindows shown;
    {
        WorkProgress::ScopedShowDelay notYet(kNotYetMs);
        WorkProgress progress(&under, q("엑셀로 내보내기"), q("쓰고 있습니다."));
        progress.setStage(q("쓰고 있습니다. 0 / 10"), 10);
        progress.setProgress(10);
        progress.setStage(q("저장하고 있습니다."));
        progress.runAside([] {});
        ASSERT_TRUE(QGuiApplication::overrideCursor());
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_TRUE(WorkProgress::running());
    }
    EXPECT_EQ(shown.titles, QStringList()) << "no window flashed";
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    EXPECT_FALSE(WorkProgress::running());

    // Past the delay, the next update shows the window over the caller's.
    WorkProgress::ScopedShowDelay soon(1);
    WorkProgress progress(&under, q("포인트회수"), q("회수할 매출을 찾고 있습니다."));
    progress.setStage(q("회수할 매출을 찾고 있습니다."), 10);
    int done = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        progress.setProgress(++done);
        return progressWindow() != nullptr;
    }));
    QDialog *window = progressWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), &under);
    EXPECT_EQ(shown.titles, QStringList{q("포인트회수")});
    auto *bar = window->findChild<QProgressBar *>();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->maximum(), 10);
    EXPECT_EQ(bar->value(), qMin(done, 10));
}

TEST(WorkProgress, AStepRunAsideLeavesTheWindowsRepaintingAndTheBusyBarMovingUntilItEnds)
{
    // The step waits for what the window thread does meanwhile: the window
    // shown once the delay has passed, the busy bar painted again and
    // again, and the window underneath repainted.
    WorkProgress::ScopedShowDelay delay(100);
    PaintedWindow under;
    PaintCounter bars([](const QWidget *w) { return qobject_cast<const QProgressBar *>(w) != nullptr; });
    PaintCounter underneath([&under](const QWidget *w) { return w == &under; });
    WorkProgress progress(&under, q("엑셀로 내보내기"), q("엑셀 파일을 저장하고 있습니다."));
    const int barsBefore = bars.count();
    under.update();
    std::thread::id stepThread;
    bool repainted = false;
    progress.runAside([&] {
        stepThread = std::this_thread::get_id();
        repainted = bars.waitFor(barsBefore + 5) && underneath.waitFor(1);
    });
    EXPECT_NE(stepThread, std::this_thread::get_id());
    EXPECT_TRUE(repainted) << "bar " << bars.count() - barsBefore << " times, underneath " << underneath.count();
    QDialog *window = progressWindow();
    ASSERT_TRUE(window);
    auto *bar = window->findChild<QProgressBar *>();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->maximum(), 0) << "busy";

    // What the step throws comes out here, once it has ended.
    EXPECT_THROW(progress.runAside([] { throw std::runtime_error("full disk"); }), std::runtime_error);
}

TEST(WorkProgress, AnUpdateInsideADatabaseScopeIsAFaultAndRunsNothing)
{
    // Events run in an update; under a scope's row locks they would keep
    // other tills waiting.
    QStringList faults;
    const platform::HeldModalFault previous =
        platform::setHeldModalFault([&faults](const QString &what) { faults << what; });
    PaintedWindow under;
    {
        WorkProgress::ScopedShowDelay atOnce(0);
        WorkProgress progress(&under, q("포인트회수"), q("회수하고 있습니다."));
        platform::MessageBoxHold scope;
        under.paints = 0;
        under.update();
        progress.setProgress(1, q("매출 1건"));
        EXPECT_EQ(under.paints, 0);
        EXPECT_EQ(faults, QStringList{q("progress: 매출 1건")});
        // A step run aside there runs here, nothing else meanwhile.
        std::thread::id stepThread;
        progress.runAside([&stepThread] { stepThread = std::this_thread::get_id(); });
        EXPECT_EQ(stepThread, std::this_thread::get_id());
        EXPECT_EQ(under.paints, 0);
        EXPECT_EQ(faults.size(), 2);
    }
    platform::setHeldModalFault(previous);
}
