/*
 * Keeps two numbered message lists in the settings store. Each section holds a count key and one
 * key per message, numbered from 1. The recent box is capped at kRecentLimit by shifting; the own
 * box grows without limit.
 */
#include "messaging/messagestore.h"

#include "messaging/modmain.h"
#include "platform/settingsstore.h"

namespace messaging {
namespace {

const QString kCountKey = QStringLiteral("갯수");

QString messageKey(int n)
{
    return QString::number(n) + QStringLiteral("문자");
}

void setCount(const QString &section, int n)
{
    platform::settings::set(kAppTitle, section, kCountKey, QString::number(n));
}

void setMessage(const QString &section, int n, const QString &text)
{
    platform::settings::set(kAppTitle, section, messageKey(n), text);
}

} // namespace

int MessageStore::count(const QString &section)
{
    // Only these operations write the count; anything else reads as empty.
    bool ok = false;
    const int n = platform::settings::get(kAppTitle, section, kCountKey).trimmed().toInt(&ok);
    // A missing, non-numeric or non-positive value reads as 0.
    return ok && n > 0 ? n : 0;
}

QString MessageStore::message(const QString &section, int n)
{
    return platform::settings::get(kAppTitle, section, messageKey(n));
}

void MessageStore::saveRecent(const QString &text)
{
    if (text.isEmpty())
        return;
    const int n = count(kRecentSection);
    if (n < kRecentLimit) {
        setMessage(kRecentSection, n + 1, text);
        setCount(kRecentSection, n + 1);
        return;
    }
    // At the cap each message moves down one key, 2 to 1 through 60 to 59, and key 1's message
    // drops out. The new text takes key 60 and the count stays 60.
    for (int i = 1; i <= n - 1; ++i)
        setMessage(kRecentSection, i, message(kRecentSection, i + 1));
    setMessage(kRecentSection, n, text);
}

void MessageStore::addMine(const QString &text)
{
    if (text.isEmpty())
        return;
    const int n = count(kMineSection);
    setMessage(kMineSection, n + 1, text);
    setCount(kMineSection, n + 1);
}

QStringList MessageStore::listed(const QString &section)
{
    const int n = count(section);
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << message(section, section == kRecentSection ? n - i : i + 1);
    return out;
}

} // namespace messaging
