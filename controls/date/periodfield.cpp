/*
 * Lays out two DateFields, neither allowed to be empty, with a tilde between them. Focusing the
 * control focuses the first field, and Tab runs from the first to the last. Text periods are
 * parsed with datetext and applied only when both texts parse. The preset periods take today from
 * the platform clock.
 */
#include "controls/date/periodfield.h"

#include "controls/date/datefield.h"
#include "controls/date/datetext.h"
#include "platform/clock.h"

#include <QHBoxLayout>
#include <QLabel>

PeriodField::PeriodField(QWidget *parent)
    : QWidget(parent),
      m_first(new DateField(this)),
      m_dash(new QLabel(QStringLiteral("~"), this)),
      m_last(new DateField(this))
{
    m_first->setObjectName(QStringLiteral("firstDay"));
    m_last->setObjectName(QStringLiteral("lastDay"));
    m_first->setEmptyAllowed(false);
    m_last->setEmptyAllowed(false);
    m_dash->setAlignment(Qt::AlignCenter);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(m_first, 1);
    row->addWidget(m_dash);
    row->addWidget(m_last, 1);
    setFocusProxy(m_first);
    setTabOrder(m_first, m_last);
}

QString PeriodField::firstDay() const
{
    return m_first->dateText();
}

QString PeriodField::lastDay() const
{
    return m_last->dateText();
}

bool PeriodField::setPeriod(const QString &firstDay, const QString &lastDay)
{
    const QDate first = datetext::readWrittenDate(firstDay.trimmed());
    const QDate last = datetext::readWrittenDate(lastDay.trimmed());
    // Both dates are checked before either field changes, so a bad last day also leaves the first
    // day as it was.
    if (!first.isValid() || !last.isValid())
        return false;
    setPeriod(first, last);
    return true;
}

void PeriodField::setPeriod(const QDate &firstDay, const QDate &lastDay)
{
    m_first->setDate(firstDay);
    m_last->setDate(lastDay);
}

void PeriodField::setThisMonth()
{
    const QDate today = platform::clock::today();
    // On the 17th of a month this gives the 1st to the 17th of that month.
    setPeriod(QDate(today.year(), today.month(), 1), today);
}

void PeriodField::setToday()
{
    const QDate today = platform::clock::today();
    setPeriod(today, today);
}
