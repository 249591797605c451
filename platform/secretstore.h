#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Secrets a program must remember for its user (a remembered login password,
// a database password) are kept only in this protected form: AES-256-GCM
// under a random key of the user's own, created on first use in a file only
// the user can read, in the settings root folder. Another user, or a copy of
// the settings without the key file, cannot turn them back.
namespace platform::secrets {

// Printable text: base64 of nonce, ciphertext and tag.
QString protect(const QByteArray &plain);

// The plain bytes, or nothing when the text was altered, was made under
// another key, or is not a protected value at all.
std::optional<QByteArray> unprotect(const QString &stored);

// The key file in the current settings root folder.
QString keyFilePath();

} // namespace platform::secrets
