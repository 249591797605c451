#pragma once

#include "database/modmysqlfunc.h"
#include "platform/cp949.h"
#include "platform/messagebox.h"
#include "platform/processlauncher.h"
#include "platform/settingsstore.h"
#include "platform/userpaths.h"
#include "common/appstate.h"
#include "common/popupnote.h"
#include "shell/searchorregister.h"
#include "support/noticetexts.h"
#include "support/qtext.h"
#include "support/settingsfolder.h"
#include "support/testdb.h"
#include "support/whenmodal.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Two stores, each with one class, and products on every side of the
// list's scope. The user works for 강남점 (2).
//
//   code mcode   store  class        name      norm        memo
//   2    000001  강남점  치킨 (mine)   후라이드   한마리       바삭한 옛날맛
//   3    000002  강남점  none         콜라       1.5L         (none)
//   4    000003  강남점  피자 (other)  숨은메뉴   (none)       (none)
//   5    000004  마포점  치킨 (mine)   양념       반반         (none)
//   6    000005  마포점  none         사이다     (none)       (none)
//   7    000006  마포점  피자 (other)  페퍼로니   라지         (none)
class ProductDbTest : public ::testing::Test {
protected:
    static constexpr int kMyOffice = 2;
    static constexpr int kOtherOffice = 3;
    static constexpr int kMyClass = 2;
    static constexpr int kOtherClass = 3;

    void SetUp() override
    {
        VDZ_REQUIRE_DB(m_db);
        ASSERT_TRUE(DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), m_db.name(),
                           QString(), false, TestDatabase::port()))
            << m_boxes->lastText().toStdString();
        g_sAppTitle = QStringLiteral("FennaroVadidezu");
        g_iCodeLen = 6;
        g_iOfficeCode = kMyOffice;
        g_sLoginID = QStringLiteral("GANGNAM");
        sql("INSERT INTO office (code, mcode, c_loffice, mname) VALUES (2, '010001', 1, '강남점'), "
            "(3, '010002', 1, '마포점')");
        sql("INSERT INTO t_prodclass (code, mname, c_office) VALUES (2, '치킨', 2), (3, '피자', 3)");
        m_boxes->shown.clear();
    }
    void TearDown() override { DBClose(); }

    // A statement through the layer, which speaks the program's encoding.
    void sql(const char *statement)
    {
        ASSERT_GT(ExecSQL(q(statement)), 0) << statement << " " << m_boxes->lastText().toStdString();
    }

    void addSampleProducts()
    {
        sql("INSERT INTO t_product (code, mcode, c_office, c_prodclass, mname, norm, sprice, bigo) VALUES "
            "(2, '000001', 2, 2, '후라이드', '한마리', 18000, '바삭한 옛날맛'), "
            "(3, '000002', 2, 1, '콜라', '1.5L', 2500, ''), "
            "(4, '000003', 2, 3, '숨은메뉴', '', 1000, ''), "
            "(5, '000004', 3, 2, '양념', '반반', 19000, ''), "
            "(6, '000005', 3, 1, '사이다', '', 2000, ''), "
            "(7, '000006', 3, 3, '페퍼로니', '라지', 21000, '')");
    }

    // A stored text as the program reads it back.
    QString stored(const char *column, int code)
    {
        return platform::cp949::decode(m_db.value(QByteArray("SELECT ") + column
                                                  + " FROM t_product WHERE code = " + QByteArray::number(code)));
    }

    // A text that would change a statement if it were not escaped, with
    // LIKE wildcards and a character outside EUC-KR's common set; short
    // enough for every text column.
    static QString hostileText() { return q("a'b\\c%_'';DROP TABLE x;--뷁"); }

    TestDatabase m_db{TestDatabase::SchemaOnly};
    platform::ScopedMessageRecorder m_boxes;
};

// The windows' run: settings and layout files of their own, notices
// recorded, the search result empty.
class ProductWindowTest : public ProductDbTest {
protected:
    void SetUp() override
    {
        ProductDbTest::SetUp();
        if (HasFatalFailure())
            return;
        m_previousData = platform::paths::userDataFolder();
        platform::paths::setUserDataFolder(m_dataFolder.path());
        g_sSelName.clear();
        g_iSelCode = 0;
        ResetPopupNoteState();
        m_launches->present.insert(NoticeProgramPath());
        addSampleProducts();
        m_boxes->shown.clear();
    }
    void TearDown() override
    {
        if (!m_previousData.isNull())
            platform::paths::setUserDataFolder(m_previousData);
        ProductDbTest::TearDown();
    }

    QStringList notices()
    {
        return startedNoticeTexts(*m_launches);
    }
    QString setting(const QString &key) const
    {
        return platform::settings::get(g_sAppTitle, QStringLiteral("Config"), key, QStringLiteral("(none)"));
    }

    ScopedSettingsFolder m_settings;
    QTemporaryDir m_dataFolder;
    QString m_previousData;
    platform::ScopedLaunchRecorder m_launches;
};
