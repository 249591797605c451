#pragma once

#include <QString>

// What a user types for a telephone or registration number, laid out or
// checked before a window accepts it. None of these shows a message.

// The number laid out with dashes: area code ("02", or the first three digits
// of a number of more than eight digits that begins with 0), middle part,
// last four digits. sLocal receives the part after the area code (the whole
// result when there is none); it is left alone when the text comes back
// unchanged (five characters or fewer, fewer than five digits, or "02" with
// no middle part).
QString FormatTelNo(const QString &sTelNo, QString &sLocal);
QString FormatTelNo(const QString &sTelNo);

// Resident registration number: 13 digits (dashes and surrounding blanks
// ignored) with a valid check digit.
bool IDNo_Check(const QString &sIDNo);
// Business registration number: 10 digits (dashes and surrounding blanks
// ignored) with a valid check digit.
bool BizNo_Check(const QString &sBizNo);
