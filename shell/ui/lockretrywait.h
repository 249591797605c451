#pragma once

#include "database/lockretry.h"

// What the program shows while work waits for a row or table another holds
// (LockRetry): the wait cursor, and windows that repaint between tries.
// Nothing takes a click or a key meanwhile: they wait for the work's end,
// as they would behind any statement that waits.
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
    // Repaints under the wait cursor for msecs (0: once).
    void repaintFor(int msecs);

    bool m_cursor = false;
    bool m_answerCursor = false; // set while an answer is awaited
};
