#pragma once

#include "grid/print/hfcode.h"

#include <QString>

#include <array>

// The table the header/footer editor shows: nine lines with a left, a
// centre and a right text, each text with its own font, and the reading and
// writing of the code language for it. Kept apart from the window so that
// the parse and the rebuild are tested without one.
namespace printing {

inline constexpr int kHfRows = 9;
inline constexpr int kHfCols = 6; // 1, 3, 5 texts; 2, 4, 6 font buttons

inline const QString kPageNumberText = QStringLiteral("<Page Number>");

// A cell's font is a font of the code language.
using HfCellFont = HfFont;

struct HfCell {
    QString text;
    bool pageNumber = false; // a static grey "<Page Number>" cell
    HfCellFont font;
};

class HeaderFooterTable {
public:
    enum class ParseResult { Done, TextTooLong, FontNameError, FontSizeError };

    // Rows 1..9, columns 1..6; anything outside reads as an empty cell and
    // takes no writes.
    const HfCell &cell(int col, int row) const;
    HfCell *cellAt(int col, int row);
    void setText(int col, int row, const QString &text);
    void setPageNumber(int col, int row, bool on);
    void setFont(int col, int row, const HfCellFont &font);

    // Fills the table from a code text. The current font and the ten kept
    // fonts carry over from the previous parse, as the window keeps them.
    // Lines past the ninth are dropped.
    ParseResult parse(const QString &detailText);

    // One cell's code text: its full font, its position code, then "/p" or
    // its text.
    QString cellCode(int col, int row) const;
    // The whole table as a code text; empty cells and lines below the last
    // used one are dropped.
    QString build() const;
    int lastDataRow() const;

    const HfCellFont &currentFont() const { return m_current; }

private:
    void clearTexts();
    std::array<std::array<HfCell, kHfCols + 1>, kHfRows + 1> m_cells{};
    HfCellFont m_current;
    std::array<HfCellFont, 10> m_kept{};
    int m_row = 1;
    int m_col = 1;
};

} // namespace printing
