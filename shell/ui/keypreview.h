#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QEvent;
class QKeyEvent;
class QWidget;

// A window that sees every key pressed in it before its controls, as the
// record windows were designed ("key preview"). The handler answers whether
// the key is used up; a key it leaves goes on to the control that has the
// focus, and is not offered again on its way up through the parents.
//
// One press runs the handler once, whatever the handler opens meanwhile: the
// key's release, and every key of a modal window the handler opened, arrive
// while the press is still on its way, and end nothing. A press ends with a
// release in the window delivered after the handler returned, or with the
// shortcut check that Qt (the desktop's keys and QTest's alike) sends to the
// focus control before every new press; an event object at the same address
// after either is a new press.
class KeyPreview : public QObject {
public:
    using Handler = std::function<bool(QKeyEvent *)>;

    // Lives as long as the window (its child).
    KeyPreview(QWidget *window, Handler handler);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    // The press the handler last ran for, while it is still being delivered.
    struct Press {
        const QEvent *event = nullptr;
        int key = 0;
        int modifiers = 0;
    };

    bool inWindow(QObject *watched) const;
    bool isCurrentPress(const QKeyEvent *e) const;

    QWidget *m_window;
    Handler m_handler;
    Press m_press;
    int m_running = 0;
};

// The function key of a key press without Shift, Ctrl or Alt; 0 for others.
int PlainFunctionKey(const QKeyEvent *e);
