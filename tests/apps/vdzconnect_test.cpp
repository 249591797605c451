#include "common/appstate.h"
#include "common/connectionsettings.h"
#include "common/encodings.h"
#include "common/loginsettings.h"

#include "platform/secretstore.h"
#include "platform/settingsstore.h"
#include "support/filemode.h"
#include "support/settingsfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Runs the tool on a settings folder of its own; the store here reads the same.
class VdzConnect : public ::testing::Test {
protected:
    void SetUp() override { g_sAppTitle = loginsettings::kProgramTitle; }

    // settingsDir: where the tool is told its settings are; this one's own
    // when empty.
    int run(const QStringList &args, const QByteArray &input = QByteArray(), const QString &settingsDir = QString())
    {
        return runProgram(VDZ_CONNECT_PATH, args, input, settingsDir);
    }
    // program: the tool, or what runs it.
    int runProgram(const QString &program, const QStringList &args, const QByteArray &input,
                   const QString &settingsDir)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VDZ_SETTINGS_DIR", settingsDir.isEmpty() ? m_dir.path() : settingsDir);
        p.setProcessEnvironment(env);
        p.start(program, args);
        EXPECT_TRUE(p.waitForStarted());
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        m_stdout = QString::fromUtf8(p.readAllStandardOutput());
        m_stderr = QString::fromUtf8(p.readAllStandardError());
        m_output = m_stdout + m_stderr;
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

    // The connection settings' file, without its folder.
    static QString connectionFileName()
    {
        return QFileInfo(platform::settings::filePath(connsettings::kApp)).fileName();
    }

    ScopedSettingsFolder m_dir;
    QString m_output, m_stdout, m_stderr;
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

// Settings that cannot be written (the tests run as root, whom no folder's
// rights stop): the tool says so with the reason on its error output, not
// that they were written, and ends with a failure.
TEST_F(VdzConnect, SettingsThatCannotBeWrittenAreToldAsNotWritten)
{
    const QStringList direct{"direct", "--host", "h", "--user", "u", "--database", "d", "--no-password"};
    const QStringList launcher{"launcher-password", "--password-stdin"};
    const struct {
        const char *name;
        QStringList args;
        QString settingsDir;
        QString blocked;  // made a folder where the settings file goes
        QString reason;
    } cases[] = {
        {"direct, a folder that cannot be made", direct, QStringLiteral("/proc/no-such-folder/keltrov"), {},
         QStringLiteral("cannot make the folder /proc/no-such-folder/keltrov")},
        {"direct, a file where the folder goes", direct, m_dir.filePath(QStringLiteral("file")), {},
         m_dir.filePath(QStringLiteral("file")) + QStringLiteral(" is not a folder")},
        {"direct, a folder where the file goes", direct, {}, platform::settings::filePath(connsettings::kApp),
         QStringLiteral("cannot write ") + platform::settings::filePath(connsettings::kApp)},
        {"launcher password, a folder where the file goes", launcher, {},
         platform::settings::filePath(loginsettings::kProgramTitle),
         QStringLiteral("cannot write ") + platform::settings::filePath(loginsettings::kProgramTitle)},
    };
    QFile file(m_dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.blocked.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(c.blocked));
        }
        EXPECT_EQ(run(c.args, "db-Secret9\n", c.settingsDir), 1) << m_output.toStdString();
        EXPECT_TRUE(m_stderr.contains(QStringLiteral("not written: ") + c.reason)) << m_stderr.toStdString();
        EXPECT_FALSE(m_stdout.contains(QStringLiteral("written to"))) << m_stdout.toStdString();
        EXPECT_FALSE(m_stdout.contains(QStringLiteral("password set"))) << m_stdout.toStdString();
        if (!c.blocked.isEmpty()) {
            ASSERT_TRUE(QDir(c.blocked).removeRecursively());
        }
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/no-such-folder")));
    EXPECT_FALSE(platform::settings::contains(connsettings::kApp, connsettings::kSection, "IP"));
}

