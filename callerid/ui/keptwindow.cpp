/*
 * Helpers that keep a window alive across a user close and restore it when it is activated while
 * minimised.
 */
#include "callerid/ui/keptwindow.h"

#include <QCloseEvent>
#include <QWidget>

namespace callerid {

bool HideInsteadOfClosing(QWidget *window, QCloseEvent *event)
{
    // A close on a hidden window goes ahead even when the user started it.
    if (!event->spontaneous() || !window->isVisible())
        return false;
    event->ignore();
    window->hide();
    return true;
}

void RestoreIfActivatedMinimised(QWidget *window, const QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && window->isActiveWindow() && window->isMinimized())
        window->showNormal();
}

} // namespace callerid
