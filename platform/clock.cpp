/*
 * Answers the time from a fixed moment when one is set, else from the system, and boot-relative
 * milliseconds from CLOCK_BOOTTIME plus the sleep each ScopedMachineSleep adds for its scope.
 */
#include "platform/clock.h"

#include <atomic>

#include <time.h>

namespace platform::clock {
namespace {
QDateTime &fixed()
{
    static QDateTime moment;
    return moment;
}

std::atomic<qint64> &slept()
{
    static std::atomic<qint64> msecs{0};
    return msecs;
}
} // namespace

QDateTime now()
{
    // A default QDateTime is invalid, which is how clearFixed returns the clock to the system
    // time.
    return fixed().isValid() ? fixed() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setFixed(const QDateTime &moment)
{
    fixed() = moment;
}

void clearFixed()
{
    fixed() = QDateTime();
}

qint64 sinceBootMsecs()
{
    timespec t{};
    clock_gettime(CLOCK_BOOTTIME, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000 + slept();
}

ScopedMachineSleep::ScopedMachineSleep(qint64 msecs) : m_msecs(msecs)
{
    slept() += msecs;
}

ScopedMachineSleep::~ScopedMachineSleep()
{
    slept() -= m_msecs;
}

} // namespace platform::clock
