#pragma once

#include <QString>

#include <optional>

// Text encodings shared with the connection manager, the launcher and the
// SQL log. The plain side of base64 is single-byte (ASCII) text.

// RFC 4648 base64 of the text's bytes. std::nullopt when the text holds a
// character that is not a single byte (anything outside ASCII).
std::optional<QString> Base64Encode(const QString &text);
// The plain text again. std::nullopt when the input holds any character
// outside the alphabet and "=" (blanks and line breaks included) or a "="
// where no padding can stand. A decoded byte of 128 or more becomes the
// character with that code (Latin-1), so nothing is lost silently.
std::optional<QString> Base64Decode(const QString &text);

// Four hex digits per UTF-16 code unit, byte order chosen per unit:
// below U+0010 low byte then "00", up to U+00FF "00" then the byte,
// above that low byte then high byte.
QString StrToHexUni(const QString &text);
// The reverse; "0D0A" reads as CR LF, and a group beginning with "00" is
// an ASCII character only when that character is one the writer can emit
// that way. A trailing partial group and groups with non-hex digits are
// skipped.
QString HexUniToStr(const QString &hex);
