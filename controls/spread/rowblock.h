#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace spread {

// Rows for a fast fill of a SpreadModel, built without a text object per
// cell: a text goes into the block's table once and any number of cells
// name it, and a whole number that reads back as written is kept as a
// number. SpreadModel::setRows takes the block over as it is, so a large
// result costs one small record per row.
class RowBlock {
public:
    // A cell in 32 bits: 0 empty; the top bit set, a whole number in the
    // other 31; else the index of its text plus 1.
    using Cell = std::uint32_t;

    explicit RowBlock(int cols = 0) : m_cols(cols < 0 ? 0 : cols) {}

    int cols() const { return m_cols; }
    int rows() const { return m_cols == 0 ? 0 : static_cast<int>(m_cells.size() / m_cols); }
    bool empty() const { return rows() == 0; }
    void reserve(int rows, int texts);

    // Puts a text into the table; cells name it by the index returned.
    int addText(const QString &text);
    // Appends a row of empty cells; the setters write into the last row,
    // columns counting from 1.
    void addRow();
    void setText(int col, int textIndex);
    // A text of this cell alone: kept as a number when it is one.
    void setValue(int col, const QString &text);
    // The number as QString::number writes it.
    void setNumber(int col, qint64 value);

    // A cell's text as the sheet gives it back; rows count from 1.
    QString text(int row, int col) const;
    QStringList rowTexts(int row) const;
    // Every row as a list, for comparing with rows built as lists.
    std::vector<QStringList> toLists() const;

    // The cell of a text that is a whole number in QString::number's form
    // and fits; 0 for any other text.
    static Cell numberCellOf(QStringView text);
    static bool isNumber(Cell c) { return c & kNumberBit; }
    static qint32 numberOf(Cell c) { return static_cast<qint32>(c << 1) >> 1; }
    static Cell textCell(std::size_t index) { return static_cast<Cell>(index + 1); }
    static std::size_t textIndex(Cell c) { return c - 1; }

private:
    friend class SpreadModel;
    static constexpr Cell kNumberBit = 0x80000000u;
    static constexpr qint64 kNumberMin = -(qint64(1) << 30);
    static constexpr qint64 kNumberMax = (qint64(1) << 30) - 1;

    Cell &cell(int col);

    int m_cols;
    std::vector<QString> m_texts;
    std::vector<Cell> m_cells; // row after row, m_cols each
};

} // namespace spread
