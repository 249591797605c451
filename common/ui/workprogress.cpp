#include "common/ui/workprogress.h"

#include "platform/messagebox.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <exception>
#include <thread>
#include <utility>

namespace {

int g_running = 0;
// The innermost work whose progress shows, for the waits of its steps.
WorkProgress *g_current = nullptr;

// Work shorter than this shows no window: it would only flash.
constexpr int kShowDelayMs = 500;
int g_showDelayMs = kShowDelayMs;

// How often the window thread looks up while a step runs aside: the window
// shows on time even when nothing else wakes it.
constexpr int kAsideTickMs = 50;

std::function<void(const std::function<void()> &)> g_asideHook;

} // namespace

// Neither Esc nor the title bar closes it: the work behind it cannot stop
// half way, so only its end does.
class WorkProgress::Window : public QDialog {
public:
    Window(QWidget *parent, const QString &caption, const QString &label)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setObjectName(QStringLiteral("WorkProgress"));
        setWindowTitle(caption);
        setWindowModality(Qt::ApplicationModal);
        line = new QLabel(label, this);
        line->setWordWrap(true);
        bar = new QProgressBar(this);
        bar->setRange(0, 0);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(18, 16, 18, 16);
        layout->setSpacing(12);
        layout->addWidget(line);
        layout->addWidget(bar);
        setFixedWidth(420);
    }

    QLabel *line = nullptr;
    QProgressBar *bar = nullptr;
    bool ended = false;

protected:
    void reject() override {}
    void closeEvent(QCloseEvent *e) override
    {
        if (ended)
            QDialog::closeEvent(e);
        else
            e->ignore();
    }
};

WorkProgress::WorkProgress(QWidget *over, const QString &caption, const QString &label)
{
    ++g_running;
    m_started.start();
    m_outer = std::exchange(g_current, this);
    // Work run without windows (a tool, a bench) shows nothing.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QWidget *parent = over ? over->window() : QApplication::activeWindow();
    m_window = new Window(parent, caption, label);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The window system's news too: a box closed just now has exposed what
    // it covered, and the first stage may take seconds.
    if (!heldFault() && !showIfDue())
        refresh(true);
}

WorkProgress::~WorkProgress()
{
    g_current = m_outer;
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        if (m_window) {
            m_window->ended = true;
            m_window->hide();
            delete m_window;
        }
        QGuiApplication::restoreOverrideCursor();
    }
    --g_running;
}

bool WorkProgress::running()
{
    return g_running > 0;
}

void WorkProgress::whileWaiting()
{
    WorkProgress *work = g_current;
    if (!work || !work->m_window)
        return;
    Window *window = work->m_window;
    if (!window->isVisible()) {
        if (work->m_started.elapsed() < g_showDelayMs || platform::messageBoxesHeld())
            return;
        window->show();
        // Mapped at once on the window system's side: painted by the wait's
        // next repaint rather than once the step is over. Under a window
        // manager that maps it a moment later, a later repaint paints it.
        window->setAttribute(Qt::WA_Mapped);
        work->m_barMoved.start();
        return;
    }
    // The busy bar's stripes are a style animation, stepped by a timer that
    // no wait runs: stepped here by the time since the wait's last repaint.
    if (window->bar->maximum() != 0)
        return;
    if (!work->m_barMoved.isValid()) {
        work->m_barMoved.start();
        return;
    }
    const int msecs = int(work->m_barMoved.restart());
    const QList<QAbstractAnimation *> animations = window->bar->findChildren<QAbstractAnimation *>();
    for (QAbstractAnimation *a : animations)
        if (a->state() == QAbstractAnimation::Running)
            a->setCurrentTime(a->currentTime() + msecs);
}

void WorkProgress::setStage(const QString &label, int total)
{
    if (!m_window)
        return;
    m_window->line->setText(label);
    m_window->bar->setRange(0, qMax(0, total));
    m_window->bar->setValue(0);
    update();
}

void WorkProgress::setProgress(int done, const QString &label)
{
    if (!m_window)
        return;
    if (!label.isNull())
        m_window->line->setText(label);
    if (m_window->bar->maximum() > 0)
        m_window->bar->setValue(qBound(0, done, m_window->bar->maximum()));
    update();
}

void WorkProgress::runAside(const std::function<void()> &step)
{
    if (!m_window || heldFault()) {
        step();
        return;
    }
    std::exception_ptr thrown;
    std::atomic<bool> done{false};
    QObject waker; // a call posted to it ends the window thread's wait at once
    std::thread worker([&] {
        try {
            if (g_asideHook)
                g_asideHook(step);
            else
                step();
        } catch (...) {
            thrown = std::current_exception();
        }
        done.store(true);
        QMetaObject::invokeMethod(&waker, [] {}, Qt::QueuedConnection);
    });
    // Wakes the wait now and then, so the window shows on time even when
    // nothing else happens.
    QTimer tick;
    tick.start(kAsideTickMs);
    while (!done.load()) {
        showIfDue();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | inputFlags());
    }
    worker.join();
    if (thrown)
        std::rethrow_exception(thrown);
}

void WorkProgress::update()
{
    if (!heldFault() && !showIfDue())
        refresh();
}

bool WorkProgress::showIfDue()
{
    if (!m_window || m_window->isVisible() || m_started.elapsed() < g_showDelayMs || platform::messageBoxesHeld())
        return false;
    m_window->show();
    refresh(true);
    return true;
}

bool WorkProgress::heldFault() const
{
    if (!platform::messageBoxesHeld())
        return false;
    platform::reportHeldModal(QStringLiteral("progress: ") + m_window->line->text());
    return true;
}

void WorkProgress::refresh(bool withWindowSystem)
{
    // Events run: the bar's timer steps it again.
    m_barMoved.invalidate();
    if (withWindowSystem)
        QGuiApplication::sync();
    else
        QCoreApplication::processEvents(inputFlags());
}

QEventLoop::ProcessEventsFlags WorkProgress::inputFlags() const
{
    // Until the window shows, nothing blocks a click or a key on the other
    // windows: they wait in the queue instead. Once it shows, what comes in
    // meets a modal window and goes nowhere.
    return m_window && m_window->isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
}

WorkProgress::ScopedShowDelay::ScopedShowDelay(int ms) : m_previous(g_showDelayMs)
{
    g_showDelayMs = ms;
}

WorkProgress::ScopedShowDelay::~ScopedShowDelay()
{
    g_showDelayMs = m_previous;
}

WorkProgress::ScopedAsideHook::ScopedAsideHook(std::function<void(const std::function<void()> &)> around)
{
    g_asideHook = std::move(around);
}

WorkProgress::ScopedAsideHook::~ScopedAsideHook()
{
    g_asideHook = nullptr;
}
