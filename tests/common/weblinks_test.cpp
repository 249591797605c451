/*
 * Tests WebAddressToUrl, the confirm-then-open helpers GoHomePage, GoRemoteSupport and GoURL, and
 * StartCalculator. Recorders for URL opening, message boxes and process launching capture every
 * effect, so nothing is really opened or run. A message box recorder can be told the next answer,
 * which decides whether an address is opened. Settings written under g_sAppTitle's "Config" group
 * are removed at the end of each test, so later tests start without them.
 */
#include "common/weblinks.h"

#include "platform/desktopopener.h"
#include "platform/messagebox.h"
#include "platform/settingsstore.h"
#include "common/appstate.h"
#include "common/calculator.h"
#include "platform/processlauncher.h"
#include "support/qtext.h"

#include <gtest/gtest.h>

TEST(WebLinks, OnlyWebAddressesAreOpened)
{
    struct Case {
        const char *address;
        const char *url; // "" = refused
    };
    // By these cases, an address without a scheme gets https, scheme and host are lowercased, and
    // surrounding blanks are trimmed. Only http and https are accepted, and a scheme later in the
    // query does not count.
    const Case cases[] = {
        {"www.keltrov.example/download/brenk.exe", "https://www.keltrov.example/download/brenk.exe"},
        {"  http://example.com/a?b=1 ", "http://example.com/a?b=1"},
        {"HTTPS://Example.com/x", "https://example.com/x"},
        {"localhost:8080/keltrov", "https://localhost:8080/keltrov"},
        {"www.a.com/?r=http://b", "https://www.a.com/?r=http://b"},
        {"file:///etc/passwd", ""},
        {"ftp://example.com/x", ""},
        {"javascript:alert(1)", ""},
        {"mailto:a@b.c", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        const QUrl url = WebAddressToUrl(QString::fromUtf8(c.address));
        // An empty expected URL marks a refusal, which must come back as an invalid QUrl.
        if (*c.url)
            EXPECT_EQ(url.toString(), QString::fromUtf8(c.url)) << c.address;
        else
            EXPECT_FALSE(url.isValid()) << c.address << " gave " << url.toString().toStdString();
    }
}

TEST(WebLinks, QuestionDecidesAndAddressesAreSettings)
{
    g_sAppTitle = "FennaroVadidezu";
    platform::ScopedOpenRecorder opener;
    platform::ScopedMessageRecorder boxes;

    // The next question is answered No, so nothing may be opened.
    boxes->answerNext(platform::IdNo);
    GoHomePage();
    EXPECT_TRUE(opener->urls.isEmpty());
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, q("고객지원센터 홈페이지로 이동하시겠습니까?"));
    EXPECT_EQ(boxes->shown[0].title, "Vadidezu");
    EXPECT_EQ(boxes->shown[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(boxes->shown[0].defaultButton, 1);

    // GoRemoteSupport takes its address from this setting, and a schemeless address gains https as
    // in the first test.
    platform::settings::set(g_sAppTitle, "Config", "RemoteSupportURL", "support.example.org/keltrov");
    boxes->answerNext(platform::IdYes);
    GoRemoteSupport();
    EXPECT_EQ(boxes->lastText(), q("원격지원서비스를 실행하시겠습니까?"));
    ASSERT_EQ(opener->urls.size(), 1);
    EXPECT_EQ(opener->urls[0].toString(), "https://support.example.org/keltrov");

    // With the third argument true no question is asked, which the unchanged box count of 2
    // confirms.
    GoURL(InstallerAddress(), "unused", true); // no question asked
    ASSERT_EQ(opener->urls.size(), 2);
    EXPECT_EQ(opener->urls[1].scheme(), "https");
    EXPECT_TRUE(opener->urls[1].path().endsWith("/download/brenk.exe"));
    EXPECT_EQ(boxes->shown.size(), 2);
    platform::settings::remove(g_sAppTitle, "Config", "RemoteSupportURL");
}

TEST(Calculator, MissingProgramWarns)
{
    g_sAppTitle = "FennaroVadidezu";
    platform::ScopedLaunchRecorder launcher;
    platform::ScopedMessageRecorder boxes;
    platform::settings::set(g_sAppTitle, "Config", "Calculator", "/opt/calc/bin/kalk");
    // Without a failure recorded, the configured path is started and true is returned with no
    // message.
    EXPECT_TRUE(StartCalculator());
    ASSERT_EQ(launcher->started.size(), 1);
    EXPECT_EQ(launcher->started[0].program, "/opt/calc/bin/kalk");
    EXPECT_TRUE(boxes->shown.isEmpty());

    // Listing the program in failing makes its launch fail, and StartCalculator then returns false
    // and warns under the application title.
    launcher->failing << "/opt/calc/bin/kalk";
    EXPECT_FALSE(StartCalculator());
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, q("계산기 파일을 찾을 수 없습니다."));
    EXPECT_EQ(boxes->shown[0].title, "FennaroVadidezu");
    EXPECT_EQ(boxes->shown[0].icon, platform::MsgIcon::Warning);
    platform::settings::remove(g_sAppTitle, "Config", "Calculator");
}

TEST(Calculator, WithoutTheSettingTheFirstInstalledCalculatorStarts)
{
    g_sAppTitle = "FennaroVadidezu";
    // The setting is removed first so that the first cases run with none, whatever an earlier test
    // left.
    platform::settings::remove(g_sAppTitle, "Config", "Calculator");
    struct Case {
        const char *what;
        QStringList installed;
        const char *setting; // nullptr = none
        const char *started; // "" = nothing, with the warning
    };
    // Without a setting, a fixed preference among installed names decides, so an entry listed
    // later can still be chosen. A blank setting counts as none, while a set path is started even
    // though it is not listed as present.
    const Case cases[] = {
        {"the desktop's own", {"xcalc", "gnome-calculator"}, nullptr, "gnome-calculator"},
        {"the one the run command installs", {"qalculate-gtk", "galculator"}, nullptr, "galculator"},
        {"the last resort", {"qalculate-gtk"}, nullptr, "qalculate-gtk"},
        {"none installed", {}, nullptr, ""},
        {"a blank setting counts as none", {"kcalc"}, "  ", "kcalc"},
        {"the setting wins", {"gnome-calculator"}, "/opt/calc/bin/kalk", "/opt/calc/bin/kalk"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The recorders are created inside the loop, so each case starts with nothing started or
        // shown.
        platform::ScopedLaunchRecorder launcher;
        platform::ScopedMessageRecorder boxes;
        for (const QString &name : c.installed)
            launcher->present << name;
        if (c.setting)
            platform::settings::set(g_sAppTitle, "Config", "Calculator", c.setting);
        else
            platform::settings::remove(g_sAppTitle, "Config", "Calculator");

        // The result must be true exactly when a program is expected to start.
        EXPECT_EQ(StartCalculator(), *c.started != 0);
        if (*c.started) {
            ASSERT_EQ(launcher->started.size(), 1);
            EXPECT_EQ(launcher->started[0].program, c.started);
            EXPECT_TRUE(boxes->shown.isEmpty());
        } else {
            EXPECT_TRUE(launcher->started.isEmpty());
            EXPECT_EQ(boxes->lastText(), q("계산기 파일을 찾을 수 없습니다."));
        }
    }
    platform::settings::remove(g_sAppTitle, "Config", "Calculator");
}
