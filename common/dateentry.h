#pragma once

#include <QDate>
#include <QString>

// Short typed dates and times turned into the stored forms. Both read today
// from platform::clock and, on a text they cannot read, show a box that
// lists what they accept and leave the text as typed.

// 1-2 characters: a day of this month (of last month for day 25 or later
// while today is the 5th or earlier); 3-4: MMDD of this year; 6: YYMMDD of
// the 2000s; 8: YYYYMMDD; any other length: a date written out
// (year-month-day with "-", "/" or "."). On success sDate becomes "YYYY-MM-DD".
bool MyFormatDate(QString &sDate);
// 1-2 characters: hours; 3: H then MM; 4: HHMM; 5: HH:MM or HH, any
// separator, MM. On success sTime becomes "HH:MM". An empty text or one of
// more than five characters gives False without a message. The second
// argument is accepted for the callers that pass one; it is not used.
bool MyFormatTime(QString &sTime, const QString &sUnused = QString());

// The Korean name of the date's weekday ("월요일"), or its short form ("월").
QString GetWeekdayName(const QDate &dDate, bool bAbbreviate = false);
