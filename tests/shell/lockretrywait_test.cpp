// Every wait of a step (a statement's answer, a pause between tries, a
// settle's pause, the slices of a wait for a row another holds): the windows
// repaint under the wait cursor, and nothing else runs. A timer, a queued
// call or data on a socket (as a serial port's) that came before runs once
// the step has ended, once, as if it came then.
#include "shell/ui/lockretrywait.h"

#include "common/ui/workprogress.h"
#include "database/lockretry.h"
#include "database/modmysqlfunc.h"
#include "platform/messagebox.h"
#include "support/connecteddb.h"
#include "support/lockretrywatch.h"
#include "support/qtext.h"
#include "support/repaintwatch.h"
#include "support/testdb.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A window whose picture changes all the time, as a busy bar's does: each
// of its paints asks for the next. Its paints are counted.
class PaintsAndCursor : public QObject {
public:
    explicit PaintsAndCursor(QWidget *window) : m_window(window)
    {
        window->installEventFilter(this);
        window->update();
    }
    int paints = 0;
    int paintsUnderWaitCursor = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == m_window && e->type() == QEvent::Paint) {
            ++paints;
            const QCursor *cursor = QGuiApplication::overrideCursor();
            if (cursor && cursor->shape() == Qt::WaitCursor)
                ++paintsUnderWaitCursor;
            m_window->update();
        }
        return false;
    }

private:
    QWidget *m_window;
};

// What came in just before a wait: a timer due at once, a queued call and a
// byte on a socket, each counting its runs.
class CameBefore {
public:
    CameBefore()
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, m_fds) != 0)
            return;
        m_notifier = std::make_unique<QSocketNotifier>(m_fds[0], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, &m_context, [this] {
            char byte = 0;
            if (::read(m_fds[0], &byte, 1) == 1)
                ++socket;
        });
        const char byte = 'x';
        m_ready = ::write(m_fds[1], &byte, 1) == 1;
        // A timer of its own (a zero single shot would be a queued call).
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &m_context, [this] { ++timer; });
        m_timer.start(0);
        QMetaObject::invokeMethod(&m_context, [this] { ++queued; }, Qt::QueuedConnection);
    }
    ~CameBefore()
    {
        m_notifier.reset();
        for (int fd : m_fds)
            if (fd >= 0)
                ::close(fd);
    }
    CameBefore(const CameBefore &) = delete;
    CameBefore &operator=(const CameBefore &) = delete;

    bool ready() const { return m_ready; }
    std::string runs() const
    {
        return "timer " + std::to_string(timer) + ", queued call " + std::to_string(queued) + ", socket data "
               + std::to_string(socket);
    }
    bool noneRan() const { return timer == 0 && queued == 0 && socket == 0; }
    bool allRan() const { return timer > 0 && queued > 0 && socket > 0; }

    int timer = 0;
    int queued = 0;
    int socket = 0;

private:
    QObject m_context;
    QTimer m_timer;
    int m_fds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_ready = false;
};

class LockRetryWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(connectTestDatabase(db, *boxes));
        ASSERT_TRUE(db.exec("CREATE TABLE t (code INT PRIMARY KEY) ENGINE=InnoDB"));
        ASSERT_TRUE(db.exec("INSERT INTO t VALUES (1)"));
        window.resize(200, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
    }
    void TearDown() override { DBClose(); }

    TestDatabase db{TestDatabase::Empty};
    platform::ScopedMessageRecorder boxes;
    QWidget window;
};

} // namespace

