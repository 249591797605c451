#pragma once

// What the report tests share: a fresh database (schema alone or with the
// demo data), boxes and notices recorded, a settings root and a data folder
// of their own, and the logins the lists are scoped by.
//
// The small chain of ReportDbTest::addChain():
//   branches  2 서울지사, 3 부산지사, 4 대구지사 (no stores)
//   stores    2 강남점 and 3 마포점 (서울), 4 해운대점 (부산), 5 고아점 (branch
//             9, missing), 6 본사점 (the placeholder branch 1)
//   points    강남점 7 on 02-28, 100 on 03-01, 50 on 03-31, 1000 on 04-01;
//             해운대점 300 on 03-15; 고아점, 본사점 and the placeholder
//             store 1 some points in March
//   sales     강남점 03-10 (up 10, sp 20, vp 5) and 02-20 (up 1, sp 2, vp 3);
//             해운대점 03-20 (sp 40, vp 6); 고아점 and 본사점 one each
// So for March 2009, per store (bought, used, granted, to the branch, balance):
//   강남점 150, 10, 20, 5, 1138; 마포점 all 0; 해운대점 300, 0, 40, 6, 254.
#include "common/appstate.h"
#include "common/popupnote.h"
#include "platform/cp949.h"
#include "platform/messagebox.h"
#include "platform/processlauncher.h"
#include "platform/userpaths.h"
#include "support/connecteddb.h"
#include "support/noticetexts.h"
#include "support/settingsfolder.h"
#include "support/testdb.h"

#include <QTemporaryDir>

#include <ostream>

#include <gtest/gtest.h>

// Failures show Korean texts as text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// A login as the reports see it.
struct ReportLogin {
    const char *name;
    const char *id;
    int branch;
    int store;
};

inline constexpr ReportLogin kAdmin{"ADMIN", "ADMIN", 1, 1};
inline constexpr ReportLogin kSeoul{"branch user SEOUL", "SEOUL", 2, 1};
inline constexpr ReportLogin kGangnam{"store user GANGNAM", "GANGNAM", 2, 2};

class ReportDbTest : public ::testing::Test {
protected:
    explicit ReportDbTest(TestDatabase::Content content = TestDatabase::SchemaOnly) : db(content) {}

    void SetUp() override
    {
        ASSERT_TRUE(connectTestDatabase(db, *boxes));
        ResetPopupNoteState();
        launcher->present << NoticeProgramPath();
        m_previousData = platform::paths::userDataFolder();
        platform::paths::setUserDataFolder(m_data.path());
        g_sAppTitle = QStringLiteral("FennaroVadidezu");
        login(kAdmin);
    }
    void TearDown() override
    {
        DBClose();
        ResetPopupNoteState();
        platform::paths::setUserDataFolder(m_previousData);
    }

    static void login(const ReportLogin &l)
    {
        g_sLoginID = QString::fromLatin1(l.id);
        g_iLOfficeCode = l.branch;
        g_iOfficeCode = l.store;
    }

    // A statement written in UTF-8, sent as the database keeps its text.
    void exec(const char *utf8)
    {
        const QByteArray sql = platform::cp949::encode(QString::fromUtf8(utf8));
        ASSERT_TRUE(db.exec(sql)) << utf8;
    }

    QStringList notices() { return startedNoticeTexts(*launcher); }

    void addChain()
    {
        exec("INSERT INTO local_office (code, mcode, mname) VALUES (2, '000001', '서울지사'), "
             "(3, '000002', '부산지사'), (4, '000003', '대구지사')");
        exec("INSERT INTO office (code, mcode, c_loffice, mname) VALUES (2, '010001', 2, '강남점'), "
             "(3, '010002', 2, '마포점'), (4, '020001', 3, '해운대점'), (5, '090001', 9, '고아점'), "
             "(6, '000001', 1, '본사점')");
        exec("INSERT INTO t_point (mdate, c_office, spoint) VALUES ('2009-02-28', 2, 7), ('2009-03-01', 2, 100), "
             "('2009-03-31', 2, 50), ('2009-04-01', 2, 1000), ('2009-03-15', 4, 300), ('2009-03-15', 5, 999), "
             "('2009-03-15', 6, 888), ('2009-03-15', 1, 777)");
        exec("INSERT INTO t_sale (mdate, c_office, c_customer, upoint, spoint, vpoint) VALUES "
             "('2009-03-10', 2, 1, 10, 20, 5), ('2009-02-20', 2, 1, 1, 2, 3), ('2009-03-20', 4, 1, 0, 40, 6), "
             "('2009-03-20', 5, 1, 70, 80, 90), ('2009-03-20', 6, 1, 70, 80, 90)");
    }

    TestDatabase db;
    platform::ScopedMessageRecorder boxes;
    platform::ScopedLaunchRecorder launcher;
    ScopedSettingsFolder settings;

private:
    QTemporaryDir m_data;
    QString m_previousData;
};
