#pragma once

#include <QPointer>
#include <QString>

class QWidget;

// Work of seconds on the window thread (the program keeps all its work
// there), shown while it runs: a modal window over the caller's with the
// wait cursor, a caption, a line saying what is being done and a bar of
// how far it has got. Nothing else of the program takes a click or a key
// meanwhile, and every update lets the windows repaint, so a box answered
// just before leaves no picture behind and the program never looks hung.
// There is no cancel button: work that starts runs to its end. The window
// closes when the object goes.
//
//     WorkProgress progress(this, caption, "...");   // shown and painted
//     progress.setStage(label, total);
//     for (...) { doChunk(); progress.setProgress(done); }
//
// Updates belong between chunks, never inside a database scope: paint
// and other events run in them, and a scope's row locks would keep other
// tills waiting meanwhile (an update there is reported and skipped).
class WorkProgress {
public:
    // Opens the window over `over`'s top-level window (the active window
    // when null) and paints what waited before it returns.
    WorkProgress(QWidget *over, const QString &caption, const QString &label);
    ~WorkProgress();
    WorkProgress(const WorkProgress &) = delete;
    WorkProgress &operator=(const WorkProgress &) = delete;

    // A new stage: what is being done and its number of steps, the bar at
    // none of them; a total of 0 (not known) shows only that it works.
    void setStage(const QString &label, int total = 0);
    // Steps done of the stage's total, and the line when one is given.
    void setProgress(int done, const QString &label = QString());

    // Whether some work is showing its progress: a button or key that
    // starts work does nothing then, so nothing runs twice or inside
    // another's updates.
    static bool running();

private:
    // Lets every window repaint and the events waiting run; with the window
    // system's news, waited for (slower: for the opening).
    void refresh(bool withWindowSystem = false);

    class Window;
    QPointer<Window> m_window; // gone with its parent window too
};
