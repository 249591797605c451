/*
 * Checks how connection settings are read and written: the server type that chooses launcher or
 * direct mode, the direct values and their defaults, the one-time hand-over left by the launcher,
 * and how remembered and launcher passwords are protected. The fixture gives each case a settings
 * folder of its own, plus helpers that write one direct key, build a hand-over value, and read a
 * settings file as raw text.
 */
#include "common/appstate.h"
#include "common/connectionsettings.h"
#include "common/encodings.h"
#include "common/loginsettings.h"

#include "platform/secretstore.h"
#include "platform/settingsstore.h"
#include "support/settingsfolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Every case starts from an empty settings store of its own.
class ConnectionSettings : public ::testing::Test {
protected:
    void SetUp() override { g_sAppTitle = loginsettings::kProgramTitle; }

    static void setConn(const QString &key, const QString &value)
    {
        platform::settings::set(connsettings::kApp, connsettings::kSection, key, value);
    }
    // StrToHexUni yields only hex digits, which are ASCII, so Base64Encode cannot fail here and
    // the optional is dereferenced without a check.
    static QString handOverOf(const QString &text) { return *Base64Encode(StrToHexUni(text)); }
    // Reads the whole file as UTF-8 so cases can check that a secret appears in it neither as
    // typed nor as base64; a file that cannot be opened gives empty text.
    static QString fileText(const QString &app)
    {
        QFile f(platform::settings::filePath(app));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    ScopedSettingsFolder m_dir;
};

} // namespace

// Only a value that starts with a nonzero number selects direct mode: "1abc" does, while an absent
// value, an empty one, "0.0", "abc" and " 0x" all mean launcher mode.
TEST_F(ConnectionSettings, ServerTypeChoosesTheMode)
{
    EXPECT_TRUE(connsettings::IsLauncherMode()) << "absent";
    const struct {
        const char *value;
        bool launcher;
    } cases[] = {{"", true}, {"0", true}, {"0.0", true}, {"abc", true}, {" 0x", true},
                 {"1", false}, {"2", false}, {"1abc", false}};
    for (const auto &c : cases) {
        setConn(connsettings::kServerType, QString::fromUtf8(c.value));
        EXPECT_EQ(connsettings::IsLauncherMode(), c.launcher) << c.value;
    }
}

// The password is kept as base64 of the typed text. A value that fails to decode connects with an
// empty password, and a port such as 70000, beyond 65535, falls back to 3306.
TEST_F(ConnectionSettings, DirectValuesAndTheirDefaults)
{
    connsettings::Connection c = connsettings::ReadDirect();
    EXPECT_EQ(c.host, "localhost");
    EXPECT_EQ(c.user, "keltrov");
    EXPECT_EQ(c.database, "keltrovdb");
    EXPECT_EQ(c.password, "");
    EXPECT_EQ(c.port, 3306);

    setConn(connsettings::kHost, "db.example");
    setConn(connsettings::kUser, "shop");
    setConn(connsettings::kDatabase, QString::fromUtf8("가게db"));
    setConn(connsettings::kPassword, *Base64Encode("s3cret!"));
    setConn(connsettings::kPort, "3316");
    c = connsettings::ReadDirect();
    EXPECT_EQ(c.host, "db.example");
    EXPECT_EQ(c.user, "shop");
    EXPECT_EQ(c.database, QString::fromUtf8("가게db"));
    EXPECT_EQ(c.password, "s3cret!");
    EXPECT_EQ(c.port, 3316);

    // A damaged password value connects with none; a bad port with the default.
    setConn(connsettings::kPassword, "not base64!");
    setConn(connsettings::kPort, "70000");
    c = connsettings::ReadDirect();
    EXPECT_EQ(c.password, "");
    EXPECT_EQ(c.port, 3306);
}

// A stored value is usable only if it decodes and has at least five semicolon fields. The second
// field is the host, the third the user, the fourth the database and the fifth the login ID; these
// cases do not look at the first or at any sixth.
TEST_F(ConnectionSettings, HandOverFields)
{
    const struct {
        QString stored;
        bool usable;
        const char *loginID;
    } cases[] = {
        {QString(), false, ""},
        {"@@@@", false, ""},                                     // not base64
        {handOverOf("x;host;user;db"), false, ""},                // four fields
        {handOverOf("x;127.0.0.1;shop;shopdb;GANGNAM"), true, "GANGNAM"},
        {handOverOf(QString::fromUtf8("9;h;u;d;mapo;트레일")), true, "mapo"},
    };
    for (const auto &c : cases) {
        const auto h = connsettings::ParseHandOver(c.stored);
        ASSERT_EQ(h.has_value(), c.usable) << c.stored.toStdString();
        if (h) {
            EXPECT_EQ(h->loginID, QString::fromUtf8(c.loginID));
        }
    }
    const auto h = connsettings::ParseHandOver(handOverOf("x;127.0.0.1;shop;shopdb;GANGNAM"));
    EXPECT_EQ(h->host, "127.0.0.1");
    EXPECT_EQ(h->user, "shop");
    EXPECT_EQ(h->database, "shopdb");
}

