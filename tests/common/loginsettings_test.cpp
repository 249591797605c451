/*
 * Tests how login secrets are kept. The remembered password is stored encoded under kPasswd and is
 * read back with ReadRememberedPassword. An unusable key file makes both savers refuse and leaves
 * the earlier values in place. Saving an empty value clears an entry even when the key cannot be
 * used.
 */
#include "common/appstate.h"
#include "common/loginsettings.h"

#include "platform/messagebox.h"
#include "platform/secretstore.h"
#include "support/settingsfolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class LoginSettingsKey : public ::testing::Test {
protected:
    // Boxes raised during a test carry the program title, so it is set before each test.
    void SetUp() override { g_sAppTitle = loginsettings::kProgramTitle; }

    // Overwrites the key file with five bytes, which the savers then find unusable. ASSERT_TRUE
    // inside this void helper ends only the helper, not the test.
    static void spoilKey()
    {
        QFile key(platform::secrets::keyFilePath());
        ASSERT_TRUE(key.open(QIODevice::WriteOnly));
        key.write("short");
    }

    // Held as members so they last for the whole test; the recorder collects the message boxes the
    // code under test raises.
    ScopedSettingsFolder m_dir;
    platform::ScopedMessageRecorder m_boxes;
};

} // namespace

TEST_F(LoginSettingsKey, RememberedPasswordIsStoredProtectedAndForgottenWithEmpty)
{
    EXPECT_TRUE(loginsettings::SaveRememberedPassword("seoul1234"));
    const QString stored = loginsettings::get(loginsettings::kPasswd);
    // The stored text must differ from the plain password; only ReadRememberedPassword turns it
    // back.
    EXPECT_NE(stored, "seoul1234");
    EXPECT_EQ(loginsettings::ReadRememberedPassword(stored), "seoul1234");
    EXPECT_TRUE(loginsettings::SaveRememberedPassword(""));
    EXPECT_EQ(loginsettings::get(loginsettings::kPasswd), "");
    EXPECT_TRUE(m_boxes->shown.isEmpty());
}

// A key that cannot be used: the remembered password and the launcher-mode
// database password keep what they held, and the login says why in a box.
TEST_F(LoginSettingsKey, UnusableKeyStoresNothing)
{
    loginsettings::set(loginsettings::kPasswd, "earlier-login");
    loginsettings::set(loginsettings::kLauncherDBPwd, "earlier-db");
    spoilKey();

    EXPECT_FALSE(loginsettings::SaveRememberedPassword("seoul1234"));
    EXPECT_EQ(loginsettings::get(loginsettings::kPasswd), "earlier-login");
    ASSERT_EQ(m_boxes->shown.size(), 1);
    EXPECT_EQ(m_boxes->shown[0].text, platform::secrets::unusableKeyText());
    EXPECT_EQ(m_boxes->shown[0].icon, platform::MsgIcon::Warning);

    // Fails like the remembered password and leaves its earlier value untouched.
    EXPECT_FALSE(loginsettings::SetLauncherDBPassword("db-Secret9"));
    EXPECT_EQ(loginsettings::get(loginsettings::kLauncherDBPwd), "earlier-db");
    EXPECT_EQ(m_boxes->shown.size(), 1) << "the tool that sets it reports on its own";

    // Clearing needs no key.
    EXPECT_TRUE(loginsettings::SaveRememberedPassword(""));
    EXPECT_TRUE(loginsettings::SetLauncherDBPassword(""));
    EXPECT_EQ(loginsettings::get(loginsettings::kLauncherDBPwd), "");
}
