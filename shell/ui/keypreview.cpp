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

bool KeyPreview::inWindow(QObject *watched) const
{
    if (!watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    return w == m_window || m_window->isAncestorOf(w);
}

bool KeyPreview::isCurrentPress(const QKeyEvent *e) const
{
    return e == m_press.event && e->key() == m_press.key && int(e->modifiers()) == m_press.modifiers;
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *e)
{
    const QEvent::Type type = e->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    // Keys of other windows, a box the handler opened among them, say
    // nothing about this window's press.
    if (!inWindow(watched))
        return false;
    if (type != QEvent::KeyPress) {
        // A release, or the shortcut check that comes before every press,
        // ends the press; not while the handler still runs for it.
        if (m_running == 0)
            m_press = {};
        return false;
    }
    auto *key = static_cast<QKeyEvent *>(e);
    // The same press again: on its way up to the parents after the control
    // left it, or offered twice to this filter (a filter installed meanwhile,
    // as by a window the handler opened, shifts the application's list).
    if (isCurrentPress(key))
        return false;
    const Press press{e, key->key(), int(key->modifiers())};
    m_press = press;
    QPointer<KeyPreview> alive(this);
    ++m_running;
    const bool used = m_handler(key);
    if (!alive)
        return used;
    --m_running;
    // A press the handler let in meanwhile (a loop of its own) must not make
    // this one look new on its way on.
    m_press = press;
    return used;
}

int PlainFunctionKey(const QKeyEvent *e)
{
    if (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return 0;
    const int key = e->key();
    return key >= Qt::Key_F1 && key <= Qt::Key_F12 ? key : 0;
}
