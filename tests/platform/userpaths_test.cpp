#include "platform/userpaths.h"

#include "support/filemode.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

// The data folder and the logs in it hold card and phone numbers: the
// owner's only, whatever the umask, and tightened when found open.
namespace {

struct Umask {
    const char *name;
    mode_t mask;
};

const Umask kUmasks[] = {
    {"usual 022", 022},
    {"none", 0},
    {"strict 077", 077},
    {"owner's write taken off", 0277},
    {"everything taken off", 0777},
};

class UserPathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        m_previous = platform::paths::userDataFolder();
    }
    void TearDown() override { platform::paths::setUserDataFolder(m_previous); }

    QString path(const QString &name) const { return scratch.filePath(name); }

    QTemporaryDir scratch;

private:
    QString m_previous;
};

TEST_F(UserPathsTest, TheDataFolderIsMadeForItsOwnerOnly)
{
    for (const Umask &u : kUmasks) {
        SCOPED_TRACE(u.name);
        // Its parents are the user's own business; the folder itself is ours.
        const QString parent = path(QString::fromLatin1(u.name) + QStringLiteral("/keltrov"));
        ASSERT_TRUE(QDir().mkpath(parent));
        const QString folder = parent + QStringLiteral("/Vadidezu");
        platform::paths::setUserDataFolder(folder);
        QString made;
        {
            ScopedUmask mask(u.mask);
            made = platform::paths::userDataFolder();
        }
        EXPECT_EQ(made, folder);
        EXPECT_EQ(modeOf(folder), 0700u);
    }
}

// The folders the programs make to write in are made as `mkdir -p` makes
// its parents: what the umask leaves, and always their owner's write and
// search, so the owner can go on below them (root would go on regardless:
// the modes tell). A private one is its owner's only itself.
TEST_F(UserPathsTest, FoldersOnTheWayKeepTheirOwnersWriteAndSearch)
{
    for (const Umask &u : kUmasks) {
        SCOPED_TRACE(u.name);
        const mode_t onTheWay = (0777 & ~u.mask) | 0300;
        const QString top = path(QString::fromLatin1(u.name));
        const QString shared = top + QStringLiteral("/문서 [1]/ExpExcel");
        const QString closed = top + QStringLiteral("/keltrov/Vadidezu");
        {
            ScopedUmask mask(u.mask);
            ASSERT_TRUE(platform::paths::makeFolders(shared)) << std::strerror(errno);
            ASSERT_TRUE(platform::paths::makePrivateFolder(closed)) << std::strerror(errno);
            // Found, each is left as it is.
            EXPECT_TRUE(platform::paths::makeFolders(shared));
            EXPECT_TRUE(platform::paths::makePrivateFolder(closed));
            QFile file(closed + QStringLiteral("/a.log"));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
        }
        const QStringList onTheWayMade{top, top + QStringLiteral("/문서 [1]"), shared, top + QStringLiteral("/keltrov")};
        for (const QString &folder : onTheWayMade) {
            SCOPED_TRACE(folder.toStdString());
            EXPECT_EQ(modeOf(folder), onTheWay);
            // Readable again, so the test's folder can be removed (0300 is not).
            setMode(folder, 0700);
        }
        EXPECT_EQ(modeOf(closed), 0700u);
    }
}

// A file on the way, or in the folder's place, is told as no folder.
TEST_F(UserPathsTest, AFileOnTheWayIsNoFolder)
{
    QFile file(path(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const QString &folder : {file.fileName(), file.fileName() + QStringLiteral("/a/b")}) {
        SCOPED_TRACE(folder.toStdString());
        errno = 0;
        EXPECT_FALSE(platform::paths::makeFolders(folder));
        EXPECT_EQ(errno, ENOTDIR);
        errno = 0;
        EXPECT_FALSE(platform::paths::makePrivateFolder(folder));
        EXPECT_TRUE(errno == ENOTDIR || errno == EEXIST) << std::strerror(errno);
    }
}

TEST_F(UserPathsTest, AnOpenDataFolderOfOursIsTightened)
{
    for (const mode_t mode : {0755u, 0777u, 0750u, 0701u, 0500u}) {
        SCOPED_TRACE(mode);
        const QString folder = path(QStringLiteral("old%1").arg(mode, 0, 8));
        ASSERT_TRUE(QDir().mkdir(folder));
        setMode(folder, mode);
        platform::paths::setUserDataFolder(folder);
        platform::paths::userDataFolder();
        EXPECT_EQ(modeOf(folder), 0700u);
    }
}

TEST_F(UserPathsTest, PrivateFilesAreMadeForTheirOwnerOnly)
{
    for (const Umask &u : kUmasks) {
        SCOPED_TRACE(u.name);
        QFile file(path(QString::fromLatin1(u.name) + QStringLiteral(".log")));
        {
            ScopedUmask mask(u.mask);
            ASSERT_TRUE(platform::paths::openPrivateForAppend(file)) << file.errorString().toStdString();
        }
        EXPECT_EQ(file.write("line\n"), 5);
        file.close();
        EXPECT_EQ(modeOf(file.fileName()), 0600u);
    }
}

TEST_F(UserPathsTest, AnOpenFileOfOursIsTightenedAndKeepsWhatItHolds)
{
    for (const mode_t mode : {0644u, 0666u, 0640u, 0400u}) {
        SCOPED_TRACE(mode);
        QFile file(path(QStringLiteral("old%1.log").arg(mode, 0, 8)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("first\n");
        file.close();
        setMode(file.fileName(), mode);
        ASSERT_TRUE(platform::paths::openPrivateForAppend(file)) << file.errorString().toStdString();
        file.write("second\n");
        file.close();
        EXPECT_EQ(modeOf(file.fileName()), 0600u);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("first\nsecond\n"));
        file.close();
    }
}

} // namespace
