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

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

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

// Paints of the widgets a test picks, counted on the window thread and
// waited for from another: a step that runs beside the window thread waits
// until the windows have repainted meanwhile.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(std::function<bool(const QWidget *)> counts) : m_counts(std::move(counts))
    {
        qApp->installEventFilter(this);
    }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    PaintCounter(const PaintCounter &) = delete;
    PaintCounter &operator=(const PaintCounter &) = delete;

    int count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_paints;
    }
    // From any thread: until `paints` have been counted, 10 s at most
    // (the window thread stands still then); whether they were.
    bool waitFor(int paints) const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_painted.wait_for(lock, std::chrono::seconds(10), [&] { return m_paints >= paints; });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && watched->isWidgetType() && m_counts(static_cast<QWidget *>(watched))) {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_paints;
            m_painted.notify_all();
        }
        return false;
    }

private:
    std::function<bool(const QWidget *)> m_counts;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_painted;
    int m_paints = 0;
};
