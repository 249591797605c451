// The stand-in gateway library. It speaks the five C calls Pallux makes,
// takes accounts and answers from its configuration (gateconfig.h), writes
// every call to its log, and answers submits through the callbacks from a
// thread of its own.
#include "callbackqueue.h"
#include "calllog.h"
#include "gateconfig.h"

#include <cstring>
#include <mutex>
#include <string>

// Gives each exported function C linkage and default visibility, so it can be found from outside
// the shared library under its plain C name.
#define MSGGATE_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {
// The gateway calls a submit callback with sequence, count, type and error, followed by two zeros.
typedef int (*SubmitCallbackFn)(int, int, int, int, int, int);
// The gateway calls a report callback with sequence, count and type, then three zeros, the error
// in seventh place, and four more zeros.
typedef int (*ReportCallbackFn)(int, int, int, int, int, int, int, int, int, int, int);
}

namespace {

// Holds one binding at a time: a later successful bind replaces all four fields, callbacks
// included. Any access goes through g_sessionMutex.
struct Session {
    std::string userId;
    SubmitCallbackFn submitCallback = nullptr;
    ReportCallbackFn reportCallback = nullptr;
    bool bound = false;
};

std::mutex g_sessionMutex;
Session g_session;

// A function-local static, so the queue is built on first use and that construction is thread-safe
// under C++11.
msggate::CallbackQueue &queue()
{
    static msggate::CallbackQueue q;
    return q;
}

// Turns a null C string into an empty one, so comparisons and log entries never read through null.
std::string text(const char *s)
{
    return s ? std::string(s) : std::string();
}

// Fills a caller's buffer of the given size and its terminator.
void fill(char *buffer, size_t size, const std::string &value)
{
    if (!buffer)
        return;
    const size_t n = value.size() < size ? value.size() : size;
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
}

// Copies the callback pointers under the lock and releases it before posting. The posted answers
// then keep the callbacks of the session that was current at submit time, even if a bind or unbind
// follows.
void scheduleAnswers(const msggate::GateConfig &config, int sequence, int count, int type)
{
    SubmitCallbackFn submitCb;
    ReportCallbackFn reportCb;
    {
        std::lock_guard lock(g_sessionMutex);
        submitCb = g_session.submitCallback;
        reportCb = g_session.reportCallback;
    }
    // A negative delay is clamped to zero. With callbackDelayMs = 500, the submit answer is due
    // 500 ms from now and the report 1000 ms from now, because the report is posted at due +
    // delay.
    const auto delay = std::chrono::milliseconds(config.callbackDelayMs < 0 ? 0 : config.callbackDelayMs);
    const auto due = msggate::CallbackQueue::Clock::now() + delay;
    // The path is copied because config belongs to the caller, and the caller returns before the
    // queued lambdas run.
    const std::string logPath = config.logPath;
    // The value "never" posts nothing and "error" sends the configured error code. Any other value
    // sends 0.
    if (submitCb && config.submitCallback != "never") {
        const int error = config.submitCallback == "error" ? config.submitCallbackError : 0;
        queue().post(due, [=] {
            msggate::logCall(logPath, "submit_callback", {{"error", std::to_string(error)}});
            submitCb(sequence, count, type, error, 0, 0);
        });
    }
    if (reportCb && config.reportCallback != "never") {
        const int error = config.reportCallback == "error" ? config.reportError : 0;
        queue().post(due + delay, [=] {
            msggate::logCall(logPath, "report_callback", {{"error", std::to_string(error)}});
            reportCb(sequence, count, type, 0, 0, 0, error, 0, 0, 0, 0);
        });
    }
}

} // namespace

MSGGATE_EXPORT int fn_x_bind(int mode, const char *userId, const char *password, const char *domain,
                             int submitMode, SubmitCallbackFn submitCallback, int reportMode,
                             ReportCallbackFn reportCallback, int *out)
{
    // The configuration is loaded again on every call, so a change between calls affects the next
    // one.
    const msggate::GateConfig config = msggate::loadConfig();
    const msggate::UserAccount *user = config.user(text(userId));
    // A bind is accepted only when binds aren't refused, the user is configured and the password
    // matches exactly. A null password compares as empty.
    const bool accepted = !config.refuseBind && user && user->password == text(password);
    msggate::logCall(config.logPath, "fn_x_bind",
                     {{"mode", std::to_string(mode)},
                      {"userid", text(userId)},
                      {"password", msggate::kMaskedPassword},
                      {"domain", text(domain)},
                      {"submit_mode", std::to_string(submitMode)},
                      {"report_mode", std::to_string(reportMode)},
                      {"result", accepted ? "1" : "0"}});
    // The out value is the reverse of the return value: 0 when accepted, 1 when refused.
    if (out)
        *out = accepted ? 0 : 1;
    if (!accepted)
        return 0;
    std::lock_guard lock(g_sessionMutex);
    g_session = Session{text(userId), submitCallback, reportCallback, true};
    return 1;
}

