#include "shell/ui/lockretrywait.h"

#include "common/ui/workprogress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <algorithm>

namespace {

// How often a pause repaints: often enough that a busy bar moves and a
// window uncovered meanwhile does not stay blank for long.
constexpr qint64 kRepaintEveryMsecs = 100;

bool hasWindows()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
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
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        if (w->isVisible())
            w->repaint();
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
