/*
 * Turns a resolved CellFormat into a font, an alignment and the fitted text of a cell, passing the
 * format's type and alignment on to fitting's rules.
 */
#include "controls/spread/cellstyle.h"

#include "controls/label/fittedtext.h"

#include <QFontMetricsF>

namespace spread {

QFont cellFontFor(const QFont &sheetFont, const CellFormat &f)
{
    QFont font = sheetFont;
    if (!f.fontName.isEmpty())
        font.setFamily(f.fontName);
    if (f.fontSize > 0)
        font.setPointSizeF(f.fontSize);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    return font;
}

Qt::Alignment cellAlignmentFor(const CellFormat &f)
{
    // Any horizontal value other than Right or Center counts as left, and any vertical value other
    // than Top or Bottom counts as centred.
    Qt::Alignment a = f.hAlign == HAlign::Right ? Qt::AlignRight : f.hAlign == HAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft;
    a |= f.vAlign == VAlign::Top ? Qt::AlignTop : f.vAlign == VAlign::Bottom ? Qt::AlignBottom : Qt::AlignVCenter;
    return a;
}

QString widestDigitsOf(QString label, const QFontMetricsF &fm)
{
    QChar widest = QLatin1Char('0');
    // A tie keeps the lower digit, since only a strictly wider digit replaces the current one.
    for (char d = '1'; d <= '9'; ++d)
        if (fm.horizontalAdvance(QLatin1Char(d)) > fm.horizontalAdvance(widest))
            widest = QLatin1Char(d);
    // If 8 is the widest digit, "12.5" becomes "88.8".
    for (QChar &c : label)
        if (c.isDigit())
            c = widest;
    return label;
}

QString fittedCellText(const CellFormat &f, const QString &text, const QFontMetricsF &fm, const QSizeF &room,
                       double margin)
{
    // A number keeps clear of the margins: the width a column needs to show
    // it whole (SpreadGrid::cellTextWidth) counts them.
    const bool number = f.type == CellType::Number;
    return fitting::fittedText(text, fm, room, cellAlignmentFor(f), number, number ? 0 : margin);
}

double wholeCellTextWidth(const CellFormat &f, const QSizeF &room, double margin)
{
    const bool number = f.type == CellType::Number;
    // Uses the same margin rule as fittedCellText, so any text this calls whole is one that
    // fittedCellText returns unchanged.
    return fitting::wholeWidth(room.width(), cellAlignmentFor(f), number, number ? 0 : margin);
}

} // namespace spread
