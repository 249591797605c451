/*
 * Fills the editor's nine-line table of left, centre and right texts from a header/footer code
 * text, and writes the table back out as code. parse clears the texts and walks the code with a
 * row/column cursor. Text runs go into the cell under the cursor, font codes change a current
 * font, and position codes copy that font into the cell they select; "/fs" n saves the current
 * font in a kept slot and "/f" n restores it. build writes each used cell through cellCode, so
 * every cell restates its whole font. The current and kept fonts are members, so they carry from
 * one parse to the next.
 */
#include "grid/print/hfeditortable.h"

#include "common/values.h"

#include <cmath>
#include <limits>

namespace printing {

namespace {

// Row 0 and column 0 exist in m_cells but are outside the table, so positions stay 1-based.
bool inTable(int col, int row) { return col >= 1 && col <= kHfCols && row >= 1 && row <= kHfRows; }

// A size from "/fz": the leading number as a 16-bit integer; anything else
// leaves the font's size as it was.
bool sizeFromText(const QString &text, double *size)
{
    // Worked example: 40000 is above 32767 and is rejected; 10.5 rounds under the default mode,
    // halves to even, to 10.
    const double v = LeadingNumber(text);
    if (v <= 0 || v > std::numeric_limits<short>::max())
        return false;
    *size = std::nearbyint(v);
    return true;
}

} // namespace

const HfCell &HeaderFooterTable::cell(int col, int row) const
{
    // Out-of-range reads get this shared empty cell. cellAt returns null for the same positions,
    // so nothing ever writes to it.
    static const HfCell empty;
    return inTable(col, row) ? m_cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] : empty;
}

HfCell *HeaderFooterTable::cellAt(int col, int row)
{
    return inTable(col, row) ? &m_cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] : nullptr;
}

void HeaderFooterTable::setText(int col, int row, const QString &text)
{
    if (HfCell *c = cellAt(col, row)) {
        c->text = text;
        // Typing into a cell makes it a plain text cell again.
        c->pageNumber = false;
    }
}

void HeaderFooterTable::setPageNumber(int col, int row, bool on)
{
    if (HfCell *c = cellAt(col, row)) {
        c->pageNumber = on;
        // Switching it off also removes the placeholder text.
        c->text = on ? kPageNumberText : QString();
    }
}

void HeaderFooterTable::setFont(int col, int row, const HfCellFont &font)
{
    if (HfCell *c = cellAt(col, row))
        c->font = font;
}

void HeaderFooterTable::clearTexts()
{
    // Fonts stay with their cells; a page-number cell becomes a plain text
    // cell again, or it would stay an empty cell nobody can type into.
    for (auto &row : m_cells)
        for (HfCell &c : row) {
            c.text.clear();
            c.pageNumber = false;
        }
}

