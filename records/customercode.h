#pragma once

#include <QString>

// The customer's management code, card number forms and member test: the
// rules every window that shows or stores a customer shares.

// The code of a new customer: today's date "yyyymmdd", the last four
// characters of the user's branch code and of the user's store code (each
// trimmed and padded on the left with "0" to four), then the next four-digit
// serial behind those sixteen characters in t_customer.mcode. "" (after the
// layer's box) when the day's serials of that pair are used up. Raises
// DbError when the largest code cannot be read. Writes nothing.
QString NewCustCode();

// The sixteen characters NewCustCode draws its serial behind.
QString CustCodePrefix();

// Characters t_customer.cardid holds: the card number as stored.
inline constexpr int kCardIdMaxChars = 20;

// The card number as stored: the typed text with every "-" removed.
QString CardIdStored(const QString &sTyped);
// The card number as shown: digits only are laid out "0000-0000-0000-0000"
// (zeros in front up to 16 digits; further digits widen the first group);
// anything else, the empty text included, is shown unchanged.
QString CardIdShown(const QString &sStored);

// A customer is a member when hid holds anything but blanks.
bool IsMember(const QString &sHid);
