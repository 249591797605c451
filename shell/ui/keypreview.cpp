#include "shell/ui/keypreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

KeyPreview::KeyPreview(QWidget *window, Handler handler)
    : QObject(window), m_window(window), m_handler(std::move(handler))
{
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    if (w != m_window && !m_window->isAncestorOf(w))
        return false;
    // A key the control ignored travels on to its parents: the same event,
    // each time one level up.
    if (e == m_lastEvent && m_lastReceiver && w != m_lastReceiver && w->isAncestorOf(m_lastReceiver)) {
        m_lastReceiver = w;
        return false;
    }
    m_lastEvent = e;
    m_lastReceiver = w;
    return m_handler(static_cast<QKeyEvent *>(e));
}

int PlainFunctionKey(const QKeyEvent *e)
{
    if (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return 0;
    const int key = e->key();
    return key >= Qt::Key_F1 && key <= Qt::Key_F12 ? key : 0;
}
