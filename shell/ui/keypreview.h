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
class KeyPreview : public QObject {
public:
    using Handler = std::function<bool(QKeyEvent *)>;

    // Lives as long as the window (its child).
    KeyPreview(QWidget *window, Handler handler);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QWidget *m_window;
    Handler m_handler;
    const QEvent *m_lastEvent = nullptr;
    QPointer<QWidget> m_lastReceiver;
};

// The function key of a key press without Shift, Ctrl or Alt; 0 for others.
int PlainFunctionKey(const QKeyEvent *e);
