#pragma once

#include "controls/spread/spreadtypes.h"

#include <QFont>

class QFontMetricsF;

// How a cell of a resolved format is drawn. The grid, the model's roles and
// the printer all take it from here, so screen and paper agree.
namespace spread {

// The sheet font with the cell's own face, size and styles over it.
QFont cellFontFor(const QFont &sheetFont, const CellFormat &f);
Qt::Alignment cellAlignmentFor(const CellFormat &f);

// The label with every digit turned into the font's widest one: measured,
// it is as wide as any number of as many digits, so a width that fits it
// changes only with the digit count.
QString widestDigitsOf(QString label, const QFontMetricsF &fm);

// What a cell of format f shows of its text in room (the metrics' units):
// a number too wide for it shows '#' as often as fits, as a spreadsheet
// does, for a cut figure reads as another one; other texts are as given
// and cut at the edge.
QString fittedCellText(const CellFormat &f, const QString &text, const QFontMetricsF &fm, double room);

} // namespace spread
