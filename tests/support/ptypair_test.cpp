#include "support/ptypair.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

// The pair's links in a folder named as a clone's may be ("새 폴더 (2)", a
// quote, a comma, a bracket: socat's own signs in an address), and the
// ends carry bytes.
TEST(PtyPairTest, LinksInAFolderWithQuotesCommasAndBracketsCarryBytes)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString parent = root.filePath(QStringLiteral("새 폴더 (2) [1] {b}, 'q' \"d\" & $x !y :z"));
    ASSERT_TRUE(QDir().mkpath(parent));
    PtyPair pair(parent);
    ASSERT_TRUE(pair.isReady()) << pair.error().toStdString();
    EXPECT_TRUE(pair.first().startsWith(parent));

    const int a = ::open(QFile::encodeName(pair.first()).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    const int b = ::open(QFile::encodeName(pair.second()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_EQ(::write(a, "ping", 4), 4);
    QByteArray got;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            char buf[16];
            const ssize_t n = ::read(b, buf, sizeof buf);
            if (n > 0)
                got.append(buf, n);
            return got.size() >= 4;
        },
        20000));
    EXPECT_EQ(got, QByteArray("ping"));
    ::close(a);
    ::close(b);
}
