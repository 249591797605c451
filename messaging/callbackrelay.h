#pragma once

#include <QPointer>

#include <atomic>
#include <mutex>

class QObject;

// Carries the gateway's callbacks, which may arrive on a thread of the
// library, to the send window: the confirmation flag is set at once, and a
// message box is posted to the window's thread so the library is never kept
// waiting. With no window attached (closed, or not yet open) a callback is
// dropped.
namespace messaging {

class CallbackRelay {
public:
    static CallbackRelay &instance();

    // context: the object whose thread shows the boxes; flag: m_bSubmitSucc.
    void attach(QObject *context, std::atomic<bool> *submitSucc);
    void detach(QObject *context);

    int submitResult(int errorCode);
    int reportResult(int errorCode);

private:
    CallbackRelay() = default;
    void post(const QString &text);

    std::mutex m_mutex;
    QPointer<QObject> m_context;
    std::atomic<bool> *m_submitSucc = nullptr;
};

} // namespace messaging
