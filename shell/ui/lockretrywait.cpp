#include "shell/ui/lockretrywait.h"

#include "platform/messagebox.h"

#include <QApplication>
#include <QWidget>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

void LockRetryWait::pause(int msecs)
{
    // No windows (a tool), or boxes held for a scope: only the wait.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || platform::messageBoxesHeld()) {
        if (msecs > 0)
            QThread::msleep(static_cast<unsigned long>(msecs));
        return;
    }
    repaintFor(msecs);
}

void LockRetryWait::awaitServer(int msecs)
{
    // Nothing is held: the session that held it is gone.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        if (msecs > 0)
            QThread::msleep(static_cast<unsigned long>(msecs));
        return;
    }
    repaintFor(msecs);
}

void LockRetryWait::repaintFor(int msecs)
{
    if (!m_cursor) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursor = true;
    }
    if (msecs <= 0) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void LockRetryWait::stillAwaitingAnswer()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (!m_answerCursor) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_answerCursor = true;
    }
    // Painted at once, no event handled: a click or a timer now would send
    // a statement on a connection still in the middle of a request. Not
    // from inside such a paint.
    static bool painting = false;
    if (painting)
        return;
    painting = true;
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
