#pragma once

#include <QByteArray>
#include <QString>

// The one CP949 codec of the suite. Database, printer, gateway and text files
// all speak CP949, and lengths of such text are counted in its bytes.
namespace platform::cp949 {

// Characters CP949 cannot hold become '?', as the Windows converter did.
QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);
QString decode(const char *bytes, qsizetype length);

// Bytes the text takes in CP949.
qsizetype byteLength(const QString &text);
// Bytes encode writes for this one code unit on its own: 1 or 2. A
// surrogate (half of a pair) on its own is one '?'; a whole pair is also one
// '?', so callers walking the text take a pair as one character of width 1.
int charWidth(QChar c);

// The bytes CP949 gives the character at text[i], 0 when it lacks it (encode
// writes '?' for it then). *units is the code units the character spans: 2
// for a surrogate pair, whose character CP949 never holds.
int heldWidthAt(const QString &text, qsizetype i, qsizetype *units);
// Index of the first character CP949 lacks, -1 when it holds them all: what
// encode would carry only as '?'.
qsizetype firstUnheld(const QString &text);

} // namespace platform::cp949
