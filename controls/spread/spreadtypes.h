#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

#include <array>
#include <cstdint>

// Value types shared by the sheet model, its delegate and the grid widget.
// Numbers of the enums are the ones the windows already speak (cell type 13,
// alignment 2 = centre, operation mode 3, ...), so callers keep them.
namespace spread {

// Addressing: columns and rows count from 1; row 0 is the column header,
// column 0 the row header; -1 means every column / every row.
constexpr int All = -1;
// Several column-header rows are addressed -1000, -999, ...
constexpr int HeaderRowBase = -1000;
// A single column or row is never beyond these.
constexpr int MaxColsLimit = 16384;
constexpr int MaxRowsLimit = 5'000'000;

enum class CellType : int { Edit = 1, StaticText = 5, Button = 7, Number = 13 };

enum class HAlign : int { Left = 0, Right = 1, Center = 2 };
enum class VAlign : int { Top = 0, Bottom = 1, Center = 2 };

// Picture placement on a button cell.
enum class ButtonAlign : int { PictureLeft = 0, PictureRight = 1, PictureAbove = 2, PictureBelow = 3 };

enum class OperationMode : int { Normal = 0, ReadOnly = 1, RowMode = 2, SingleSelect = 3, MultiSelect = 4, ExtendedSelect = 5 };

// Search flags: whole-cell and case-insensitive unless told otherwise.
enum SearchFlag : int { SearchWhole = 0, SearchCaseSensitive = 1, SearchPartial = 2 };

// Bounds of a number cell unless the window sets its own.
constexpr double NumberMaxDefault = 999999999999.0;
constexpr double NumberMinDefault = -999999999999.0;

// One cell's format as the painter, the printer and the exporter see it:
// the layers (sheet, column, row, cell) already resolved.
struct CellFormat {
    CellType type = CellType::Edit;
    int decPlaces = 2;
    bool showSep = false;
    double min = NumberMinDefault;
    double max = NumberMaxDefault;
    bool negRed = false;
    HAlign hAlign = HAlign::Left; // the type's own alignment unless set
    VAlign vAlign = VAlign::Center;
    bool locked = false;
    QColor backColor; // invalid: the odd/even or sheet colour
    QColor foreColor;
    QString fontName; // empty: the sheet font
    double fontSize = 0; // 0: the sheet font's size
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QString buttonText;
    QPixmap buttonPicture;
    QColor buttonColor;
    QColor buttonTextColor;
    ButtonAlign buttonAlign = ButtonAlign::PictureLeft;
};

// Which field of a format layer a setter writes.
enum class FormatField : int {
    Type, DecPlaces, ShowSep, Min, Max, NegRed, HAlign, VAlign, Lock, BackColor, ForeColor, FontName, FontSize,
    Bold, Italic, Underline, StrikeOut, ButtonText, ButtonPicture, ButtonColor, ButtonTextColor, ButtonAlign, Count
};

// A layer holds values for some fields; each carries the stamp of the
// moment it was set, so that the latest setting wins across layers, as when
// a whole-sheet setting overrides an earlier column one.
struct FormatLayer {
    CellFormat value;
    std::array<std::uint32_t, static_cast<int>(FormatField::Count)> stamp{};
    bool empty() const
    {
        for (auto s : stamp)
            if (s)
                return false;
        return true;
    }
};

// A span of cells shown as one; the anchor is its top-left cell.
struct CellSpan {
    int col = 0;
    int row = 0;
    int numCols = 1;
    int numRows = 1;
};

// A block of cells; -1 in col/row (and col2/row2) means whole rows/columns.
struct CellBlock {
    int col = 0;
    int row = 0;
    int col2 = 0;
    int row2 = 0;
    bool isEmpty() const { return col == 0 && row == 0 && col2 == 0 && row2 == 0; }
};

// What a grid prints with; the grid keeps it between jobs. Margins in twips.
struct PrintSettings {
    double marginTop = 720;
    double marginBottom = 720;
    double marginLeft = 360;
    double marginRight = 360;
    int orientation = 1; // 1 portrait, 2 landscape
    QString header; // header/footer code text
    QString footer;
    bool colHeaders = true;
    bool rowHeaders = true;
    bool gridLines = true;
    bool border = true;
    bool color = true;
    bool shadows = true;
    bool useDataMax = false;
    int smartPrint = 0; // fit to page: 0 off, 1 on
    int printType = 0; // 0 all, 1 cell range, 2 current page, 3 page range
    CellBlock range; // for printType 1
    int pageStart = 1; // for printType 3
    int pageEnd = 1;
    QString jobName;
};

} // namespace spread
