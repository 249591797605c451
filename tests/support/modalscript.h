#pragma once

// Modal windows met as a person meets them: a key or a click opens the
// window for real (its own event loop runs), the key's release reaches it
// while it is open, as the desktop delivers it, and it is closed with a
// click, a key or a save. Every modal window that opens is written down, so
// a test can say exactly which windows a key opened.
#include "platform/messagebox.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QWidget;

namespace modal {

// One thing a person does in a modal window; runs inside the window's loop.
using Step = std::function<void(QWidget *window)>;

// Hands each modal window that opens the next visit of the script (the
// steps for that window, in order). A window beyond the script is written
// down and closed with Esc, so a fault shows as an extra window, never as
// a hung test. Lives for one action of the test; a visit's last step is
// expected to close its window (what is left open is closed with Esc).
class Script : public QObject {
public:
    Script();
    ~Script() override;

    // The next modal window gets these steps.
    Script &then(std::initializer_list<Step> steps);
    Script &then(std::vector<Step> steps);

    // Each modal window that opened, in order: "box: <text>" for a message
    // box, else "<object name>: <title>" (or the class name when unnamed).
    const QStringList &opened() const { return m_opened; }
    // Visits no window came for.
    int unused() const { return int(m_visits.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void visit(QPointer<QWidget> window);

    std::deque<std::vector<Step>> m_visits;
    QStringList m_opened;
    QList<QPointer<QWidget>> m_seen;
};

// How a modal window is written down in Script::opened().
QString describe(const QWidget *window);

// The control that has the focus in the window (the window itself when none).
QWidget *focusIn(QWidget *window);

// The key's release, delivered to the focus control of the open window, as
// the desktop delivers the release of the key that opened it.
Step releaseKey(int key);
// A mouse click on the window's button with this caption; '&' marks are
// ignored, so "예" finds "예(&Y)". Fails the test when there is none.
Step click(const QString &caption);
// A key pressed and released on the focus control of the window.
Step key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Text typed into the focus control of the window.
Step type(const QString &text);
// Anything else (fill fields, check what the window shows).
Step run(std::function<void(QWidget *window)> fn);

// The desktop's own message boxes (QMessageBox, modal) in place of the
// recorder the fixtures install, while this object lives.
class ScopedRealMessageBoxes {
public:
    ScopedRealMessageBoxes();
    ~ScopedRealMessageBoxes();
    ScopedRealMessageBoxes(const ScopedRealMessageBoxes &) = delete;
    ScopedRealMessageBoxes &operator=(const ScopedRealMessageBoxes &) = delete;

private:
    std::unique_ptr<platform::MessageBoxService> m_previous;
};

// A key pressed on a control as the desktop delivers it: the press, then
// the release to the control that has the focus once the press is done,
// unless a window the press opened took the release (releaseKey) meanwhile.
void press(QWidget *control, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace modal
