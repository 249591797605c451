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

// Printable text: base64 of nonce, ciphertext and tag. Nothing when the
// user's key cannot be used: the key file exists but cannot be read or is
// not 32 bytes long, or it cannot be created. A caller then stores nothing
// and tells the user (unusableKeyText(), keyProblem()).
std::optional<QString> protect(const QByteArray &plain);

// The plain bytes, or nothing when the text was altered, was made under
// another key, or is not a protected value at all.
std::optional<QByteArray> unprotect(const QString &stored);

// The key file in the current settings root folder.
QString keyFilePath();

// Why the user's key cannot be used now (None when it can; like protect(),
// the look makes the key when there is none and one can be made).
struct KeyProblem {
    enum Kind {
        None,
        CannotRead, // the key file is there but cannot be read: it stays, as values kept under it need it
        NotAKey,    // the key file is not 32 bytes long: nothing kept under it can be read
        CannotMake, // there is no key file and none can be made (its folder)
    } kind = None;
    // The key file, and the system's reason (NotAKey: the file's size in bytes).
    QString path;
    QString reason;
};
KeyProblem keyProblem();

// What the programs' boxes say when protect() gives nothing: the key file,
// why, and what the user can do about it (removing the file only when it
// holds no key).
QString unusableKeyText();

} // namespace platform::secrets
