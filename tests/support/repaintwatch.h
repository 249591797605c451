#pragma once

// Whether a window repaints after a message box over it closes, before
// the work the answer started goes on. A real desktop exposes the area a
// box covered when it goes; the offscreen one the tests run on does not,
// so the watch stands in for it: when a box hides, the window is marked
// for repainting and its count of paints starts again from 0. A program
// that goes on without letting its windows paint leaves the count at 0.
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QWidget>

class RepaintWatch : public QObject {
public:
    explicit RepaintWatch(QWidget *window) : m_window(window) { qApp->installEventFilter(this); }
    ~RepaintWatch() override { qApp->removeEventFilter(this); }
    RepaintWatch(const RepaintWatch &) = delete;
    RepaintWatch &operator=(const RepaintWatch &) = delete;

    // Paints of the window since the last box closed.
    int paintsSinceBox() const { return m_paints; }
    int boxesClosed() const { return m_boxesClosed; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Hide && qobject_cast<QMessageBox *>(watched) && m_window) {
            ++m_boxesClosed;
            m_paints = 0;
            m_window->update();
        } else if (e->type() == QEvent::Paint && watched == m_window) {
            ++m_paints;
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    int m_paints = 0;
    int m_boxesClosed = 0;
};
