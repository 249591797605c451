#pragma once

#include "platform/servicehandle.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

// Setting the machine's clock. Only the system's time service may do it, so
// the program never needs rights of its own; a refusal leaves the clock as it
// was. Tests install a recorder and never touch the real clock.
namespace messaging {

class SystemClock {
public:
    virtual ~SystemClock() = default;
    // Sets the local date and time; the outcome is not reported back.
    virtual void setLocalDateTime(const QDateTime &local) = 0;
};

// Asks timedated over the system bus, without an interactive password prompt.
class TimedatedClock : public QObject, public SystemClock {
    Q_OBJECT
public:
    // The system bus, reached when the clock is first set.
    explicit TimedatedClock(QObject *parent = nullptr);
    explicit TimedatedClock(const QDBusConnection &bus, QObject *parent = nullptr);
    void setLocalDateTime(const QDateTime &local) override;

signals:
    // The time service answered a request, or the bus said it could not.
    void answered(bool accepted);

private:
    std::optional<QDBusConnection> m_bus;
};

class RecordingSystemClock : public SystemClock {
public:
    void setLocalDateTime(const QDateTime &local) override { set.append(local); }
    QList<QDateTime> set;
};

SystemClock &systemClock();
// Installs a clock; the previous one is returned so a test can restore it.
std::unique_ptr<SystemClock> setSystemClock(std::unique_ptr<SystemClock> clock);

using ScopedClockRecorder = platform::ScopedRecorder<RecordingSystemClock, &setSystemClock>;

} // namespace messaging
