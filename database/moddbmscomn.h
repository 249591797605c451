#pragma once

#include <QString>

// Whether any row of sTable holds sValue in sField (quoted and escaped when
// bQuote, else it must be a number); with bMsg the user is told that the
// record is in use at sPlace. Raises DbError when the count fails or an
// unquoted value is not a number.
// The in-use box's text for sPlace.
QString DataInUseText(const QString &sPlace);

bool IsDataInUse(const QString &sTable, const QString &sField, const QString &sValue, bool bQuote,
                 const QString &sPlace, bool bMsg, const QString &sWhere = QString());
