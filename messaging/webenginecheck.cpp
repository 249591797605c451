/*
 * Works out, before the embedded browser is made, whether it could start in this process, and
 * turns the answer into a sentence for a box. current() reads the effective user, the sandbox
 * switches and where the helper program lies. webEngineRefusal() checks root first and the helper
 * second, so a root process that also lacks its helper reports only the root problem.
 */
#include "messaging/webenginecheck.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>

#include <unistd.h>

namespace messaging {
namespace {

bool executable(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

WebEngineEnvironment WebEngineEnvironment::current()
{
    WebEngineEnvironment env;
    env.runningAsRoot = ::geteuid() == 0;
    const QByteArray disable = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    // Any non-empty value other than "0" switches the sandbox off, so "1" counts and "0" does not.
    env.sandboxOff = (!disable.isEmpty() && disable != "0")
                     || qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox")
                     || QCoreApplication::arguments().contains(QStringLiteral("--no-sandbox"));
    const QString named = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    const QString helper = QStringLiteral("/QtWebEngineProcess");
    // A path named in the environment is the only one tried, even when it is wrong; otherwise the
    // Qt executables directory is tried, then the program's own directory.
    env.helperFound = !named.isEmpty() ? executable(named)
                                       : executable(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + helper)
                                             || executable(QCoreApplication::applicationDirPath() + helper);
    return env;
}

QString webEngineRefusal(const WebEngineEnvironment &env)
{
    if (env.runningAsRoot && !env.sandboxOff)
        return QStringLiteral("관리자(root) 계정으로 실행 중이어서 내장 브라우저를 시작할 수 없습니다. "
                              "일반 사용자 계정으로 Pallux를 실행하세요.");
    if (!env.helperFound)
        return QStringLiteral("내장 브라우저의 보조 프로그램(QtWebEngineProcess)을 찾을 수 없습니다.");
    return {};
}

} // namespace messaging
