#include "platform/clock.h"

namespace platform::clock {
namespace {
QDateTime &fixed()
{
    static QDateTime moment;
    return moment;
}
} // namespace

QDateTime now()
{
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

} // namespace platform::clock
