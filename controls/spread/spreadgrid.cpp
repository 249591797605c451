/*
 * SpreadGrid is a QTableView over its own SpreadModel that speaks in 1-based sheet columns and
 * rows, with 0 for the headers and All for every column or row. The constructor wires the sheet,
 * the column header and the delegate, then connects sheet signals to sync methods that copy
 * widths, heights, hidden flags, spans, header and colours into the view; m_syncing keeps a width
 * the view sets from coming back to the sheet as a user change. A grid can follow another grid's
 * row-header width and columns, meaning widths and horizontal scroll, and numbers that no longer
 * fit widen the lead's column. Editing, keys, mouse and tooltips are turned into signals with
 * 1-based coordinates, in orders that the comments below spell out.
 */
#include "controls/spread/spreadgrid.h"

#include "controls/spread/cellstyle.h"
#include "controls/spread/spreaddelegate.h"
#include "controls/spread/spreadheaderview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QToolTip>

#include <cmath>

namespace spread {

SpreadGrid::SpreadGrid(QWidget *parent) : QTableView(parent)
{
    // The sheet gets the widget's font before anything is sized, because column widths are
    // measured in widths of '0' in the sheet's font.
    m_sheet = new SpreadModel(this);
    m_sheet->setFont(font());
    m_colHeader = new SpreadHeaderView(this, m_sheet);
    setHorizontalHeader(m_colHeader);
    setModel(m_sheet);
    m_delegate = new SpreadDelegate(this, m_sheet);
    setItemDelegate(m_delegate);

    // A header click sorts (when asked); it never selects the column.
    disconnect(m_colHeader, SIGNAL(sectionPressed(int)), this, SLOT(selectColumn(int)));
    // Both the string-based and the pointer-based connections are dropped, so that whichever form
    // the base made no longer reaches its column selection; sectionEntered would otherwise extend
    // a selection while the mouse drags across sections.
    disconnect(m_colHeader, SIGNAL(sectionEntered(int)), this, SLOT(_q_selectColumn(int)));
    disconnect(m_colHeader, &QHeaderView::sectionPressed, this, &QTableView::selectColumn);

    // Header sections are 0-based and sheet columns 1-based, so section 0 sorts column 1. This
    // happens only when m_userColAction is 1.
    connect(m_colHeader, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (m_userColAction == 1)
            userSort(logical + 1);
    });
    // In dblClick, row 0 stands for the column header and column 0 for the row header. For
    // example, double-clicking row-header section 4 emits (0, 5).
    connect(m_colHeader, &QHeaderView::sectionDoubleClicked, this, [this](int logical) { emit dblClick(logical + 1, 0); });
    connect(verticalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int logical) { emit dblClick(0, logical + 1); });
    // A user drag of a column edge writes the width back to the sheet in units. Resizes made by
    // syncColumn arrive with m_syncing set and are ignored, and m_syncing set here stops the
    // sheet's colWidthChanged from resizing the section again.
    connect(m_colHeader, &QHeaderView::sectionResized, this, [this](int logical, int, int px) {
        if (m_syncing)
            return;
        const int col = logical + 1;
        m_syncing = true;
        m_sheet->setColWidth(col, pixelsToColWidth(px));
        m_syncing = false;
        // The pending range grows over a drag: resizing column 5 and then column 3 gives 3..5,
        // which eventFilter reports once on mouse release. A first value of 0 means nothing is
        // pending.
        m_widthChangeFirst = m_widthChangeFirst ? std::min(m_widthChangeFirst, col) : col;
        m_widthChangeLast = std::max(m_widthChangeLast, col);
    });

    // Row heights come only from the sheet. Fixed mode stops the user from dragging them, and the
    // 1-pixel minimum keeps a small point height from being raised to the style's minimum.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // These filters send right clicks on either header to headerPressed and let the column
    // header's release report a width change. The corner button is found as the view's
    // QAbstractButton child and painted by eventFilter.
    m_colHeader->viewport()->installEventFilter(this);
    verticalHeader()->viewport()->installEventFilter(this);
    if (auto *corner = findChild<QAbstractButton *>())
        corner->installEventFilter(this);
    // Disabled so a click on it selects nothing; eventFilter still paints it.
    setCornerButtonEnabled(false);

    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    applySelectionMode();

    connect(m_sheet, &SpreadModel::cellChanged, this, &SpreadGrid::change);
    connect(m_sheet, &SpreadModel::colWidthChanged, this, [this](int col) {
        if (m_syncing)
            return;
        // All is the default width, which reaches every column; any other value is a single
        // column.
        if (col == All)
            syncAllColumns();
        else
            syncColumn(col);
    });
    connect(m_sheet, &SpreadModel::colHiddenChanged, this, [this](int col) { syncColumn(col); });
    connect(m_sheet, &SpreadModel::rowHiddenChanged, this, [this](int row) { syncRow(row); });
    connect(m_sheet, &SpreadModel::rowHeightChanged, this, [this](int row) {
        // All changes the default height that new sections take and then re-applies each row's own
        // height. A row of 0 or below is a header row, so only the headers are redrawn.
        if (row == All) {
            verticalHeader()->setDefaultSectionSize(rowHeightToPixels(m_sheet->rowHeight(All)));
            syncAllRows();
        } else if (row <= 0) {
            syncHeader();
        } else {
            syncRow(row);
        }
    });
    // The active cell is a place in the sheet: rows inserted or deleted
    // under it leave it at the same row and column number, with no event.
    connect(m_sheet, &SpreadModel::restructuring, this, [this] {
        // Restructurings can nest; only the outermost one records the current cell, as 1-based
        // numbers, with 0 when there is no current cell.
        if (m_restructuring++ == 0) {
            const QModelIndex i = currentIndex();
            m_holdCol = i.isValid() ? i.column() + 1 : 0;
            m_holdRow = i.isValid() ? i.row() + 1 : 0;
        }
    });
    connect(m_sheet, &SpreadModel::restructured, this, [this] {
        // An inner end only unwinds the count; the cursor is placed once, when the outermost
        // restructuring ends.
        if (m_restructuring > 1) {
            --m_restructuring;
            return;
        }
        // The held place is clamped to the new size. For example, row 50 held while the sheet
        // shrinks to 40 rows comes back as row 40. Both counts must be positive, or the index
        // would be built at -1.
        if (m_holdRow > 0 && m_sheet->maxRows() > 0 && m_sheet->maxCols() > 0) {
            const QModelIndex i = m_sheet->index(std::min(m_holdRow, m_sheet->maxRows()) - 1,
                                                 std::min(m_holdCol, m_sheet->maxCols()) - 1);
            if (i != currentIndex()) {
                // In the row modes the move also selects the whole row; in Normal and ReadOnly the
                // selection is left as it is.
                const bool rowModes = m_mode != OperationMode::Normal && m_mode != OperationMode::ReadOnly;
                selectionModel()->setCurrentIndex(i, rowModes ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                                              : QItemSelectionModel::NoUpdate);
            }
        }
        // The count is cleared only after setCurrentIndex, so currentChanged still sees a
        // restructuring and emits no leaveCell for this move.
        m_restructuring = 0;
    });
    connect(m_sheet, &SpreadModel::spansChanged, this, &SpreadGrid::syncSpans);
    connect(m_sheet, &SpreadModel::headerChanged, this, &SpreadGrid::syncHeader);
    connect(m_sheet, &SpreadModel::appearanceChanged, this, &SpreadGrid::syncAppearance);
    connect(m_sheet, &QAbstractItemModel::layoutChanged, this, &SpreadGrid::syncAllRows);
    connect(m_sheet, &QAbstractItemModel::columnsInserted, this, &SpreadGrid::syncAllColumns);
    connect(m_sheet, &QAbstractItemModel::columnsRemoved, this, &SpreadGrid::syncAllColumns);
    // first and last are 0-based view rows, hence r + 1. An insert of 1000 rows or more skips the
    // per-row pass. The row header may need to widen either way, because its width is fitted to
    // the last row's label.
    connect(m_sheet, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        // Fresh rows take the sheet's height, wherever the header puts them.
        if (last - first < 1000)
            for (int r = first; r <= last; ++r)
                syncRow(r + 1);
        syncRowHeaderWidth();
    });
    connect(m_sheet, &QAbstractItemModel::rowsRemoved, this, &SpreadGrid::syncRowHeaderWidth);
    connect(m_sheet, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        // The 0-based index range becomes 1-based columns and rows. fitNumbersOf does nothing
        // unless this grid follows another's columns.
        fitNumbersOf(from.column() + 1, to.column() + 1, from.row() + 1, to.row() + 1);
    });
    connect(m_sheet, &QAbstractItemModel::modelReset, this, [this] { fitNumbersOf(1, m_sheet->maxCols(), 1, m_sheet->maxRows()); });

    // The initial state is copied in the same order the signals would deliver it: default height,
    // then every column, then the headers, then colours and fonts.
    verticalHeader()->setDefaultSectionSize(rowHeightToPixels(m_sheet->rowHeight(All)));
    syncAllColumns();
    syncHeader();
    syncAppearance();
}

