/*
 * Wraps the gateway's C entry points: each call resolves its symbol by name, loading the library
 * on first use from m_path, converts every QString to CP949 bytes and calls through the matching
 * function-pointer type. A failed load or lookup shows a critical box and runs the terminate
 * handler, and if that returns the call gives 0. Output buffers are sized and zero-terminated here
 * and decoded back afterward.
 */
#include "messaging/gatewaylibrary.h"

#include "messaging/modmain.h"
#include "platform/cp949.h"
#include "platform/messagebox.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdlib>

namespace messaging {
namespace {

std::function<void()> &terminateHandler()
{
    // The default exits with status 1; setTerminateHandler swaps it, and fail calls whatever is
    // current.
    static std::function<void()> handler = [] { std::exit(1); };
    return handler;
}

QByteArray ansi(const QString &text)
{
    return platform::cp949::encode(text);
}

// A buffer of the given size for the library to fill, plus its terminator.
QByteArray buffer(const QString &initial, int size)
{
    // Pre-fills with the initial text cut to size bytes, then pads with zeros to size + 1, so 20
    // blanks with size 20 give 20 blanks plus one terminator.
    QByteArray b = ansi(initial).left(size);
    b.append(size + 1 - b.size(), '\0');
    return b;
}

QString fromBuffer(const QByteArray &b)
{
    // The text ends at the first zero byte; without one the whole buffer is decoded.
    const qsizetype end = b.indexOf('\0');
    return platform::cp949::decode(b.left(end < 0 ? b.size() : end));
}

extern "C" {
typedef std::int32_t (*BindFn)(std::int32_t, const char *, const char *, const char *, std::int32_t,
                                SubmitCallbackFn, std::int32_t, ReportCallbackFn, std::int32_t *);
typedef std::int32_t (*MoneyStatusFn)(const char *, const char *, const char *, const char *, std::int32_t *,
                                       std::int32_t *, std::int32_t *, std::int32_t *, std::int32_t *,
                                       std::int32_t *, std::int32_t *, std::int32_t *, std::int32_t *,
                                       std::int32_t *, std::int32_t *, std::int32_t *);
typedef std::int32_t (*UserInfoFn)(const char *, const char *, const char *, const char *, char *, char *,
                                    char *, char *, std::int32_t *);
typedef std::int32_t (*SubmitFn)(std::int32_t, const char *, const char *, const char *, const char *,
                                  std::int32_t, const char *, const char *, const char *, std::int32_t,
                                  const char *, const char *, std::int32_t, const char *);
typedef std::int32_t (*UnbindFn)(const char *, const char *);
}

} // namespace

GatewayLibrary &GatewayLibrary::instance()
{
    static GatewayLibrary library;
    return library;
}

GatewayLibrary::GatewayLibrary() : m_path(defaultPath()) {}

QString GatewayLibrary::defaultPath()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(kGatewayFileName);
}

void GatewayLibrary::setPath(const QString &absolutePath)
{
    // Unloading makes the next resolve load again from the new path; resolved pointers are used at
    // once and never stored.
    if (m_library.isLoaded())
        m_library.unload();
    m_path = absolutePath;
}

void GatewayLibrary::setTerminateHandler(std::function<void()> handler)
{
    terminateHandler() = std::move(handler);
}

void GatewayLibrary::fail(const QString &text)
{
    platform::messageBoxes().show({kAppTitle, text, platform::MsgIcon::Critical});
    // When a test handler returns instead of ending the program, control goes back to resolve,
    // which then returns null.
    terminateHandler()();
}