TEST_F(LockRetryWaitTest, EveryWaitOfAStepRepaintsTheWindowsAndRunsNothingElseUntilItEnds)
{
    TestDatabase holder(db, TestDatabase::Session{});
    ASSERT_TRUE(holder.ok()) << holder.error().toStdString();
    WatchedRetryWait wait; // the program's view of waits, its pauses counted
    const struct {
        const char *name;
        std::function<void()> step;
        int paints; // at least, while it waits
    } cases[] = {
        {"a statement's long answer",
         [] { ASSERT_NE(g_oMySQL[0]->query(QStringLiteral("SELECT SLEEP(2) AS s")), nullptr); }, 2},
        {"a pause between tries",
         [&wait] {
             wait.pause(0);
             wait.ended();
         },
         1},
        {"a pause of a while",
         [&wait] {
             wait.pause(300);
             wait.ended();
         },
         2},
        {"a pause while a lost commit is settled",
         [] {
             PauseAwaitingServer(300);
             EndAwaitingServer();
         },
         2},
        {"the slices of a wait for a row another holds, let go at the second pause",
         [&] {
             ASSERT_TRUE(holder.exec("START TRANSACTION"));
             ASSERT_FALSE(holder.rows("SELECT code FROM t WHERE code = 1 FOR UPDATE").isEmpty());
             wait.onPause = [&holder](int pause) {
                 if (pause == 2)
                     holder.exec("ROLLBACK");
             };
             LockRetry retry;
             EXPECT_TRUE(retry.waitFor(QStringLiteral("SELECT code FROM t WHERE code = 1 FOR UPDATE")));
             EXPECT_GE(wait.pauses, 2);
         },
         2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        wait.reset();
        PaintsAndCursor seen(&window);
        CameBefore before;
        ASSERT_TRUE(before.ready());
        c.step();
        EXPECT_TRUE(before.noneRan()) << before.runs();
        EXPECT_GE(seen.paints, c.paints) << "repainted while it waited";
        EXPECT_EQ(seen.paintsUnderWaitCursor, seen.paints);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor back once it ended";
        // Once the step is over, all of it runs, once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return before.allRan(); })) << before.runs();
        EXPECT_EQ(before.runs(), "timer 1, queued call 1, socket data 1");
    }
    EXPECT_EQ(boxes->texts(), QStringList());
}

// Long work whose wait begins before its progress window is due: the window
// shows at the wait's first repaint past the delay, painted there and then,
// and its busy bar moves on while the wait lasts, though no event runs.
TEST_F(LockRetryWaitTest, AProgressWindowDueInAWaitShowsPaintedAndItsBusyBarMoves)
{
    WorkProgress::ScopedShowDelay soon(200);
    WorkProgress progress(&window, q("포인트회수"), q("다른 작업이 쓰고 있는 자료를 기다리는 중입니다."));
    QWidget *progressWindow = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("WorkProgress"))
            progressWindow = w;
    ASSERT_TRUE(progressWindow);
    ASSERT_FALSE(progressWindow->isVisible()) << "not due yet";
    auto *bar = progressWindow->findChild<QProgressBar *>();
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->maximum(), 0) << "a busy bar";
    PaintCounter lines([](const QWidget *w) {
        return qobject_cast<const QLabel *>(w) && w->window()->objectName() == QLatin1String("WorkProgress");
    });
    PaintCounter bars([bar](const QWidget *w) { return w == bar; });
    CameBefore before;
    ASSERT_TRUE(before.ready());

    const auto steppedMsecs = [bar] { // the stripes' animation
        int stepped = 0;
        for (const QAbstractAnimation *a : bar->findChildren<QAbstractAnimation *>())
            stepped = std::max(stepped, a->currentTime());
        return stepped;
    };
    // Paused again until all is seen: a busy machine repaints seldom. A wide
    // bound only ends a wait that never shows it.
    WatchedRetryWait wait;
    QElapsedTimer waited;
    waited.start();
    do
        wait.pause(300);
    while ((lines.count() < 1 || bars.count() < 2 || steppedMsecs() == 0) && waited.elapsed() < 60000);
    EXPECT_TRUE(progressWindow->isVisible());
    // Its line, which does not change, paints once; the bar at every step.
    EXPECT_GE(lines.count(), 1) << "its line painted in the wait";
    EXPECT_GE(bars.count(), 2);
    EXPECT_GT(steppedMsecs(), 0) << "the busy bar's stripes moved";
    EXPECT_TRUE(before.noneRan()) << before.runs();
    wait.ended();
    EXPECT_TRUE(QTest::qWaitFor([&] { return before.allRan(); })) << before.runs();
}
