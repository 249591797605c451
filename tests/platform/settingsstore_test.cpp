#include "platform/settingsstore.h"

#include "support/filemode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform;

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { settings::setRootFolder(m_dir.path()); }
    QTemporaryDir m_dir;
};

TEST_F(SettingsStoreTest, RoundTripsKoreanNamesAndValues)
{
    settings::set(QStringLiteral("Keltrov 접속관리자"), QStringLiteral("서버정보"), QStringLiteral("DB명"),
                  QStringLiteral("매장DB"));
    EXPECT_EQ(settings::get(QStringLiteral("Keltrov 접속관리자"), QStringLiteral("서버정보"), QStringLiteral("DB명")),
              QStringLiteral("매장DB"));
    EXPECT_EQ(settings::get(QStringLiteral("Keltrov 접속관리자"), QStringLiteral("서버정보"), QStringLiteral("IP"),
                            QStringLiteral("none")),
              QStringLiteral("none"));
}

TEST_F(SettingsStoreTest, SectionsAndKeysWithSlashesStayApart)
{
    settings::set(QStringLiteral("app"), QStringLiteral("a/b"), QStringLiteral("k\\1"), QStringLiteral("x"));
    settings::set(QStringLiteral("app"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("y"));
    EXPECT_EQ(settings::get(QStringLiteral("app"), QStringLiteral("a/b"), QStringLiteral("k\\1")), QStringLiteral("x"));
    EXPECT_EQ(settings::keys(QStringLiteral("app"), QStringLiteral("a/b")), QStringList{QStringLiteral("k\\1")});
}

TEST_F(SettingsStoreTest, RemoveKeyAndSection)
{
    settings::set(QStringLiteral("app"), QStringLiteral("S"), QStringLiteral("k1"), QStringLiteral("1"));
    settings::set(QStringLiteral("app"), QStringLiteral("S"), QStringLiteral("k2"), QStringLiteral("2"));
    settings::remove(QStringLiteral("app"), QStringLiteral("S"), QStringLiteral("k1"));
    EXPECT_FALSE(settings::contains(QStringLiteral("app"), QStringLiteral("S"), QStringLiteral("k1")));
    EXPECT_TRUE(settings::contains(QStringLiteral("app"), QStringLiteral("S"), QStringLiteral("k2")));
    settings::remove(QStringLiteral("app"), QStringLiteral("S"));
    EXPECT_TRUE(settings::keys(QStringLiteral("app"), QStringLiteral("S")).isEmpty());
}

TEST_F(SettingsStoreTest, FilesAreReadableByTheUserOnly)
{
    settings::set(QStringLiteral("FennaroVadidezu"), QStringLiteral("Config"), QStringLiteral("id"), QStringLiteral("a"));
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(settings::filePath(QStringLiteral("FennaroVadidezu"))).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The folder and files the store makes are its owner's only, whatever the
// umask. Found, they are closed to other users, while the rights their
// owner gave itself stay: one the owner closed to itself is not opened up
// again (what it stops is told, as the tool's tests show).
TEST_F(SettingsStoreTest, MadeForTheOwnerFoundClosedToOthersTheOwnersOwnRightsKept)
{
    const QString app = QStringLiteral("FennaroVadidezu");
    const struct {
        const char *name;
        mode_t umask;
        int folderFound; // -1: none yet
        int fileFound;   // -1: none yet
        bool written;    // else only read: root would pass what stops its owner
        mode_t folder;
        mode_t file;
    } cases[] = {
        {"made, usual umask", 022, -1, -1, true, 0700, 0600},
        {"made, the umask takes the owner's write", 0277, -1, -1, true, 0700, 0600},
        {"found open to others", 022, 0755, 0644, true, 0700, 0600},
        {"found open to the group", 022, 0750, 0660, true, 0700, 0600},
        {"found read-only to its owner", 022, 0500, 0400, false, 0500, 0400},
        {"found closed to its owner", 022, 0, 0, false, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = m_dir.filePath(QString::fromLatin1(c.name)) + QStringLiteral("/keltrov");
        settings::setRootFolder(root);
        const QString file = root + QStringLiteral("/FennaroVadidezu.ini");
        if (c.folderFound >= 0) {
            ASSERT_TRUE(QDir().mkpath(root));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[Config]\nid=a\n");
            f.close();
            setMode(file, mode_t(c.fileFound));
            setMode(root, mode_t(c.folderFound));
        }
        {
            ScopedUmask mask(c.umask);
            settings::get(app, QStringLiteral("Config"), QStringLiteral("id"));
            if (c.written) {
                settings::set(app, QStringLiteral("Config"), QStringLiteral("id"), QStringLiteral("b"));
                EXPECT_EQ(settings::takeWriteFailure(app), QString());
                EXPECT_EQ(settings::get(app, QStringLiteral("Config"), QStringLiteral("id")), QStringLiteral("b"));
            }
        }
        EXPECT_EQ(modeOf(root), c.folder);
        // A folder made on its way is made as `mkdir -p` makes one: its
        // owner can go on in it whatever the umask (root could regardless).
        if (c.folderFound < 0) {
            EXPECT_EQ(modeOf(QFileInfo(root).path()), (0777 & ~c.umask) | 0300);
        }
        // Opened by its owner to look inside.
        setMode(root, 0700);
        EXPECT_EQ(modeOf(file), c.file);
    }
}
