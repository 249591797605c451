#pragma once

// What the user tests share: the demo chain on a fresh database, connection
// 0 opened on it, boxes and notices recorded, settings of their own, and a
// way to log in as any of the demo accounts.
#include "common/appstate.h"
#include "common/popupnote.h"
#include "database/modmysqlfunc.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "platform/processlauncher.h"
#include "shell/loginuser.h"
#include "support/connecteddb.h"
#include "support/noticetexts.h"
#include "support/qtext.h"
#include "support/settingsfolder.h"
#include "support/testdb.h"

#include <QDateTime>

#include <gtest/gtest.h>

class UserDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(connectTestDatabase(db, *boxes));
        ResetPopupNoteState();
        launcher->present << NoticeProgramPath();
        g_sAppTitle = QStringLiteral("FennaroVadidezu");
        g_iCodeLen = 6;
        logInAs("ADMIN");
    }
    void TearDown() override
    {
        DBClose();
        ClearLoginUserState();
        ResetPopupNoteState();
    }

    // The user's state of a demo account, as the login leaves it.
    static void logInAs(const char *loginid)
    {
        ClearLoginUserState();
        g_sLoginID = QString::fromUtf8(loginid);
        GetLoginUserInfo(g_sLoginID);
    }

    // The stored login ids, in the order given by the SQL.
    QStringList ids(const QByteArray &sql)
    {
        QStringList out;
        for (const auto &row : db.rows(sql))
            out << QString::fromLatin1(row.value(0));
        return out;
    }
    QByteArray storedPassword(const QByteArray &loginid)
    {
        return db.value("SELECT loginpwd FROM local_user WHERE loginid = '" + loginid + "'");
    }

    // The notices started, as texts.
    QStringList notices()
    {
        return startedNoticeTexts(*launcher);
    }

    TestDatabase db{TestDatabase::WithDemoData};
    platform::ScopedMessageRecorder boxes;
    platform::ScopedLaunchRecorder launcher;
    ScopedSettingsFolder settings;
    platform::clock::ScopedFixedClock clock{QDateTime(QDate(2024, 5, 20), QTime(9, 30, 15))};
};
