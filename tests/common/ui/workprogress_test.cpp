#include "common/ui/workprogress.h"

#include "platform/messagebox.h"
#include "support/qtext.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QWidget>

#include <functional>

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

} // namespace

TEST(WorkProgress, AModalWindowWithTheWaitCursorShowsHowFarAndGoesAtTheEnd)
{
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
    // paint is painted at once, not when the work ends.
    struct Case {
        const char *name;
        std::function<void(WorkProgress &)> update;
    };
    const Case cases[] = {
        {"a new stage", [](WorkProgress &p) { p.setStage(q("저장하고 있습니다.")); }},
        {"steps done", [](WorkProgress &p) { p.setProgress(3); }},
    };
    PaintedWindow under;
    under.update();
    WorkProgress progress(&under, q("엑셀로 내보내기"), q("쓰고 있습니다."));
    EXPECT_GT(under.paints, 0) << "on opening";
    progress.setStage(q("쓰고 있습니다."), 10);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        under.paints = 0;
        under.update();
        EXPECT_EQ(under.paints, 0);
        c.update(progress);
        EXPECT_GT(under.paints, 0);
    }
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
        WorkProgress progress(&under, q("포인트회수"), q("회수하고 있습니다."));
        platform::MessageBoxHold scope;
        under.paints = 0;
        under.update();
        progress.setProgress(1, q("매출 1건"));
        EXPECT_EQ(under.paints, 0);
        EXPECT_EQ(faults, QStringList{q("progress: 매출 1건")});
    }
    platform::setHeldModalFault(previous);
}
