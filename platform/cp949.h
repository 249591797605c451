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

} // namespace platform::cp949
