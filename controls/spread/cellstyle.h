#pragma once

#include "controls/spread/spreadtypes.h"

#include <QFont>

// How a cell of a resolved format is drawn. The grid, the model's roles and
// the printer all take it from here, so screen and paper agree.
namespace spread {

// The sheet font with the cell's own face, size and styles over it.
QFont cellFontFor(const QFont &sheetFont, const CellFormat &f);
Qt::Alignment cellAlignmentFor(const CellFormat &f);

} // namespace spread
