#include "platform/settingsstore.h"

#include <QFile>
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
