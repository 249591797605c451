#pragma once

// SpreadGrid: the spreadsheet grid every list window, picker, report and the
// order screen shows. A QTableView over one SpreadModel (the cells).
//
// API in brief (names follow the grid's own property/method/event names in
// lowerCamelCase: property Foo -> foo()/setFoo(), method Foo -> foo(),
// event Foo -> signal foo()):
//
//  Addressing: (col, row), columns and rows from 1; row 0 = column header
//  (row 0 and -1000 are the first header row, -999 the second, ...);
//  col 0 = row header; -1 = every column / every row (both -1: whole sheet).
//  -2 (the active cell) is resolved by the grid helpers, not here; use
//  grid->activeCol()/activeRow(). There is no "current Col/Row" state:
//  every setter takes its (col, row) address.
//
//  Cells and shape live in the model, reachable without a widget:
//    SpreadModel *m = grid->sheet();
//    m->setMaxRows(n) / maxRows(); setMaxCols / maxCols(); dataRowCnt();
//    insertRows(row, n) / deleteRows(row, n) (MaxRows unchanged, as ever);
//    insertCols / deleteCols; setColHeaderRows(n); clearRange(...)
//    text(col,row) (number cells: value, no separators), getText(col,row,&s)
//    -> bool, setText(col,row,s), displayText(col,row), numberValue(...),
//    setRows(firstRow, std::vector<QStringList>) for fast fills, or
//    setRows(firstRow, RowBlock) for large ones (each text held once);
//    setCellType(col,row, CellType::Edit|StaticText|Button|Number), cellType;
//    setTypeNumberDecPlaces/ShowSep/Min/Max, setTypeNegRed, setTypeHAlign,
//    setTypeVAlign (HAlign/VAlign: 0 left/top, 1 right/bottom, 2 centre);
//    setLock/lock, setProtect; setBackColor/setForeColor; setFontName/
//    setFontSize/fontSize/setFontBold/Italic/Underline/StrikeOut;
//    setTypeButtonText/Picture/Color/TextColor/Align; cellFormat(col,row)
//    (resolved, for painters/printers/exporters); setCellTag/cellTag;
//    setColWidth(col, chars) (0 = row header, -1 = default) / colWidth;
//    setRowHeight(row, points) (-1 every row, 0 header rows) / rowHeight;
//    setColHidden/colHidden, setRowHidden/rowHidden, setColId, setColMerge;
//    copyColumnLayout(other); addCellSpan(col,row,nCols,nRows) (header rows
//    too), removeCellSpan, getCellSpan, spans();
//    setFont (sheet font), setOddEvenRowColor, setSelBackColor,
//    setShadowColor/setShadowText (header colours), setGrayAreaBackColor,
//    setColHeadersAutoText/setRowHeadersAutoText;
//    setFormula(col,row,"SUM(R1C5:R12C5)") / formula(): a total the model
//    keeps current (raises cellChanged when its value changes; stays in its
//    cell through sorts, moves with inserted/deleted rows);
//    setColumnSum(col,row, otherSheet, srcCol, fromRow, toRow) across grids;
//    searchCol(col, rowAfter, rowEnd, text, flags) / searchRow(row,
//    colAfter, colEnd, text, flags) -> hit or -1 (flags: 0 whole, 2 partial,
//    1 case-sensitive; insensitive by default); sortRows(col, order);
//    printSettings() (margins, orientation, header/footer, options,
//    smartPrint, printType and range), kept between jobs.
//    setText from code raises no event; user edits (setData) and totals
//    raise cellChanged. restructuring()/restructured() bracket row and
//    column inserts, deletes and shrinks (the grid keeps its active cell at
//    the same row/column number through them, without an event). Fill with setReDraw(false) (or
//    setUpdatesSuspended) and the view and totals are told once at the end.
//
//  The widget (view state and events):
//    activeCol()/activeRow() (0 when the grid has no rows), setActiveCell(col,
//    row), topRow()/setTopRow(), leftCol(); reDraw()/setReDraw(bool), refresh();
//    operationMode()/setOperationMode(OperationMode: 0 normal, 1 read-only,
//    2 row, 3 single select, 4 multi select, 5 extended select);
//    setSelectBlockOptions(bits); selModeSelected(row)/setSelModeSelected;
//    selectedRows(); selectedBlock(); setEditModePermanent, setEditModeReplace,
//    setEditMode(bool) (start / end an edit from code), isEditing();
//    setUserColAction(1 = header click sorts), userSort(col),
//    sortRows(col, order) (with the hooks); setTextTip(0/1),
//    setTextTipAppearance; setScrollBars(0 none,1 horiz,2 vert,3 both);
//    setColHeadersShow, setRowHeadersShow/rowHeadersShow,
//    rowHeaderWidth() (column 0's width, wider when the largest row number
//    needs it), followRowHeaderOf(list) (a total grid's, kept as the list's);
//    followColumnsOf(list) (a total grid's widths and sideways scrolling
//    kept as the list's, whose columns widen for its figures),
//    cellTextWidth(col,row);
//    setGridShowHoriz/Vert; setNoBeep; setArrowCursor;
//    colWidthToPixels/pixelsToColWidth/rowHeightToPixels (this screen).
//  Signals: click(col,row), dblClick(col,row) (header row 0 and row header
//    column 0 included), rightClick(clickType 1 press / 2 release, col, row,
//    x, y), mouseDown/mouseUp(button 1 left 2 right, shift, x, y),
//    keyDown(SpreadKeyEvent*) before the cursor moves (set keyCode = 0 to
//    swallow the key), keyPress(SpreadKeyEvent*) for typed characters
//    and for Enter 13, Esc 27 and Backspace 8 (without Ctrl or Alt),
//    editMode(col,row,mode 1 begin / 0 end, changeMade), leaveCell(col,row,
//    newCol,newRow) whenever the active cell moves (also from code; newCol
//    and newRow -1 when the focus leaves the grid), change(col,row) (a user
//    edit or a total's new value), colWidthChange(col1,col2) after the user
//    resized, buttonClicked(col,row,buttonDown), textTipFetch(TextTipRequest*),
//    beforeSort(col, order, bool *cancel) (may remove rows), afterSort(col,
//    order).
//  Key codes in SpreadKeyEvent are Windows-style virtual keys (Enter 13,
//  Tab 9, Esc 27, arrows 37-40, F1 112, letters and digits as ASCII); shift is
//  a bit set: 1 Shift, 2 Ctrl, 4 Alt.

