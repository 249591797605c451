#pragma once

#include "controls/date/datemaskedit.h"

#include <QDate>

// The date entry field of the record windows and the order screen: the
// masked "####-##-##" field, read and set as a "yyyy-mm-dd" text. By default
// it may stay empty. Leaving it keeps a whole, possible date (or an empty
// field where that is allowed); anything else (half typed, 2003-02-29) is
// put back to the date the field held before, with a beep. So a window that
// reads the field only ever gets "" or a real date.
class DateField : public DateMaskEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);

    // "yyyy-mm-dd", or "" for an empty field. While a date is half typed the
    // field reads as the date it held before.
    QString dateText() const;
    QDate date() const; // invalid for an empty field

    // Takes a written-out date ("2004-01-05", "2004/1/5", "2004.1.5") and
    // shows it as "yyyy-mm-dd"; an empty text empties the field. A text with
    // no date in it returns false; the field then becomes empty where it
    // may, and keeps its date where it may not.
    bool setDateText(const QString &text);
    void setDate(const QDate &date);
    void setToday(); // the workstation's date (platform clock)
    void clearDate();

    bool emptyAllowed() const { return m_emptyAllowed; }
    void setEmptyAllowed(bool allowed);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool isBlank() const;
    QDate typedDate() const;
    void hold(const QString &stored);

    bool m_emptyAllowed = true;
    QString m_held; // the last date the field accepted, "" when empty
};
