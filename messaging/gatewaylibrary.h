#pragma once

#include <QLibrary>
#include <QString>

#include <cstdint>
#include <functional>

// The messaging service's gateway library, loaded at the first call from
// Pallux's own folder only (never the current folder or a search path).
// Texts cross as CP949. A missing library or entry point is shown, naming
// it, and ends the program.
namespace messaging {

// The library is C: what it calls back, and what it exports, has C linkage.
extern "C" {
typedef std::int32_t (*SubmitCallbackFn)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                          std::int32_t);
typedef std::int32_t (*ReportCallbackFn)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                          std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                          std::int32_t);
}

inline const QString kGatewayFileName = QStringLiteral("x_msggate_r.so");

struct SubmitValues {
    std::int32_t typeCode = 0;
    QString userId, domain, agentCode, clientIp;
    std::int32_t sequence = 0;
    QString subject, sendTime, callbackNo;
    std::int32_t recipientCount = 0;
    QString recipients, message;
    std::int32_t attach = 0;
    QString filePath;
};

struct UserInfo {
    QString info1, info2, info3, info4;
};

class GatewayLibrary {
public:
    static GatewayLibrary &instance();
    // The library beside the program.
    static QString defaultPath();

    // Tests point Pallux at the built stand-in; takes effect at the next call.
    void setPath(const QString &absolutePath);
    QString path() const { return m_path; }

    // What ends the program when the library cannot be used. Tests replace
    // it; when it returns, the call fails with 0.
    static void setTerminateHandler(std::function<void()> handler);

    std::int32_t bind(const QString &userId, const QString &password, const QString &domain,
                      SubmitCallbackFn submitCallback, ReportCallbackFn reportCallback);
    // Twelve outs; the third is the account status.
    std::int32_t moneyStatus(const QString &userId, const QString &domain, const QString &agentCode,
                             const QString &clientIp, std::int32_t (&outs)[12]);
    // info holds what the caller put in the buffers; it gets back what the
    // library left there.
    std::int32_t userInfo(const QString &userId, const QString &domain, const QString &agentCode,
                          const QString &clientIp, UserInfo &info);
    std::int32_t submit(const SubmitValues &values);
    std::int32_t unbind(const QString &userId, const QString &password);

private:
    GatewayLibrary();
    void *resolve(const char *name);
    void fail(const QString &text);

    QString m_path;
    QLibrary m_library;
};

} // namespace messaging
