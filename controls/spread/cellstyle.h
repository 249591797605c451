#pragma once

#include "controls/spread/spreadtypes.h"

#include <QFont>
#include <QSizeF>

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

// What a cell of format f shows of its text in room (the metrics' units),
// margin (as wide) on either side up to the cell's edge, by its type and
// alignment: see fitting::fittedText. Screen and paper both draw what this
// gives, so neither cuts a character at a cell's edge.
QString fittedCellText(const CellFormat &f, const QString &text, const QFontMetricsF &fm, const QSizeF &room,
                       double margin);
// The widest a line of a cell's text may be and still show whole there
// (fittedCellText gives it back as it is).
double wholeCellTextWidth(const CellFormat &f, const QSizeF &room, double margin);

} // namespace spread
