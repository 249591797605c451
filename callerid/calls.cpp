/*
 * Keeps the run's call log as one growing string and the waiting-call queue as a list of lines,
 * and announces each change by a signal. logAppended carries only the appended text; queueChanged
 * carries nothing, so viewers read queue() again.
 */
#include "callerid/calls.h"

#include "platform/clock.h"

#include <QDateTime>

#include <algorithm>

namespace callerid {

SeeIDCalls::SeeIDCalls(QObject *parent)
    : QObject(parent)
{
}

QString SeeIDCalls::StampedLine(const QString &telNum, const QDateTime &when)
{
    return telNum + QStringLiteral(" [") + when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char(']');
}

void SeeIDCalls::AddMsg(const QString &sMsg)
{
    const QString text = sMsg + QStringLiteral("\r\n");
    m_log += text;
    emit logAppended(text);
}

void SeeIDCalls::AddStanbyTelno(const QString &telNum)
{
    addQueueLine(StampedLine(telNum, platform::clock::now()));
}

void SeeIDCalls::addQueueLine(const QString &line)
{
    m_queue.append(line);
    emit queueChanged();
}

QString SeeIDCalls::PopStanbyTelno()
{
    if (m_queue.isEmpty())
        return QString();
    const QString line = m_queue.takeFirst();
    // For "12345 [..." the blank is at position 5 and "12345" is returned; a line "12345" with no
    // blank is still removed but gives an empty string.
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    emit queueChanged();
    return blank < 0 ? QString() : line.left(blank);
}

void SeeIDCalls::removeQueueLines(QList<int> rows)
{
    // Sorting and dropping duplicates lets each position go once: {2, 0, 2} becomes {0, 2}, and
    // row 2 is removed before row 0.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    bool removed = false;
    // From the bottom, so the positions still to go stay valid.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (*it >= 0 && *it < m_queue.size()) {
            m_queue.removeAt(*it);
            removed = true;
        }
    }
    if (removed)
        emit queueChanged();
}

void SeeIDCalls::clearQueue()
{
    if (m_queue.isEmpty())
        return;
    m_queue.clear();
    emit queueChanged();
}

} // namespace callerid
