#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

// Work of seconds on the window thread (the program keeps its work there;
// only a step that shares nothing with it, such as packing a file, runs
// beside it: runAside), shown while it runs: the wait cursor at once and,
// once the work has lasted about half a second, a modal window over the
// caller's with a caption, a line saying what is being done and a bar of
// how far it has got. Shorter work shows no window, so a small list's
// export does not flash one. Nothing else of the program takes a click or
// a key meanwhile (one made before the window shows waits for the work's
// end, or goes nowhere once the window shows), and every update lets the
// windows repaint, so a box answered just before leaves no picture behind
// and the program never looks hung. There is no cancel button: work that
// starts runs to its end. The window closes when the object goes.
//
//     WorkProgress progress(this, caption, "...");
//     progress.setStage(label, total);
//     for (...) { doChunk(); progress.setProgress(done); }
//
// Updates belong between chunks, never inside a database scope: paint
// and other events run in them, and a scope's row locks would keep other
// tills waiting meanwhile (an update there is reported and skipped). A
// wait of a step (a statement's answer, a pause between tries) handles no
// event at all: its repaints call whileWaiting(), which shows the window
// when due and keeps the busy bar moving.
class WorkProgress {
public:
    // Over `over`'s top-level window (the active window when null); paints
    // what waited before it returns.
    WorkProgress(QWidget *over, const QString &caption, const QString &label);
    ~WorkProgress();
    WorkProgress(const WorkProgress &) = delete;
    WorkProgress &operator=(const WorkProgress &) = delete;

    // A new stage: what is being done and its number of steps, the bar at
    // none of them; a total of 0 (not known) shows only that it works.
    void setStage(const QString &label, int total = 0);
    // Steps done of the stage's total, and the line when one is given.
    void setProgress(int done, const QString &label = QString());

    // Runs a step that tells nothing until it is done (packing a file) on
    // a thread of its own and returns once it has; meanwhile the windows
    // repaint and a bar of a total of 0 keeps moving. The step must touch
    // nothing the window thread uses: no window, no database connection,
    // no shared value. What it throws is thrown here. Inside a database
    // scope (a fault, reported) or without windows it runs here.
    void runAside(const std::function<void()> &step);

    // Whether some work is showing its progress: a button or key that
    // starts work does nothing then, so nothing runs twice or inside
    // another's updates.
    static bool running();

    // From a wait of a step, where no event is handled, before it repaints
    // the windows: the running work's window shows once due (outside a
    // database scope, as at an update), counted as on screen at once, since
    // the window system's word that it is comes as an event; its busy bar
    // moves on by the time since the last call. Nothing else runs.
    static void whileWaiting();

    // Tests only: the window shows once the work has lasted this long
    // (0: at once), while the object lives.
    class ScopedShowDelay {
    public:
        explicit ScopedShowDelay(int ms);
        ~ScopedShowDelay();
        ScopedShowDelay(const ScopedShowDelay &) = delete;
        ScopedShowDelay &operator=(const ScopedShowDelay &) = delete;

    private:
        int m_previous;
    };
    // Tests only: runAside hands its step to `around`, on the step's
    // thread, while the object lives; `around` runs the step and whatever
    // the test wants to see happen meanwhile on the window thread.
    class ScopedAsideHook {
    public:
        explicit ScopedAsideHook(std::function<void(const std::function<void()> &step)> around);
        ~ScopedAsideHook();
        ScopedAsideHook(const ScopedAsideHook &) = delete;
        ScopedAsideHook &operator=(const ScopedAsideHook &) = delete;
    };

private:
    // Shows the window once the work has lasted long enough, and lets the
    // windows repaint.
    void update();
    // Shows the window, painted, when the work has lasted long enough and
    // it does not show yet; whether it did.
    bool showIfDue();
    // Inside a database scope: reported, and true (nothing may run then).
    bool heldFault() const;
    // Lets every window repaint and the events waiting run; with the window
    // system's news, waited for (slower: for the opening).
    void refresh(bool withWindowSystem = false);
    QEventLoop::ProcessEventsFlags inputFlags() const;

    class Window;
    QPointer<Window> m_window; // gone with its parent window too
    QElapsedTimer m_started;
    QElapsedTimer m_barMoved; // the busy bar's last step in a wait
    WorkProgress *m_outer = nullptr; // work whose progress showed before this
};
