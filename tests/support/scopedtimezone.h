#pragma once

// Header only: the process's local time zone pinned for one scope (TZ, then
// tzset), the one before back after. A clock test that reads or writes local
// time pins a zone away from UTC, where a conversion to or from UTC shows.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtGlobal>

#include <ctime>

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char *zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

    // Seconds the local time of that day is ahead of UTC, as Qt sees it now.
    static int offsetOn(const QDate &day) { return QDateTime(day, QTime(12, 0), Qt::LocalTime).offsetFromUtc(); }

private:
    bool m_had;
    QByteArray m_previous;
};

// Korea: nine hours ahead of UTC all year (no summer time since 1988).
class ScopedSeoulTime : public ScopedTimeZone {
public:
    ScopedSeoulTime() : ScopedTimeZone("Asia/Seoul") {}
    static constexpr int kOffsetSeconds = 9 * 3600;
};
