#include "support/socketfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

// A socket's path in the folder fits (100 bytes, as the server scripts
// count), and what goes in it stays with the tests' temporary files, which
// the test script clears, however long their path: only a link, gone with
// the folder, may be elsewhere.
TEST(SocketFolderTest, HoldsASocketPathAndKeepsItsFilesWithTheTestsFiles)
{
    const struct {
        const char *name;
        qsizetype tail;
    } cases[] = {
        {"a short tail", 10},
        // The tests' folder alone takes more than the 40 bytes it leaves.
        {"a tail that leaves room for a short link only", 60},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString path, real;
        {
            const SocketFolder folder(c.tail);
            ASSERT_TRUE(folder.isValid());
            path = folder.path();
            EXPECT_LE(path.toUtf8().size() + c.tail, 100) << path.toStdString();
            real = QFileInfo(path).canonicalFilePath();
            EXPECT_TRUE(real.startsWith(QDir(QDir::tempPath()).canonicalPath() + u'/')) << real.toStdString();
            QFile inside(path + QStringLiteral("/a.sock"));
            ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
            EXPECT_TRUE(QFile::exists(real + QStringLiteral("/a.sock")));
        }
        EXPECT_FALSE(QFileInfo(path).isSymLink() || QFileInfo::exists(path)) << path.toStdString();
        EXPECT_FALSE(QFileInfo::exists(real)) << real.toStdString();
    }
}
