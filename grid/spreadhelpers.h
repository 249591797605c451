#pragma once

#include <QString>
#include <QVariant>

namespace spread {
class SpreadGrid;
}

// The small grid operations every list window, picker, report and the order
// screen share, on our grid control. Columns and rows count from 1, row 0 is
// the column header, column 0 the row header, -1 all; kActiveCell (-2) stands
// for the active column or row where an operation says so.

inline constexpr int kActiveCell = -2;

// The cell's value as text; "" for a cell the grid cannot read.
QString GetSpreadText(spread::SpreadGrid *sp, int lCol, int lRow);

// The common look and behaviour of a list grid.
void CommonSpreadDesign(spread::SpreadGrid *sp, bool bLocked, bool bClearRows, bool bUserColAction, bool bRowSelect,
                        bool bOddEven);

// Makes the cells number cells (-1 in column or row: the whole row/column)
// with thousands separators and the bounds +-999999999999.
void SetSpreadNumberCell(spread::SpreadGrid *sp, int lCol, int iDecimals, bool bVCenter, int lRow, bool bNegRed,
                         bool bHCenter);

// Deletes one row; kActiveCell in lRow deletes the active row and hands its
// number back in lRow. bFitMaxRows: the row count becomes the last row with data.
void DeleteSpreadRow(spread::SpreadGrid *sp, int &lRow, bool bShowNote, bool bFitMaxRows);
// The same for a row given as a value (kActiveCell or a number) that the
// caller does not need back.
inline void DeleteSpreadRow(spread::SpreadGrid *sp, int &&lRow, bool bShowNote, bool bFitMaxRows)
{
    int row = lRow;
    DeleteSpreadRow(sp, row, bShowNote, bFitMaxRows);
}

// Shapes the one-row total grid after its list grid: columns, hidden
// columns, widths, look and the label "[합 계]" in the label column. The
// widths stay in step afterwards: a total too wide for its column widens
// the list's column too, and a width the user gives the list's column
// reaches the total's.
void SetupSumSpread(spread::SpreadGrid *spSum, spread::SpreadGrid *spList, int lLabelCol);

// "SUM(R1C5:R12C5)" for column 5 of a list of 12 rows.
QString ColSumFormulaText(int lSumCol, int lMaxRows);
// Empties the destination column and puts the total of the summed column
// over the present rows into its row 1.
void SetColSumFormula(spread::SpreadGrid *sp, int lSumCol, int lDestCol);

// Asks before a changed value of a protected cell is kept: true on Yes; on
// No the old value is back in the cell and the result is false.
bool ReallyEdit(spread::SpreadGrid *sp, const QVariant &vOldValue, int lCol, int lRow, bool bDefaultYes,
                const QString &sMsg = QString());

// Hides or shows one column.
void SetColHidden(spread::SpreadGrid *sp, int lCol, bool bHidden);
