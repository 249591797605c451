#pragma once

#include <QString>

// Card numbers as a log may show them.

// The card field: only the first six and the last four digits of a number
// of 13 or more, only the last four of 8 to 12, none of a shorter one; the
// others become '*'.
QString MaskCardNumber(const QString &sCardNo);

// The text with every appearance of the card's digits masked as
// MaskCardNumber masks the card, however the digits stand: whole, with
// dashes or blanks between them and at most four bytes of anything else (a
// dot, a slash, "::", a NUL, a line break, a stray byte, a full-width sign)
// between any two, in any grouping, in full-width form (CP949 A3 B0..A3 B9),
// or cut, as a piece of six digits or more (of a shorter card, the whole)
// where it holds a digit the mask hides. A full-width digit becomes a
// full-width '*'.
QString MaskCardNumberIn(const QString &sText, const QString &sCardNo);

// The SQL text with the values of the card number column (cardid) masked:
// in assignments and conditions (cardid = '...', LIKE '...') and in the
// rows of an INSERT that names its columns. Whatever else is shaped as a
// card, 13 to 19 digits in a row, in groups of 3 to 6 joined by single
// dashes or blanks, or laid out as FormatTelNo lays out a phone (the last
// four behind a dash, perhaps an area code and a dash before), is masked
// too, wherever it stands: a card typed into another field.
QString MaskCardNumbersInSql(const QString &sql);
