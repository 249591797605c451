/*
 * Checks startup. Two SingleInstance objects under one name cannot both acquire. InitApp sets the
 * partner path and code, leaves the sub-code empty, sets the status to 3 and stores the
 * application folder as AppPath, all without a message box.
 */
#include "messaging/modmain.h"
#include "platform/messagebox.h"
#include "platform/settingsstore.h"
#include "platform/singleinstance.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace messaging {
namespace {

TEST(StartUpTest, OneCopyPerUser)
{
    platform::SingleInstance first(QStringLiteral("pallux-test"));
    platform::SingleInstance second(QStringLiteral("pallux-test"));
    EXPECT_TRUE(first.tryAcquire());
    EXPECT_FALSE(second.tryAcquire());
}

TEST(StartUpTest, InitAppSetsPartnerValuesAndRecordsTheFolder)
{
    platform::ScopedMessageRecorder boxes;
    // A stale "/old" path is stored first, so the check proves InitApp overwrites it with the
    // folder in native separators.
    platform::settings::set(kAppTitle, QStringLiteral("환경설정"), QStringLiteral("AppPath"), QStringLiteral("/old"));
    // Cleared so that the 3 afterwards can only come from InitApp.
    g_nPartnerStatus = 0;
    EXPECT_TRUE(InitApp());
    EXPECT_EQ(g_sPartnerPath, QStringLiteral("keltrov"));
    EXPECT_EQ(g_sPartnerCode, QStringLiteral("51847265"));
    EXPECT_TRUE(g_sPartnerSubCode.isEmpty());
    EXPECT_EQ(g_nPartnerStatus, 3);
    EXPECT_EQ(platform::settings::get(kAppTitle, QStringLiteral("환경설정"), QStringLiteral("AppPath")),
              QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
    EXPECT_TRUE(boxes->shown.isEmpty());
}

} // namespace
} // namespace messaging
