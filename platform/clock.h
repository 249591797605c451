#pragma once

#include <QDate>
#include <QDateTime>

// The one clock of the programs. Everything that depends on today's date or
// the time reads it here, so tests can fix the day.
namespace platform::clock {

QDateTime now();
QDate today();

void setFixed(const QDateTime &moment); // tests only
void clearFixed();

// Fixes the clock for one scope.
class ScopedFixedClock {
public:
    explicit ScopedFixedClock(const QDateTime &moment) { setFixed(moment); }
    ~ScopedFixedClock() { clearFixed(); }
};

} // namespace platform::clock
