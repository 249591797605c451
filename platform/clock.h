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

// Milliseconds since the machine started, its sleeps counted as a server's
// uptime counts them (Linux CLOCK_BOOTTIME); no one sets it.
qint64 sinceBootMsecs();

// Tests only: the machine sleeps `msecs` now, as far as sinceBootMsecs
// tells, until the scope ends.
class ScopedMachineSleep {
public:
    explicit ScopedMachineSleep(qint64 msecs);
    ~ScopedMachineSleep();
    ScopedMachineSleep(const ScopedMachineSleep &) = delete;
    ScopedMachineSleep &operator=(const ScopedMachineSleep &) = delete;

private:
    qint64 m_msecs;
};

} // namespace platform::clock
