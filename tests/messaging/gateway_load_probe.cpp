// Loads the gateway library as Pallux does, by the path given, in a process
// of its own: what the system's loader searches is fixed when a process
// starts (LD_LIBRARY_PATH), so a test starts this with the environment and
// the current folder it means. Prints "bound 1" or "bound 0", "ended" when
// the library could not be used, and each box as "box <text>".
#include "messaging/gatewaylibrary.h"
#include "messaging/modmain.h"
#include "platform/messagebox.h"

#include <QCoreApplication>

#include <cstdio>

// Sanitizer builds: Qt keeps caches until exit; no leak report on them.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: gateway_load_probe <library path>\n");
        return 2;
    }
    platform::ScopedMessageRecorder boxes;
    messaging::GatewayLibrary::setTerminateHandler([] { std::printf("ended\n"); });
    messaging::GatewayLibrary::instance().setPath(QString::fromLocal8Bit(argv[1]));
    messaging::g_sUserID = QStringLiteral("demo");
    messaging::g_sPassword = QStringLiteral("demo1234");
    messaging::g_sDomain = messaging::kServiceDomain;
    const bool bound = messaging::BindGateway();
    std::printf("bound %d\n", bound ? 1 : 0);
    for (const QString &text : boxes->texts())
        std::printf("box %s\n", text.toUtf8().constData());
    if (bound)
        messaging::UnbindGateway();
    return 0;
}
