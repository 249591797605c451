#include "shell/ui/lockretrywait.h"

#include "platform/messagebox.h"

#include <QApplication>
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
