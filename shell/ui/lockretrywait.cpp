#include "shell/ui/lockretrywait.h"

#include "common/ui/workprogress.h"

#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// How often a pause repaints: often enough that a busy bar moves and a
// window uncovered meanwhile does not stay blank for long.
constexpr qint64 kRepaintEveryMsecs = 100;

bool hasWindows()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// A window put on the screen whole from what it last painted, as the window
// system asks when it exposes part of it (uncovered, restored from the task
// bar). Its asking is an event, which no wait reads; nor is it enough to
// repaint the window itself, which leaves its opaque children (the MDI area
// with every work window) to the picture they painted before. One shown
// but not yet painted at its size is left to its first paint.
void putOnScreen(QWidget *window)
{
    QBackingStore *store = window->backingStore();
    if (!window->isVisible() || !store || !window->windowHandle() || store->size() != window->size())
        return;
    store->flush(QRegion(window->rect()), window->windowHandle());
}

} // namespace

void LockRetryWait::pause(int msecs)
{
    repaintFor(msecs);
}

void LockRetryWait::awaitServer(int msecs)
{
    repaintFor(msecs);
}

void LockRetryWait::repaintFor(int msecs)
{
    // No windows (a tool): only the wait.
    if (!hasWindows()) {
        if (msecs > 0)
            QThread::msleep(static_cast<unsigned long>(msecs));
        return;
    }
    if (!m_cursor) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursor = true;
    }
    // Slept, not an event loop: a timer, a port's data or a queued call run
    // now would start work of its own on the step's connection, or change
    // the window under the step (a caller's order wiped by the payment's
    // closing new order).
    QElapsedTimer since;
    since.start();
    for (;;) {
        repaintWindows();
        const qint64 left = msecs - since.elapsed();
        if (left <= 0)
            return;
        QThread::msleep(static_cast<unsigned long>(std::min(left, kRepaintEveryMsecs)));
    }
}

void LockRetryWait::stillAwaitingAnswer()
{
    if (!hasWindows())
        return;
    if (!m_answerCursor) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_answerCursor = true;
    }
    repaintWindows();
}

void LockRetryWait::repaintWindows()
{
    // Not from inside such a paint (a paint that waits for an answer).
    static bool painting = false;
    if (painting)
        return;
    painting = true;
    WorkProgress::whileWaiting();
    // What changed paints: the updates asked for and not painted yet (those
    // asked for from inside a paint come as UpdateLater), and no other event
    // posted meanwhile.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        putOnScreen(w);
    painting = false;
}

void LockRetryWait::answered()
{
    if (m_answerCursor) {
        QGuiApplication::restoreOverrideCursor();
        m_answerCursor = false;
    }
}

void LockRetryWait::ended()
{
    if (m_cursor) {
        QGuiApplication::restoreOverrideCursor();
        m_cursor = false;
    }
}

void LockRetryWait::install()
{
    static LockRetryWait view;
    SetLockRetryView(&view);
}
