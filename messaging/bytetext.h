#pragma once

#include <QString>

// Text measured and cut in bytes of CP949, the form in which messages and
// input files cross the gateway.
namespace messaging {

// The digits 0 to 9 of the text, in their order.
QString NumberOnly(const QString &text);

// Bytes the text takes in CP949: a Hangul syllable 2, an ASCII character 1.
// A character CP949 lacks counts nothing: the send refuses such a text, so
// none of it goes as '?'.
int LenByte(const QString &text);

// The longest head of the text whose CP949 form fits in n bytes, counted as
// LenByte counts. A double-byte character the limit would cut in half is
// dropped, never split.
QString LeftByte(const QString &text, int n);

} // namespace messaging
