/*
 * Packs rows into one flat vector of 32-bit cells with a shared text table and reads them back as
 * strings. The setters write only to the last row, so addRow must come first. A column outside
 * 1..cols, or no row yet, makes a setter do nothing.
 */
#include "controls/spread/rowblock.h"

namespace spread {

void RowBlock::reserve(int rows, int texts)
{
    m_cells.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(m_cols));
    m_texts.reserve(static_cast<std::size_t>(texts));
}

int RowBlock::addText(const QString &text)
{
    m_texts.push_back(text);
    return static_cast<int>(m_texts.size()) - 1;
}

void RowBlock::addRow()
{
    m_cells.resize(m_cells.size() + static_cast<std::size_t>(m_cols), 0);
}

RowBlock::Cell &RowBlock::cell(int col)
{
    // The last row starts cols cells from the end, and column 1 is its first cell.
    return m_cells[m_cells.size() - static_cast<std::size_t>(m_cols) + static_cast<std::size_t>(col - 1)];
}

void RowBlock::setText(int col, int textIndex)
{
    if (col < 1 || col > m_cols || m_cells.empty() || textIndex < 0
        || textIndex >= static_cast<int>(m_texts.size()))
        return;
    // An empty table text is stored as an empty cell, so it reads back the same as a cell that was
    // never set.
    cell(col) = m_texts[static_cast<std::size_t>(textIndex)].isEmpty() ? 0 : textCell(textIndex);
}

void RowBlock::setValue(int col, const QString &text)
{
    if (col < 1 || col > m_cols || m_cells.empty())
        return;
    if (text.isEmpty()) {
        cell(col) = 0;
        return;
    }
    const Cell number = numberCellOf(text);
    cell(col) = number ? number : textCell(static_cast<std::size_t>(addText(text)));
}

void RowBlock::setNumber(int col, qint64 value)
{
    if (col < 1 || col > m_cols || m_cells.empty())
        return;
    // Values from -2^30 to 2^30-1 fit in the 31 bits. Any other value goes into the text table as
    // its decimal string, which reads back the same.
    if (value >= kNumberMin && value <= kNumberMax)
        cell(col) = kNumberBit | (static_cast<Cell>(value) & ~kNumberBit);
    else
        cell(col) = textCell(static_cast<std::size_t>(addText(QString::number(value))));
}

RowBlock::Cell RowBlock::numberCellOf(QStringView text)
{
    const qsizetype n = text.size();
    const bool negative = n > 0 && text[0] == QLatin1Char('-');
    const qsizetype first = negative ? 1 : 0;
    // At most ten digits, no leading zero, no "-0": what QString::number writes.
    if (n - first < 1 || n - first > 10 || (text[first] == QLatin1Char('0') && (n - first > 1 || negative)))
        return 0;
    qint64 v = 0;
    for (qsizetype i = first; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < u'0' || u > u'9')
            return 0;
        v = v * 10 + (u - u'0');
    }
    if (negative)
        v = -v;
    if (v < kNumberMin || v > kNumberMax)
        return 0;
    return kNumberBit | (static_cast<Cell>(v) & ~kNumberBit);
}

QString RowBlock::text(int row, int col) const
{
    if (row < 1 || row > rows() || col < 1 || col > m_cols)
        return {};
    const Cell c = m_cells[static_cast<std::size_t>(row - 1) * m_cols + static_cast<std::size_t>(col - 1)];
    if (c == 0)
        return {};
    if (isNumber(c))
        return QString::number(numberOf(c));
    return m_texts[textIndex(c)];
}

QStringList RowBlock::rowTexts(int row) const
{
    QStringList out;
    out.reserve(m_cols);
    for (int c = 1; c <= m_cols; ++c)
        out << text(row, c);
    return out;
}

std::vector<QStringList> RowBlock::toLists() const
{
    std::vector<QStringList> out;
    out.reserve(static_cast<std::size_t>(rows()));
    for (int r = 1; r <= rows(); ++r)
        out.push_back(rowTexts(r));
    return out;
}

} // namespace spread
