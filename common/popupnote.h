#pragma once

#include <QString>

// The floating notice: a short confirmation shown by the small program
// riroroz beside this one, which neither blocks nor takes the focus.

// Starts the notice and returns at once. The notice program is looked for at
// the first call of the run; when it is missing, that call says so and every
// later call does nothing. The last two values are accepted and not used.
void ShowPopupNote(const QString &sMsg, short iDuration = 500, int iUnused = 1, long lColorUnused = 16776960);

// Path of the notice program.
QString NoticeProgramPath();
// Its one argument: the text unchanged, "/T" and the duration, nothing between.
QString NoticeArgument(const QString &sMsg, short iDuration);

// The notice program's reading of that argument: split at the last "/T".
// Without one, or with no number after it, the whole text is the notice
// and the duration is missing.
struct NoticeRequest {
    QString text;
    int duration = 0;
    bool hasDuration = false;
};
NoticeRequest SplitNoticeArgument(const QString &argument);

// Tests start from a fresh run: the program not yet looked for.
void ResetPopupNoteState();
