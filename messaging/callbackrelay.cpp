#include "messaging/callbackrelay.h"

#include "messaging/modmain.h"
#include "platform/messagebox.h"

#include <QMetaObject>

namespace messaging {

CallbackRelay &CallbackRelay::instance()
{
    // Never destroyed: the library's thread may still call in while the
    // program's statics are torn down.
    static auto *relay = new CallbackRelay;
    return *relay;
}

void CallbackRelay::attach(QObject *context, std::atomic<bool> *submitSucc)
{
    std::lock_guard lock(m_mutex);
    m_context = context;
    m_submitSucc = submitSucc;
}

void CallbackRelay::detach(QObject *context)
{
    std::lock_guard lock(m_mutex);
    if (m_context == context || m_context.isNull()) {
        m_context = nullptr;
        m_submitSucc = nullptr;
    }
}

// Called with the lock held; a queued call to a context that dies first is
// discarded with it.
void CallbackRelay::post(const QString &text)
{
    QMetaObject::invokeMethod(
        m_context.data(), [text] { platform::messageBoxes().show({kAppTitle, text}); }, Qt::QueuedConnection);
}

int CallbackRelay::submitResult(int errorCode)
{
    std::lock_guard lock(m_mutex);
    if (!m_submitSucc || m_context.isNull())
        return errorCode == 0 ? 1 : 0;
    if (errorCode != 0) {
        m_submitSucc->store(false);
        post(QStringLiteral("callback err: ") + QString::number(errorCode));
        return 0;
    }
    m_submitSucc->store(true);
    return 1;
}

int CallbackRelay::reportResult(int errorCode)
{
    std::lock_guard lock(m_mutex);
    if (errorCode != 0 && !m_context.isNull())
        post(QStringLiteral("callbackrep err: ") + QString::number(errorCode));
    return 1;
}

} // namespace messaging
