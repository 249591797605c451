#include "controls/spread/cellstyle.h"

#include <QFontMetricsF>

#include <cmath>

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

QString widestDigitsOf(QString label, const QFontMetricsF &fm)
{
    QChar widest = QLatin1Char('0');
    for (char d = '1'; d <= '9'; ++d)
        if (fm.horizontalAdvance(QLatin1Char(d)) > fm.horizontalAdvance(widest))
            widest = QLatin1Char(d);
    for (QChar &c : label)
        if (c.isDigit())
            c = widest;
    return label;
}

QString fittedCellText(const CellFormat &f, const QString &text, const QFontMetricsF &fm, double room)
{
    if (f.type != CellType::Number || text.isEmpty() || fm.horizontalAdvance(text) <= room)
        return text;
    const double hash = fm.horizontalAdvance(QLatin1Char('#'));
    const int n = hash > 0 && room > 0 ? static_cast<int>(std::floor(room / hash)) : 0;
    QString hashes(n, QLatin1Char('#'));
    while (!hashes.isEmpty() && fm.horizontalAdvance(hashes) > room)
        hashes.chop(1);
    return hashes;
}

} // namespace spread
