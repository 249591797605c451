/*
 * Reads and sets the masked date field as stored "yyyy-mm-dd" text. m_held keeps the last accepted
 * date. dateText prefers a complete typed date over it, hold writes a text into both m_held and
 * the mask, and focusOutEvent commits what is shown or restores m_held.
 */
#include "controls/date/datefield.h"

#include "controls/date/datetext.h"
#include "platform/clock.h"

#include <QApplication>
#include <QFocusEvent>

DateField::DateField(QWidget *parent)
    : DateMaskEdit(parent)
{
}

bool DateField::isBlank() const
{
    // Blank means no digit at all, since the mask's separators do not count. A single typed digit
    // makes the field non-blank.
    for (QChar c : maskedText())
        if (c.isDigit())
            return false;
    return true;
}

QDate DateField::typedDate() const
{
    return datetext::readWrittenDate(maskedText());
}

QString DateField::dateText() const
{
    if (isBlank() && m_emptyAllowed)
        return {};
    const QDate typed = typedDate();
    // A half-typed or impossible date reads as m_held, so "2003-02-2" still returns the held date.
    return typed.isValid() ? datetext::storedForm(typed) : m_held;
}

QDate DateField::date() const
{
    return datetext::readWrittenDate(dateText());
}

void DateField::hold(const QString &stored)
{
    m_held = stored;
    setMaskedText(stored);
}

bool DateField::setDateText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() && m_emptyAllowed) {
        hold(QString());
        return true;
    }
    const QDate d = datetext::readWrittenDate(trimmed);
    if (d.isValid()) {
        hold(datetext::storedForm(d));
        return true;
    }
    // Unreadable text empties an optional field. A required field keeps both m_held and its mask.
    if (m_emptyAllowed)
        hold(QString());
    return false;
}

void DateField::setDate(const QDate &date)
{
    // An invalid date given to a field that may not be empty is ignored.
    if (date.isValid() || m_emptyAllowed)
        hold(date.isValid() ? datetext::storedForm(date) : QString());
}

void DateField::setToday()
{
    setDate(platform::clock::today());
}

void DateField::clearDate()
{
    setDate(QDate());
}

void DateField::setEmptyAllowed(bool allowed)
{
    m_emptyAllowed = allowed;
    // Forbidding empty on an empty field fills it with today, so from then on it holds a date.
    if (!allowed && m_held.isEmpty())
        setToday();
}

void DateField::focusOutEvent(QFocusEvent *event)
{
    // Another window or a menu taking the focus is no decision on the date.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        DateMaskEdit::focusOutEvent(event);
        return;
    }
    // kept is taken before hold rewrites the mask. A rejected entry falls back to m_held, which
    // beeps.
    const QString kept = dateText();
    const bool accepted = (isBlank() && m_emptyAllowed) || typedDate().isValid();
    hold(kept);
    if (!accepted)
        QApplication::beep();
    DateMaskEdit::focusOutEvent(event);
}
