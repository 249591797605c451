#pragma once

#include "controls/spread/rowblock.h"
#include "controls/spread/spreadtypes.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QPointer>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace spread {

// The cells of one grid and everything a printer or an exporter needs to
// lay them out again: texts, formats, widths, heights, hidden rows and
// columns, header rows, spans, colours and the print settings. It works
// without any widget; SpreadGrid shows it.
//
// Rows are compact records (a cell of 32 bits for each column up to the
// last one written, naming a text the sheet keeps once or holding a whole
// number, plus, only when a row has formats, tags, a height, a row-header
// text or is hidden, one extra record); a text is made only when a cell is
// asked for. Formats are
// layers: the whole sheet, a column, a row, a cell, the latest setting
// winning. Columns and rows count from 1 as everywhere in this control;
// the Qt model indexes are those numbers minus one.
class SpreadModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SpreadModel(QObject *parent = nullptr);
    ~SpreadModel() override;

    // --- shape ---
    int maxRows() const { return static_cast<int>(m_rows.size()); }
    void setMaxRows(int rows);
    int maxCols() const { return static_cast<int>(m_cols.size()) - 1; }
    void setMaxCols(int cols);
    // The last row / column holding a non-empty text (formulas not counted).
    int dataRowCnt() const;
    int dataColCnt() const;
    // Insert and delete keep MaxRows/MaxCols: rows pushed past the end are
    // lost, deleted rows leave blank rows at the end.
    void insertRows(int row, int count);
    void deleteRows(int row, int count);
    void insertCols(int col, int count);
    void deleteCols(int col, int count);
    int colHeaderRows() const { return static_cast<int>(m_header.size()); }
    void setColHeaderRows(int rows);
    // Empties texts, formulas and cell formats of a block (-1 forms allowed).
    void clearRange(int col, int row, int col2, int row2, bool dataOnly);

    // While suspended, cell changes raise no signals; the view is told once
    // on resume and totals are brought up to date then.
    void setUpdatesSuspended(bool suspended);
    bool updatesSuspended() const { return m_suspended; }

    // --- texts ---
    // The cell's value as text: a number cell gives its value with its
    // decimals and no separators ("" when it holds no number); a formula
    // cell gives its result.
    QString text(int col, int row) const;
    // False for an address outside the sheet.
    bool getText(int col, int row, QString *out) const;
    // -1 writes every column / row of the sheet. Writing a formula cell
    // replaces its formula.
    void setText(int col, int row, const QString &text);
    // The text as the cell shows it (separators, decimals).
    QString displayText(int col, int row) const;
    // The numeric value of a cell; false when it holds no number.
    bool numberValue(int col, int row, double *value) const;
    // Fast fill: rows of texts from data row firstRow, column firstCol on,
    // growing MaxRows when needed. One reset instead of a signal per cell.
    void setRows(int firstRow, std::vector<QStringList> rows, int firstCol = 1);
    // The same from a block: every one of its columns is written, empty
    // cells too; its texts are taken over, not copied.
    void setRows(int firstRow, RowBlock rows, int firstCol = 1);
    void setRowTexts(int row, const QStringList &texts, int firstCol = 1);
    QStringList rowTexts(int row) const;

    // --- cell formats (col/row -1 forms as above; row 0 or a header row
    // addresses header cells) ---
    CellFormat cellFormat(int col, int row) const;
    // Whether a data row or one of its cells has formats of its own; when
    // not, its cells resolve as their column does, so a writer of many
    // rows can resolve each column once.
    bool rowHasOwnFormats(int row) const;
    CellType cellType(int col, int row) const { return cellFormat(col, row).type; }
    void setCellType(int col, int row, CellType type);
    void setTypeNumberDecPlaces(int col, int row, int places);
    void setTypeNumberShowSep(int col, int row, bool on);
    void setTypeNumberMin(int col, int row, double min);
    void setTypeNumberMax(int col, int row, double max);
    void setTypeNegRed(int col, int row, bool on);
    void setTypeHAlign(int col, int row, HAlign align);
    void setTypeVAlign(int col, int row, VAlign align);
    void setLock(int col, int row, bool locked);
    bool lock(int col, int row) const { return cellFormat(col, row).locked; }
    void setBackColor(int col, int row, const QColor &color);
    void setForeColor(int col, int row, const QColor &color);
    void setFontName(int col, int row, const QString &name);
    void setFontSize(int col, int row, double points);
    // The effective size: the set size or the sheet font's.
    double fontSize(int col, int row) const;
    void setFontBold(int col, int row, bool on);
    void setFontItalic(int col, int row, bool on);
    void setFontUnderline(int col, int row, bool on);
    void setFontStrikeOut(int col, int row, bool on);
    void setTypeButtonText(int col, int row, const QString &text);
    void setTypeButtonPicture(int col, int row, const QPixmap &picture);
    void setTypeButtonColor(int col, int row, const QColor &color);
    void setTypeButtonTextColor(int col, int row, const QColor &color);
    void setTypeButtonAlign(int col, int row, ButtonAlign align);
    // The font a cell is drawn with.
    QFont cellFont(int col, int row) const;
    // The text colour of a cell whose resolved format is f: red for a
    // negative number that asks for it, else the cell's or the row's colour;
    // invalid when neither is set.
    QColor cellForeColor(int col, int row, const CellFormat &f) const;
    // Lock counts only while the sheet is protected (the default).
    bool protect() const { return m_protect; }
    void setProtect(bool on);
    // Can the user type into this cell?
    bool isEditable(int col, int row) const;

    // --- tags (row header cell tag "subtot" marks a subtotal row) ---
    QString cellTag(int col, int row) const;
    void setCellTag(int col, int row, const QString &tag);

    // --- columns and rows ---
    // Widths in character units; col 0 is the row-header column, -1 sets the
    // default of every column.
    double colWidth(int col) const;
    void setColWidth(int col, double units);
    static constexpr double DefaultColWidth = 8.0;
    // Heights in points; -1 sets every data row, 0 every header row,
    // -1000... one header row.
    double rowHeight(int row) const;
    void setRowHeight(int row, double points);
    static constexpr double DefaultRowHeight = 12.75;
    bool colHidden(int col) const;
    void setColHidden(int col, bool hidden);
    bool rowHidden(int row) const;
    void setRowHidden(int row, bool hidden);
    QString colId(int col) const;
    void setColId(int col, const QString &id);
    // Merge mode of a column (0 none, 1 always, 2 restricted), kept for the
    // printer; the screen does not merge.
    int colMerge(int col) const;
    void setColMerge(int col, int mode);
    // Copies column count, widths (and the row-header width) and hidden
    // columns from another sheet.
    void copyColumnLayout(const SpreadModel &from);

    // --- spans (header rows or data rows) ---
    void addCellSpan(int col, int row, int numCols, int numRows);
    void removeCellSpan(int col, int row);
    // The span covering a cell, if any.
    bool getCellSpan(int col, int row, CellSpan *span) const;
    const std::vector<CellSpan> &spans() const { return m_spans; }

    // --- look ---
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    void setOddEvenRowColor(const QColor &oddBack, const QColor &oddFore, const QColor &evenBack, const QColor &evenFore);
    QColor rowBackColor(int row) const;
    QColor rowForeColor(int row) const;
    QColor selBackColor() const { return m_selBack; }
    void setSelBackColor(const QColor &c);
    QColor shadowColor() const { return m_shadow; }
    void setShadowColor(const QColor &c);
    QColor shadowText() const { return m_shadowText; }
    void setShadowText(const QColor &c);
    QColor grayAreaBackColor() const { return m_grayArea; }
    void setGrayAreaBackColor(const QColor &c);
    QColor gridColor() const { return m_gridColor; }
    void setGridColor(const QColor &c);
    // Header texts shown where no text is set: 0 blank, 1 numbers, 2 letters.
    int colHeadersAutoText() const { return m_colAuto; }
    void setColHeadersAutoText(int mode);
    int rowHeadersAutoText() const { return m_rowAuto; }
    void setRowHeadersAutoText(int mode);
    // Text of a header cell as shown, auto text included.
    QString headerDisplayText(int col, int row) const;

    // --- formulas: column sums, kept current as cells change ---
    // "SUM(R1C5:R12C5)" (R1C1 style); an empty text removes the formula;
    // col or row -1 removes every formula of that column / row. False when
    // the text is no such sum.
    bool setFormula(int col, int row, const QString &formula);
    QString formula(int col, int row) const;
    // A sum over another sheet's column (toRow -1: up to its MaxRows).
    void setColumnSum(int col, int row, const SpreadModel *source, int srcCol, int fromRow, int toRow);

    // --- search and sort ---
    // Rows after rowAfter up to rowEnd (-1: MaxRows) of one column; the row
    // found or -1. Both the value and the shown text are compared.
    int searchCol(int col, int rowAfter, int rowEnd, const QString &text, int flags) const;
    int searchRow(int row, int colAfter, int colEnd, const QString &text, int flags) const;
    // Sorts rows 1..MaxRows by one column; number cells by value, empty
    // cells first in ascending order; equal keys keep their order.
    void sortRows(int col, Qt::SortOrder order);

    // --- printing ---
    PrintSettings &printSettings() { return m_print; }
    const PrintSettings &printSettings() const { return m_print; }

    // --- Qt model ---
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Number text helpers, shared with the editor.
    static bool parseNumber(const QString &text, double *value);
    static QString formatNumber(double value, int decPlaces, bool showSep);

    // Bytes held for cells and rows (benchmark).
    std::size_t memoryBytes() const;

