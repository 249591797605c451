#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QFrame;
class QPushButton;
class QWidget;

namespace spread {
class SpreadGrid;
class SpreadModel;
} // namespace spread

// What the record list window and the record picker do alike with their
// locked grid of records, whose hidden last column holds the record key.

// A button of the search bar: no auto-default, 1125 by 375 twips at
// (left, 45) twips.
QPushButton *MakeSearchBarButton(const char *name, const QString &caption, QWidget *parent, double left);
// A bar of a work window: "pnlTop" with that index, a styled panel the
// window's design width (15180 twips) wide, at top, height tall (twips).
QFrame *MakeWorkWindowBar(QWidget *parent, int index, double top, double height);

// The common grid look, then the window's columns (design), then the key
// column hidden.
void DesignRecordGrid(spread::SpreadGrid *grid, const std::function<void(spread::SpreadModel *)> &design,
                      int codeCol);
// The grid's right-click menu; its changes go to window's layout file.
void ConnectGridPopupMenu(QWidget *window, spread::SpreadGrid *grid);

// The rows of a list or a picker; nothing when the read failed (its box
// has been shown).
using RecordRows = std::optional<std::vector<QStringList>>;

// Replaces the rows with those query gives, the wait cursor on window
// meanwhile; an empty result shows "검색된 결과가 없습니다." when
// noteWhenEmpty. A read that failed leaves no rows and no notice: nothing
// was found out. The active cell goes to the first row. False when the
// read failed.
bool FillRecordGrid(QWidget *window, spread::SpreadGrid *grid, const std::function<RecordRows()> &query,
                    bool noteWhenEmpty);

// The key in the code column of the row (kActiveCell: the active row); 0
// when the grid has no rows or the cell is empty.
int RecordCodeAt(spread::SpreadGrid *grid, int codeCol, int row);

// A saved record's row: a new last row in mode 1, else the active row; the
// cells (column, text) are written and the row becomes the active row in
// the active column. Gives the row, 0 when there is none.
int WriteRecordRow(spread::SpreadGrid *grid, int eUpdateMode, const std::vector<std::pair<int, QString>> &cells);
