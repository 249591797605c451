#pragma once

#include <QString>

// Numbers as the lists and receipts show them. The pattern language: "0" a
// digit always shown, "#" a digit shown only when it matters, "#,##" before
// the units digit groups thousands with a comma, "." then one "0" per place.

// "#,###", "#,##0", "#,##0.00", "#", "0", "0.000" and so on.
QString GetDecFormat(int iDecimals, bool bThousands, bool bShowZero);
// The value through GetDecFormat's pattern; a whole value never shows
// decimals, 0 gives "" unless bShowZero. Rounds half away from zero on the
// value's 15 significant digits, so 1.005 shows as 1.01.
QString FormatNum(double dValue, int iDecimals, bool bThousands, bool bShowZero);