MSGGATE_EXPORT int fn_x_money_status(const char *userId, const char *domain, const char *agentCode,
                                     const char *clientIp, int *o1, int *o2, int *o3, int *o4, int *o5,
                                     int *o6, int *o7, int *o8, int *o9, int *o10, int *o11, int *o12)
{
    const msggate::GateConfig config = msggate::loadConfig();
    const msggate::UserAccount *user = config.user(text(userId));
    // An unknown user gives 0. Only result 1 fills in a status, and a result of 1 implies user is
    // non-null, which the dereferences below rely on.
    const int result = user ? user->moneyStatusResult : 0;
    // All twelve outputs are zeroed first, so a caller sees 0 in every slot except o3 when the
    // result is 1.
    int *outs[] = {o1, o2, o3, o4, o5, o6, o7, o8, o9, o10, o11, o12};
    for (int *o : outs)
        if (o)
            *o = 0;
    if (result == 1 && o3)
        *o3 = user->status;
    msggate::logCall(config.logPath, "fn_x_money_status",
                     {{"userid", text(userId)},
                      {"domain", text(domain)},
                      {"agent", text(agentCode)},
                      {"client", text(clientIp)},
                      {"status", result == 1 ? std::to_string(user->status) : std::string()},
                      {"result", std::to_string(result)}});
    return result;
}

MSGGATE_EXPORT int fn_x_user_info(const char *userId, const char *domain, const char *agentCode,
                                  const char *clientIp, char *info1, char *info2, char *info3, char *info4,
                                  int *out)
{
    const msggate::GateConfig config = msggate::loadConfig();
    const msggate::UserAccount *user = config.user(text(userId));
    // The four text buffers are touched only when the result is 1, with sizes of 20, 40, 40 and 20
    // for name, company, email and sender. The out value is always 0.
    const int result = user ? user->userInfoResult : 0;
    if (result == 1) {
        fill(info1, 20, user->name);
        fill(info2, 40, user->company);
        fill(info3, 40, user->email);
        fill(info4, 20, user->sender);
    }
    if (out)
        *out = 0;
    msggate::logCall(config.logPath, "fn_x_user_info",
                     {{"userid", text(userId)},
                      {"domain", text(domain)},
                      {"agent", text(agentCode)},
                      {"client", text(clientIp)},
                      {"result", std::to_string(result)}});
    return result;
}

MSGGATE_EXPORT int fn_x_submit(int type, const char *userId, const char *domain, const char *agentCode,
                               const char *clientIp, int sequence, const char *subject, const char *sendTime,
                               const char *callbackNo, int count, const char *recipients, const char *message,
                               int attach, const char *filePath)
{
    const msggate::GateConfig config = msggate::loadConfig();
    bool bound;
    {
        std::lock_guard lock(g_sessionMutex);
        // A submit counts as bound only under the bound session's own user id. Any other id, or no
        // binding at all, gives -1.
        bound = g_session.bound && g_session.userId == text(userId);
    }
    const std::string list = text(recipients);
    int result = 1;
    if (!bound)
        result = -1;
    else if (!config.refuseSubmitTo.empty() && list.find(":" + config.refuseSubmitTo + ";") != std::string::npos)
        result = config.submitError;
    msggate::logCall(config.logPath, "fn_x_submit",
                     {{"type", std::to_string(type)},
                      {"userid", text(userId)},
                      {"domain", text(domain)},
                      {"agent", text(agentCode)},
                      {"client", text(clientIp)},
                      {"seq", std::to_string(sequence)},
                      {"subject", text(subject)},
                      {"time", text(sendTime)},
                      {"callback", text(callbackNo)},
                      {"count", std::to_string(count)},
                      {"list", list},
                      {"message", text(message)},
                      {"attach", std::to_string(attach)},
                      {"file", text(filePath)},
                      {"result", std::to_string(result)}});
    // Only an accepted submit schedules callbacks. Refusals and unbound submits are logged and
    // return without answers.
    if (result == 1)
        scheduleAnswers(config, sequence, count, type);
    return result;
}

MSGGATE_EXPORT int fn_x_unbind(const char *userId, const char *password)
{
    const msggate::GateConfig config = msggate::loadConfig();
    bool wasBound;
    {
        std::lock_guard lock(g_sessionMutex);
        // The password isn't checked; it is only masked in the log. A user id that doesn't match
        // leaves the session bound.
        wasBound = g_session.bound && g_session.userId == text(userId);
        if (wasBound)
            g_session.bound = false;
    }
    msggate::logCall(config.logPath, "fn_x_unbind",
                     {{"userid", text(userId)},
                      {"password", msggate::kMaskedPassword},
                      {"result", wasBound ? "1" : "0"}});
    // Answers already owed still arrive; then the thread ends.
    queue().finishAndStop();
    // The queue is stopped even when the unbind didn't match the bound user.
    return wasBound ? 1 : 0;
}
