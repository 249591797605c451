#pragma once

// What the start-up and login tests share: a settings store of their own,
// recorded boxes, a watched program end and watched windows, and the
// connection settings of the test database.
#include "database/modmysqlfunc.h"
#include "platform/messagebox.h"
#include "platform/settingsstore.h"
#include "common/appstate.h"
#include "common/connectionsettings.h"
#include "common/loginsettings.h"
#include "shell/loginuser.h"
#include "shell/modmain.h"
#include "shell/ui/frmlogin.h"
#include "tests/support/testdb.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTemporaryDir>
#include <QWidget>

// The refusal both login windows show.
inline const QString kMismatch = QString::fromUtf8(
    "유저명과 암호가 일치하지 않습니다.\r\n\r\n존재하지 않는 유저명이거나,\r\n"
    "암호가 잘못 입력되었습니다.\r\n\r\n※최초 접속인 경우, 암호란을 비우고 엔터키를 치세요.");

class ShellSession {
public:
    ShellSession()
    {
        m_previousRoot = platform::settings::rootFolder();
        platform::settings::setRootFolder(m_dir.path());
        ResetProgramState();
        ClearLoginUserState();
        g_sAppTitle = loginsettings::kProgramTitle;
        g_iCodeLen = 6;
        m_previousEnd = SetEndProgramHandler([this] { ++ended; });
        m_previousWindows = SetStartUpWindows({[this] { ++loginShown; }, [this] { ++mainShown; }});
    }
    ~ShellSession()
    {
        closeTopLevels();
        DBClose();
        ClearLoginUserState();
        SetStartUpWindows(std::move(m_previousWindows));
        SetEndProgramHandler(std::move(m_previousEnd));
        ResetProgramState();
        platform::settings::setRootFolder(m_previousRoot);
    }

    // Lets the real windows open instead of counting them.
    void useRealWindows() { SetStartUpWindows({}); }

    // Direct mode against the test database.
    static void writeDirect(const TestDatabase &db, const QString &password)
    {
        connsettings::WriteDirect({TestDatabase::host(), TestDatabase::user(), db.name(), password,
                                   TestDatabase::port()});
    }
    // Start-up in direct mode against db over port (a relay's, say), the
    // notice turned off: true once the login window would show.
    bool startDirect(const TestDatabase &db, int port)
    {
        connsettings::WriteDirect({TestDatabase::host(), TestDatabase::user(), db.name(), TestDatabase::password(), port});
        loginsettings::set(loginsettings::kNoMsg, "1");
        return Main() && loginShown == 1;
    }
    static bool connect(const TestDatabase &db)
    {
        return DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(), QString(),
                      false, TestDatabase::port());
    }
    static void closeTopLevels()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible())
                w->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    platform::ScopedMessageRecorder boxes;
    int ended = 0;
    int loginShown = 0;
    int mainShown = 0;

private:
    QTemporaryDir m_dir;
    QString m_previousRoot;
    EndProgramHandler m_previousEnd;
    StartUpWindows m_previousWindows;
};

// The login window shown and active, as a person finds it, and id typed
// into its id box with Enter: the focus has moved to the password box.
inline bool TypeLoginId(FrmLogin *w, const char *id)
{
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w, 20000))
        return false;
    w->txtUser()->setFocus();
    if (!QTest::qWaitFor([w] { return w->txtUser()->hasFocus(); }, 20000))
        return false;
    w->txtUser()->selectAll();
    QTest::keyClicks(w->txtUser(), id);
    QTest::keyClick(w->txtUser(), Qt::Key_Return);
    return QTest::qWaitFor([w] { return w->txtPass()->hasFocus(); }, 20000);
}
