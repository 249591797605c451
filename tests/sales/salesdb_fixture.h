#pragma once

// What the sales tests on a database share: the schema on a fresh database,
// connection 0 opened as a login does (with reads on a second connection
// unless a fixture asks for one connection, so a read that belongs inside a
// transaction scope but runs outside it misses the scope's rows), boxes and
// notices recorded, a settings folder of their own and the clock fixed at
// 2009-03-12 14:05:09.
#include "common/appstate.h"
#include "common/popupnote.h"
#include "database/modmysqlfunc.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "platform/messagebox.h"
#include "platform/processlauncher.h"
#include "support/noticetexts.h"
#include "support/settingsfolder.h"
#include "support/testdb.h"

#include <QDateTime>

#include <gtest/gtest.h>

class SalesDbTest : public ::testing::Test {
protected:
    enum class Reads { SecondConnection, Connection0 };

    explicit SalesDbTest(Reads reads = Reads::SecondConnection) : m_reads(reads) {}

    // A subclass calls this first and returns on HasFatalFailure().
    void SetUp() override
    {
        VDZ_REQUIRE_DB(db);
        const bool second = m_reads == Reads::SecondConnection;
        ASSERT_TRUE(DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(),
                           second ? QStringLiteral("::ffff:127.0.0.1") : QString(), false, TestDatabase::port()))
            << boxes->lastText().toStdString();
        if (second) {
            ASSERT_EQ(g_iDBIdx, 1);
        }
        ResetPopupNoteState();
        launcher->present << NoticeProgramPath();
        g_sAppTitle = QStringLiteral("FennaroVadidezu");
    }
    void TearDown() override
    {
        DBClose();
        ResetPopupNoteState();
    }

    void exec(const QByteArray &sql) { ASSERT_TRUE(db.exec(sql)) << sql.constData() << db.error().toStdString(); }
    int lastCode(const QByteArray &table) { return db.value("SELECT MAX(code) FROM " + table).toInt(); }
    double num(const QByteArray &sql) { return db.value(sql).toDouble(); }
    static QByteArray n(double v) { return QByteArray::number(v, 'f', 4); }
    static QByteArray n(int v) { return QByteArray::number(v); }
    // Korean text as the raw connection stores it.
    static QByteArray k(const char *utf8) { return platform::cp949::encode(QString::fromUtf8(utf8)); }
    QStringList notices() { return startedNoticeTexts(*launcher); }

    TestDatabase db{TestDatabase::SchemaOnly};
    platform::ScopedMessageRecorder boxes;
    platform::ScopedLaunchRecorder launcher;
    ScopedSettingsFolder settings;
    platform::clock::ScopedFixedClock clock{QDateTime(QDate(2009, 3, 12), QTime(14, 5, 9))};

private:
    Reads m_reads;
};