// TakeHandOver removes the stored key even when its value cannot be parsed, so a hand-over serves
// one start only and a second call finds nothing.
TEST_F(ConnectionSettings, HandOverIsUsedOnce)
{
    using namespace connsettings;
    platform::settings::set(kLauncherApp, kLauncherSection, kHandOver, "@@@@");
    EXPECT_FALSE(TakeHandOver().has_value());
    EXPECT_FALSE(platform::settings::contains(kLauncherApp, kLauncherSection, kHandOver));

    platform::settings::set(kLauncherApp, kLauncherSection, kHandOver, handOverOf("0;h;u;d;ADMIN"));
    ASSERT_TRUE(TakeHandOver().has_value());
    EXPECT_FALSE(platform::settings::contains(kLauncherApp, kLauncherSection, kHandOver));
    EXPECT_FALSE(TakeHandOver().has_value());
}

// A successful write also switches to direct mode and stores the password as base64 with ';' and
// '=' intact. A non-ASCII password cannot be base64-encoded, so WriteDirect returns false and no
// key changes, the host included.
TEST_F(ConnectionSettings, WriteDirectRoundTripsAndRefusesNonAsciiPasswords)
{
    connsettings::Connection c{"127.0.0.1", "vadidezu", "vadidezu", "pw;with=signs", 3316};
    ASSERT_TRUE(connsettings::WriteDirect(c));
    EXPECT_FALSE(connsettings::IsLauncherMode());
    const connsettings::Connection back = connsettings::ReadDirect();
    EXPECT_EQ(back.password, c.password);
    EXPECT_EQ(back.port, 3316);
    EXPECT_EQ(platform::settings::get(connsettings::kApp, connsettings::kSection, connsettings::kPassword),
              *Base64Encode(c.password));

    c.password = QString::fromUtf8("암호");
    c.host = "other";
    EXPECT_FALSE(connsettings::WriteDirect(c));
    EXPECT_EQ(connsettings::ReadDirect().host, "127.0.0.1") << "nothing written";
}

// Neither the password nor its base64 appears in the file. Reading accepts the protected form and
// older base64 values and gives empty text for anything else; empty protects to empty.
TEST_F(ConnectionSettings, RememberedPasswordIsKeptProtected)
{
    const QString stored = loginsettings::ProtectPassword("seoul1234");
    loginsettings::set(loginsettings::kPasswd, stored);
    const QString file = fileText(loginsettings::kProgramTitle);
    EXPECT_FALSE(file.contains("seoul1234"));
    EXPECT_FALSE(file.contains(*Base64Encode("seoul1234")));
    EXPECT_EQ(loginsettings::ReadRememberedPassword(stored), "seoul1234");

    // Values stored earlier as base64 are still read; anything else is none.
    EXPECT_EQ(loginsettings::ReadRememberedPassword(*Base64Encode("old1")), "old1");
    EXPECT_EQ(loginsettings::ReadRememberedPassword("not base64!"), "");
    EXPECT_EQ(loginsettings::ReadRememberedPassword(""), "");
    EXPECT_EQ(loginsettings::ProtectPassword(""), "");
}

// Has no default and is saved in a form platform::secrets::unprotect accepts. Unlike the
// remembered password, a value that is neither protected nor base64 is returned exactly as stored.
TEST_F(ConnectionSettings, LauncherDatabasePassword)
{
    EXPECT_EQ(loginsettings::LauncherDBPassword(), "") << "no built-in value";
    loginsettings::SetLauncherDBPassword("db-Secret9");
    EXPECT_EQ(loginsettings::LauncherDBPassword(), "db-Secret9");
    EXPECT_FALSE(fileText(loginsettings::kProgramTitle).contains("db-Secret9"));
    EXPECT_TRUE(platform::secrets::unprotect(loginsettings::get(loginsettings::kLauncherDBPwd)).has_value());

    loginsettings::set(loginsettings::kLauncherDBPwd, *Base64Encode("older"));
    EXPECT_EQ(loginsettings::LauncherDBPassword(), "older");
    loginsettings::set(loginsettings::kLauncherDBPwd, "typed as is!");
    EXPECT_EQ(loginsettings::LauncherDBPassword(), "typed as is!");
}
