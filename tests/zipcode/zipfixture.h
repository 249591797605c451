#pragma once

#include "common/appstate.h"
#include "common/zipcodepicker.h"
#include "database/mdbtable.h"
#include "database/modmysqlfunc.h"
#include "platform/messagebox.h"
#include "platform/userpaths.h"
#include "support/connecteddb.h"
#include "support/settingsfolder.h"
#include "support/testdb.h"
#include "support/whenmodal.h"
#include "zipcode/install.h"
#include "zipcode/zipfile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

// Readable failures of QString comparisons.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace ziptest {

inline QString realFile()
{
    return TestDatabase::fixturesDir() + QStringLiteral("/dbPost.mdb");
}

inline bool haveRealFile()
{
    return QFileInfo::exists(realFile());
}

// The rows of the real file that pass the filter, counted by hand.
inline int countRows(const std::function<bool(const MdbTableData &, int)> &pass)
{
    const auto file = AccessFile::open(realFile());
    const auto post = file->readTable(QStringLiteral("Post"));
    int n = 0;
    for (int r = 0; r < post->rowCount(); ++r)
        n += pass(*post, r) ? 1 : 0;
    return n;
}

inline QString cell(const MdbTableData &t, int row, const char *column)
{
    return t.cell(row, t.columnIndex(QString::fromLatin1(column)));
}

// A run of its own: an empty data folder (the zip-code file copied in when
// asked), no zip connection opened yet, the zip windows installed, every
// box recorded and settings of its own.
class ZipRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousData = platform::paths::userDataFolder();
        platform::paths::setUserDataFolder(m_data.path());
        zipcode::ResetZipConnections();
        m_previousPicker = SetZipcodePickerFactory(nullptr);
        zipcode::install();
        g_sAppTitle = QStringLiteral("FennaroVadidezu");
        g_iLOfficeCode = 1;
    }
    void TearDown() override
    {
        zipcode::ResetZipConnections();
        SetZipcodePickerFactory(m_previousPicker);
        platform::paths::setUserDataFolder(m_previousData);
    }

    // Copies the real file into place; false (the caller skips) without it.
    bool placeRealFile()
    {
        if (!haveRealFile())
            return false;
        QDir().mkpath(zipcode::ZipFileFolder());
        // The copy is the run's own, which a case may change; the fixture
        // may be laid read-only, and a copy keeps its modes.
        return QFile::copy(realFile(), zipcode::ZipFilePath())
               && QFile::setPermissions(zipcode::ZipFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    QStringList boxTexts() { return boxes->texts(); }

    QTemporaryDir m_data;
    ScopedSettingsFolder m_settings;
    platform::ScopedMessageRecorder boxes;

private:
    QString m_previousData;
    ZipcodePickerFactory m_previousPicker;
};

// The same with the demo database open on connection 0.
class ZipRunWithDb : public ZipRun {
protected:
    void SetUp() override
    {
        ZipRun::SetUp();
        ASSERT_TRUE(connectTestDatabase(db, *boxes));
    }
    void TearDown() override
    {
        DBClose();
        ZipRun::TearDown();
    }

    TestDatabase db{TestDatabase::WithDemoData};
};

} // namespace ziptest

#define VDZ_REQUIRE_ZIP_FILE()                                                     \
    do {                                                                           \
        if (!placeRealFile())                                                      \
            GTEST_SKIP() << "no dbPost.mdb fixture";                               \
    } while (0)
