#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace spread {
class SpreadGrid;
}

// The right-button menu and the Ctrl keys every list grid offers.

// The item texts of the menu for the three options, in the order offered.
QStringList SpreadPopupMenuItems(bool bReportCols, bool bShortcutList, bool bSubtotals);

// Offers the menu at the mouse pointer and carries out the chosen item.
// Changes go to the window's layout file (window name + sSuffix).
void ShowSpreadPopupMenu(QWidget *frm, spread::SpreadGrid *sp, bool bReportCols, const QString &sSuffix,
                         bool bShortcutList, bool bSubtotals);

// Ctrl+F find, Ctrl+E hide the active row, Ctrl+W show the rows around it,
// Ctrl+H the key list; only with Ctrl alone held (shift state exactly 2).
// Key codes are the grid's virtual keys.
void SpreadKeyDown(spread::SpreadGrid *sp, int keyCode, int shift);

// The find dialog over the grid, modal; -1 for a bound means the whole width.
void ShowFindInSpread(spread::SpreadGrid *sp, int lMinCol = -1, int lMaxCol = -1);

// The key list box; the grid takes the focus afterwards.
void ShowSpreadShortcutKeys(spread::SpreadGrid *sp);

// The input-box answers of the row-height and font-size items: an answer is
// taken when its leading number is 0 or in range (a text without a number
// counts as 0). Font size also takes the empty answer (Cancel).
bool RowHeightAnswerTaken(const QString &answer);
bool FontSizeAnswerTaken(const QString &answer);