signals:
    // A cell's value changed by the user (setData) or a formula's result
    // changed; programmatic setText raises nothing.
    void cellChanged(int col, int row);
    void colWidthChanged(int col);
    void rowHeightChanged(int row);
    void colHiddenChanged(int col);
    void rowHiddenChanged(int row);
    void spansChanged();
    void headerChanged();
    void appearanceChanged();
    // Around inserting, deleting and shrinking rows or columns, so that a
    // view keeps its active cell where it was.
    void restructuring();
    void restructured();

private:
    struct RowExtra;
    using Cell = RowBlock::Cell;
    struct Row {
        // Index = column - 1; shorter = empty cells.
        std::vector<Cell> cells;
        std::unique_ptr<RowExtra> extra; // the row-header text lives there too
    };
    struct Column {
        double width = -1; // -1: default
        bool hidden = false;
        FormatLayer fmt;
        QString id;
        int merge = 0;
    };
    struct HeaderRow {
        std::vector<QString> cells;
        double height = -1;
        std::map<int, FormatLayer> cellFmts;
        std::map<int, QString> tags;
    };
    struct Formula {
        int col = 0;
        int row = 0;
        int srcCol = 0;
        int srcCol2 = 0;
        int fromRow = 1;
        int toRow = 1; // -1: the source's MaxRows
        QPointer<const SpreadModel> source; // null: this sheet
        bool external = false;
        QString valueText;
        double sum = 0;
        bool dirty = true; // recount the whole range
        bool touched = false; // sum moved by single cells
    };

    bool isCellIndex(const QModelIndex &index) const;
    bool isHeaderRow(int row) const;
    int headerIndex(int row) const;
    bool validCell(int col, int row) const;
    RowExtra &extra(int row);
    const RowExtra *extraOf(int row) const;
    QString rawText(int col, int row) const;
    QString cellText(Cell c) const;
    bool cellNumber(Cell c, double *value) const;
    Cell makeCell(const QString &text);
    void dropUnusedTexts();
    void keepTextsInCheck();
    CellType quickType(int col, int row, int *decPlaces) const;
    QString *headerSlot(int col, int row);
    void storeText(int col, int row, const QString &text);
    template <typename Apply> void setField(int col, int row, FormatField field, Apply apply);
    void resolveInto(int col, int row, CellFormat &out) const;
    Formula *findFormula(int col, int row);
    const Formula *findFormula(int col, int row) const;
    void removeFormulaAt(int col, int row);
    void markAllDirty();
    void noteChange(int col, int row, const QString &oldText, const QString &newText);
    void recalcFormulas(bool all);
    double computeFormula(const Formula &f) const;
    void cellsTouched(int col, int row, int col2, int row2);
    void shiftRowsAfterInsert(int row, int count);
    void shiftRowsAfterDelete(int row, int count);
    void externalSourceChanged();

    std::vector<Row> m_rows;
    // The rows of the sheet last emptied, cleared, kept for the next fill.
    std::vector<Row> m_spareRows;
    // The texts cells name. One no cell names any more stays until the
    // table has grown to twice what was in use at the last count.
    std::vector<QString> m_texts;
    std::size_t m_textsInUse = 0;
    // The lists of the fills since the sheet was last emptied, their texts
    // taken over (see setRows).
    std::vector<std::vector<QStringList>> m_heldLists;
    std::vector<Column> m_cols; // index 0 = row-header column
    std::vector<HeaderRow> m_header;
    FormatLayer m_sheetFmt;
    FormatLayer m_headerFmt;
    std::uint32_t m_stamp = 0;
    std::vector<CellSpan> m_spans;
    std::vector<Formula> m_formulas;
    bool m_suspended = false;
    bool m_pendingChange = false;
    bool m_protect = true;
    double m_defaultColWidth = DefaultColWidth;
    double m_defaultRowHeight = DefaultRowHeight;
    QFont m_font;
    QColor m_oddBack, m_oddFore, m_evenBack, m_evenFore;
    QColor m_selBack, m_shadow, m_shadowText, m_grayArea, m_gridColor;
    int m_colAuto = 2;
    int m_rowAuto = 1;
    PrintSettings m_print;
};

} // namespace spread