SpreadGrid::~SpreadGrid() = default;

// ---------------------------------------------------------------- units

int SpreadGrid::colWidthToPixels(double units) const
{
    // Zero or negative units give a 0-pixel column.
    if (units <= 0)
        return 0;
    // A unit is the width of '0' in the sheet's font, and 4 pixels are added for padding. For
    // example, with a 7-pixel '0', 8.43 units gives lround(59.01) + 4 = 63 px.
    const double ch = QFontMetricsF(m_sheet->font()).horizontalAdvance(QLatin1Char('0'));
    return static_cast<int>(std::lround(units * ch)) + 4;
}

double SpreadGrid::pixelsToColWidth(int px) const
{
    // The inverse of colWidthToPixels, rounded to hundredths: 63 px gives (63 - 4) / 7 = 8.4286,
    // which rounds to 8.43. Widths of 4 px or less count as 0.
    if (px <= 4)
        return 0;
    const double ch = QFontMetricsF(m_sheet->font()).horizontalAdvance(QLatin1Char('0'));
    return std::round((px - 4) / ch * 100.0) / 100.0;
}

int SpreadGrid::rowHeightToPixels(double points) const
{
    // Points become pixels at the widget's logical DPI: 15 pt at 96 dpi gives 20 px.
    return static_cast<int>(std::lround(points * logicalDpiY() / 72.0));
}

// ---------------------------------------------------------------- sync with the sheet

void SpreadGrid::syncColumn(int col)
{
    // m_syncing makes the header's sectionResized handler ignore this resize, so it is not written
    // back to the sheet.
    m_syncing = true;
    // Column 0 is the row header; columns outside 1..maxCols are ignored.
    if (col == 0) {
        syncRowHeaderWidth();
    } else if (col >= 1 && col <= m_sheet->maxCols()) {
        setColumnWidth(col - 1, colWidthToPixels(m_sheet->colWidth(col)));
        setColumnHidden(col - 1, m_sheet->colHidden(col));
    }
    m_syncing = false;
}