HeaderFooterTable::ParseResult HeaderFooterTable::parse(const QString &detailText)
{
    // Only texts and page-number marks are reset. Cells that no position code reaches keep the
    // fonts they had before.
    clearTexts();
    if (detailText.isEmpty())
        return ParseResult::Done;
    m_row = 1;
    m_col = 1;
    const qsizetype len = detailText.size();
    qsizetype i = 0; // 0-based; the loop runs while a code could still follow
    // Reading past the end yields a null QChar, so look-ahead such as at(i + 3) on a code cut off
    // at the end reads as "no character" instead of going out of range.
    auto at = [&](qsizetype k) { return k < len ? detailText.at(k) : QChar(); };
    do {
        if (at(i) != QLatin1Char('/')) {
            const qsizetype slash = detailText.indexOf(QLatin1Char('/'), i);
            // Text must be followed by a slash within 99 characters. A code text of plain words
            // with no slash fails at once, with the table already cleared, and texts written
            // before the failure stay.
            if (slash < 0 || slash - i >= 100)
                return ParseResult::TextTooLong;
            // A second text before the next position code replaces the first in the same cell.
            setText(m_col, m_row, detailText.mid(i, slash - i));
            i = slash;
        }
        // at(i) is a slash here
        const QChar c = at(i + 1);
        if (c == QLatin1Char('n')) {
            // Rows past the ninth still count up, but cellAt rejects them, so their texts and
            // fonts are dropped.
            ++m_row;
            i += 2;
        } else if (c == QLatin1Char('l') || c == QLatin1Char('c') || c == QLatin1Char('r')) {
            // Maps "/l", "/c" and "/r" to text columns 1, 3 and 5. Font codes must come before the
            // position code to reach this cell; font codes after it apply only at the next
            // position code.
            m_col = c == QLatin1Char('l') ? 1 : c == QLatin1Char('c') ? 3 : 5;
            setFont(m_col, m_row, m_current);
            i += 2;
        } else if (c == QLatin1Char('p')) {
            setPageNumber(m_col, m_row, true);
            i += 2;
        } else if (c == QLatin1Char('f')) {
            const QChar k = at(i + 2);
            if (k == QLatin1Char('n') || k == QLatin1Char('z')) {
                // For "/fn\"Arial\"", i is the slash, i + 3 the opening quote, and the value
                // starts at i + 4.
                const qsizetype start = i + 4; // after the opening quote, which is not looked at
                const qsizetype close = start < len ? detailText.indexOf(QLatin1Char('"'), start) : -1;
                // A missing closing quote, or a value of 100 characters or more, stops the parse.
                // The error reported depends on whether a name or a size was being read.
                if (close < 0 || close - start >= 100)
                    return k == QLatin1Char('n') ? ParseResult::FontNameError : ParseResult::FontSizeError;
                const QString value = detailText.mid(start, close - start);
                if (k == QLatin1Char('n'))
                    m_current.name = value;
                else
                    sizeFromText(value, &m_current.size);
                // Resumes just after the closing quote.
                i = close + 1;
            } else if (k == QLatin1Char('b') || k == QLatin1Char('i') || k == QLatin1Char('u') || k == QLatin1Char('k')) {
                // Any character but '0' switches the style on, including the end of the text:
                // "/fb1" and "/fbx" both set bold, "/fb0" clears it.
                const bool on = at(i + 3) != QLatin1Char('0');
                if (k == QLatin1Char('b'))
                    m_current.bold = on;
                else if (k == QLatin1Char('i'))
                    m_current.italic = on;
                else if (k == QLatin1Char('u'))
                    m_current.underline = on;
                else
                    m_current.strikeOut = on;
                i += 4;
            } else if (k == QLatin1Char('s')) {
                const QChar d = at(i + 3);
                // "/fs0" to "/fs9" save the current font; anything else after "/fs" only uses up
                // four characters.
                if (d.isDigit() && d.digitValue() <= 9)
                    m_kept[static_cast<std::size_t>(d.digitValue())] = m_current;
                i += 4;
            } else {
                // A digit 1 to 9 restores that slot. "/f0" and unknown letters change nothing, so
                // slot 0 can be saved but never restored here.
                const int slot = k.isDigit() && k.digitValue() <= 9 ? k.digitValue() : 0;
                if (slot > 0)
                    m_current = m_kept[static_cast<std::size_t>(slot)];
                i += 3;
            }
        } else {
            // Unknown codes skip just the slash and their letter.
            i += 2;
        }
    } while (i < len - 1);
    return ParseResult::Done;
}

QString HeaderFooterTable::cellCode(int col, int row) const
{
    const HfCell &c = cell(col, row);
    // Every code restates every font part, so a built cell does not depend on fonts from earlier
    // cells. The size is rounded to a whole number, and 0 is written as "0".
    QString s = QStringLiteral("/fn\"") + c.font.name + QStringLiteral("\"/fz\"")
                + QString::number(static_cast<long long>(std::nearbyint(c.font.size))) + QStringLiteral("\"");
    s += c.font.bold ? QStringLiteral("/fb1") : QStringLiteral("/fb0");
    s += c.font.italic ? QStringLiteral("/fi1") : QStringLiteral("/fi0");
    s += c.font.underline ? QStringLiteral("/fu1") : QStringLiteral("/fu0");
    s += c.font.strikeOut ? QStringLiteral("/fk1") : QStringLiteral("/fk0");
    // Even columns get no position code.
    if (col == 1)
        s += QStringLiteral("/l");
    else if (col == 3)
        s += QStringLiteral("/c");
    else if (col == 5)
        s += QStringLiteral("/r");
    // Compares the text, not the pageNumber flag, so a typed "<Page Number>" also becomes "/p".
    s += c.text == kPageNumberText ? QStringLiteral("/p") : c.text;
    return s;
}

int HeaderFooterTable::lastDataRow() const
{
    // Scans from the bottom and returns the first row with text in any column. It returns 0 for an
    // empty table, so build then returns an empty string.
    for (int r = kHfRows; r >= 1; --r)
        for (int c = 1; c <= kHfCols; ++c)
            if (!cell(c, r).text.isEmpty())
                return r;
    return 0;
}

QString HeaderFooterTable::build() const
{
    QString s;
    const int n = lastDataRow();
    // Empty rows above the last used row still get "/n", so lines keep their places. Text only in
    // row 3 builds "/n/n", then row 3's code, then "/n".
    for (int r = 1; r <= n; ++r) {
        for (int c : {1, 3, 5})
            if (!cell(c, r).text.isEmpty())
                s += cellCode(c, r);
        s += QStringLiteral("/n");
    }
    return s;
}

} // namespace printing
