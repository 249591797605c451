#pragma once

#include <QString>

// How account passwords are kept in local_user.loginpwd: a salted one-way
// digest in a self-describing text form,
//   pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>
// made from the password's UTF-8 bytes. Values not in that form are
// passwords stored as they were typed by older installations.
namespace platform::password {

inline constexpr int kIterations = 120000;

// A fresh digest with a random salt; two calls never give the same text.
QString makeDigest(const QString &plain);

// True when the value is a well-formed digest.
bool isDigest(const QString &stored);

// A digest is recomputed and compared in constant time; a value that is not
// a digest is compared as plain text. A malformed digest matches nothing.
bool verify(const QString &plain, const QString &stored);

// The account has no password: the value is empty or digests "".
bool isEmptyPassword(const QString &stored);

} // namespace platform::password
