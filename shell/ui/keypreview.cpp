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
    // A release ends the key: the next press is new even at the same address.
    if (e->type() == QEvent::KeyRelease) {
        m_lastEvent = nullptr;
        return false;
    }
    if (e->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    if (w != m_window && !m_window->isAncestorOf(w))
        return false;
    if (e == m_lastEvent && m_lastReceiver) {
        // The same press again: offered twice to this filter (a filter
        // installed meanwhile, as a dialog opened by the key does), or on
        // its way up to the parents after the control ignored it.
        if (w == m_lastReceiver)
            return false;
        if (w->isAncestorOf(m_lastReceiver)) {
            m_lastReceiver = w;
            return false;
        }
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
