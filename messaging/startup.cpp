#include "messaging/startup.h"

#include "messaging/commandline.h"
#include "messaging/modmain.h"
#include "messaging/ui/frmlogin.h"
#include "messaging/ui/frmmain.h"
#include "platform/messagebox.h"
#include "platform/singleinstance.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>

namespace messaging {

bool Main()
{
    // Held until the process ends.
    static std::unique_ptr<platform::SingleInstance> instance;
    if (!instance)
        instance = std::make_unique<platform::SingleInstance>(QStringLiteral("pallux"));
    if (!instance->tryAcquire()) {
        platform::messageBoxes().show(
            {kAppTitle, QStringLiteral("이미 프로그램이 실행 중입니다."), platform::MsgIcon::Information});
        return false;
    }

    InitApp();

    const CommandLineFiles files =
        parseCommandLine(argumentText(QCoreApplication::arguments()), QDir::currentPath());
    g_sTelNoFile = files.telNoFile;
    g_sMsgFile = files.msgFile;

    auto *login = new frmLogin;
    login->setOnClosed([](bool succeeded) {
        if (succeeded)
            (new frmMain)->show();
        else
            EndProgram();
    });
    login->show();
    return true;
}

} // namespace messaging