void *GatewayLibrary::resolve(const char *name)
{
    if (!m_library.isLoaded()) {
        // Only an absolute path: the loader must not search the current
        // folder or the library path for a library of that name.
        if (!QDir::isAbsolutePath(m_path) || !QFile::exists(m_path)) {
            fail(QStringLiteral("파일을 찾을 수 없습니다: ") + m_path);
            return nullptr;
        }
        m_library.setFileName(m_path);
        if (!m_library.load()) {
            fail(QStringLiteral("파일을 찾을 수 없습니다: ") + m_path);
            return nullptr;
        }
    }
    // Looked up on every call, while QLibrary stays loaded between calls, so only the first call
    // loads the file.
    void *fn = reinterpret_cast<void *>(m_library.resolve(name));
    if (!fn)
        fail(QStringLiteral("DLL 진입점 %1을(를) %2에서 찾을 수 없습니다.").arg(QString::fromLatin1(name), m_path));
    return fn;
}

std::int32_t GatewayLibrary::bind(const QString &userId, const QString &password, const QString &domain,
                                  SubmitCallbackFn submitCallback, ReportCallbackFn reportCallback)
{
    auto fn = reinterpret_cast<BindFn>(resolve("fn_x_bind"));
    if (!fn)
        return 0;
    std::int32_t out = 0;
    // The temporaries from ansi() live until the end of this full expression, so their const char
    // pointers stay valid for the whole call.
    return fn(1, ansi(userId).constData(), ansi(password).constData(), ansi(domain).constData(), 1,
              submitCallback, 1, reportCallback, &out);
}

std::int32_t GatewayLibrary::moneyStatus(const QString &userId, const QString &domain, const QString &agentCode,
                                         const QString &clientIp, std::int32_t (&o)[12])
{
    auto fn = reinterpret_cast<MoneyStatusFn>(resolve("fn_x_money_status"));
    if (!fn)
        return 0;
    // Each of the twelve outs gets its own pointer in array order, so o[2] receives the library's
    // third out.
    return fn(ansi(userId).constData(), ansi(domain).constData(), ansi(agentCode).constData(),
              ansi(clientIp).constData(), &o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &o[6], &o[7], &o[8], &o[9],
              &o[10], &o[11]);
}

std::int32_t GatewayLibrary::userInfo(const QString &userId, const QString &domain, const QString &agentCode,
                                      const QString &clientIp, UserInfo &info)
{
    auto fn = reinterpret_cast<UserInfoFn>(resolve("fn_x_user_info"));
    if (!fn)
        return 0;
    // Sizes 20, 40, 40 and 20 bytes, seeded with whatever text the caller put in info.
    QByteArray b1 = buffer(info.info1, 20), b2 = buffer(info.info2, 40), b3 = buffer(info.info3, 40),
               b4 = buffer(info.info4, 20);
    std::int32_t out = 0;
    const std::int32_t result = fn(ansi(userId).constData(), ansi(domain).constData(), ansi(agentCode).constData(),
                                   ansi(clientIp).constData(), b1.data(), b2.data(), b3.data(), b4.data(), &out);
    // Overwritten even when result is not 1, so the caller gets whatever the library left in the
    // buffers.
    info = {fromBuffer(b1), fromBuffer(b2), fromBuffer(b3), fromBuffer(b4)};
    return result;
}

std::int32_t GatewayLibrary::submit(const SubmitValues &v)
{
    auto fn = reinterpret_cast<SubmitFn>(resolve("fn_x_submit"));
    if (!fn)
        return 0;
    // Argument order follows the SubmitFn typedef, which interleaves integers and texts;
    // reordering a field here misaligns the call without any compile error.
    return fn(v.typeCode, ansi(v.userId).constData(), ansi(v.domain).constData(), ansi(v.agentCode).constData(),
              ansi(v.clientIp).constData(), v.sequence, ansi(v.subject).constData(), ansi(v.sendTime).constData(),
              ansi(v.callbackNo).constData(), v.recipientCount, ansi(v.recipients).constData(),
              ansi(v.message).constData(), v.attach, ansi(v.filePath).constData());
}

std::int32_t GatewayLibrary::unbind(const QString &userId, const QString &password)
{
    auto fn = reinterpret_cast<UnbindFn>(resolve("fn_x_unbind"));
    if (!fn)
        return 0;
    return fn(ansi(userId).constData(), ansi(password).constData());
}

} // namespace messaging
