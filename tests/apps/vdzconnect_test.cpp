#include "common/appstate.h"
#include "common/connectionsettings.h"
#include "common/encodings.h"
#include "common/loginsettings.h"

#include "platform/secretstore.h"
#include "platform/settingsstore.h"
#include "support/settingsfolder.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// Runs the tool on a settings folder of its own; the store here reads the same.
class VdzConnect : public ::testing::Test {
protected:
    void SetUp() override { g_sAppTitle = loginsettings::kProgramTitle; }

    int run(const QStringList &args, const QByteArray &input = QByteArray())
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VDZ_SETTINGS_DIR", m_dir.path());
        p.setProcessEnvironment(env);
        p.start(VDZ_CONNECT_PATH, args);
        EXPECT_TRUE(p.waitForStarted());
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        m_output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    QString allSettingsText() const
    {
        QString text;
        for (const QString &app : {connsettings::kApp, loginsettings::kProgramTitle}) {
            QFile f(platform::settings::filePath(app));
            if (f.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(f.readAll());
        }
        return text;
    }

    ScopedSettingsFolder m_dir;
    QString m_output;
};

} // namespace

TEST_F(VdzConnect, WritesDirectModeAsVadidezuReadsIt)
{
    ASSERT_EQ(run({"direct", "--host", "127.0.0.1", "--port", "3316", "--user", "vadidezu", "--database",
                   "vadidezu", "--password-stdin"},
                  "Pw0rd;x\n"),
              0)
        << m_output.toStdString();
    EXPECT_FALSE(connsettings::IsLauncherMode());
    const connsettings::Connection c = connsettings::ReadDirect();
    EXPECT_EQ(c.host, "127.0.0.1");
    EXPECT_EQ(c.port, 3316);
    EXPECT_EQ(c.user, "vadidezu");
    EXPECT_EQ(c.database, "vadidezu");
    EXPECT_EQ(c.password, "Pw0rd;x");
    EXPECT_EQ(platform::settings::get(connsettings::kApp, connsettings::kSection, "PWD"), *Base64Encode("Pw0rd;x"));

    // From a file, and launcher mode by its switch.
    QFile pw(m_dir.filePath("pw"));
    ASSERT_TRUE(pw.open(QIODevice::WriteOnly));
    pw.write("fromfile\n");
    pw.close();
    ASSERT_EQ(run({"direct", "--host", "h", "--user", "u", "--database", "d", "--password-file", pw.fileName(),
                   "--server-type", "0"}),
              0);
    EXPECT_TRUE(connsettings::IsLauncherMode());
    EXPECT_EQ(connsettings::ReadDirect().password, "fromfile");
    EXPECT_EQ(connsettings::ReadDirect().port, 3306);
}

TEST_F(VdzConnect, LauncherPasswordIsKeptProtected)
{
    ASSERT_EQ(run({"launcher-password", "--password-stdin"}, "db-Secret9\n"), 0) << m_output.toStdString();
    EXPECT_EQ(loginsettings::LauncherDBPassword(), "db-Secret9");
    EXPECT_FALSE(allSettingsText().contains("db-Secret9"));
    EXPECT_FALSE(allSettingsText().contains(*Base64Encode("db-Secret9")));

    ASSERT_EQ(run({"show"}), 0);
    EXPECT_TRUE(m_output.contains("set (protected)"));
    EXPECT_FALSE(m_output.contains("db-Secret9"));
}

// A key file that cannot be used: nothing is stored, the user is told why
// and the exit code says it failed.
TEST_F(VdzConnect, LauncherPasswordWithAnUnusableKeyStoresNothing)
{
    loginsettings::set(loginsettings::kLauncherDBPwd, "earlier");
    QFile key(platform::secrets::keyFilePath());
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write("not a key");
    key.close();

    EXPECT_EQ(run({"launcher-password", "--password-stdin"}, "db-Secret9\n"), 1);
    EXPECT_TRUE(m_output.contains("nothing stored")) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains(platform::secrets::keyFilePath())) << m_output.toStdString();
    EXPECT_FALSE(m_output.contains("password set"));
    EXPECT_EQ(loginsettings::get(loginsettings::kLauncherDBPwd), "earlier");
    EXPECT_FALSE(allSettingsText().contains("db-Secret9"));
}

TEST_F(VdzConnect, RefusesWhatItCannotWrite)
{
    const struct {
        QStringList args;
        QByteArray input;
    } cases[] = {
        {{"direct", "--host", "h", "--user", "u", "--database", "d"}, {}},             // no password source
        {{"direct", "--host", "h", "--user", "u", "--password-stdin"}, "x\n"},          // no database
        {{"direct", "--host", "h", "--user", "u", "--database", "d", "--port", "0", "--no-password"}, {}},
        {{"direct", "--host", "h", "--user", "u", "--database", "d", "--password-stdin"}, "암호\n"},
        {{"launcher-password"}, {}},
        {{"nonsense", "--no-password"}, {}},
    };
    for (const auto &c : cases)
        EXPECT_NE(run(c.args, c.input), 0) << c.args.join(' ').toStdString();
    EXPECT_FALSE(platform::settings::contains(connsettings::kApp, connsettings::kSection, "IP"));
}