void SpreadGrid::syncRowHeaderWidth()
{
    // The row header takes the sheet's column-0 width. When following a lead it takes the lead's
    // width instead, whatever its own is. A non-zero width of its own is widened to fit the last
    // row's label, and 0 stays 0, which keeps the header at no width.
    int px = colWidthToPixels(m_sheet->colWidth(0));
    if (m_rowHeaderLead)
        px = m_rowHeaderLead->rowHeaderWidth();
    else if (px > 0)
        px = std::max(px, rowLabelWidth());
    // Returning when nothing changed ends chains of followers: only a real change is emitted on to
    // them.
    if (px == m_rowHeaderWidth)
        return;
    m_rowHeaderWidth = px;
    verticalHeader()->setFixedWidth(px);
    // The cells start where the header now ends: the view lays itself out
    // only when its own rows or columns change, which a follower's need not.
    updateGeometries();
    emit rowHeaderWidthChanged(px);
}

int SpreadGrid::rowLabelWidth() const
{
    const int rows = m_sheet->maxRows();
    if (rows < 1)
        return 0;
    // Only the last row's label is measured, on the assumption that it is the widest one.
    const QString label = m_sheet->headerData(rows - 1, Qt::Vertical, Qt::DisplayRole).toString();
    if (label.isEmpty())
        return 0;
    const QHeaderView *header = verticalHeader();
    QStyleOptionHeader opt;
    opt.initFrom(header);
    opt.orientation = Qt::Vertical;
    // The header style sizes a section holding the label's text as widestDigitsOf gives it in the
    // header's font, so the width includes the style's padding.
    opt.text = widestDigitsOf(label, QFontMetricsF(header->font(), header));
    return header->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), header).width();
}

void SpreadGrid::followRowHeaderOf(SpreadGrid *lead)
{
    // Any earlier lead is dropped first. A null lead returns the grid to its own column-0 width at
    // the resync below.
    disconnect(m_rowHeaderLeadLink);
    m_rowHeaderLead = lead;
    if (lead)
        m_rowHeaderLeadLink = connect(lead, &SpreadGrid::rowHeaderWidthChanged, this, [this] { syncRowHeaderWidth(); });
    syncRowHeaderWidth();
}

void SpreadGrid::followColumnsOf(SpreadGrid *lead)
{
    disconnect(m_columnsLeadLink);
    disconnect(m_columnsScrollLink);
    m_columnsLead = lead;
    if (!lead)
        return;
    // The lead's column widths reach this sheet through followColumnWidth, and the lead's
    // horizontal offset reaches this grid's scroll bar through followScroll.
    m_columnsLeadLink = connect(lead->sheet(), &SpreadModel::colWidthChanged, this, &SpreadGrid::followColumnWidth);
    m_columnsScrollLink = connect(lead, &SpreadGrid::horizontalOffsetChanged, this, &SpreadGrid::followScroll);
    // Per-pixel scrolling lets this grid take any offset the lead has, not only offsets at column
    // boundaries.
    setHorizontalScrollMode(ScrollPerPixel);
    fitNumbersOf(1, m_sheet->maxCols(), 1, m_sheet->maxRows());
    followScroll();
}

void SpreadGrid::followScroll()
{
    if (!m_columnsLead)
        return;
    // By pixels, as far as lead goes: scrolled to its end lead shows its
    // last column at its right edge, where this grid, wider without a
    // vertical scroll bar, would stop short.
    const int offset = m_columnsLead->horizontalOffset();
    QScrollBar *bar = horizontalScrollBar();
    // setValue would clamp to the current maximum, so the maximum is raised to the lead's offset
    // first.
    if (bar->maximum() < offset)
        bar->setMaximum(offset);
    bar->setValue(offset);
}

void SpreadGrid::updateGeometries()
{
    // The base recomputes the scroll ranges, which can undo a maximum that followScroll raised, so
    // the lead's offset is applied again and this grid's own offset is told to its followers.
    QTableView::updateGeometries();
    followScroll();
    tellHorizontalOffset();
}

void SpreadGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    tellHorizontalOffset();
}

void SpreadGrid::tellHorizontalOffset()
{
    // m_toldOffset holds the last emitted value, so scrolls and relayouts that leave the offset
    // unchanged emit nothing.
    if (horizontalOffset() == m_toldOffset)
        return;
    m_toldOffset = horizontalOffset();
    emit horizontalOffsetChanged(m_toldOffset);
}

void SpreadGrid::followColumnWidth(int col)
{
    if (!m_columnsLead)
        return;
    const SpreadModel *lead = m_columnsLead->sheet();
    // All covers every column that both sheets have. Columns hidden in the lead keep this sheet's
    // own width, and equal widths are skipped so no signal is sent back and forth. Each
    // setColWidth reaches the view through this sheet's colWidthChanged.
    const int first = col == All ? 1 : col, last = col == All ? std::min(m_sheet->maxCols(), lead->maxCols()) : col;
    for (int c = std::max(first, 1); c <= last && c <= m_sheet->maxCols() && c <= lead->maxCols(); ++c)
        if (!lead->colHidden(c) && m_sheet->colWidth(c) != lead->colWidth(c))
            m_sheet->setColWidth(c, lead->colWidth(c));
}

void SpreadGrid::fitNumbersOf(int col1, int col2, int row1, int row2)
{
    if (!m_columnsLead)
        return;
    SpreadModel *lead = m_columnsLead->sheet();
    // Only columns present in both sheets and shown in both are fitted.
    for (int c = std::max(col1, 1); c <= std::min({col2, m_sheet->maxCols(), lead->maxCols()}); ++c) {
        if (m_sheet->colHidden(c) || lead->colHidden(c))
            continue;
        int need = 0;
        // Only Number cells count; the widest text among the given rows is the column's need in
        // pixels.
        for (int r = std::max(row1, 1); r <= std::min(row2, m_sheet->maxRows()); ++r)
            if (m_sheet->cellType(c, r) == CellType::Number)
                need = std::max(need, cellTextWidth(c, r));
        // The lead's column widens, and this one with it.
        if (need > colWidthToPixels(m_sheet->colWidth(c)))
            lead->setColWidth(c, colWidthForPixels(need));
    }
}

