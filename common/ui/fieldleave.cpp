/*
 * Event filter that the field and each of its own buttons install; it is parented to the field and
 * lives as long as the field does. On each FocusOut from a member it decides whether the focus
 * really left the group, and only then calls onLeave. The buttons are held as QPointer, so a
 * destroyed button simply stops matching.
 */
#include "common/ui/fieldleave.h"

#include <QApplication>
#include <QFocusEvent>
#include <QWidget>

FieldLeaveRule::FieldLeaveRule(QWidget *field, QList<QWidget *> ownButtons, std::function<void()> onLeave)
    : QObject(field), m_field(field), m_onLeave(std::move(onLeave))
{
    field->installEventFilter(this);
    for (QWidget *b : ownButtons) {
        m_buttons << b;
        b->installEventFilter(this);
    }
}

bool FieldLeaveRule::isMember(const QWidget *w) const
{
    if (!w)
        return false;
    if (w == m_field)
        return true;
    for (const QPointer<QWidget> &b : m_buttons)
        if (b == w)
            return true;
    return false;
}

bool FieldLeaveRule::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() != QEvent::FocusOut || !watched->isWidgetType() || !isMember(static_cast<QWidget *>(watched)))
        return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(e)->reason();
    // Window switches and popups are passed over here, so the picker or a message box taking the
    // focus never counts as leaving.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return false;
    // The focus has moved already when the old control hears of it.
    if (isMember(QApplication::focusWidget()))
        return false;
    if (m_onLeave)
        m_onLeave();
    // Always false, so the control still receives its own FocusOut.
    return false;
}
