#include "controls/spread/cellstyle.h"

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
    Qt::Alignment a = f.hAlign == HAlign::Right ? Qt::AlignRight : f.hAlign == HAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft;
    a |= f.vAlign == VAlign::Top ? Qt::AlignTop : f.vAlign == VAlign::Bottom ? Qt::AlignBottom : Qt::AlignVCenter;
    return a;
}

} // namespace spread
