/*
 * Start-up sequence: takes the single-instance lock, runs InitApp, and stores the command-line
 * file names in globals that the send window reads on its first activation. It then shows the
 * login window, whose close leads either to the send window or to the end of the program.
 */
#include "messaging/startup.h"

#include "messaging/commandline.h"
#include "messaging/modmain.h"
#include "messaging/ui/frmlogin.h"
#include "messaging/ui/frmmain.h"
#include "messaging/ui/palluxicon.h"
#include "platform/messagebox.h"
#include "platform/nativefile.h"
#include "platform/settingsstore.h"
#include "platform/singleinstance.h"

#include <QApplication>

#include <memory>

namespace messaging {

bool Main(const QList<QByteArray> &arguments)
{
    // Every window and box of the program carries its icon.
    QApplication::setWindowIcon(palluxIcon());

    // Held until the process ends. A start in another settings folder
    // stands on its own lock.
    static std::unique_ptr<platform::SingleInstance> instance;
    auto candidate = std::make_unique<platform::SingleInstance>(QStringLiteral("pallux"));
    // An empty failure text means another copy holds the lock; any other text says why the lock
    // could not be made, and it is shown as a warning.
    if (!candidate->tryAcquire()) {
        const QString failure = candidate->failure();
        if (failure.isEmpty())
            platform::messageBoxes().show(
                {kAppTitle, QStringLiteral("이미 프로그램이 실행 중입니다."), platform::MsgIcon::Information});
        else
            platform::messageBoxes().show(
                {kAppTitle, platform::settings::notWrittenBoxText(failure), platform::MsgIcon::Warning});
        return false;
    }
    // The lock is kept only after a successful acquire, so it lives in the static until the
    // process ends.
    instance = std::move(candidate);

    InitApp();

    const CommandLineFiles files = parseCommandLine(argumentText(arguments), platform::nativefile::currentFolder());
    g_sTelNoFile = files.telNoFile;
    g_sMsgFile = files.msgFile;

    auto *login = new frmLogin;
    // The login window deletes itself once closed; this handler either opens the send window,
    // which also deletes itself on close, or ends the program.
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
