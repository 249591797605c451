#pragma once

#include <QDialog>
#include <QString>

class QCalendarWidget;

// One month calendar in a small modal window. The caller writes a date into
// Text, shows the window, and reads Text afterwards: the picked day as
// "YYYY-MM-DD", or what Text held before when the user closed without a pick.
class FrmCalendar : public QDialog {
    Q_OBJECT
public:
    explicit FrmCalendar(QWidget *parent = nullptr);

    QString Text() const { return m_text; }
    // Taken only when it reads as a date; the calendar then shows and selects it.
    void setText(const QString &sText);

    QCalendarWidget *MonthView1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pick(const QDate &date);

    QString m_text;
};
