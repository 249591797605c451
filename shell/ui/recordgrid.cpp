/*
 * These are helpers shared by the record list and the picker. They build the search bar buttons
 * and panels, give the grid its design with the key column hidden, and attach the right-click
 * menu. They also fill the grid from a query, read the key of a row and write a saved record's
 * row. Each function works on the grid's sheet model; none keeps any state between calls.
 */
#include "shell/ui/recordgrid.h"

#include "common/popupnote.h"
#include "common/ui/controlhelpers.h"
#include "common/ui/formlayout.h"
#include "controls/spread/spreadgrid.h"
#include "grid/spreadhelpers.h"
#include "grid/spreadmenu.h"

#include <QFrame>
#include <QPushButton>

QPushButton *MakeSearchBarButton(const char *name, const QString &caption, QWidget *parent, double left)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setGeometry(twips::toPixels(left), twips::toPixels(45), twips::toPixels(1125), twips::toPixels(375));
    return b;
}

QFrame *MakeWorkWindowBar(QWidget *parent, int index, double top, double height)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("pnlTop"));
    bar->setProperty(kCtlIndexProperty, index);
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setGeometry(0, twips::toPixels(top), twips::toPixels(15180), twips::toPixels(height));
    return bar;
}

void DesignRecordGrid(spread::SpreadGrid *grid, const std::function<void(spread::SpreadModel *)> &design,
                      int codeCol)
{
    // The common look goes first, so the window's design can override it. Hiding the key column
    // comes last, so the design cannot show it again.
    CommonSpreadDesign(grid, true, true, true, true, true);
    design(grid->sheet());
    SetColHidden(grid, codeCol, true);
}

void ConnectGridPopupMenu(QWidget *window, spread::SpreadGrid *grid)
{
    QObject::connect(grid, &spread::SpreadGrid::rightClick, window, [window, grid](int clickType, int, int, int, int) {
        // Only click type 2 opens the menu; every other type is ignored.
        if (clickType == 2)
            ShowSpreadPopupMenu(window, grid, false, QString(), false, true);
    });
}

bool FillRecordGrid(QWidget *window, spread::SpreadGrid *grid, const std::function<RecordRows()> &query,
                    bool noteWhenEmpty)
{
    window->setCursor(Qt::WaitCursor);
    grid->setReDraw(false);
    spread::SpreadModel *m = grid->sheet();
    // The rows are emptied before the query, so a failed read leaves the grid empty rather than
    // showing stale rows. Redrawing is off meanwhile, so the grid is painted once.
    m->setMaxRows(0);
    RecordRows rows = query();
    const bool read = rows.has_value();
    if (read && !rows->empty()) {
        m->setMaxRows(static_cast<int>(rows->size()));
        m->setRows(1, std::move(*rows));
    } else if (read && noteWhenEmpty) {
        ShowPopupNote(QStringLiteral("검색된 결과가 없습니다."), 500);
    }
    // Even an empty grid gets (1, 1) as its active cell.
    grid->setActiveCell(1, 1);
    grid->setReDraw(true);
    window->unsetCursor();
    return read;
}

int RecordCodeAt(spread::SpreadGrid *grid, int codeCol, int row)
{
    // An empty grid gives 0 without reading any cell, which is the same answer as an empty or
    // non-numeric cell.
    if (grid->sheet()->maxRows() == 0)
        return 0;
    return GetSpreadText(grid, codeCol, row).trimmed().toInt();
}

int WriteRecordRow(spread::SpreadGrid *grid, int eUpdateMode, const std::vector<std::pair<int, QString>> &cells)
{
    spread::SpreadModel *m = grid->sheet();
    int row = grid->activeRow();
    // For example, with 3 rows, mode 1 grows the grid to 4 rows and writes row 4. Any other mode
    // writes the active row, and an active row below 1 gives 0 with nothing written.
    if (eUpdateMode == 1) {
        row = m->maxRows() + 1;
        m->setMaxRows(row);
    }
    if (row < 1)
        return 0;
    for (const auto &[col, text] : cells)
        m->setText(col, row, text);
    // The active column is kept, raised to 1 when it is below 1.
    grid->setActiveCell(qMax(1, grid->activeCol()), row);
    return row;
}
