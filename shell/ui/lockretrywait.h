#pragma once

#include "database/lockretry.h"

// What the program shows while a step waits: for a statement's answer, for a
// row or table another holds (LockRetry's pauses and the slices of its
// waits), for the server after a lost commit. One rule for all of them: the
// windows repaint under the wait cursor, and nothing else runs. No event is
// handled meanwhile (no click or key, no timer, no serial data, no queued
// call): the step holds the window thread and its connection, and whatever
// came in is handled once it has ended, as if it came then.
class LockRetryWait : public LockRetryView {
public:
    void pause(int msecs) override;
    void ended() override;
    void awaitServer(int msecs) override;
    void stillAwaitingAnswer() override;
    void answered() override;

    // Made the program's view of such waits (InitApp does).
    static void install();

private:
    // Repaints under the wait cursor for msecs (0: once), sleeping between.
    void repaintFor(int msecs);
    // The running work's progress window shown when due (WorkProgress),
    // what changed in the windows painted, and every visible window put on
    // the screen whole, as one uncovered or restored meanwhile needs; no
    // event handled.
    static void repaintWindows();

    bool m_cursor = false;
    bool m_answerCursor = false; // set while an answer is awaited
};