int SpreadGrid::cellTextWidth(int col, int row) const
{
    const QString text = m_sheet->displayText(col, row);
    // An empty cell needs no width.
    if (text.isEmpty())
        return 0;
    const QFontMetricsF fm(cellFontFor(m_sheet->font(), m_sheet->cellFormat(col, row)), viewport());
    // The view draws a cell one pixel narrower than its column, for the grid line.
    return static_cast<int>(std::ceil(fm.horizontalAdvance(text))) + 2 * SpreadDelegate::kTextMargin + (showGrid() ? 1 : 0);
}

double SpreadGrid::colWidthForPixels(int px) const
{
    if (px <= 4)
        return 0;
    const double ch = QFontMetricsF(m_sheet->font()).horizontalAdvance(QLatin1Char('0'));
    // The units are rounded up to hundredths, then stepped up by 0.01 until colWidthToPixels
    // reaches px, since its lround can still fall a pixel short. With a 7-pixel '0', 48 px gives
    // 6.29 units, and 6.29 × 7 = 44.03, which rounds to 44 + 4 = 48.
    double units = std::ceil((px - 4) / ch * 100.0) / 100.0;
    while (colWidthToPixels(units) < px)
        units += 0.01;
    return units;
}

void SpreadGrid::syncAllColumns()
{
    m_syncing = true;
    // The default section size is set under m_syncing so its resize signals are not written back
    // to the sheet. Every column is then synced from 0, the row header, to maxCols.
    m_colHeader->setDefaultSectionSize(colWidthToPixels(m_sheet->colWidth(All)));
    m_syncing = false;
    for (int c = 0; c <= m_sheet->maxCols(); ++c)
        syncColumn(c);
}

void SpreadGrid::syncRow(int row)
{
    if (row < 1 || row > m_sheet->maxRows())
        return;
    const bool hidden = m_sheet->rowHidden(row);
    // Hidden state and height are set only when they differ, which avoids relayouts. A hidden row
    // keeps its old height until it is shown and synced again.
    if (isRowHidden(row - 1) != hidden)
        setRowHidden(row - 1, hidden);
    const int px = rowHeightToPixels(m_sheet->rowHeight(row));
    if (!hidden && rowHeight(row - 1) != px)
        setRowHeight(row - 1, px);
}

void SpreadGrid::syncAllRows()
{
    for (int r = 1; r <= m_sheet->maxRows(); ++r)
        syncRow(r);
}

void SpreadGrid::syncSpans()
{
    clearSpans();
    for (const auto &s : m_sheet->spans())
        if (s.row >= 1)
            setSpan(s.row - 1, s.col - 1, s.numRows, s.numCols);
    m_colHeader->viewport()->update();
}

void SpreadGrid::syncHeader()
{
    // The column header shows only when it is asked for and the sheet has at least one header row.
    m_colHeader->setVisible(m_colHeadersShow && m_sheet->colHeaderRows() > 0);
    verticalHeader()->setVisible(m_rowHeadersShow);
    // The row header's font comes from cell (0, 0); its label width depends on that font, so
    // column 0 is synced again.
    verticalHeader()->setFont(m_sheet->cellFont(0, 0));
    syncColumn(0);
    updateGeometries();
    m_colHeader->viewport()->update();
    verticalHeader()->viewport()->update();
    if (auto *corner = findChild<QAbstractButton *>())
        corner->update();
}

void SpreadGrid::syncAppearance()
{
    QPalette pal = palette();
    // A colour that is not valid leaves the current one in place. The grid line colour can only be
    // set through a style sheet.
    if (m_sheet->grayAreaBackColor().isValid())
        pal.setColor(QPalette::Base, m_sheet->grayAreaBackColor());
    if (m_sheet->gridColor().isValid())
        setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; }").arg(m_sheet->gridColor().name()));
    setPalette(pal);
    QPalette hp = verticalHeader()->palette();
    if (m_sheet->shadowColor().isValid()) {
        // Both headers get the same palette, built from the row header's, with the shadow colour
        // as the section face and the shadow text as its text.
        hp.setColor(QPalette::Button, m_sheet->shadowColor());
        hp.setColor(QPalette::Window, m_sheet->shadowColor());
    }
    if (m_sheet->shadowText().isValid())
        hp.setColor(QPalette::ButtonText, m_sheet->shadowText());
    verticalHeader()->setPalette(hp);
    verticalHeader()->setFont(m_sheet->cellFont(0, 0));
    m_colHeader->setPalette(hp);
    // All columns are resynced because the sheet's font, which the width units depend on, may have
    // changed with its appearance.
    syncAllColumns();
    viewport()->update();
    m_colHeader->viewport()->update();
}

// ---------------------------------------------------------------- active cell

int SpreadGrid::activeCol() const
{
    if (m_sheet->maxCols() == 0)
        return 0;
    const QModelIndex i = currentIndex();
    // With no current index, the grid reports the column last asked for or visited, clamped to the
    // sheet; it reports 0 when the sheet has no columns.
    return i.isValid() ? i.column() + 1 : std::min(m_fallbackCol, m_sheet->maxCols());
}

int SpreadGrid::activeRow() const
{
    if (m_sheet->maxRows() == 0)
        return 0;
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : std::min(m_fallbackRow, m_sheet->maxRows());
}