#include "controls/spread/spreadmodel.h"

#include <QPointer>
#include <QTableView>

namespace spread {

class SpreadDelegate;
class SpreadHeaderView;

struct SpreadKeyEvent {
    int keyCode = 0; // virtual key (keyDown) or character code (keyPress, Enter 13, Esc 27, Backspace 8)
    int shift = 0; // 1 Shift, 2 Ctrl, 4 Alt
    int qtKey = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

struct TextTipRequest {
    int col = 0;
    int row = 0;
    bool show = false;
    QString text;
};

class SpreadGrid : public QTableView {
    Q_OBJECT
public:
    explicit SpreadGrid(QWidget *parent = nullptr);
    ~SpreadGrid() override;

    SpreadModel *sheet() const { return m_sheet; }

    // --- active cell and scrolling ---
    int activeCol() const;
    int activeRow() const;
    void setActiveCell(int col, int row);
    int topRow() const;
    void setTopRow(int row);
    int leftCol() const;
    bool reDraw() const { return m_reDraw; }
    void refresh();
    void setReDraw(bool on);

    // --- selection ---
    OperationMode operationMode() const { return m_mode; }
    void setOperationMode(OperationMode mode);
    // 1 columns, 2 rows, 4 blocks, 8 all; 0: no block selection in normal mode.
    int selectBlockOptions() const { return m_blockOptions; }
    void setSelectBlockOptions(int options);
    bool selModeSelected(int row) const;
    void setSelModeSelected(int row, bool selected);
    QList<int> selectedRows() const;
    // The selected block (-1 for whole rows/columns), empty when none.
    CellBlock selectedBlock() const;

    // --- editing ---
    bool editModePermanent() const { return m_editPermanent; }
    void setEditModePermanent(bool on);
    bool editModeReplace() const { return m_editReplace; }
    void setEditModeReplace(bool on) { m_editReplace = on; }
    bool isEditing() const { return m_editor != nullptr; }
    // true: start editing the active cell; false: end the edit, keeping
    // what was typed.
    void setEditMode(bool on);

    // --- sorting ---
    int userColAction() const { return m_userColAction; }
    void setUserColAction(int action) { m_userColAction = action; }
    // A header click: the column sorts ascending, a second click on it
    // descending.
    void userSort(int col);
    // Sorts with the before/after hooks.
    void sortRows(int col, Qt::SortOrder order);

    // --- look ---
    int textTip() const { return m_textTip; }
    void setTextTip(int mode) { m_textTip = mode; }
    void setTextTipAppearance(const QFont &font, const QColor &back, const QColor &fore);
    void setScrollBars(int bars);
    bool colHeadersShow() const { return m_colHeadersShow; }
    void setColHeadersShow(bool on);
    bool rowHeadersShow() const { return m_rowHeadersShow; }
    void setRowHeadersShow(bool on);
    // The row header's width in pixels: column 0's width, or what the
    // largest row number needs in the header's font when that is more (a
    // designed width of 0 stays 0). Follows the row count and the font.
    int rowHeaderWidth() const { return m_rowHeaderWidth; }
    // This grid's row header as wide as lead's, now and whenever lead's
    // changes: a total grid's columns stay under its list's.
    void followRowHeaderOf(SpreadGrid *lead);
    // This grid's shown columns as wide as lead's, whenever lead's change
    // (from code or by the user), and scrolled sideways as lead is; a
    // number of this grid too wide for its column widens lead's column, and
    // so its own: a total grid's figures show whole and stay under their
    // columns. Null: no longer.
    void followColumnsOf(SpreadGrid *lead);
    // The pixels a column needs to show the cell's text whole: the text in
    // the cell's font, its margins and the grid line.
    int cellTextWidth(int col, int row) const;
    void setGridShowHoriz(bool on);
    void setGridShowVert(bool on);
    bool noBeep() const { return m_noBeep; }
    void setNoBeep(bool on) { m_noBeep = on; }
    void setArrowCursor(bool on);

