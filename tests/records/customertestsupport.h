#pragma once

// What the customer tests share: the schema on a fresh database, connection
// 0 opened on it, boxes, notices and the clock recorded, and the logged-in
// user's codes set.
#include "common/appstate.h"
#include "common/popupnote.h"
#include "database/modmysqlfunc.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "platform/processlauncher.h"
#include "support/qtext.h"
#include "support/settingsfolder.h"
#include "support/testdb.h"

#include <QDateTime>

#include <gtest/gtest.h>

class CustomerDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VDZ_REQUIRE_DB(db);
        ASSERT_TRUE(DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(),
                           QString(), false, TestDatabase::port()))
            << boxes->lastText().toStdString();
        boxes->shown.clear();
        ResetPopupNoteState();
        launcher->present << NoticeProgramPath();
        g_sAppTitle = QStringLiteral("FennaroVadidezu");
        g_iCodeLen = 6;
        g_sLOfficeMCode = QStringLiteral("000001");
        g_sOfficeMCode = QStringLiteral("010003");
    }
    void TearDown() override
    {
        DBClose();
        ResetPopupNoteState();
    }

    // Inserts a customer straight into the table; its code.
    int addCustomer(const QByteArray &columns, const QByteArray &values)
    {
        EXPECT_TRUE(db.exec("INSERT INTO t_customer (" + columns + ") VALUES (" + values + ")"));
        return db.value("SELECT MAX(code) FROM t_customer").toInt();
    }
    // The notices started, as texts.
    QStringList notices()
    {
        QStringList out;
        for (const platform::ProcessStart &s : launcher->started)
            out << SplitNoticeArgument(s.arguments.value(0)).text;
        return out;
    }

    TestDatabase db{TestDatabase::SchemaOnly};
    platform::ScopedMessageRecorder boxes;
    platform::ScopedLaunchRecorder launcher;
    ScopedSettingsFolder settings;
    platform::clock::ScopedFixedClock clock{QDateTime(QDate(2009, 3, 12), QTime(14, 5, 9))};
};
