/*
 * Sends one message to a recipient list. send cuts the list into batches and hands each to
 * TransMsg, which binds, submits and unbinds on its own. It stops at the first refused batch, then
 * waits for the confirmation flag that the gateway's submit callback sets through the callback
 * relay. The flag is attached in the constructor and detached in the destructor. Waits run nested
 * event loops that hold back user input but let queued events run.
 */
#include "messaging/messagesender.h"

#include "messaging/callbackrelay.h"
#include "messaging/gatewaylibrary.h"
#include "messaging/messagestore.h"
#include "messaging/modmain.h"
#include "platform/clock.h"
#include "platform/messagebox.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QEventLoop>
#include <QTimer>

namespace messaging {
namespace {

void info(const QString &text, const QString &title = kAppTitle)
{
    platform::messageBoxes().show({title, text, platform::MsgIcon::Information});
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

void pauseWithoutInput(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // Returns once the timer quits the loop after ms milliseconds; user input events stay queued
    // until later.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

MessageSender::MessageSender(QObject *parent) : QObject(parent)
{
    CallbackRelay::instance().attach(this, &m_bSubmitSucc);
}

MessageSender::~MessageSender()
{
    CallbackRelay::instance().detach(this);
}

int MessageSender::batchCount(int recipients)
{
    // Rounds up: 1 to 100 recipients give 1 batch, 101 give 2, 250 give 3, and none gives 0.
    return recipients <= 0 ? 0 : (recipients - 1) / kBatchSize + 1;
}

QString MessageSender::recipientListText(const QStringList &recipients, int beginIdx, int *count)
{
    QString text;
    int n = 0;
    // Stops at the list's end or after kBatchSize entries, so beginIdx 200 of 250 recipients
    // yields a short batch of 50.
    for (int i = beginIdx; i < recipients.size() && n < kBatchSize; ++i, ++n)
        text += QStringLiteral("unknown:") + recipients.at(i) + u';';
    if (count)
        *count = n;
    return text;
}

QString MessageSender::timeText(const SendRequest &request)
{
    if (!request.reserve)
        return platform::clock::now().toString(QStringLiteral("yyyyMMddHHmmss"));
    // A reserved send uses the chosen date and time with seconds 00: hour 9 and minute 5 end the
    // string in 090500.
    return request.date.toString(QStringLiteral("yyyyMMdd")) + twoDigits(request.hour) + twoDigits(request.minute)
           + QStringLiteral("00");
}

bool MessageSender::TransMsg(const SendRequest &request, int beginIdx)
{
    int count = 0;
    const QString list = recipientListText(request.recipients, beginIdx, &count);
    const QString sendTime = timeText(request);
    bool accepted = false;

    // A nonzero account status stops the batch before any bind, so TransMsg returns false and send
    // reports a failed batch.
    if (g_nPartnerStatus != 0) {
        info(QStringLiteral("Zintaro 인증과정을 거쳐야 합니다."), QStringLiteral("Zintaro 프로/파트너 상태"));
    } else {
        if (BindGateway()) {
            const MessageTypeInfo &t = typeInfo(request.type);
            const bool fax = request.type == MessageType::Fax;
            SubmitValues v;
            v.typeCode = t.typeCode;
            v.userId = g_sUserID;
            v.domain = g_sDomain;
            v.agentCode = g_sAgentCode;
            v.clientIp = g_sClientIP;
            v.sequence = g_nSendSeq;
            v.subject = kSubject;
            v.sendTime = sendTime;
            v.callbackNo = request.callbackNo;
            v.recipientCount = count;
            v.recipients = list;
            v.message = request.text;
            v.attach = fax ? 1 : 0;
            v.filePath = fax ? request.text : QString();
            m_iSubmitResult = GatewayLibrary::instance().submit(v);
            // Only 1 counts as accepted; any other value is shown as the error code.
            if (m_iSubmitResult == 1) {
                accepted = true;
                pauseWithoutInput(100);
            } else {
                platform::messageBoxes().show(
                    {kAppTitle, QStringLiteral("ErrCode:") + QString::number(m_iSubmitResult)
                                    + QStringLiteral(" 전송을 실패하였습니다.")});
                m_bSubmitSucc = false;
            }
        }
        pauseWithoutInput(100);
        // Runs whether or not the bind or submit succeeded; UnbindGateway also resets the global
        // sequence to 1.
        UnbindGateway();
    }
    ++g_nSendSeq;
    return accepted;
}

bool MessageSender::waitForConfirmation()
{
    // The service's answer may come from the library's thread or through the
    // event queue: keep the queue moving, but not the user's input.
    QElapsedTimer clock;
    clock.start();
    // Checks every 100 ms until the callback sets the flag or the timeout passes, about 100 checks
    // at the default 10000 ms.
    while (!m_bSubmitSucc && clock.elapsed() < m_confirmTimeoutMs)
        pauseWithoutInput(100);
    return m_bSubmitSucc;
}

SendOutcome MessageSender::send(const SendRequest &request)
{
    // Voice and fax count as confirmed unless a callback says otherwise.
    m_bSubmitSucc = request.type != MessageType::Text;
    const int total = static_cast<int>(request.recipients.size());
    // The hourglass covers the batches only; the closing message comes with
    // the normal pointer.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    bool allHandedOver = true;
    int failedBatch = 0;
    for (int k = 0; k < batchCount(total) && allHandedOver; ++k) {
        allHandedOver = TransMsg(request, kBatchSize * k);
        failedBatch = k;
    }
    QGuiApplication::restoreOverrideCursor();
    if (!allHandedOver) {
        // Earlier batches are with the service already; say so, or a second
        // press would send them again without the user knowing.
        const int handedOver = kBatchSize * failedBatch;
        if (handedOver > 0)
            info(QString::number(handedOver)
                 + QStringLiteral("명에게는 이미 전송되었습니다. 다시 보내면 이 받는사람들에게 한 번 더 전송됩니다."));
        return SendOutcome::BatchFailed;
    }
    // For text the flag starts false, so this waits for the callback; for voice and fax it returns
    // at once unless a callback cleared it.
    if (!waitForConfirmation()) {
        info(QStringLiteral("전송을 실패하였습니다."));
        return SendOutcome::NotConfirmed;
    }
    info(QString::number(total)
         + (request.reserve ? QStringLiteral("건이 예약발송되었습니다.") : QStringLiteral("건이 전송되었습니다.")));
    // Stored only after confirmation, so a failed or unconfirmed send leaves the recent box
    // unchanged.
    MessageStore::saveRecent(request.text);
    return SendOutcome::Sent;
}

} // namespace messaging