    // Unit conversions of this screen.
    int colWidthToPixels(double units) const;
    double pixelsToColWidth(int px) const;
    int rowHeightToPixels(double points) const;

    static int virtualKey(int qtKey);
    static int shiftState(Qt::KeyboardModifiers mods);

    // Used by the delegate.
    void editorOpened(QWidget *editor, const QModelIndex &index);
    void buttonCellClicked(int col, int row);
    // A key typed into an open editor; true when a handler swallowed it.
    bool keyFromEditor(QKeyEvent *event);
    // The editor's key press is over (its release or the next press came).
    void editorKeyEnded() { m_lastKeyEvent = nullptr; }

signals:
    void click(int col, int row);
    void dblClick(int col, int row);
    void rightClick(int clickType, int col, int row, int x, int y);
    void mouseDown(int button, int shift, int x, int y);
    void mouseUp(int button, int shift, int x, int y);
    void keyDown(spread::SpreadKeyEvent *event);
    void keyPress(spread::SpreadKeyEvent *event);
    void editMode(int col, int row, int mode, bool changeMade);
    void leaveCell(int col, int row, int newCol, int newRow);
    void change(int col, int row);
    void colWidthChange(int col1, int col2);
    void buttonClicked(int col, int row, int buttonDown);
    void textTipFetch(spread::TextTipRequest *request);
    void beforeSort(int col, Qt::SortOrder order, bool *cancel);
    void afterSort(int col, Qt::SortOrder order);
    void rowHeaderWidthChanged(int px);
    // The cells moved sideways: px is how far the first column now lies
    // left of the view's edge.
    void horizontalOffsetChanged(int px);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    bool keyDownFilter(QKeyEvent *event);
    static bool editingAllowedIn(OperationMode mode);
    void applySelectionMode();
    void syncColumn(int col);
    void syncAllColumns();
    void syncRow(int row);
    void syncAllRows();
    void syncSpans();
    void syncHeader();
    void syncRowHeaderWidth();
    int rowLabelWidth() const;
    void followColumnWidth(int col);
    void followScroll();
    void tellHorizontalOffset();
    void fitNumbersOf(int col1, int col2, int row1, int row2);
    double colWidthForPixels(int px) const;
    void syncAppearance();
    void headerPressed(QObject *header, QMouseEvent *event, bool release);

    SpreadModel *m_sheet = nullptr;
    SpreadDelegate *m_delegate = nullptr;
    SpreadHeaderView *m_colHeader = nullptr;
    OperationMode m_mode = OperationMode::Normal;
    int m_blockOptions = 15;
    bool m_reDraw = true;
    bool m_editPermanent = false;
    bool m_editReplace = false;
    QWidget *m_editor = nullptr;
    QPersistentModelIndex m_editIndex;
    QString m_editOldText;
    bool m_editChanged = false;
    int m_userColAction = 0;
    int m_sortCol = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_textTip = 0;
    QFont m_tipFont;
    QColor m_tipBack, m_tipFore;
    bool m_colHeadersShow = true;
    bool m_rowHeadersShow = true;
    int m_rowHeaderWidth = -1;
    QPointer<SpreadGrid> m_rowHeaderLead;
    QMetaObject::Connection m_rowHeaderLeadLink;
    QPointer<SpreadGrid> m_columnsLead;
    QMetaObject::Connection m_columnsLeadLink;
    QMetaObject::Connection m_columnsScrollLink;
    int m_toldOffset = 0;
    bool m_noBeep = false;
    bool m_gridHoriz = true;
    bool m_gridVert = true;
    bool m_syncing = false;
    int m_widthChangeFirst = 0;
    int m_widthChangeLast = 0;
    const QEvent *m_lastKeyEvent = nullptr;
    int m_lastKey = 0;
    // The key the grid has told and now hands on to the editor it opens.
    const QEvent *m_forwardedKeyEvent = nullptr;
    int m_restructuring = 0;
    int m_holdCol = 0;
    int m_holdRow = 0;
    int m_fallbackCol = 1;
    int m_fallbackRow = 1;
};

} // namespace spread