void SpreadGrid::setActiveCell(int col, int row)
{
    // The request is remembered even when it is out of range. For example, setActiveCell(10, 3) on
    // a 5-column sheet does not move the cursor, but activeCol reports min(10, 5) = 5 while there
    // is no current index.
    m_fallbackCol = std::max(col, 1);
    m_fallbackRow = std::max(row, 1);
    if (col < 1 || row < 1 || col > m_sheet->maxCols() || row > m_sheet->maxRows())
        return;
    const QModelIndex i = m_sheet->index(row - 1, col - 1);
    // In the row modes moving the cursor also selects its whole row; in Normal and ReadOnly the
    // selection stays.
    const auto flags = (m_mode == OperationMode::Normal || m_mode == OperationMode::ReadOnly)
        ? QItemSelectionModel::NoUpdate
        : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(i, flags);
}

void SpreadGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Order of the events: the old cell's edit ends, the move is told, then
    // the base opens the permanent editor of the new cell.
    if (m_editor && current != m_editIndex)
        setEditMode(false);
    // During a restructuring the move is the sheet's own and is not told. previous is reported as
    // (0, 0) when there was no cell before.
    if (current.isValid() && !m_restructuring) {
        m_fallbackCol = current.column() + 1;
        m_fallbackRow = current.row() + 1;
        emit leaveCell(previous.isValid() ? previous.column() + 1 : 0, previous.isValid() ? previous.row() + 1 : 0,
                       current.column() + 1, current.row() + 1);
    }
    QTableView::currentChanged(current, previous);
}

void SpreadGrid::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    QWidget *now = QApplication::focusWidget();
    // Focus going to a popup, or to a child such as the cell editor, does not count as leaving the
    // grid. Otherwise leaveCell reports -1, -1 as the new cell.
    if (event->reason() == Qt::PopupFocusReason || (now && isAncestorOf(now)))
        return;
    if (currentIndex().isValid())
        emit leaveCell(activeCol(), activeRow(), -1, -1);
}

int SpreadGrid::topRow() const
{
    const int logical = verticalHeader()->logicalIndexAt(0);
    // logicalIndexAt returns -1 when no section is at the top edge; the grid then answers 1, or 0
    // when the sheet has no rows.
    return logical < 0 ? (m_sheet->maxRows() > 0 ? 1 : 0) : logical + 1;
}

void SpreadGrid::setTopRow(int row)
{
    if (row < 1 || row > m_sheet->maxRows() || m_sheet->maxCols() < 1)
        return;
    // The scroll range may still wait for a pending layout after a fill.
    executeDelayedItemsLayout();
    updateGeometries();
    // Scrolling to the current left column keeps the horizontal position unchanged. leftCol can be
    // 0, hence the lower bound of 1.
    const int col = std::max(leftCol(), 1);
    scrollTo(m_sheet->index(row - 1, col - 1), PositionAtTop);
}

int SpreadGrid::leftCol() const
{
    const int logical = m_colHeader->logicalIndexAt(0);
    return logical < 0 ? 0 : logical + 1;
}

void SpreadGrid::refresh()
{
    viewport()->update();
    m_colHeader->viewport()->update();
    verticalHeader()->viewport()->update();
}

void SpreadGrid::setReDraw(bool on)
{
    if (on == m_reDraw)
        return;
    m_reDraw = on;
    // Sheet notifications are held along with painting, and turning drawing back on repaints
    // everything that was skipped.
    m_sheet->setUpdatesSuspended(!on);
    setUpdatesEnabled(on);
    if (on)
        viewport()->update();
}

// ---------------------------------------------------------------- selection

void SpreadGrid::applySelectionMode()
{
    switch (m_mode) {
    case OperationMode::Normal:
        setSelectionBehavior(SelectItems);
        // In Normal mode a block can be selected only when some block option is set.
        setSelectionMode(m_blockOptions ? ContiguousSelection : NoSelection);
        break;
    case OperationMode::ReadOnly:
        setSelectionBehavior(SelectItems);
        setSelectionMode(NoSelection);
        break;
    case OperationMode::RowMode:
    case OperationMode::SingleSelect:
        setSelectionBehavior(SelectRows);
        setSelectionMode(SingleSelection);
        break;
    case OperationMode::MultiSelect:
        setSelectionBehavior(SelectRows);
        setSelectionMode(MultiSelection);
        break;
    case OperationMode::ExtendedSelect:
        setSelectionBehavior(SelectRows);
        setSelectionMode(ExtendedSelection);
        break;
    }
}

