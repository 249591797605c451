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
    QDBusConnection bus = m_bus ? *m_bus : QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("SetTime"));
    // Absolute microseconds since the epoch; no password prompt may pop up.
    const qint64 usecUtc = local.toMSecsSinceEpoch() * 1000;
    call << QVariant::fromValue(usecUtc) << false << false;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher *w) {
        QDBusPendingReply<> reply = *w;
        if (reply.isError())
            qInfo("clock left unchanged: %s", qUtf8Printable(reply.error().message()));
        w->deleteLater();
    });
}

namespace {

std::unique_ptr<SystemClock> &installed()
{
    static std::unique_ptr<SystemClock> clock;
    return clock;
}

} // namespace

SystemClock &systemClock()
{
    std::unique_ptr<SystemClock> &clock = installed();
    if (!clock)
        clock = std::make_unique<TimedatedClock>();
    return *clock;
}

std::unique_ptr<SystemClock> setSystemClock(std::unique_ptr<SystemClock> clock)
{
    std::unique_ptr<SystemClock> previous = std::move(installed());
    installed() = std::move(clock);
    return previous;
}

ScopedClockRecorder::ScopedClockRecorder()
{
    auto recorder = std::make_unique<RecordingSystemClock>();
    m_recorder = recorder.get();
    m_previous = setSystemClock(std::move(recorder));
}

ScopedClockRecorder::~ScopedClockRecorder()
{
    setSystemClock(std::move(m_previous));
}

} // namespace messaging
