#pragma once

#include <QString>
#include <QVariant>

// Defaults for empty entries, and the date and time texts of the whole
// system. The times read platform::clock.

// vDefault when vValue is empty text or the number its text begins with
// (0 when none) is not above 0; otherwise vValue itself, unchanged ("3abc"
// stays "3abc").
QVariant NzNum(const QVariant &vValue, const QVariant &vDefault);
// sDefault when s is empty, else s.
QString IfEmpty(const QString &s, const QString &sDefault);

// The change stamp written into `updatechk`: "yyyymmdd hhmmss", 24-hour clock.
QString GetNowStamp();
// Today plus lDays days as "yyyy-mm-dd" (negative for the past).
QString GetDateStr(long lDays = 0);
// Now as "hh:mm:ss", 24-hour clock.
QString GetTimeStr();

// The number a text begins with, as the runtime's Val reads it: blanks
// skipped, a sign, digits with one point, an exponent; 0 when none.
double LeadingNumber(const QString &s);
