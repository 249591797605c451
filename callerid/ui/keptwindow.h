#pragma once

class QCloseEvent;
class QEvent;
class QWidget;

// What the log and waiting-call windows share: they outlive the user's
// close, and come back to normal size when activated while minimised.
namespace callerid {

// A close by the user (from the window system) on a shown window hides it
// instead: true, and the event is ignored. A close from the program (an
// unload) is left alone: false.
bool HideInsteadOfClosing(QWidget *window, QCloseEvent *event);

// Call from changeEvent: a minimised window that becomes active is restored.
void RestoreIfActivatedMinimised(QWidget *window, const QEvent *event);

} // namespace callerid
