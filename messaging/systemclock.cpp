/*
 * Sets the clock through timedated's SetTime call on the system bus, asynchronously: the reply
 * arrives later through a watcher and is reported by the answered signal. systemClock and
 * setSystemClock reach whichever SystemClock the service handle holds.
 */
#include "messaging/systemclock.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>

namespace messaging {

TimedatedClock::TimedatedClock(QObject *parent) : QObject(parent) {}

TimedatedClock::TimedatedClock(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(bus)
{
}

void TimedatedClock::setLocalDateTime(const QDateTime &local)
{
    // Without a bus given at construction, the system bus is taken anew on each call; an
    // unconnected bus returns at once and emits no answered signal.
    QDBusConnection bus = m_bus ? *m_bus : QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("SetTime"));
    // Absolute microseconds since the epoch; no password prompt may pop up.
    const qint64 usecUtc = local.toMSecsSinceEpoch() * 1000;
    // SetTime takes the time, a relative flag and an interactive flag, in that order.
    call << QVariant::fromValue(usecUtc) << false << false;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        QDBusPendingReply<> reply = *w;
        if (reply.isError())
            qInfo("clock left unchanged: %s", qUtf8Printable(reply.error().message()));
        // The watcher is parented to this clock and is deleted only after its reply has been read.
        w->deleteLater();
        emit answered(!reply.isError());
    });
}

namespace {

using Clock = platform::ServiceHandle<SystemClock, TimedatedClock>;

} // namespace

SystemClock &systemClock()
{
    return Clock::get();
}

std::unique_ptr<SystemClock> setSystemClock(std::unique_ptr<SystemClock> clock)
{
    return Clock::swap(std::move(clock));
}

} // namespace messaging