void SpreadGrid::setOperationMode(OperationMode mode)
{
    // The editor is closed before the mode changes, while editing is still allowed and its text
    // can be committed.
    if (!editingAllowedIn(mode))
        setEditMode(false);
    m_mode = mode;
    applySelectionMode();
    // Any old selection is dropped; in the row modes the current row is selected again at once.
    clearSelection();
    const QModelIndex i = currentIndex();
    if (i.isValid() && m_mode != OperationMode::Normal && m_mode != OperationMode::ReadOnly)
        selectionModel()->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void SpreadGrid::setSelectBlockOptions(int options)
{
    m_blockOptions = options;
    applySelectionMode();
}

bool SpreadGrid::selModeSelected(int row) const
{
    // A row counts as selected only when all of its columns are selected under the root.
    return row >= 1 && row <= m_sheet->maxRows() && selectionModel()->isRowSelected(row - 1, {});
}

void SpreadGrid::setSelModeSelected(int row, bool selected)
{
    if (row < 1 || row > m_sheet->maxRows() || m_sheet->maxCols() < 1)
        return;
    selectionModel()->select(m_sheet->index(row - 1, 0), (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                                             | QItemSelectionModel::Rows);
}

QList<int> SpreadGrid::selectedRows() const
{
    QList<int> rows;
    // The union of all ranges, as sorted unique 1-based rows. For example, 0-based ranges 2–4 and
    // 3–5 give 3, 4, 5, 6.
    for (const QItemSelectionRange &r : selectionModel()->selection())
        for (int row = r.top(); row <= r.bottom(); ++row)
            rows.append(row + 1);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

CellBlock SpreadGrid::selectedBlock() const
{
    const QItemSelection sel = selectionModel()->selection();
    if (sel.isEmpty())
        return {};
    // The block is the bounding box of every range, so gaps between ranges are included in it.
    int top = INT_MAX, left = INT_MAX, bottom = -1, right = -1;
    for (const auto &r : sel) {
        top = std::min(top, r.top());
        left = std::min(left, r.left());
        bottom = std::max(bottom, r.bottom());
        right = std::max(right, r.right());
    }
    CellBlock b{left + 1, top + 1, right + 1, bottom + 1};
    // A block that spans every column reports its columns as All. Rows become All only when the
    // columns did not, so a full selection keeps its row numbers. An empty selection gives a
    // default CellBlock.
    if (b.col == 1 && b.col2 == m_sheet->maxCols())
        b.col = b.col2 = All;
    if (b.row == 1 && b.row2 == m_sheet->maxRows() && b.col != All)
        b.row = b.row2 = All;
    return b;
}

// ---------------------------------------------------------------- editing

bool SpreadGrid::editingAllowedIn(OperationMode mode)
{
    // Only Normal and RowMode allow editing; every edit path, including triggers and setEditMode,
    // passes through edit and is refused in the other modes.
    return mode == OperationMode::Normal || mode == OperationMode::RowMode;
}

bool SpreadGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (!editingAllowedIn(m_mode))
        return false;
    return QTableView::edit(index, trigger, event);
}

void SpreadGrid::setEditModePermanent(bool on)
{
    m_editPermanent = on;
    EditTriggers t = editTriggers();
    // With CurrentChanged set, every move of the cursor opens the editor of the new cell.
    t.setFlag(CurrentChanged, on);
    setEditTriggers(t);
}

void SpreadGrid::setEditMode(bool on)
{
    if (on) {
        // Opening does nothing while an editor is already open or when there is no current cell.
        if (!m_editor && currentIndex().isValid())
            edit(currentIndex(), AllEditTriggers, nullptr);
        return;
    }
    if (m_editor) {
        // The pointer is copied because closeEditor clears m_editor. Closing with NoHint ends the
        // edit without moving the cursor.
        QWidget *ed = m_editor;
        commitData(ed);
        closeEditor(ed, QAbstractItemDelegate::NoHint);
    }
}

void SpreadGrid::editorOpened(QWidget *editor, const QModelIndex &index)
{
    m_editor = editor;
    m_editIndex = index;
    // The text at open is kept so commitData can tell whether the edit changed the cell.
    m_editOldText = m_sheet->text(index.column() + 1, index.row() + 1);
    m_editChanged = false;
    // In editMode, 1 marks a begin and 0 an end; the last argument is whether the cell changed,
    // which is always false at a begin.
    emit editMode(index.column() + 1, index.row() + 1, 1, false);
}

void SpreadGrid::commitData(QWidget *editor)
{
    QTableView::commitData(editor);
    // Only the tracked editor updates m_editChanged, by comparing the sheet's text after the
    // commit with the text it had when the editor opened.
    if (editor == m_editor && m_editIndex.isValid())
        m_editChanged = m_sheet->text(m_editIndex.column() + 1, m_editIndex.row() + 1) != m_editOldText;
}

void SpreadGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Editors this grid does not track go straight to the base.
    if (editor != m_editor) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    // The editor goes first, so that nothing typed can be committed again
    // while a handler of the end puts an old value back or asks a question;
    // then the end is told, and only then the cursor moves on, so that the
    // next cell's begin follows it.
    m_editor = nullptr;
    const QPersistentModelIndex idx = m_editIndex;
    const bool changed = m_editChanged;
    m_editChanged = false;
    const bool moveOn = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    // The move hints are withheld from the base so it does not move the cursor itself; the grid
    // moves it below, after emitting the end.
    QTableView::closeEditor(editor, moveOn ? QAbstractItemDelegate::NoHint : hint);
    if (idx.isValid())
        emit editMode(idx.column() + 1, idx.row() + 1, 0, changed);
    if (!moveOn)
        return;
    const QModelIndex next = moveCursor(hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, Qt::NoModifier);
    if (!next.isValid())
        return;
    const bool rowModes = m_mode != OperationMode::Normal && m_mode != OperationMode::ReadOnly;
    selectionModel()->setCurrentIndex(next, rowModes ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                                     : QItemSelectionModel::NoUpdate);
    // The next editor is opened here only when the CurrentChanged trigger did not already open it,
    // the next cell is editable, and no handler opened one in the meantime.
    if (!(editTriggers() & CurrentChanged) && (next.flags() & Qt::ItemIsEditable) && !m_editor)
        edit(next, AllEditTriggers, nullptr);
}

// ---------------------------------------------------------------- sorting

void SpreadGrid::userSort(int col)
{
    // Clicking the column that is sorted ascending sorts it descending; every other click sorts
    // ascending.
    const Qt::SortOrder order = (col == m_sortCol && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortRows(col, order);
}

void SpreadGrid::sortRows(int col, Qt::SortOrder order)
{
    if (col < 1 || col > m_sheet->maxCols())
        return;
    // An open edit is committed and closed before the rows move under it.
    setEditMode(false);
    bool cancel = false;
    // A beforeSort handler can stop the sort through cancel; the remembered column and order then
    // stay as they were.
    emit beforeSort(col, order, &cancel);
    if (cancel)
        return;
    m_sheet->sortRows(col, order);
    m_sortCol = col;
    m_sortOrder = order;
    emit afterSort(col, order);
}

// ---------------------------------------------------------------- look

void SpreadGrid::setTextTipAppearance(const QFont &font, const QColor &back, const QColor &fore)
{
    // These are stored here and applied only when a tooltip is shown.
    m_tipFont = font;
    m_tipBack = back;
    m_tipFore = fore;
}

void SpreadGrid::setScrollBars(int bars)
{
    // Bit 1 asks for the horizontal bar and bit 2 for the vertical one: 3 gives both, 0 gives
    // neither.
    setHorizontalScrollBarPolicy((bars & 1) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy((bars & 2) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void SpreadGrid::setColHeadersShow(bool on)
{
    m_colHeadersShow = on;
    syncHeader();
}

void SpreadGrid::setRowHeadersShow(bool on)
{
    m_rowHeadersShow = on;
    syncHeader();
}

void SpreadGrid::setGridShowHoriz(bool on)
{
    m_gridHoriz = on;
    // QTableView has a single grid switch, so the grid shows when either direction is asked for.
    setShowGrid(m_gridHoriz || m_gridVert);
}

void SpreadGrid::setGridShowVert(bool on)
{
    m_gridVert = on;
    setShowGrid(m_gridHoriz || m_gridVert);
}

void SpreadGrid::setArrowCursor(bool on)
{
    if (on)
        viewport()->setCursor(Qt::ArrowCursor);
    else
        viewport()->unsetCursor();
}

// ---------------------------------------------------------------- keys

int SpreadGrid::shiftState(Qt::KeyboardModifiers mods)
{
    // Shift, Ctrl and Alt become bits 1, 2 and 4; Ctrl+Shift, for example, gives 3.
    int s = 0;
    if (mods & Qt::ShiftModifier)
        s |= 1;
    if (mods & Qt::ControlModifier)
        s |= 2;
    if (mods & Qt::AltModifier)
        s |= 4;
    return s;
}

int SpreadGrid::virtualKey(int qtKey)
{
    // Letters, digits and Space keep their Qt codes, which are their upper-case character codes.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || qtKey == Qt::Key_Space)
        return qtKey;
    // Function keys run on from 112, so F1 gives 112 and F2 gives 113.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    // Any other key keeps only its low 16 bits.
    default: return qtKey & 0xffff;
    }
}

// The character code keyPress carries: a printable character, or Enter, Esc
// and Backspace as 13, 27 and 8 (windows pick a row on Enter and close on Esc
// there); 0 for a key that types nothing, such as Ctrl+Enter.
static int typedCode(const QKeyEvent *event)
{
    const int key = SpreadGrid::virtualKey(event->key());
    // With Ctrl or Alt held, these keys type nothing and give 0.
    if (key == 13 || key == 27 || key == 8)
        return event->modifiers() & (Qt::ControlModifier | Qt::AltModifier) ? 0 : key;
    const QString t = event->text();
    // Otherwise the code is the first character of the text, if it is printable.
    return !t.isEmpty() && t.at(0).isPrint() ? t.at(0).unicode() : 0;
}

bool SpreadGrid::keyDownFilter(QKeyEvent *event)
{
    SpreadKeyEvent k;
    k.keyCode = virtualKey(event->key());
    k.shift = shiftState(event->modifiers());
    k.qtKey = event->key();
    k.modifiers = event->modifiers();
    k.text = event->text();
    // A keyDown handler that sets keyCode to 0 swallows the key, and no keyPress follows.
    emit keyDown(&k);
    if (k.keyCode == 0)
        return true;
    if (const int typed = typedCode(event)) {
        // keyPress starts from whatever keyDown's handlers left in the event, with only the code
        // replaced. Setting it to 0 also swallows the key.
        SpreadKeyEvent p = k;
        p.keyCode = typed;
        emit keyPress(&p);
        if (p.keyCode == 0)
            return true;
    }
    return false;
}

bool SpreadGrid::keyFromEditor(QKeyEvent *event)
{
    // m_forwardedKeyEvent is the press the grid is itself handing to the base, which may open an
    // editor and pass the press on to it.
    if (event == m_forwardedKeyEvent)
        return false; // told already, before the grid opened this editor with it
    // The press and its key are remembered so the grid's own keyPressEvent does not tell the same
    // press a second time.
    m_lastKeyEvent = event;
    m_lastKey = event->key();
    if (keyDownFilter(event)) {
        event->accept();
        return true;
    }
    return false;
}

bool SpreadGrid::event(QEvent *event)
{
    // An editor's key told already is the same press only until its release
    // or the next press: event objects come back at the same address.
    if (event->type() == QEvent::KeyRelease || event->type() == QEvent::ShortcutOverride)
        editorKeyEnded();
    return QTableView::event(event);
}

void SpreadGrid::keyPressEvent(QKeyEvent *event)
{
    // The address alone is not enough, since event objects are reused; the key must match too.
    const bool seen = event == m_lastKeyEvent && event->key() == m_lastKey;
    m_lastKeyEvent = nullptr;
    if (!seen && keyDownFilter(event)) {
        event->accept();
        return;
    }
    // While the base handles the press, an editor it opens with that press does not report it
    // again through keyFromEditor.
    m_forwardedKeyEvent = event;
    QTableView::keyPressEvent(event);
    m_forwardedKeyEvent = nullptr;
}

// ---------------------------------------------------------------- mouse

void SpreadGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex i = indexAt(pos);
    // A click outside every cell reports column and row 0. Positions are mapped from the viewport
    // to the grid widget.
    const int col = i.isValid() ? i.column() + 1 : 0, row = i.isValid() ? i.row() + 1 : 0;
    const QPoint gp = viewport()->mapTo(this, pos);
    const int shift = shiftState(event->modifiers());
    // The mouse button codes are 1 for left, 2 for right and 4 for any other. rightClick's first
    // argument is 1 on press and 2 on release.
    if (event->button() == Qt::RightButton) {
        // A right click leaves the active cell where it is.
        emit mouseDown(2, shift, gp.x(), gp.y());
        // The base never sees a right press, so the cursor does not move.
        emit rightClick(1, col, row, gp.x(), gp.y());
        event->accept();
        return;
    }
    emit mouseDown(event->button() == Qt::LeftButton ? 1 : 4, shift, gp.x(), gp.y());
    QTableView::mousePressEvent(event);
    // click follows the base's handling, so the current cell has already moved when it is told.
    if (i.isValid() && event->button() == Qt::LeftButton)
        emit click(col, row);
}

void SpreadGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex i = indexAt(pos);
    const QPoint gp = viewport()->mapTo(this, pos);
    const int shift = shiftState(event->modifiers());
    if (event->button() == Qt::RightButton) {
        emit mouseUp(2, shift, gp.x(), gp.y());
        emit rightClick(2, i.isValid() ? i.column() + 1 : 0, i.isValid() ? i.row() + 1 : 0, gp.x(), gp.y());
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
    // mouseUp follows the base, after any selection the release completes.
    emit mouseUp(event->button() == Qt::LeftButton ? 1 : 4, shift, gp.x(), gp.y());
}

void SpreadGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex i = indexAt(event->position().toPoint());
    // dblClick comes before the base, which may then open the editor.
    if (event->button() == Qt::LeftButton && i.isValid())
        emit dblClick(i.column() + 1, i.row() + 1);
    QTableView::mouseDoubleClickEvent(event);
}

// The third argument of buttonClicked is always 0 from here.
void SpreadGrid::buttonCellClicked(int col, int row) { emit buttonClicked(col, row, 0); }

bool SpreadGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(event);
        const QModelIndex i = indexAt(he->pos());
        // A textTipFetch handler fills in the request; a tooltip shows only when it sets show and
        // gives text.
        if (m_textTip && i.isValid()) {
            TextTipRequest req;
            req.col = i.column() + 1;
            req.row = i.row() + 1;
            emit textTipFetch(&req);
            if (req.show && !req.text.isEmpty()) {
                // The QToolTip palette and font are application-wide, so these settings stay in
                // force for later tooltips.
                if (m_tipBack.isValid() || m_tipFore.isValid()) {
                    QPalette pal = QToolTip::palette();
                    if (m_tipBack.isValid())
                        pal.setColor(QPalette::ToolTipBase, m_tipBack);
                    if (m_tipFore.isValid())
                        pal.setColor(QPalette::ToolTipText, m_tipFore);
                    QToolTip::setPalette(pal);
                }
                if (m_tipFont != QFont())
                    QToolTip::setFont(m_tipFont);
                // Passing the cell's rectangle makes the tooltip close when the pointer leaves the
                // cell.
                QToolTip::showText(he->globalPos(), req.text, viewport(), visualRect(i));
                return true;
            }
        }
        // Returning true without showing anything keeps the base from showing a tooltip of its
        // own.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QTableView::viewportEvent(event);
}

void SpreadGrid::headerPressed(QObject *header, QMouseEvent *event, bool release)
{
    const QPoint pos = event->position().toPoint();
    int col = 0, row = 0;
    if (header == m_colHeader->viewport()) {
        // Only one of col and row is set; a press past the last section gives -1 + 1 = 0.
        col = m_colHeader->logicalIndexAt(pos.x()) + 1;
    } else {
        row = verticalHeader()->logicalIndexAt(pos.y()) + 1;
    }
    const QPoint gp = static_cast<QWidget *>(header)->mapTo(this, pos);
    const int shift = shiftState(event->modifiers());
    if (release) {
        emit mouseUp(2, shift, gp.x(), gp.y());
        emit rightClick(2, col, row, gp.x(), gp.y());
    } else {
        emit mouseDown(2, shift, gp.x(), gp.y());
        emit rightClick(1, col, row, gp.x(), gp.y());
    }
}

bool SpreadGrid::eventFilter(QObject *watched, QEvent *event)
{
    const bool onHeader = watched == m_colHeader->viewport() || watched == verticalHeader()->viewport();
    if (onHeader && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::RightButton) {
            // Right presses and releases on either header are turned into mouseDown/mouseUp and
            // rightClick and do not reach the header.
            headerPressed(watched, me, event->type() == QEvent::MouseButtonRelease);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && watched == m_colHeader->viewport() && m_widthChangeFirst) {
            const int first = m_widthChangeFirst, last = m_widthChangeLast;
            m_widthChangeFirst = m_widthChangeLast = 0;
            // The base handles the release first so the resize has finished, and then the whole
            // dragged range is reported once.
            const bool handled = QTableView::eventFilter(watched, event);
            emit colWidthChange(first, last);
            return handled;
        }
    }
    // The corner button is painted here in the header's shadow colours, with the text of cell (0,
    // 0) in its font; returning true skips the button's own painting.
    if (event->type() == QEvent::Paint && qobject_cast<QAbstractButton *>(watched)) {
        auto *corner = static_cast<QWidget *>(watched);
        QPainter p(corner);
        QColor back = m_sheet->shadowColor().isValid() ? m_sheet->shadowColor() : corner->palette().color(QPalette::Button);
        p.fillRect(corner->rect(), back);
        p.setPen(corner->palette().color(QPalette::Mid));
        p.drawRect(corner->rect().adjusted(0, 0, -1, -1));
        const QString text = m_sheet->text(0, 0);
        if (!text.isEmpty()) {
            p.setPen(m_sheet->shadowText().isValid() ? m_sheet->shadowText() : corner->palette().color(QPalette::ButtonText));
            p.setFont(m_sheet->cellFont(0, 0));
            p.drawText(corner->rect(), Qt::AlignCenter, text);
        }
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

} // namespace spread
