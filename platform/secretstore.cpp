#include "platform/secretstore.h"

#include "platform/settingsstore.h"

#include <QDir>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace platform::secrets {
namespace {

constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

QByteArray readKey(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray key = f.readAll();
    return key.size() == kKeyBytes ? key : QByteArray();
}

// Created with O_EXCL so two programs starting together agree on one key.
QByteArray createKey(const QString &path)
{
    QByteArray key(kKeyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), kKeyBytes) != 1)
        return {};
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return readKey(path);
    const bool written = ::write(fd, key.constData(), kKeyBytes) == kKeyBytes;
    ::close(fd);
    if (!written) {
        QFile::remove(path);
        return {};
    }
    return key;
}

QByteArray userKey()
{
    const QString path = keyFilePath();
    QByteArray key = readKey(path);
    if (key.isEmpty() && !QFile::exists(path))
        key = createKey(path);
    return key;
}

} // namespace

QString keyFilePath()
{
    const QString root = settings::rootFolder();
    QDir().mkpath(root);
    ::chmod(QFile::encodeName(root).constData(), S_IRWXU);
    return root + QStringLiteral("/secret.key");
}

QString unusableKeyText()
{
    return QStringLiteral("암호를 보호하는 키 파일을 사용할 수 없어 암호를 저장하지 않았습니다.\r\n%1\r\n\r\n"
                          "파일을 읽을 수 없거나 손상되었습니다. 이 파일을 지우면 새 키가 만들어지며, "
                          "그 전에 저장한 암호는 다시 입력해야 합니다.")
        .arg(QDir::toNativeSeparators(keyFilePath()));
}

std::optional<QString> protect(const QByteArray &plain)
{
    const QByteArray key = userKey();
    if (key.isEmpty())
        return std::nullopt;
    QByteArray nonce(kNonceBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), kNonceBytes) != 1)
        return std::nullopt;

    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray cipher(plain.size() + kTagBytes, '\0');
    int len = 0, total = 0;
    auto *out = reinterpret_cast<unsigned char *>(cipher.data());
    if (!ctx
        || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                              reinterpret_cast<const unsigned char *>(key.constData()),
                              reinterpret_cast<const unsigned char *>(nonce.constData())) != 1
        || EVP_EncryptUpdate(ctx.get(), out, &len, reinterpret_cast<const unsigned char *>(plain.constData()),
                             static_cast<int>(plain.size())) != 1)
        return std::nullopt;
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), out + total, &len) != 1)
        return std::nullopt;
    total += len;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, out + total) != 1)
        return std::nullopt;
    cipher.truncate(total + kTagBytes);
    return QString::fromLatin1((nonce + cipher).toBase64());
}

std::optional<QByteArray> unprotect(const QString &stored)
{
    const auto decoded = QByteArray::fromBase64Encoding(stored.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    const QByteArray key = readKey(keyFilePath());
    if (key.isEmpty())
        return std::nullopt;
    const QByteArray &data = decoded.decoded;
    const QByteArray nonce = data.left(kNonceBytes);
    const QByteArray cipher = data.mid(kNonceBytes, data.size() - kNonceBytes - kTagBytes);
    QByteArray tag = data.right(kTagBytes);

    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray plain(cipher.size() + 1, '\0');
    int len = 0, total = 0;
    auto *out = reinterpret_cast<unsigned char *>(plain.data());
    if (!ctx
        || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                              reinterpret_cast<const unsigned char *>(key.constData()),
                              reinterpret_cast<const unsigned char *>(nonce.constData())) != 1
        || EVP_DecryptUpdate(ctx.get(), out, &len, reinterpret_cast<const unsigned char *>(cipher.constData()),
                             static_cast<int>(cipher.size())) != 1)
        return std::nullopt;
    total = len;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), out + total, &len) != 1)
        return std::nullopt;
    total += len;
    plain.truncate(total);
    return plain;
}

} // namespace platform::secrets
