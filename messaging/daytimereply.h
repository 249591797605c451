#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace messaging {

// Reads a Daytime reply of the shape "Fri Apr 08 14:11:55 2005" into the
// local date and time it names; the reply is taken as local time as it
// stands. A month name that is none of the twelve keeps the month of
// nowUtc. Any other shape gives nothing, and the clock is left alone.
std::optional<QDateTime> parseDaytimeReply(const QString &reply, const QDateTime &nowUtc);

} // namespace messaging
