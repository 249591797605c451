/*
 * Makes and checks PBKDF2-HMAC-SHA256 password digests through OpenSSL. makeDigest draws a 16-byte
 * salt and derives a 32-byte hash. verify parses a stored value strictly, re-derives with that
 * value's own salt and count, and compares in constant time; values without the scheme prefix are
 * compared as plain bytes. isEmptyPassword reuses that path to spot a digest of the empty
 * password.
 */
#include "passworddigest.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace platform::password {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// A stored value comes from our own table, but an absurd count would still
// hang the login window; nothing we write comes near this.
constexpr int kMaxIterations = 10000000;

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool decodeStrict(const QString &text, QByteArray *out)
{
    const auto result = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // An empty part decodes without error to nothing, so it is refused explicitly.
    if (!result || text.isEmpty())
        return false;
    // Refuse texts that only decode by leniency (missing padding and the like).
    if (QString::fromLatin1(result.decoded.toBase64()) != text)
        return false;
    *out = result.decoded;
    return true;
}

bool parse(const QString &stored, Parsed *p)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The round trip through QString::number refuses forms toInt accepts but makeDigest never
    // writes, such as "+5" or "0120000".
    if (!ok || iterations < 1 || iterations > kMaxIterations
        || parts[1] != QString::number(iterations))
        return false;
    if (!decodeStrict(parts[2], &p->salt) || p->salt.isEmpty())
        return false;
    // The salt may be any non-empty length, since derive takes its size as given, but the hash
    // must be exactly the 32 bytes derive produces.
    if (!decodeStrict(parts[3], &p->hash) || p->hash.size() != kHashBytes)
        return false;
    p->iterations = iterations;
    return true;
}

QByteArray derive(const QString &plain, const QByteArray &salt, int iterations)
{
    const QByteArray pw = plain.toUtf8();
    QByteArray out(kHashBytes, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(pw.constData(), static_cast<int>(pw.size()),
                                     reinterpret_cast<const unsigned char *>(salt.constData()),
                                     static_cast<int>(salt.size()), iterations, EVP_sha256(),
                                     kHashBytes, reinterpret_cast<unsigned char *>(out.data()));
    return ok == 1 ? out : QByteArray();
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // Sizes are compared first because CRYPTO_memcmp needs equal lengths; only the content
    // comparison runs in constant time.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

} // namespace

QString makeDigest(const QString &plain)
{
    // The system generator reads the kernel's CSPRNG and cannot fail.
    quint32 words[kSaltBytes / 4];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray salt(reinterpret_cast<const char *>(words), kSaltBytes);
    const QByteArray hash = derive(plain, salt, kIterations);
    // An empty loginpwd means "no password", so never hand back a partial value.
    if (hash.isEmpty())
        qFatal("password digest: PBKDF2 failed");
    return kScheme + QLatin1Char('$') + QString::number(kIterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool isDigest(const QString &stored)
{
    Parsed p;
    return parse(stored, &p);
}

bool verify(const QString &plain, const QString &stored)
{
    // The prefix alone picks the branch: a value that starts like a digest but fails to parse is
    // rejected, not compared as plain text.
    if (stored.startsWith(kScheme + QLatin1Char('$'))) {
        Parsed p;
        if (!parse(stored, &p))
            return false;
        const QByteArray hash = derive(plain, p.salt, p.iterations);
        return !hash.isEmpty() && sameBytes(hash, p.hash);
    }
    return sameBytes(plain.toUtf8(), stored.toUtf8());
}

bool isEmptyPassword(const QString &stored)
{
    // A digest of the empty password counts as no password; a plain value counts only when it is
    // empty.
    return stored.isEmpty() || (isDigest(stored) && verify(QString(), stored));
}

} // namespace platform::password
