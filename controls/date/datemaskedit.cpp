/*
 * Gives a QLineEdit a fixed date mask and sends its keyboard moves through focusNextPrevChild, so
 * Enter, Down and Up meet the leave check before the focus moves. Focus changes go out as signals
 * that carry their reason.
 */
#include "controls/date/datemaskedit.h"

#include <QFocusEvent>
#include <QKeyEvent>

DateMaskEdit::DateMaskEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setInputMask(QStringLiteral("0000-00-00;_"));
}

void DateMaskEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
        focusNextPrevChild(true);
        return;
    }
    if (key == Qt::Key_Up) {
        focusNextPrevChild(false);
        return;
    }
    // A plain digit with nothing selected first selects the character at the caret, so the typed
    // digit replaces it instead of being inserted.
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && !hasSelectedText()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        setSelection(cursorPosition(), 1);
    QLineEdit::keyPressEvent(event);
}

bool DateMaskEdit::focusNextPrevChild(bool next)
{
    if (m_leaveCheck && !m_leaveCheck())
        return true; // refused: the focus stays here
    return QLineEdit::focusNextPrevChild(next);
}

void DateMaskEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    emit focusEntered(event->reason());
}

void DateMaskEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    emit focusLeft(event->reason());
}
