#pragma once

#include <QDate>
#include <QWidget>

class DateField;
class QLabel;

// The period control of the reports and the point-purchase window: two date
// fields, the first and the last day, each read as "yyyy-mm-dd". Neither may
// be empty; a new control holds today in both. Enter and Down move from the
// first day to the last and on, Up back.
class PeriodField : public QWidget {
    Q_OBJECT
public:
    explicit PeriodField(QWidget *parent = nullptr);

    QString firstDay() const;
    QString lastDay() const;

    // Both texts written out as DateField::setDateText takes them; false
    // (and nothing changed) when either holds no date.
    bool setPeriod(const QString &firstDay, const QString &lastDay);
    void setPeriod(const QDate &firstDay, const QDate &lastDay);

    // The initial periods the windows ask for. Both end today, so a window
    // that enters today's rows (point purchases) can do so at once.
    // The first runs while a window prepares its search fields: from the
    // first of this month to today.
    void setThisMonth();
    // The second runs once a window is shown: today alone.
    void setToday();

    DateField *firstField() const { return m_first; }
    DateField *lastField() const { return m_last; }

private:
    DateField *m_first;
    QLabel *m_dash;
    DateField *m_last;
};
