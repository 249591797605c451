#pragma once

#include <QSizeF>
#include <QString>
#include <Qt>

class QFontMetricsF;

namespace fitting {

// What of a text shows in room (the metrics' units) drawn with alignment
// align: the text itself when it fits. A number too wide shows '#' as often
// as fits, as a spreadsheet does, for a cut figure reads as another one. A
// line of text too wide loses its end ('…' in its place; its start for
// right-aligned text, and for a line of figures and separators such as an
// order number or a phone, whose end tells it apart), so it shows
// incomplete rather than cut through a
// character; lines past the room's height are left out, the last shown
// ending in '…'. A text line may run into a margin of that width beside
// room, on the side it grows to (both when centred), and still count as
// fitting, as a cell's text does up to the cell's edge; a shortened one and
// '#'s keep within room. Empty when not even '…' fits.
QString fittedText(const QString &text, const QFontMetricsF &fm, const QSizeF &room, Qt::Alignment align, bool number,
                   double margin = 0);

// The widest a line may be and show whole by fittedText's rule, in room
// that wide.
double wholeWidth(double room, Qt::Alignment align, bool number, double margin = 0);

} // namespace fitting
