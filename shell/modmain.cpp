#include "shell/modmain.h"

#include "database/modmysqlfunc.h"
#include "platform/settingsstore.h"
#include "platform/singleinstance.h"
#include "common/appstate.h"
#include "common/connectionsettings.h"
#include "common/loginsettings.h"
#include "common/msgbox.h"
#include "common/spreadpreviewhooks.h"
#include "common/spreadpreviewref.h"
#include "shell/loginuser.h"
#include "shell/ui/frmlogin.h"
#include "shell/ui/frmmain.h"
#include "shell/ui/frmrelogin.h"
#include "shell/ui/lockretrywait.h"

#include <QCoreApplication>

#include <exception>
#include <memory>

int g_iDBPort = connsettings::kDefaultPort;

namespace {

bool g_ended = false;

EndProgramHandler &endHandler()
{
    static EndProgramHandler handler;
    return handler;
}

StartUpWindows &windows()
{
    static StartUpWindows w;
    return w;
}

std::unique_ptr<platform::SingleInstance> &instanceLock()
{
    static std::unique_ptr<platform::SingleInstance> lock;
    return lock;
}

void showLoginWindow()
{
    if (windows().ShowLogin) {
        windows().ShowLogin();
        return;
    }
    auto *login = new FrmLogin;
    login->show();
}

void directMode()
{
    const connsettings::Connection c = connsettings::ReadDirect();
    g_sDBHost = c.host;
    g_sDBUser = c.user;
    g_sDBName = c.database;
    g_sDBPwd = c.password;
    g_iDBPort = c.port;
    g_sLoginID.clear();
    if (!InitApp()) {
        // DBInit has told the user why.
        EndProgram();
        return;
    }
    showLoginWindow();
}

// True when the hand-over led to the main window; false when start-up is to
// go on in direct mode (no usable hand-over, or it names no single account).
bool launcherMode()
{
    const std::optional<connsettings::HandOver> handOver = connsettings::TakeHandOver();
    if (!handOver)
        return false;
    g_sDBHost = handOver->host;
    g_sDBUser = handOver->user;
    g_sDBName = handOver->database;
    g_sLoginID = handOver->loginID;
    g_sDBPwd = loginsettings::LauncherDBPassword();
    g_iDBPort = connsettings::ReadPort();
    if (!InitApp()) {
        MsgInfo(QStringLiteral("프로그램 초기화에 실패하여 종료합니다."));
        DestroyApp();
        EndProgram();
        return true;
    }
    // The launcher vouches for the user; we take its word only for an id that
    // names exactly one account whose state can be read.
    const int code = FindAccountCode(g_sLoginID, LoginIdMatch::AsGiven);
    const QString loginID = g_sLoginID;
    ClearLoginUserState();
    if (code == 0 || !LoadLoginUserState(code)) {
        ClearLoginUserState();
        DestroyApp();
        return false;
    }
    g_sLoginID = loginID;
    ShowMainWindow();
    return true;
}

} // namespace

bool Main()
{
    g_ended = false;
    if (!instanceLock())
        instanceLock() = std::make_unique<platform::SingleInstance>(loginsettings::kProgramTitle);
    if (!instanceLock()->tryAcquire()) {
        // The program title is not set yet: the boxes carry the application's.
        const QString failure = instanceLock()->failure();
        if (failure.isEmpty())
            MsgInfo(QStringLiteral("이미 프로그램이 실행 중입니다."), kApplicationTitle);
        else
            MsgWarning(platform::settings::notWrittenBoxText(failure), kApplicationTitle);
        EndProgram();
        return false;
    }
    g_sAppTitle = loginsettings::kProgramTitle;
    g_iCodeLen = 6;
    InstallMainWindowHooks();
    StartUp();
    return !g_ended;
}

void StartUp()
{
    if (connsettings::IsLauncherMode() && launcherMode())
        return;
    directMode();
}

bool InitApp()
{
    bool result = false;
    try {
        SpreadPreviewHooks::create(g_sAppTitle);
    } catch (const std::exception &e) {
        ShowTrappedError({0, QString::fromLocal8Bit(e.what())}, QStringLiteral("InitApp"),
                         QStringLiteral("Module modMain"));
    }
    g_bUseStyleColors = true;
    LockRetryWait::install();
    result = DBInit(g_sDBHost, g_sDBUser, g_sDBPwd, g_sDBName, QString(), false, g_iDBPort);
    return result;
}

void DestroyApp()
{
    try {
        DBClose();
    } catch (const std::exception &e) {
        ShowTrappedError({0, QString::fromLocal8Bit(e.what())}, QStringLiteral("DestroyApp"),
                         QStringLiteral("Module modMain"));
    }
    SpreadPreviewHooks::release();
}

void EndProgram()
{
    g_ended = true;
    if (endHandler()) {
        endHandler()();
        return;
    }
    QCoreApplication::exit(0);
}

bool ProgramEnded()
{
    return g_ended;
}

EndProgramHandler SetEndProgramHandler(EndProgramHandler handler)
{
    EndProgramHandler previous = std::move(endHandler());
    endHandler() = std::move(handler);
    return previous;
}

void ResetProgramState()
{
    g_ended = false;
    if (instanceLock())
        instanceLock()->release();
    instanceLock().reset();
}

StartUpWindows SetStartUpWindows(StartUpWindows w)
{
    StartUpWindows previous = std::move(windows());
    windows() = std::move(w);
    return previous;
}

void ShowMainWindow()
{
    if (windows().ShowMain) {
        windows().ShowMain();
        return;
    }
    auto *main = new frmMain;
    main->Load();
}

void InstallMainWindowHooks()
{
    frmMain::Hooks hooks;
    // The login chose one account; the main window reloads that account by its
    // code. With nobody logged in (a refused switch) nothing is loaded: an
    // account without a login id would otherwise stand in.
    hooks.GetLoginUserInfo = [](const QString &) {
        if (g_iUserCode != 0)
            LoadLoginUserState(g_iUserCode);
    };
    hooks.ShowReLogin = [](frmMain &owner) {
        FrmReLogin dialog(&owner);
        dialog.exec();
    };
    hooks.DestroyApp = [] { DestroyApp(); };
    frmMain::setHooks(std::move(hooks));
}