// Settings that cannot be read are told with the file and the reason, not
// shown as the defaults. Cases that stop root as well as any user: a file
// where a folder of the path goes, a folder where the file goes.
TEST_F(VdzConnect, SettingsThatCannotBeReadAreToldNotShownAsDefaults)
{
    const QString file = m_dir.filePath(QStringLiteral("file"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString connectionFile = QStringLiteral("/") + connectionFileName();
    const struct {
        const char *name;
        QString settingsDir;
        QString blocked; // made a folder where a settings file goes
        QString reason;
    } cases[] = {
        {"the settings folder is a file", file, {},
         QStringLiteral("cannot read ") + file + connectionFile + QStringLiteral(": ") + file
             + QStringLiteral(" is not a folder")},
        {"a file where a folder on the way goes", file + QStringLiteral("/keltrov"), {},
         QStringLiteral("cannot read ") + file + QStringLiteral("/keltrov") + connectionFile + QStringLiteral(": ")
             + file + QStringLiteral(" is not a folder")},
        {"the connection settings file is a folder", {}, platform::settings::filePath(connsettings::kApp),
         QStringLiteral("cannot read ") + platform::settings::filePath(connsettings::kApp)
             + QStringLiteral(": it is a folder")},
        {"the program's settings file is a folder", {}, platform::settings::filePath(loginsettings::kProgramTitle),
         QStringLiteral("cannot read ") + platform::settings::filePath(loginsettings::kProgramTitle)
             + QStringLiteral(": it is a folder")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.blocked.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(c.blocked));
        }
        EXPECT_EQ(run({"show"}, {}, c.settingsDir), 1);
        EXPECT_TRUE(m_stderr.contains(QStringLiteral("not read: ") + c.reason)) << m_stderr.toStdString();
        EXPECT_FALSE(m_stdout.contains(QStringLiteral("port:"))) << m_stdout.toStdString();
        if (!c.blocked.isEmpty()) {
            ASSERT_TRUE(QDir(c.blocked).removeRecursively());
        }
    }
    // Nothing kept yet is no failure: the defaults are what is set.
    EXPECT_EQ(run({"show"}), 0) << m_output.toStdString();
    EXPECT_TRUE(m_stdout.contains(QStringLiteral("port:      3306"))) << m_stdout.toStdString();
}

// Folders the user's rights keep out: one the tool may not enter (to read)
// and one it may not make its settings folder in (to write). The tests run
// as root in CI, whom no folder's rights stop: as root the tool runs
// without the capabilities that pass them, as any user meets them.
class VdzConnectRights : public VdzConnect {
protected:
    void SetUp() override
    {
        VdzConnect::SetUp();
        if (::geteuid() == 0) {
            m_asUser = {QStringLiteral("--bounding-set=-all"), QStringLiteral("--inh-caps=-all"),
                        QStringLiteral("--ambient-caps=-all"), QStringLiteral("--")};
            if (QProcess::execute(QStringLiteral("setpriv"), m_asUser + QStringList{QStringLiteral("true")}) != 0)
                GTEST_SKIP() << "root here cannot give up its capabilities (setpriv), so no folder's rights stop it";
        }
    }
    void TearDown() override
    {
        // Back to rights the temporary folder's removal can pass.
        for (const QString &folder : std::as_const(m_locked))
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // A folder in the test's own with these rights (owner's only).
    QString lockedFolder(const QString &name, QFileDevice::Permissions rights)
    {
        const QString folder = m_dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(QFile::setPermissions(folder, rights));
        m_locked.append(folder);
        return folder;
    }
    // The tool as a user meets folders' rights, with the settings in dir.
    int runAsUser(const QStringList &args, const QByteArray &input, const QString &dir)
    {
        if (m_asUser.isEmpty())
            return run(args, input, dir);
        return runProgram(QStringLiteral("setpriv"), m_asUser + QStringList{VDZ_CONNECT_PATH} + args, input, dir);
    }

    QStringList m_asUser;
    QStringList m_locked;
};

TEST_F(VdzConnectRights, AFolderItMayNotEnterOrWriteInIsToldWithTheReason)
{
    const QString unreadable = lockedFolder(QStringLiteral("no-entry"), {}) + QStringLiteral("/keltrov");
    const QString unwritable =
        lockedFolder(QStringLiteral("read-only"), QFileDevice::ReadOwner | QFileDevice::ExeOwner)
        + QStringLiteral("/keltrov");
    const QString connectionFile = QStringLiteral("/") + connectionFileName();
    const struct {
        const char *name;
        QStringList args;
        QString settingsDir;
        QString told;
    } cases[] = {
        {"show, a settings folder it may not enter", {"show"}, unreadable,
         QStringLiteral("the settings were not read: cannot read ") + unreadable + connectionFile
             + QStringLiteral(": Permission denied")},
        {"launcher password, a settings folder it may not enter", {"launcher-password", "--password-stdin"},
         unreadable,
         QStringLiteral("nothing stored: the key that protects the password, ") + unreadable
             + QStringLiteral("/secret.key, cannot be read: Permission denied")},
        {"launcher password, a settings folder it may not make", {"launcher-password", "--password-stdin"},
         unwritable,
         QStringLiteral("nothing stored: the key that protects the password, ") + unwritable
             + QStringLiteral("/secret.key, cannot be made: the folder ") + unwritable
             + QStringLiteral(" cannot be made: Permission denied")},
        {"direct, a settings folder it may not make",
         {"direct", "--host", "h", "--user", "u", "--database", "d", "--no-password"}, unwritable,
         QStringLiteral("the settings were not written: cannot make the folder ") + unwritable
             + QStringLiteral(": Permission denied")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runAsUser(c.args, "db-Secret9\n", c.settingsDir), 1) << m_output.toStdString();
        EXPECT_TRUE(m_stderr.contains(c.told)) << m_stderr.toStdString();
        // A key never to be given up for a folder's rights.
        EXPECT_FALSE(m_stderr.contains(QStringLiteral("Removing"))) << m_stderr.toStdString();
        EXPECT_FALSE(m_stdout.contains(QStringLiteral("port:"))) << m_stdout.toStdString();
        EXPECT_FALSE(m_stdout.contains(QStringLiteral("password set"))) << m_stdout.toStdString();
    }
}

// The settings folder itself, or a settings file, that its owner closed to
// itself: told as not read or not written, with the reason and a failing
// status, and left as the owner set it (never opened up again behind the
// owner's back, so a second try fails the same way); a read-only folder is
// still read.
TEST_F(VdzConnectRights, ASettingsFolderOrFileItsOwnerClosedIsToldAndLeftAsItIs)
{
    const QStringList direct{"direct", "--host", "h2", "--user", "u", "--database", "d", "--no-password"};
    const QStringList launcher{"launcher-password", "--password-stdin"};
    const QString notRead = QStringLiteral("the settings were not read: cannot read ");
    const QString noNewFiles = QStringLiteral("the settings were not written: cannot make files in the folder ");
    const QString fileDenied = QStringLiteral("/") + connectionFileName() + QStringLiteral(": Permission denied");
    const QString denied = QStringLiteral(": Permission denied");
    const struct {
        const char *name;
        QStringList args;
        mode_t folderMode;
        mode_t fileMode; // of the connection settings file
        int status;
        // What the error output tells, around the folder's path (nothing
        // when empty).
        QString told;
        QString toldAfter;
    } cases[] = {
        {"show, a folder closed to its owner", {"show"}, 0, 0600, 1, notRead, fileDenied},
        {"direct, a folder closed to its owner", direct, 0, 0600, 1, noNewFiles, denied},
        {"direct, a read-only folder", direct, 0500, 0600, 1, noNewFiles, denied},
        {"launcher password, a read-only folder without a key", launcher, 0500, 0600, 1,
         QStringLiteral("nothing stored: the key that protects the password, "),
         QStringLiteral("/secret.key, cannot be made") + denied},
        {"direct, a read-only settings file", direct, 0700, 0400, 1,
         QStringLiteral("the settings were not written: cannot write "), fileDenied},
        {"show, a read-only folder", {"show"}, 0500, 0600, 0, {}, {}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.name);
        const QString folder = m_dir.filePath(QString::number(i)) + QStringLiteral("/keltrov");
        ASSERT_EQ(run({"direct", "--host", "h", "--user", "u", "--database", "d", "--no-password"}, {}, folder), 0)
            << m_output.toStdString();
        const QString file = folder + QStringLiteral("/") + connectionFileName();
        setMode(file, c.fileMode);
        setMode(folder, c.folderMode);
        m_locked.append(folder);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE(attempt);
            EXPECT_EQ(runAsUser(c.args, "db-Secret9\n", folder), c.status) << m_output.toStdString();
            if (!c.told.isEmpty()) {
                EXPECT_TRUE(m_stderr.contains(c.told + folder + c.toldAfter))
                    << m_stderr.toStdString();
                EXPECT_FALSE(m_stdout.contains(QStringLiteral("host:"))) << m_stdout.toStdString();
            } else {
                EXPECT_TRUE(m_stdout.contains(QStringLiteral("host:      h\n"))) << m_output.toStdString();
            }
            EXPECT_FALSE(m_stdout.contains(QStringLiteral("written to"))) << m_stdout.toStdString();
            EXPECT_FALSE(m_stdout.contains(QStringLiteral("password set"))) << m_stdout.toStdString();
            EXPECT_EQ(modeOf(folder), c.folderMode);
        }
        setMode(folder, 0700);
        EXPECT_EQ(modeOf(file), c.fileMode);
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/secret.key")));
    }
}
