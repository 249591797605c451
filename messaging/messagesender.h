#pragma once

#include "messaging/messagetype.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

// A send: the recipient list cut into batches of up to 100, each carried to
// the gateway by TransMsg (bind, submit, unbind), then the wait for the
// service's confirmation and the closing message. The gateway's callbacks
// reach m_bSubmitSucc through the callback relay while this object lives.
namespace messaging {

struct SendRequest {
    MessageType type = MessageType::Voice;
    QString text;       // message, or the file path for fax
    QString callbackNo; // sender number, as typed
    QStringList recipients;
    bool reserve = false;
    QDate date;
    int hour = 0;
    int minute = 0;
};

enum class SendOutcome { Sent, NotConfirmed, BatchFailed };

class MessageSender : public QObject {
    Q_OBJECT
public:
    static constexpr int kBatchSize = 100;
    static inline const QString kSubject = QStringLiteral("Zintaro 문자메시지");

    explicit MessageSender(QObject *parent = nullptr);
    ~MessageSender() override;

    // Steps after the checks: batches, the wait, the closing message and
    // the recent box. Sent means confirmed; the caller then empties the text.
    SendOutcome send(const SendRequest &request);

    // One batch from beginIdx; true when the gateway accepted its submit.
    bool TransMsg(const SendRequest &request, int beginIdx);

    std::atomic<bool> m_bSubmitSucc{false};
    int m_iSubmitResult = 0;

    static int batchCount(int recipients);
    // "unknown:<number>;" for each recipient of the batch, and their count.
    static QString recipientListText(const QStringList &recipients, int beginIdx, int *count);
    static QString timeText(const SendRequest &request);

    // How long the send waits for the confirmation (tests shorten it).
    void setConfirmationTimeout(int ms) { m_confirmTimeoutMs = ms; }

private:
    bool waitForConfirmation();

    int m_confirmTimeoutMs = 10000;
};

// Lets queued events (the callbacks' boxes, repaints) run but holds back the
// user's input.
void pauseWithoutInput(int ms);

} // namespace messaging
