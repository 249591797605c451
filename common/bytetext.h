#pragma once

#include <QString>

// Text measured, cut and padded in bytes of CP949, the form in which it goes
// to the receipt printer and the database. A double-byte character is never
// split: a cut that would halve one leaves it out. Byte positions count from 1.
// Counts below 0 are taken as 0 and start positions below 1 as 1.

// Bytes of the text's CP949 form.
int LenH(const QString &s);
// The first n bytes. A double-byte character cut at the end is left out and,
// unless bNoPad is set, a blank takes its place so the result is n bytes wide.
QString LeftH(const QString &s, int n, bool bNoPad = false);
// The last n bytes; when they would begin inside a double-byte character,
// the last n - 1 bytes. No blank is added.
QString RightH(const QString &s, int n);
// n bytes from byte iStart (n = 0: to the end). A start on the second byte of
// a double-byte character takes the whole character; a character cut at the
// end is left out. Empty when iStart lies beyond the text.
QString MidH(const QString &s, int iStart, int n = 0);
// Exactly iWidth bytes: a wider text is cut with LeftH (padded), a narrower
// one gets the first character of sFill repeated in front of it. On a
// failure (no fill where one is needed, a negative width, a text wider than
// 32767 bytes) shows the trapped-error box and returns "".
QString LPad(const QString &s, int iWidth, const QString &sFill);
// As LPad, with the fill after the text.
QString rpad(const QString &s, int iWidth, const QString &sFill);
// True when sFind is not empty and occurs in s, case and all.
bool ContainsStr(const QString &s, const QString &sFind);
