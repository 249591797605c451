/*
 * Encrypts small secrets with AES-256-GCM under a per-user 32-byte key kept in secret.key below
 * the settings store's private folder. protect gets the key through userKey, which reads the file
 * or creates it on first use, and returns base64 of nonce, ciphertext and tag. unprotect only
 * reads the key, never makes one, and checks the tag before returning plaintext. keyProblem and
 * unusableKeyText run the same lookup to report why no key can be had.
 */
#include "platform/secretstore.h"

#include "platform/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace platform::secrets {
namespace {

constexpr int kKeyBytes = 32;
// A stored value is nonce + ciphertext + tag, so it holds at least 12 + 16 = 28 bytes.
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Absent is kept apart from Failed so that only a missing file leads to making a key; an
// unreadable or wrong-sized file is never replaced.
enum class KeyRead { Read, Absent, Failed };

// The key in the file at path; on failure, why.
KeyRead readKey(const QString &path, QByteArray *key, KeyProblem *problem)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // (ENOTDIR: a file where a folder of its path goes, so no key either.)
        if (errno == ENOENT || errno == ENOTDIR)
            return KeyRead::Absent;
        *problem = {KeyProblem::CannotRead, path, qt_error_string(errno)};
        return KeyRead::Failed;
    }
    // One byte more than a key, to tell a longer file.
    QByteArray bytes(kKeyBytes + 1, '\0');
    qsizetype got = 0;
    // Loops because read may return fewer bytes than asked; EINTR retries, and zero means end of
    // file.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *problem = {KeyProblem::CannotRead, path, qt_error_string(errno)};
            ::close(fd);
            return KeyRead::Failed;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    // Exactly 32 bytes is a key. A 31-byte file stops at got 31 and a 40-byte file fills all 33
    // slots; both give NotAKey.
    if (got != kKeyBytes) {
        // The reason holds the file's size from the file system, not the bytes read, since reading
        // stops at 33.
        const qint64 size = QFileInfo(path).size();
        *problem = {KeyProblem::NotAKey, path, QString::number(size)};
        return KeyRead::Failed;
    }
    *key = bytes.left(kKeyBytes);
    return KeyRead::Read;
}

// Created with O_EXCL so two programs starting together agree on one key.
QByteArray createKey(const QString &path, KeyProblem *problem)
{
    QByteArray key(kKeyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), kKeyBytes) != 1) {
        *problem = {KeyProblem::CannotMake, path, QStringLiteral("no random bytes")};
        return {};
    }
    const QByteArray native = QFile::encodeName(path);
    // Mode 0600 keeps the key to its user, and O_NOFOLLOW refuses a symbolic link at the key path.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == ENOENT) {
            // Its folder is not there: what stopped its making is the reason.
            const QString folder = QFileInfo(path).absolutePath();
            // mkdir tries only the last folder of the path, with mode 0700; its errno becomes the
            // reason when it fails.
            const int made = ::mkdir(QFile::encodeName(folder).constData(), S_IRWXU);
            *problem = {KeyProblem::CannotMake, path,
                        QStringLiteral("the folder ") + folder + QStringLiteral(" cannot be made")
                            + (made == 0 ? QString() : QStringLiteral(": ") + qt_error_string(errno))};
            return {};
        }
        if (errno != EEXIST) {
            *problem = {KeyProblem::CannotMake, path, qt_error_string(errno)};
            return {};
        }
        // On EEXIST the file that won is read back, and its key or its problem is what the caller
        // gets.
        QByteArray theirs;
        return readKey(path, &theirs, problem) == KeyRead::Read ? theirs : QByteArray();
    }
    const bool written = ::write(fd, key.constData(), kKeyBytes) == kKeyBytes;
    // errno is saved before close, which may change it.
    const int writeError = errno;
    ::close(fd);
    if (!written) {
        // A partly written file is removed so that a later call does not find a wrong-sized key
        // and stop at NotAKey.
        QFile::remove(path);
        *problem = {KeyProblem::CannotMake, path, qt_error_string(writeError)};
        return {};
    }
    return key;
}

// The user's key, made on first use; empty with the reason when none can be had.
QByteArray userKey(KeyProblem *problem)
{
    const QString path = keyFilePath();
    QByteArray key;
    switch (readKey(path, &key, problem)) {
    case KeyRead::Read: return key;
    case KeyRead::Failed: return {};
    case KeyRead::Absent: return createKey(path, problem);
    }
    // Not reached for the three enumerators; it gives the function a return on every path.
    return {};
}

} // namespace

QString keyFilePath()
{
    return settings::privateRootFolder() + QStringLiteral("/secret.key");
}

KeyProblem keyProblem()
{
    // userKey fills the problem only on failure, so on success it comes back as
    // default-constructed; this call may create the key file.
    KeyProblem problem;
    userKey(&problem);
    return problem;
}

QString unusableKeyText()
{
    const KeyProblem problem = keyProblem();
    QString why;
    switch (problem.kind) {
    case KeyProblem::CannotRead:
        // Values kept under the key need it: never advise removing it.
        why = QStringLiteral("파일을 읽을 수 없습니다(") + problem.reason
              + QStringLiteral("). 그 전에 저장한 암호를 읽으려면 이 파일이 있어야 하므로, 지우지 말고 "
                               "이 사용자가 읽을 수 있게 하십시오.");
        break;
    case KeyProblem::NotAKey:
        why = QStringLiteral("파일이 손상되었습니다(크기 ") + problem.reason
              + QStringLiteral("바이트, 키는 32바이트). 이 파일을 지우면 새 키가 만들어지며, "
                               "그 전에 저장한 암호는 다시 입력해야 합니다.");
        break;
    case KeyProblem::CannotMake:
        why = QStringLiteral("파일을 만들 수 없습니다(") + problem.reason
              + QStringLiteral("). 설정 폴더에 이 사용자가 쓸 수 있는지 확인하십시오.");
        break;
    case KeyProblem::None:
        break;
    }
    return QStringLiteral("암호를 보호하는 키 파일을 사용할 수 없어 암호를 저장하지 않았습니다.\r\n")
           + QDir::toNativeSeparators(keyFilePath()) + QStringLiteral("\r\n\r\n") + why;
}

std::optional<QString> protect(const QByteArray &plain)
{
    KeyProblem problem;
    const QByteArray key = userKey(&problem);
    if (key.isEmpty())
        return std::nullopt;
    QByteArray nonce(kNonceBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), kNonceBytes) != 1)
        return std::nullopt;

    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    // GCM adds no padding. Example: 10 plain bytes need 10 + 16 = 26 bytes here, and the stored
    // value is 12 + 26 = 38 bytes before base64.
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
    // total is the ciphertext length; truncating to total plus 16 keeps the tag written after it.
    cipher.truncate(total + kTagBytes);
    // The nonce goes first so that unprotect can split it off by its fixed length.
    return QString::fromLatin1((nonce + cipher).toBase64());
}

std::optional<QByteArray> unprotect(const QString &stored)
{
    const auto decoded = QByteArray::fromBase64Encoding(stored.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    QByteArray key;
    KeyProblem problem;
    // readKey, not userKey: with no key nothing stored can be read, so none is made here.
    if (readKey(keyFilePath(), &key, &problem) != KeyRead::Read)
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
    // The tag is set before DecryptFinal, which fails when it does not match, so an altered value
    // or a different key gives nullopt.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), out + total, &len) != 1)
        return std::nullopt;
    total += len;
    plain.truncate(total);
    return plain;
}

} // namespace platform::secrets
