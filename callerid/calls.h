#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QDateTime;

namespace callerid {

// The received-number log and the queue of waiting calls, held for the whole
// run. The two windows that show them come and go (closing all windows and
// the change of user unload them); what they show stays here, so a waiting
// caller is never lost.
class SeeIDCalls : public QObject {
    Q_OBJECT
public:
    explicit SeeIDCalls(QObject *parent = nullptr);

    // "number [date time]": the number first, then a blank, which is what
    // PopStanbyTelno relies on.
    static QString StampedLine(const QString &telNum, const QDateTime &when);

    // The log: every line ends in CR LF, in order of arrival; never trimmed.
    QString logText() const { return m_log; }
    // Appends sMsg and CR LF.
    void AddMsg(const QString &sMsg);

    // The queue, oldest first.
    QStringList queue() const { return m_queue; }
    // Appends the number with the present date and time.
    void AddStanbyTelno(const QString &telNum);
    // Appends a line as given (the test button's lines have no date).
    void addQueueLine(const QString &line);
    // The oldest line's text before its first blank, "" when the queue is
    // empty or the line has no blank; the line goes either way.
    QString PopStanbyTelno();
    // Removes the lines at these positions (0-based); others are ignored.
    void removeQueueLines(QList<int> rows);
    void clearQueue();

signals:
    void logAppended(const QString &text);
    void queueChanged();

private:
    QString m_log;
    QStringList m_queue;
};

} // namespace callerid
