#include "platform/secretstore.h"
#include "platform/settingsstore.h"
#include "support/settingsfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Each case gets its own settings root, so its own key file.
class SecretStoreTest : public ::testing::Test {
protected:
    ScopedSettingsFolder m_dir;
};

TEST_F(SecretStoreTest, RoundTripsAndHidesThePlainText)
{
    const QByteArray cases[] = {QByteArray(), QByteArray("pw"), QByteArray("암호 with blanks"),
                                QByteArray(1000, 'x')};
    for (const QByteArray &plain : cases) {
        const QString stored = platform::secrets::protect(plain).value_or(QString());
        ASSERT_FALSE(stored.isEmpty());
        // The stored bytes never hold the secret. Only a secret long enough
        // to mean something: random bytes hold a short one by chance.
        if (plain.size() >= 8) {
            EXPECT_FALSE(QByteArray::fromBase64(stored.toLatin1()).contains(plain));
        }
        const auto back = platform::secrets::unprotect(stored);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, plain);
    }
    // A fresh nonce each time: the same secret never looks the same twice.
    EXPECT_NE(platform::secrets::protect("same"), platform::secrets::protect("same"));
}

TEST_F(SecretStoreTest, KeyFileIsReadableByTheUserOnly)
{
    platform::secrets::protect("x");
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(platform::secrets::keyFilePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
}

TEST_F(SecretStoreTest, RefusesAlteredOrForeignValues)
{
    const QString stored = platform::secrets::protect("secret-password").value_or(QString());
    QByteArray raw = QByteArray::fromBase64(stored.toLatin1());
    for (int at : {0, 12, static_cast<int>(raw.size()) - 1}) { // nonce, ciphertext, tag
        QByteArray bad = raw;
        bad[at] = static_cast<char>(bad[at] ^ 0x01);
        EXPECT_FALSE(platform::secrets::unprotect(QString::fromLatin1(bad.toBase64())).has_value()) << at;
    }
    EXPECT_FALSE(platform::secrets::unprotect(QStringLiteral("not base64 !!")).has_value());
    EXPECT_FALSE(platform::secrets::unprotect(QStringLiteral("c2hvcnQ=")).has_value());
    EXPECT_FALSE(platform::secrets::unprotect(QString()).has_value());

    // Another user's key (another settings root) cannot open it.
    QTemporaryDir other;
    platform::settings::setRootFolder(other.path());
    EXPECT_FALSE(platform::secrets::unprotect(stored).has_value());
    platform::settings::setRootFolder(m_dir.path());
    EXPECT_EQ(platform::secrets::unprotect(stored).value_or(QByteArray()), QByteArray("secret-password"));
}

// A key file that is there but cannot be used protects nothing, and is
// neither replaced nor worked around: values kept under it stay its own.
// The box names the file and why; it advises removing the file only when
// it holds no key, as a key that cannot be read is still needed.
TEST_F(SecretStoreTest, UnusableKeyProtectsNothing)
{
    using platform::secrets::KeyProblem;
    enum class Spoil { Folder, Content, RootIsAFile };
    const struct {
        const char *name;
        Spoil spoil;
        QByteArray content; // of the key file (Spoil::Content)
        KeyProblem::Kind kind;
        QString reason;
    } cases[] = {
        {"unreadable: a folder where the key goes", Spoil::Folder, {}, KeyProblem::CannotRead,
         QStringLiteral("Is a directory")},
        {"empty", Spoil::Content, QByteArray(), KeyProblem::NotAKey, QStringLiteral("0")},
        {"too short", Spoil::Content, QByteArray(31, 'k'), KeyProblem::NotAKey, QStringLiteral("31")},
        {"too long", Spoil::Content, QByteArray(33, 'k'), KeyProblem::NotAKey, QStringLiteral("33")},
        {"cannot be made: the settings folder is a file", Spoil::RootIsAFile, {}, KeyProblem::CannotMake,
         QStringLiteral("Not a directory")},
    };
    const QString removalAdvice = QStringLiteral("이 파일을 지우면");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedSettingsFolder own;
        if (c.spoil == Spoil::RootIsAFile) {
            QFile f(own.filePath(QStringLiteral("file")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            platform::settings::setRootFolder(f.fileName());
        }
        const QString path = platform::secrets::keyFilePath();
        if (c.spoil == Spoil::Folder) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else if (c.spoil == Spoil::Content) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        EXPECT_FALSE(platform::secrets::protect("pw").has_value());
        EXPECT_FALSE(platform::secrets::unprotect(QString(44, u'A')).has_value());
        if (c.spoil == Spoil::Content) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), c.content) << "left as it was";
        }
        const KeyProblem problem = platform::secrets::keyProblem();
        EXPECT_EQ(problem.kind, c.kind);
        EXPECT_EQ(problem.path, path);
        EXPECT_EQ(problem.reason, c.reason);
        const QString text = platform::secrets::unusableKeyText();
        EXPECT_TRUE(text.startsWith(QStringLiteral("암호를 보호하는 키 파일을 사용할 수 없어 암호를 저장하지 않았습니다.\r\n")
                                    + QDir::toNativeSeparators(path) + QStringLiteral("\r\n\r\n")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
        EXPECT_EQ(text.contains(removalAdvice), c.kind == KeyProblem::NotAKey) << text.toStdString();
    }
}

} // namespace
