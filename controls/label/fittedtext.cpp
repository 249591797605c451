#include "controls/label/fittedtext.h"

#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace fitting {

namespace {

QString hashesIn(const QFontMetricsF &fm, double width)
{
    const double hash = fm.horizontalAdvance(QLatin1Char('#'));
    const int n = hash > 0 && width > 0 ? static_cast<int>(std::floor(width / hash)) : 0;
    QString hashes(n, QLatin1Char('#'));
    while (!hashes.isEmpty() && fm.horizontalAdvance(hashes) > width)
        hashes.chop(1);
    return hashes;
}

QString elidedLine(const QString &line, const QFontMetricsF &fm, double width, double whole, Qt::TextElideMode mode)
{
    if (fm.horizontalAdvance(line) <= whole)
        return line;
    const QString shown = fm.elidedText(line, mode, width);
    if (fm.horizontalAdvance(shown) <= width)
        return shown;
    // Qt's answer can be wider than asked (a single character it keeps whole,
    // a bold line of figures after blanks): keep fewer characters till it fits.
    const QChar ellipsis(0x2026);
    for (qsizetype n = std::min(line.size() - 1, shown.size()); n > 0; --n) {
        const bool start = mode == Qt::ElideRight;
        if (start ? line.at(n - 1).isHighSurrogate() : line.at(line.size() - n).isLowSurrogate())
            continue;
        const QString candidate = start ? line.left(n) + ellipsis : ellipsis + line.right(n);
        if (fm.horizontalAdvance(candidate) <= width)
            return candidate;
    }
    return fm.horizontalAdvance(ellipsis) <= width ? QString(ellipsis) : QString();
}

// A line of figures and their separators (an order number, a code, a
// phone, a date): its end is what tells one from another.
bool figureLike(const QString &line)
{
    static const QString separators = QStringLiteral("-:./,()+ ");
    bool digit = false;
    for (const QChar c : line) {
        if (c.isDigit())
            digit = true;
        else if (!separators.contains(c))
            return false;
    }
    return digit;
}

// How many lines of the font stand one under another in height; one at
// least, for a row lower than a line still shows its first.
int linesIn(const QFontMetricsF &fm, double height)
{
    const double line = std::ceil(fm.height());
    const double gap = std::max(0.0, fm.leading());
    int n = 1;
    while ((n + 1) * line + n * gap <= height + 0.5)
        ++n;
    return n;
}

} // namespace

double wholeWidth(double room, Qt::Alignment align, bool number, double margin)
{
    return number ? room : room + (align & Qt::AlignHCenter ? 2 : 1) * std::max(0.0, margin);
}

QString fittedText(const QString &text, const QFontMetricsF &fm, const QSizeF &room, Qt::Alignment align, bool number,
                   double margin)
{
    if (text.isEmpty())
        return text;
    const double whole = wholeWidth(room.width(), align, number, margin);
    if (number)
        return fm.horizontalAdvance(text) <= whole ? text : hashesIn(fm, room.width());
    if (!text.contains(QLatin1Char('\n')) && fm.horizontalAdvance(text) <= whole)
        return text;
    const bool right = align & Qt::AlignRight;
    QStringList lines = text.split(QLatin1Char('\n'));
    const qsizetype kept = std::min(lines.size(), static_cast<qsizetype>(linesIn(fm, room.height())));
    if (kept < lines.size()) {
        lines.resize(kept);
        lines.last() += QChar(0x2026); // more lines follow
    }
    for (QString &line : lines)
        line = elidedLine(line, fm, room.width(), whole,
                          right || figureLike(line) ? Qt::ElideLeft : Qt::ElideRight);
    return lines.join(QLatin1Char('\n'));
}

} // namespace fitting
