#pragma once

// What the branch and store tests share: a database (demo data by default)
// on connection 0, boxes and notices recorded, settings in a folder of
// their own, and a login as one of the demo roles.
#include "common/appstate.h"
#include "common/popupnote.h"
#include "database/modmysqlfunc.h"
#include "platform/cp949.h"
#include "platform/messagebox.h"
#include "platform/processlauncher.h"
#include "shell/loginuser.h"
#include "support/noticetexts.h"
#include "support/qtext.h"
#include "support/settingsfolder.h"
#include "support/testdb.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace officetest {

// The demo accounts by role (db/demo.sql).
struct Role {
    const char *name;
    int userCode;
    const char *loginId;
};
inline constexpr Role kAdmin{"administrator", 1, "ADMIN"};
inline constexpr Role kSeoul{"branch 서울", 2, "SEOUL"};
inline constexpr Role kBusan{"branch 부산", 3, "BUSAN"};
inline constexpr Role kGangnam{"store 강남", 4, "GANGNAM"};
inline constexpr Role kHaeundae{"store 해운대", 6, "HAEUNDAE"};

class OfficeDbTest : public ::testing::Test {
protected:
    explicit OfficeDbTest(TestDatabase::Content content = TestDatabase::WithDemoData) : db(content) {}

    void SetUp() override
    {
        VDZ_REQUIRE_DB(db);
        g_sAppTitle = QStringLiteral("FennaroVadidezu");
        g_iCodeLen = 6;
        ASSERT_TRUE(DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(),
                           QString(), false, TestDatabase::port()))
            << boxes->lastText().toStdString();
        ResetPopupNoteState();
        launches->present.insert(NoticeProgramPath());
        loginAs(kAdmin);
        boxes->shown.clear();
    }
    void TearDown() override
    {
        DBClose();
        ClearLoginUserState();
        ResetPopupNoteState();
    }

    void loginAs(const Role &role)
    {
        ClearLoginUserState();
        ASSERT_TRUE(LoadLoginUserState(role.userCode)) << role.name;
        g_sLoginID = QString::fromUtf8(role.loginId);
    }

    // The floating notices started so far.
    QStringList notices()
    {
        return startedNoticeTexts(*launches);
    }

    // The first field of a query over the test's own connection, as text.
    QString value(const QString &sql) { return platform::cp949::decode(db.value(platform::cp949::encode(sql))); }

    TestDatabase db;
    ScopedSettingsFolder settings;
    platform::ScopedMessageRecorder boxes;
    platform::ScopedLaunchRecorder launches;
};

} // namespace officetest
