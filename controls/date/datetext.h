#pragma once

#include <QDate>
#include <QString>

// The written-out date rule the date fields share: a four-digit year, then
// month and day of one or two digits, joined by one separator used twice
// ("-", "/" or "."): "2004-01-05", "2004/1/5", "2004.1.5". No other form.
namespace datetext {

// The date the text writes out; an invalid QDate when it writes none or an
// impossible one (2003-02-29, a month 13).
QDate readWrittenDate(const QString &text);

// The stored form, "yyyy-mm-dd".
QString storedForm(const QDate &date);

} // namespace datetext
