/*
 * Holds the grid's cells, formats, column and row shape, spans and totals, and serves them to Qt
 * views as a table model with 0-based indexes for 1-based columns and rows. Each row keeps a
 * compact vector of Cell values that RowBlock's encoding marks as empty (0), as an inline number
 * or as an index into the shared text table m_texts; that table only grows until dropUnusedTexts
 * compacts it. Formats are layers (sheet, column, row, cell, header) whose fields carry a stamp
 * from one counter, so on resolving, the most recently set value of each field wins at whatever
 * level it was set. Totals (SUM over a range, or over another sheet's column) are kept by
 * noteChange adding each single edit's difference, or recomputed when markAllDirty flags them, and
 * recalcFormulas publishes changed values. Row and column changes emit restructuring/restructured
 * around Qt's begin/end notifications, and setUpdatesSuspended gathers the cell notifications into
 * one.
 */
#include "controls/spread/spreadmodel.h"

#include "controls/spread/cellstyle.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <utility>

namespace spread {

// Per-row data beyond the cells, allocated only on first need by extra(); rows without it keep a
// null pointer, which every reader treats as defaults.
struct SpreadModel::RowExtra {
    std::unique_ptr<FormatLayer> rowFmt; // apart, so hidden rows stay small
    std::map<int, FormatLayer> cellFmts;
    std::map<int, QString> tags;
    QString headerText; // column 0
    // Below 0 the row follows the sheet's default height.
    double height = -1;
    bool hidden = false;
};

namespace {

// Tells the views before and after rows or columns move under them.
class Restructure {
public:
    // The guard is built after each caller's early returns, so calls that change nothing emit
    // neither signal; the destructor runs at the end of the caller, after its Qt notifications and
    // formula recalculation.
    explicit Restructure(SpreadModel *m) : m_model(m) { emit m_model->restructuring(); }
    ~Restructure() { emit m_model->restructured(); }
    Restructure(const Restructure &) = delete;
    Restructure &operator=(const Restructure &) = delete;

private:
    SpreadModel *m_model;
};

constexpr int fieldIndex(FormatField f) { return static_cast<int>(f); }

// Copies one field, chosen by its FormatField index, from src to dst; Count copies nothing.
void copyField(CellFormat &dst, const CellFormat &src, int f)
{
    switch (static_cast<FormatField>(f)) {
    case FormatField::Type: dst.type = src.type; break;
    case FormatField::DecPlaces: dst.decPlaces = src.decPlaces; break;
    case FormatField::ShowSep: dst.showSep = src.showSep; break;
    case FormatField::Min: dst.min = src.min; break;
    case FormatField::Max: dst.max = src.max; break;
    case FormatField::NegRed: dst.negRed = src.negRed; break;
    case FormatField::HAlign: dst.hAlign = src.hAlign; break;
    case FormatField::VAlign: dst.vAlign = src.vAlign; break;
    case FormatField::Lock: dst.locked = src.locked; break;
    case FormatField::BackColor: dst.backColor = src.backColor; break;
    case FormatField::ForeColor: dst.foreColor = src.foreColor; break;
    case FormatField::FontName: dst.fontName = src.fontName; break;
    case FormatField::FontSize: dst.fontSize = src.fontSize; break;
    case FormatField::Bold: dst.bold = src.bold; break;
    case FormatField::Italic: dst.italic = src.italic; break;
    case FormatField::Underline: dst.underline = src.underline; break;
    case FormatField::StrikeOut: dst.strikeOut = src.strikeOut; break;
    case FormatField::ButtonText: dst.buttonText = src.buttonText; break;
    case FormatField::ButtonPicture: dst.buttonPicture = src.buttonPicture; break;
    case FormatField::ButtonColor: dst.buttonColor = src.buttonColor; break;
    case FormatField::ButtonTextColor: dst.buttonTextColor = src.buttonTextColor; break;
    case FormatField::ButtonAlign: dst.buttonAlign = src.buttonAlign; break;
    case FormatField::Count: break;
    }
}

using Stamps = std::array<std::uint32_t, static_cast<int>(FormatField::Count)>;

// For each field the layer's value is taken only when its stamp beats the best seen so far. Stamps
// start at 0 and a field never set has stamp 0, so unset fields never copy. Example: a sheet-wide
// back colour set with stamp 5 beats a cell's back colour set earlier with stamp 3, whichever
// layer is merged first.
void mergeLayer(CellFormat &out, Stamps &best, const FormatLayer &layer)
{
    for (int f = 0; f < fieldIndex(FormatField::Count); ++f) {
        if (layer.stamp[f] > best[f]) {
            best[f] = layer.stamp[f];
            copyField(out, layer.value, f);
        }
    }
}

// Only the type and decimals, for the hot paths (text, sort, search).
struct TypeInfo {
    // Edit and two decimals hold when no layer has set these fields.
    CellType type = CellType::Edit;
    int decPlaces = 2;
    std::uint32_t typeStamp = 0;
    std::uint32_t decStamp = 0;
    // The same newest-stamp rule as mergeLayer, for the two fields only.
    void merge(const FormatLayer &l)
    {
        const int t = fieldIndex(FormatField::Type);
        const int d = fieldIndex(FormatField::DecPlaces);
        if (l.stamp[t] > typeStamp) {
            typeStamp = l.stamp[t];
            type = l.value.type;
        }
        if (l.stamp[d] > decStamp) {
            decStamp = l.stamp[d];
            decPlaces = l.value.decPlaces;
        }
    }
};

// Spreadsheet letters with no zero digit: 1 is A, 26 is Z, 27 gives rem 0 then col 1, so "AA"; 28
// gives "AB". Zero or negative input gives an empty string.
QString columnLetters(int col)
{
    QString s;
    while (col > 0) {
        const int rem = (col - 1) % 26;
        s.prepend(QChar('A' + rem));
        col = (col - 1) / 26;
    }
    return s;
}

const QRegularExpression &sumPattern()
{
    // Built once and shared; accepts an optional leading '=', spaces and any letter case, and
    // captures first row, first column, last row and last column in that order.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*=?\s*SUM\(\s*R(\d+)C(\d+)\s*:\s*R(\d+)C(\d+)\s*\)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

SpreadModel::SpreadModel(QObject *parent) : QAbstractTableModel(parent)
{
    // m_cols is indexed by column number, so column c lives at m_cols[c] and the sheet starts with
    // only the row header's entry, four characters wide; m_header starts with one header row.
    m_cols.resize(1); // the row-header column
    m_header.resize(1);
    m_cols[0].width = 4;
}

SpreadModel::~SpreadModel() = default;

// ---------------------------------------------------------------- addressing

bool SpreadModel::isHeaderRow(int row) const
{
    // Address 0 and HeaderRowBase both name the first header row; HeaderRowBase + k names header
    // row k while it exists.
    return row == 0 || (row >= HeaderRowBase && row < HeaderRowBase + colHeaderRows());
}

// Both 0 and HeaderRowBase map to m_header[0].
int SpreadModel::headerIndex(int row) const { return row == 0 ? 0 : row - HeaderRowBase; }

// Header row addresses are valid only while at least one header row exists; column 0 is valid in
// every row.
bool SpreadModel::validCell(int col, int row) const
{
    if (col < 0 || col > maxCols())
        return false;
    if (isHeaderRow(row))
        return !m_header.empty();
    return row >= 1 && row <= maxRows();
}

// Allocates the row's extra on demand; the caller must pass a row from 1 to maxRows, as nothing
// here checks.
SpreadModel::RowExtra &SpreadModel::extra(int row)
{
    auto &r = m_rows[row - 1];
    if (!r.extra)
        r.extra = std::make_unique<RowExtra>();
    return *r.extra;
}

// Never allocates: out of range or no extra yields null.
const SpreadModel::RowExtra *SpreadModel::extraOf(int row) const
{
    if (row < 1 || row > maxRows())
        return nullptr;
    return m_rows[row - 1].extra.get();
}

// The stored text without any number formatting: header rows from m_header, column 0 of a data row
// from its extra, and cells past the end of a row's vector read as empty.
QString SpreadModel::rawText(int col, int row) const
{
    if (isHeaderRow(row)) {
        if (m_header.empty())
            return {};
        const auto &cells = m_header[headerIndex(row)].cells;
        return col >= 0 && col < static_cast<int>(cells.size()) ? cells[col] : QString();
    }
    if (row < 1 || row > maxRows())
        return {};
    const Row &r = m_rows[row - 1];
    if (col == 0)
        return r.extra ? r.extra->headerText : QString();
    return col >= 1 && col <= static_cast<int>(r.cells.size()) ? cellText(r.cells[col - 1]) : QString();
}

QString SpreadModel::cellText(Cell c) const
{
    if (c == 0)
        return {};
    // Inline numbers become text through QString::number, without the cell's decimals.
    if (RowBlock::isNumber(c))
        return QString::number(RowBlock::numberOf(c));
    return m_texts[RowBlock::textIndex(c)];
}

bool SpreadModel::cellNumber(Cell c, double *value) const
{
    if (c == 0)
        return false;
    if (RowBlock::isNumber(c)) {
        if (value)
            *value = RowBlock::numberOf(c);
        return true;
    }
    // A text cell counts as a number when parseNumber accepts it, so numbers filled in by setRows
    // as texts still sum and sort.
    return parseNumber(m_texts[RowBlock::textIndex(c)], value);
}

// Old entries are never removed here: a replaced text stays in m_texts until dropUnusedTexts
// compacts the table.
SpreadModel::Cell SpreadModel::makeCell(const QString &text)
{
    if (text.isEmpty())
        return 0;
    if (const Cell number = RowBlock::numberCellOf(text))
        return number;
    m_texts.push_back(text);
    return RowBlock::textCell(m_texts.size() - 1);
}

void SpreadModel::dropUnusedTexts()
{
    // Compacts m_texts: each text still named by some cell moves once into kept, in the order
    // cells are met row by row, and every cell is renumbered to it; cells naming the same text
    // share the new index through moved. Example: texts [a, b, c] named by cells 2 then 0 become
    // [c, a] with cells 0 and 1. Header texts live apart in m_header and are untouched.
    constexpr std::size_t kUnused = ~std::size_t(0);
    std::vector<std::size_t> moved(m_texts.size(), kUnused);
    std::vector<QString> kept;
    for (Row &r : m_rows) {
        for (Cell &c : r.cells) {
            if (c == 0 || RowBlock::isNumber(c))
                continue;
            std::size_t &to = moved[RowBlock::textIndex(c)];
            if (to == kUnused) {
                to = kept.size();
                kept.push_back(std::move(m_texts[RowBlock::textIndex(c)]));
            }
            c = RowBlock::textCell(to);
        }
    }
    m_texts = std::move(kept);
    // After compaction every entry is named by a cell.
    m_textsInUse = m_texts.size();
    // The texts stand in new places now: their lists keep nothing together.
    m_heldLists.clear();
}

void SpreadModel::keepTextsInCheck()
{
    // Counting costs a pass over every cell, so only once the table has
    // doubled: edits and refills stay linear.
    if (m_texts.size() > 2 * m_textsInUse + 4096)
        dropUnusedTexts();
}

// Returns where a header or row-header text is stored, growing the header row's vector up to col
// and reserving room for every column at the first growth; a data row's column 0 allocates its
// extra. Other data cells and a sheet without header rows give null.
QString *SpreadModel::headerSlot(int col, int row)
{
    if (isHeaderRow(row)) {
        if (m_header.empty())
            return nullptr;
        std::vector<QString> &cells = m_header[headerIndex(row)].cells;
        if (static_cast<int>(cells.size()) <= col) {
            if (cells.capacity() < static_cast<std::size_t>(maxCols() + 1))
                cells.reserve(maxCols() + 1);
            cells.resize(col + 1);
        }
        return &cells[col];
    }
    return col == 0 ? &extra(row).headerText : nullptr;
}

// ---------------------------------------------------------------- shape

void SpreadModel::setMaxRows(int rows)
{
    // Rows are clamped to 0..MaxRowsLimit before comparing, so a request above the limit that
    // leaves the count unchanged does nothing.
    rows = std::clamp(rows, 0, MaxRowsLimit);
    const int old = maxRows();
    if (rows == old)
        return;
    Restructure guard(this);
    if (rows > old) {
        beginInsertRows({}, old, rows - 1);
        // Rows of an emptied sheet come back with their cells' room, so a
        // refill allocates nothing a row.
        m_rows.reserve(static_cast<std::size_t>(rows));
        while (static_cast<int>(m_rows.size()) < rows && !m_spareRows.empty()) {
            m_rows.push_back(std::move(m_spareRows.back()));
            m_spareRows.pop_back();
        }
        m_rows.resize(rows);
        endInsertRows();
    } else {
        beginRemoveRows({}, rows, old - 1);
        // Emptying the sheet clears each row but keeps its cell vector's room, then swaps: the
        // cleared rows become m_spareRows and m_rows is left empty.
        if (rows == 0) {
            for (Row &r : m_rows) {
                r.cells.clear();
                r.extra.reset();
            }
            m_spareRows.clear();
            std::swap(m_rows, m_spareRows);
        } else {
            // Shrinking to a non-zero count drops the rows past the end with their extras.
            m_rows.resize(rows);
        }
        endRemoveRows();
        if (rows == 0) {
            // The table's room stays for the next fill, its pages already in.
            m_texts.clear();
            m_heldLists.clear();
            m_textsInUse = 0;
        } else if (rows < old / 2) {
            dropUnusedTexts();
        }
        // Totals and spans placed below the new end go; a total's source range is not cut here, as
        // computeFormula clamps it to the rows that exist.
        std::erase_if(m_formulas, [rows](const Formula &f) { return f.row > rows; });
        const auto before = m_spans.size();
        std::erase_if(m_spans, [rows](const CellSpan &s) { return s.row > rows; });
        if (before != m_spans.size())
            emit spansChanged();
    }
    // Cells came and went without noteChange, so every total is recomputed.
    markAllDirty();
    recalcFormulas(false);
}

void SpreadModel::setMaxCols(int cols)
{
    cols = std::clamp(cols, 0, MaxColsLimit);
    const int old = maxCols();
    if (cols == old)
        return;
    Restructure guard(this);
    if (cols > old) {
        beginInsertColumns({}, old, cols - 1);
        // m_cols always holds one entry more than the column count, for the row header.
        m_cols.resize(cols + 1);
        endInsertColumns();
    } else {
        beginRemoveColumns({}, cols, old - 1);
        m_cols.resize(cols + 1);
        for (auto &r : m_rows) {
            if (static_cast<int>(r.cells.size()) > cols)
                r.cells.resize(static_cast<std::size_t>(cols));
            if (r.extra) {
                // Formats and tags keyed above the new last column are erased; key 0, the row
                // header's, stays.
                r.extra->cellFmts.erase(r.extra->cellFmts.upper_bound(cols), r.extra->cellFmts.end());
                r.extra->tags.erase(r.extra->tags.upper_bound(cols), r.extra->tags.end());
            }
        }
        for (auto &h : m_header)
            if (static_cast<int>(h.cells.size()) > cols + 1)
                h.cells.resize(cols + 1);
        endRemoveColumns();
        std::erase_if(m_formulas, [cols](const Formula &f) { return f.col > cols; });
        const auto before = m_spans.size();
        std::erase_if(m_spans, [cols](const CellSpan &s) { return s.col > cols; });
        if (before != m_spans.size())
            emit spansChanged();
    }
    markAllDirty();
    recalcFormulas(false);
    emit headerChanged();
}

// Scans from the bottom for the last row with a stored non-empty cell. Row header texts do not
// count, and neither does a row whose only content is a total, since a total's cell stores empty
// text.
int SpreadModel::dataRowCnt() const
{
    for (int r = maxRows(); r >= 1; --r) {
        for (const Cell cell : m_rows[r - 1].cells)
            if (cell != 0)
                return r;
    }
    return 0;
}

int SpreadModel::dataColCnt() const
{
    // Each row is checked from its right end only down to the current best, so the scan stops
    // early once a wide row has been found.
    int last = 0;
    for (const auto &r : m_rows)
        for (int c = static_cast<int>(r.cells.size()); c > last; --c)
            if (r.cells[static_cast<std::size_t>(c - 1)] != 0) {
                last = c;
                break;
            }
    return last;
}

void SpreadModel::shiftRowsAfterInsert(int row, int count)
{
    const int rows = maxRows();
    for (auto &f : m_formulas) {
        if (f.row >= row)
            f.row += count;
        if (!f.external) {
            if (f.fromRow >= row)
                f.fromRow += count;
            if (f.toRow >= row)
                f.toRow += count;
        }
    }
    // Totals pushed past the fixed row count are dropped, as are spans below.
    std::erase_if(m_formulas, [rows](const Formula &f) { return f.row > rows; });
    bool spansMoved = false;
    for (auto &s : m_spans)
        if (s.row >= row) {
            s.row += count;
            spansMoved = true;
        }
    std::erase_if(m_spans, [rows](const CellSpan &s) { return s.row > rows; });
    if (spansMoved)
        emit spansChanged();
}

void SpreadModel::shiftRowsAfterDelete(int row, int count)
{
    const int last = row + count - 1;
    // Totals inside the deleted block go first, so the shift below moves only those around it.
    std::erase_if(m_formulas, [row, last](const Formula &f) { return f.row >= row && f.row <= last; });
    // Rows after the block move up by count; rows inside it snap to its first row.
    auto shrink = [row, count, last](int r) {
        if (r > last)
            return r - count;
        if (r >= row)
            return row; // inside the deleted block: snaps to its start
        return r;
    };
    for (auto &f : m_formulas) {
        f.row = shrink(f.row);
        if (!f.external) {
            const int from = f.fromRow, to = f.toRow;
            f.fromRow = shrink(from);
            // A range end inside the block becomes the row before it. Example: deleting rows 4 to
            // 6 turns a range 5..10 into 4..7, and a range 4..6 into from 4 to 3, an empty range
            // that sums 0.
            f.toRow = to > last ? to - count : (to >= row ? row - 1 : to);
            if (f.toRow < f.fromRow)
                f.toRow = f.fromRow - 1; // empty range, sums 0
        }
    }
    const auto before = m_spans.size();
    std::erase_if(m_spans, [row, last](const CellSpan &s) { return s.row >= row && s.row <= last; });
    bool spansMoved = before != m_spans.size();
    for (auto &s : m_spans)
        if (s.row > last) {
            s.row -= count;
            spansMoved = true;
        }
    if (spansMoved)
        emit spansChanged();
}

void SpreadModel::insertRows(int row, int count)
{
    const int rows = maxRows();
    if (row < 1 || row > rows || count <= 0)
        return;
    Restructure guard(this);
    // The row count never changes: count is clamped to the rows from row to the end, the blank
    // rows are inserted, and as many rows fall off the end. Example: 10 rows, insertRows(9, 5)
    // inserts 2 blank rows at 9 and drops the old rows 9 and 10. Views are told of both the insert
    // and the removal.
    count = std::min(count, rows - row + 1);
    beginInsertRows({}, row - 1, row - 1 + count - 1);
    std::vector<Row> blank(static_cast<std::size_t>(count));
    m_rows.insert(m_rows.begin() + (row - 1), std::make_move_iterator(blank.begin()), std::make_move_iterator(blank.end()));
    endInsertRows();
    // After the insert the overflow rows sit at 0-based positions rows to rows + count - 1.
    beginRemoveRows({}, rows, rows + count - 1);
    m_rows.resize(rows);
    endRemoveRows();
    shiftRowsAfterInsert(row, count);
    markAllDirty();
    recalcFormulas(false);
}

void SpreadModel::deleteRows(int row, int count)
{
    const int rows = maxRows();
    if (row < 1 || row > rows || count <= 0)
        return;
    Restructure guard(this);
    count = std::min(count, rows - row + 1);
    beginRemoveRows({}, row - 1, row - 1 + count - 1);
    m_rows.erase(m_rows.begin() + (row - 1), m_rows.begin() + (row - 1 + count));
    endRemoveRows();
    // Deleting keeps the row count too: as many blank rows are appended at the end.
    beginInsertRows({}, rows - count, rows - 1);
    m_rows.resize(rows);
    endInsertRows();
    shiftRowsAfterDelete(row, count);
    markAllDirty();
    recalcFormulas(false);
}

void SpreadModel::insertCols(int col, int count)
{
    const int cols = maxCols();
    if (col < 1 || col > cols || count <= 0)
        return;
    Restructure guard(this);
    // Like insertRows, the column count stays: count is clamped, cells shift right and the
    // overflow past the last column is dropped.
    count = std::min(count, cols - col + 1);
    // Header vectors are indexed by column number (index 0 is the row header), so only vectors
    // reaching past index col have cells to move.
    auto shiftCells = [&](std::vector<QString> &cells) {
        if (static_cast<int>(cells.size()) > col) {
            cells.insert(cells.begin() + col, static_cast<std::size_t>(count), QString());
            if (static_cast<int>(cells.size()) > cols + 1)
                cells.resize(cols + 1);
        }
    };
    // Data cell vectors are indexed column - 1; a row shorter than col has nothing to move.
    auto shiftRowCells = [&](std::vector<Cell> &cells) {
        if (static_cast<int>(cells.size()) >= col) {
            cells.insert(cells.begin() + (col - 1), static_cast<std::size_t>(count), Cell(0));
            if (static_cast<int>(cells.size()) > cols)
                cells.resize(static_cast<std::size_t>(cols));
        }
    };
    // Keyed maps are rebuilt: keys at or after col move right by count, keys pushed past the last
    // column are dropped, and key 0 stays.
    auto shiftMap = [&](auto &map) {
        std::remove_reference_t<decltype(map)> moved;
        for (auto &[c, v] : map) {
            const int nc = c >= col ? c + count : c;
            if (nc <= cols)
                moved.emplace(nc, std::move(v));
        }
        map = std::move(moved);
    };
    beginInsertColumns({}, col - 1, col - 1 + count - 1);
    // m_cols is indexed by column number, so new columns go in at position col.
    m_cols.insert(m_cols.begin() + col, static_cast<std::size_t>(count), Column{});
    for (auto &r : m_rows) {
        shiftRowCells(r.cells);
        if (r.extra) {
            shiftMap(r.extra->cellFmts);
            shiftMap(r.extra->tags);
        }
    }
    for (auto &h : m_header) {
        shiftCells(h.cells);
        shiftMap(h.cellFmts);
        shiftMap(h.tags);
    }
    endInsertColumns();
    // Same scheme as insertRows: views see the insert, then the removal of the columns pushed off
    // the end.
    beginRemoveColumns({}, cols, cols + count - 1);
    m_cols.resize(cols + 1);
    endRemoveColumns();
    // Totals and their source columns on this sheet move right with the columns; spans too, and
    // those pushed past the last column go.
    for (auto &f : m_formulas) {
        if (f.col >= col)
            f.col += count;
        if (!f.external) {
            if (f.srcCol >= col)
                f.srcCol += count;
            if (f.srcCol2 >= col)
                f.srcCol2 += count;
        }
    }
    std::erase_if(m_formulas, [cols](const Formula &f) { return f.col > cols; });
    for (auto &s : m_spans)
        if (s.col >= col)
            s.col += count;
    std::erase_if(m_spans, [cols](const CellSpan &s) { return s.col > cols; });
    markAllDirty();
    recalcFormulas(false);
    emit spansChanged();
    emit headerChanged();
}

void SpreadModel::deleteCols(int col, int count)
{
    const int cols = maxCols();
    if (col < 1 || col > cols || count <= 0)
        return;
    Restructure guard(this);
    // last is the final deleted column; count is clamped so the block never reaches past the
    // sheet.
    count = std::min(count, cols - col + 1);
    const int last = col + count - 1;
    // Header vectors lose indices col..last, data vectors col - 1..last - 1, each only as far as
    // the vector reaches.
    auto shiftCells = [&](std::vector<QString> &cells) {
        const int size = static_cast<int>(cells.size());
        if (size > col)
            cells.erase(cells.begin() + col, cells.begin() + std::min(size, last + 1));
    };
    auto shiftRowCells = [&](std::vector<Cell> &cells) {
        const int size = static_cast<int>(cells.size());
        if (size >= col)
            cells.erase(cells.begin() + (col - 1), cells.begin() + std::min(size, last));
    };
    // Keys in the deleted block are dropped; keys after it move left by count.
    auto shiftMap = [&](auto &map) {
        std::remove_reference_t<decltype(map)> moved;
        for (auto &[c, v] : map) {
            if (c >= col && c <= last)
                continue;
            moved.emplace(c > last ? c - count : c, std::move(v));
        }
        map = std::move(moved);
    };
    beginRemoveColumns({}, col - 1, last - 1);
    m_cols.erase(m_cols.begin() + col, m_cols.begin() + last + 1);
    for (auto &r : m_rows) {
        shiftRowCells(r.cells);
        if (r.extra) {
            shiftMap(r.extra->cellFmts);
            shiftMap(r.extra->tags);
        }
    }
    for (auto &h : m_header) {
        shiftCells(h.cells);
        shiftMap(h.cellFmts);
        shiftMap(h.tags);
    }
    endRemoveColumns();
    // Blank columns are appended so the column count stays the same.
    beginInsertColumns({}, cols - count, cols - 1);
    m_cols.resize(cols + 1);
    endInsertColumns();
    // Totals placed in deleted columns go; source columns after the block move left.
    std::erase_if(m_formulas, [col, last](const Formula &f) { return f.col >= col && f.col <= last; });
    for (auto &f : m_formulas) {
        if (f.col > last)
            f.col -= count;
        if (!f.external) {
            if (f.srcCol > last)
                f.srcCol -= count;
            if (f.srcCol2 > last)
                f.srcCol2 -= count;
        }
    }
    std::erase_if(m_spans, [col, last](const CellSpan &s) { return s.col >= col && s.col <= last; });
    for (auto &s : m_spans)
        if (s.col > last)
            s.col -= count;
    markAllDirty();
    recalcFormulas(false);
    emit spansChanged();
    emit headerChanged();
}

void SpreadModel::setColHeaderRows(int rows)
{
    // Between 0 and 16 header rows; resizing keeps the remaining header rows' texts, formats and
    // heights.
    rows = std::clamp(rows, 0, 16);
    if (rows == colHeaderRows())
        return;
    m_header.resize(rows);
    const auto before = m_spans.size();
    // Spans anchored on header rows that no longer exist are removed; spans on data rows keep
    // their positive rows.
    std::erase_if(m_spans, [this](const CellSpan &s) { return s.row <= 0 && !isHeaderRow(s.row); });
    if (before != m_spans.size())
        emit spansChanged();
    if (maxCols() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, maxCols() - 1);
    emit headerChanged();
}

void SpreadModel::clearRange(int col, int row, int col2, int row2, bool dataOnly)
{
    // All widens to the whole data area; header rows and the row header column are never cleared
    // here, as the bounds start at 1.
    if (col == All) {
        col = 1;
        col2 = maxCols();
    }
    if (row == All) {
        row = 1;
        row2 = maxRows();
    }
    col = std::max(col, 1);
    row = std::max(row, 1);
    col2 = std::min(col2, maxCols());
    row2 = std::min(row2, maxRows());
    if (col > col2 || row > row2)
        return;
    for (int r = row; r <= row2; ++r) {
        auto &rec = m_rows[r - 1];
        // Only cells a row actually stores are zeroed; dataOnly keeps the cells' own formats, and
        // tags are never touched.
        for (int c = col; c <= col2 && c <= static_cast<int>(rec.cells.size()); ++c)
            rec.cells[static_cast<std::size_t>(c - 1)] = 0;
        if (!dataOnly && rec.extra)
            for (int c = col; c <= col2; ++c)
                rec.extra->cellFmts.erase(c);
    }
    // A total whose own cell lies in the range is removed along with the cell.
    std::erase_if(m_formulas, [&](const Formula &f) {
        return f.col >= col && f.col <= col2 && f.row >= row && f.row <= row2;
    });
    // Cells were zeroed without noteChange, so every total is recomputed.
    markAllDirty();
    cellsTouched(col, row, col2, row2);
    recalcFormulas(false);
}

// While suspended, cell notifications and recalculation only set m_pendingChange; resuming sends
// one dataChanged over the whole table and recomputes the totals left dirty or touched meanwhile.
void SpreadModel::setUpdatesSuspended(bool suspended)
{
    if (suspended == m_suspended)
        return;
    m_suspended = suspended;
    if (!suspended) {
        if (m_pendingChange && maxRows() > 0 && maxCols() > 0)
            emit dataChanged(index(0, 0), index(maxRows() - 1, maxCols() - 1));
        m_pendingChange = false;
        recalcFormulas(false);
    }
}

void SpreadModel::cellsTouched(int col, int row, int col2, int row2)
{
    // Header rows and column 0 bypass suspension: they announce the whole orientation's header
    // data as changed and stop.
    if (isHeaderRow(row) || col == 0) {
        emit headerChanged();
        if (isHeaderRow(row)) {
            if (maxCols() > 0)
                emit headerDataChanged(Qt::Horizontal, 0, maxCols() - 1);
        } else if (maxRows() > 0)
            emit headerDataChanged(Qt::Vertical, 0, maxRows() - 1);
        return;
    }
    if (m_suspended) {
        m_pendingChange = true;
        return;
    }
    // The range is clipped to the data area, so callers may pass All-based or oversized bounds.
    col = std::max(col, 1);
    row = std::max(row, 1);
    col2 = std::min(col2, maxCols());
    row2 = std::min(row2, maxRows());
    if (col > col2 || row > row2)
        return;
    emit dataChanged(index(row - 1, col - 1), index(row2 - 1, col2 - 1));
}

// ---------------------------------------------------------------- texts

CellType SpreadModel::quickType(int col, int row, int *decPlaces) const
{
    // The same newest-stamp precedence as resolveInto (sheet, column, row, cell) for type and
    // decimals only; col must be 0..maxCols, since m_cols is indexed without a check.
    TypeInfo t;
    t.merge(m_sheetFmt);
    t.merge(m_cols[col].fmt);
    if (const auto *x = extraOf(row)) {
        if (x->rowFmt)
            t.merge(*x->rowFmt);
        if (auto it = x->cellFmts.find(col); it != x->cellFmts.end())
            t.merge(it->second);
    }
    if (decPlaces)
        *decPlaces = t.decPlaces;
    return t.type;
}

QString SpreadModel::text(int col, int row) const
{
    if (!validCell(col, row))
        return {};
    // Header rows and the row header column are returned as stored.
    if (isHeaderRow(row) || col == 0)
        return rawText(col, row);
    TypeInfo t;
    t.type = quickType(col, row, &t.decPlaces);
    // A total's value text, shown with the cell's decimals when the cell is a Number cell.
    if (const Formula *f = findFormula(col, row)) {
        double v = 0;
        parseNumber(f->valueText, &v);
        if (t.type == CellType::Number)
            return formatNumber(v, t.decPlaces, false);
        return f->valueText;
    }
    const QString raw = rawText(col, row);
    if (t.type != CellType::Number || raw.isEmpty())
        return raw;
    double v = 0;
    // A Number cell holding text that is no number reads as empty.
    if (!parseNumber(raw, &v))
        return {};
    // Example: a Number cell with 2 decimals storing "1234.5" reads "1234.50", never with
    // separators.
    return formatNumber(v, t.decPlaces, false);
}

// False only for an invalid address; an empty cell gives true with an empty string.
bool SpreadModel::getText(int col, int row, QString *out) const
{
    if (!validCell(col, row)) {
        if (out)
            out->clear();
        return false;
    }
    if (out)
        *out = text(col, row);
    return true;
}

QString SpreadModel::displayText(int col, int row) const
{
    if (!validCell(col, row))
        return {};
    if (isHeaderRow(row) || col == 0)
        return headerDisplayText(col, row);
    const CellFormat fmt = cellFormat(col, row);
    // A button cell shows its button text whatever is stored in it.
    if (fmt.type == CellType::Button)
        return fmt.buttonText;
    if (fmt.type != CellType::Number)
        return text(col, row);
    double v = 0;
    if (!numberValue(col, row, &v))
        return {};
    // Example: 1234567.891 with 2 decimals and ShowSep gives "1,234,567.89".
    return formatNumber(v, fmt.decPlaces, fmt.showSep);
}

bool SpreadModel::numberValue(int col, int row, double *value) const
{
    if (!validCell(col, row))
        return false;
    // A total's value comes first, then header and row header texts; a data cell that parses
    // counts even when its type is not Number.
    if (const Formula *f = findFormula(col, row))
        return parseNumber(f->valueText, value);
    if (isHeaderRow(row) || col == 0)
        return parseNumber(rawText(col, row), value);
    const Row &r = m_rows[row - 1];
    return col <= static_cast<int>(r.cells.size()) && cellNumber(r.cells[col - 1], value);
}

void SpreadModel::storeText(int col, int row, const QString &text)
{
    // Stores without any view notification; callers send cellsTouched or dataChanged themselves.
    if (isHeaderRow(row)) {
        if (QString *slot = headerSlot(col, row))
            *slot = text;
        return;
    }
    Row &r = m_rows[row - 1];
    if (col == 0) {
        // An empty row header text allocates no extra for a row that has none.
        if (!text.isEmpty() || r.extra)
            extra(row).headerText = text;
        return;
    }
    // Emptying a cell past the row's stored length changes nothing, so rows stay short.
    if (text.isEmpty() && col > static_cast<int>(r.cells.size()))
        return;
    // The first growth reserves room for every column, so later cells of the row allocate nothing.
    if (static_cast<int>(r.cells.size()) < col) {
        if (static_cast<int>(r.cells.capacity()) < maxCols())
            r.cells.reserve(static_cast<std::size_t>(maxCols()));
        r.cells.resize(static_cast<std::size_t>(col), 0);
    }
    // Writing a cell replaces any total on it; the old text is read back from the old Cell so
    // noteChange can adjust the sums by the difference.
    const Cell old = std::exchange(r.cells[static_cast<std::size_t>(col - 1)], makeCell(text));
    removeFormulaAt(col, row);
    // With no totals there is nothing to adjust, so the old text is not even built.
    if (!m_formulas.empty())
        noteChange(col, row, cellText(old), text);
    keepTextsInCheck();
}

void SpreadModel::setText(int col, int row, const QString &text)
{
    // col may be All (every column from 1) or 0..maxCols; anything else is ignored.
    if (col < All || col > maxCols())
        return;
    if (isHeaderRow(row)) {
        // Header rows take All as every column from 1; cellsTouched then announces header changes.
        if (col == All)
            for (int c = 1; c <= maxCols(); ++c)
                storeText(c, row, text);
        else
            storeText(col, row, text);
        cellsTouched(col, row, col, row);
        return;
    }
    if (row < All || row == 0 || row > maxRows())
        return;
    // All expands to the full data area; each cell goes through storeText, so totals are moved by
    // their differences and recalcFormulas publishes them. No cellChanged is emitted for the texts
    // themselves.
    const int c1 = col == All ? 1 : col, c2 = col == All ? maxCols() : col;
    const int r1 = row == All ? 1 : row, r2 = row == All ? maxRows() : row;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            storeText(c, r, text);
    cellsTouched(c1, r1, c2, r2);
    recalcFormulas(false);
}

void SpreadModel::setRows(int firstRow, std::vector<QStringList> rows, int firstCol)
{
    if (firstRow < 1 || firstCol < 1 || rows.empty())
        return;
    // Rows past the end grow the sheet; rows still past it at MaxRowsLimit are dropped, and
    // columns past the last are ignored.
    const int lastRow = firstRow + static_cast<int>(rows.size()) - 1;
    if (lastRow > maxRows())
        setMaxRows(lastRow);
    if (lastRow > maxRows())
        rows.resize(static_cast<std::size_t>(maxRows() - firstRow + 1));
    const int cols = maxCols();
    const bool freshTexts = m_texts.empty();
    // The table grown once, to what the texts need: every step of growing
    // it would be fresh pages to fault in. Still by doubling, for the
    // windows that add their rows one fill at a time.
    std::size_t texts = m_texts.size();
    // Counts the non-empty texts to come, so the table grows once, to at least double its room.
    for (const QStringList &src : rows)
        for (const QString &t : src)
            texts += !t.isEmpty();
    if (texts > m_texts.capacity())
        m_texts.reserve(std::max(texts, 2 * m_texts.capacity()));
    int widest = firstCol;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QStringList &src = rows[i];
        const int n = std::min<int>(static_cast<int>(src.size()), cols - firstCol + 1);
        if (n <= 0)
            continue;
        // A row grows only as far as the filled columns reach; cells already beyond them stay.
        std::vector<Cell> &cells = m_rows[firstRow - 1 + i].cells;
        if (static_cast<int>(cells.size()) < firstCol - 1 + n)
            cells.resize(static_cast<std::size_t>(firstCol - 1 + n), 0);
        for (int k = 0; k < n; ++k) {
            // Taken as they are, numbers too: reading every text to tell
            // would cost a trip to memory a cell.
            QString &t = src[k];
            Cell c = 0;
            if (!t.isEmpty()) {
                m_texts.push_back(std::move(t));
                c = RowBlock::textCell(m_texts.size() - 1);
            }
            cells[static_cast<std::size_t>(firstCol - 1 + k)] = c;
        }
        widest = std::max(widest, firstCol + n - 1);
    }
    // The emptied lists go with the texts they brought, not before them:
    // let go now, they would leave holes between the texts that every
    // later fill has to work around.
    m_heldLists.push_back(std::move(rows));
    // A fill of an empty sheet puts in texts its cells name.
    if (freshTexts)
        m_textsInUse = m_texts.size();
    keepTextsInCheck();
    // Totals inside the filled area are dropped; old cells were overwritten without noteChange, so
    // all remaining totals are recomputed.
    std::erase_if(m_formulas, [&](const Formula &f) {
        return f.row >= firstRow && f.row <= lastRow && f.col >= firstCol && f.col <= widest;
    });
    markAllDirty();
    cellsTouched(firstCol, firstRow, widest, lastRow);
    recalcFormulas(false);
}

void SpreadModel::setRows(int firstRow, RowBlock rows, int firstCol)
{
    if (firstRow < 1 || firstCol < 1 || rows.empty())
        return;
    // The block's own rows and columns; the sheet grows for its rows, then both are clipped to the
    // sheet.
    int count = rows.rows();
    const int lastRow = firstRow + count - 1;
    if (lastRow > maxRows())
        setMaxRows(lastRow);
    count = std::min(count, maxRows() - firstRow + 1);
    const int n = std::min(rows.cols(), maxCols() - firstCol + 1);
    if (count <= 0 || n <= 0)
        return;
    const bool freshTexts = m_texts.empty();
    // The block's text indices are shifted by the size of the table before it. Example: with 100
    // texts already held, a block cell naming text 3 becomes text 103. An empty table takes the
    // block's texts whole, with no shift.
    const std::size_t offset = m_texts.size();
    if (freshTexts)
        m_texts = std::move(rows.m_texts);
    else
        m_texts.insert(m_texts.end(), std::make_move_iterator(rows.m_texts.begin()),
                       std::make_move_iterator(rows.m_texts.end()));
    const auto moved = [offset](Cell c) {
        return c == 0 || RowBlock::isNumber(c) ? c : RowBlock::textCell(RowBlock::textIndex(c) + offset);
    };
    // The stride through the block's cells is its full width, even when fewer columns are taken.
    const std::size_t width = static_cast<std::size_t>(rows.cols());
    for (int i = 0; i < count; ++i) {
        const Cell *src = rows.m_cells.data() + static_cast<std::size_t>(i) * width;
        std::vector<Cell> &cells = m_rows[firstRow - 1 + i].cells;
        // A row filled from column 1 whose stored cells reach no further than the block replaces
        // them outright, with trailing empty cells trimmed; otherwise the block's cells overwrite
        // in place and the rest of the row stays.
        if (firstCol == 1 && static_cast<int>(cells.size()) <= n) {
            // A row of its own size: trailing empty cells are not kept.
            int used = n;
            while (used > 0 && src[used - 1] == 0)
                --used;
            cells.assign(src, src + used);
            if (offset != 0)
                std::transform(cells.begin(), cells.end(), cells.begin(), moved);
        } else {
            if (static_cast<int>(cells.size()) < firstCol - 1 + n)
                cells.resize(static_cast<std::size_t>(firstCol - 1 + n), 0);
            for (int k = 0; k < n; ++k)
                cells[static_cast<std::size_t>(firstCol - 1 + k)] = moved(src[k]);
        }
    }
    // The block's remaining storage is released now, as its texts have moved into the table.
    rows = RowBlock();
    if (freshTexts)
        m_textsInUse = m_texts.size();
    keepTextsInCheck();
    // Bounds of what was actually filled, after clipping, for dropping totals and telling the
    // views.
    const int filledLast = firstRow + count - 1, widest = firstCol + n - 1;
    std::erase_if(m_formulas, [&](const Formula &f) {
        return f.row >= firstRow && f.row <= filledLast && f.col >= firstCol && f.col <= widest;
    });
    markAllDirty();
    cellsTouched(firstCol, firstRow, widest, filledLast);
    recalcFormulas(false);
}

// Rows outside the sheet are ignored; columns past the last are skipped, and each cell goes
// through storeText so totals move incrementally.
void SpreadModel::setRowTexts(int row, const QStringList &texts, int firstCol)
{
    if (row < 1 || row > maxRows())
        return;
    for (int k = 0; k < texts.size() && firstCol + k <= maxCols(); ++k)
        storeText(firstCol + k, row, texts[k]);
    cellsTouched(firstCol, row, firstCol + static_cast<int>(texts.size()) - 1, row);
    recalcFormulas(false);
}

// The value text of every column from 1, numbers with their decimals and without separators.
QStringList SpreadModel::rowTexts(int row) const
{
    QStringList out;
    for (int c = 1; c <= maxCols(); ++c)
        out << text(c, row);
    return out;
}

// ---------------------------------------------------------------- formats

template <typename Apply>
void SpreadModel::setField(int col, int row, FormatField field, Apply apply)
{
    const int f = fieldIndex(field);
    // Every call draws a new stamp, so the value set last wins on resolving, at whatever level.
    // Example: a sheet-wide white back colour, then red for cell (3, 5), then blue for column 3:
    // cell (3, 5) shows blue, because the column's stamp is newest.
    const std::uint32_t stamp = ++m_stamp;
    auto put = [&](FormatLayer &l) {
        apply(l.value);
        l.stamp[f] = stamp;
    };
    if (col < All || col > maxCols())
        return;
    // Header rows: All sets the layer shared by all header cells; a single column sets only that
    // header row's cell layer.
    if (isHeaderRow(row)) {
        if (m_header.empty())
            return;
        if (col == All)
            put(m_headerFmt);
        else
            put(m_header[headerIndex(row)].cellFmts[col]);
        cellsTouched(col, row, col, row);
        return;
    }
    // Row All: col All is the sheet layer, any column (0 included, the row header's) its column
    // layer; column 0 is announced as a row header change.
    if (row == All) {
        put(col == All ? m_sheetFmt : m_cols[col].fmt);
        if (col == 0)
            cellsTouched(0, 1, 0, 1);
        else
            cellsTouched(col == All ? 1 : col, 1, col == All ? maxCols() : col, maxRows());
        return;
    }
    if (row < 1 || row > maxRows())
        return;
    // A single row allocates its extra; col All goes to the row layer, created on first use, and
    // any column to that cell's layer.
    auto &x = extra(row);
    if (col == All && !x.rowFmt)
        x.rowFmt = std::make_unique<FormatLayer>();
    put(col == All ? *x.rowFmt : x.cellFmts[col]);
    cellsTouched(col == All ? 1 : col, row, col == All ? maxCols() : col, row);
}

void SpreadModel::resolveInto(int col, int row, CellFormat &out) const
{
    Stamps best{};
    if (isHeaderRow(row)) {
        // Header cells are static text by default and resolve only the header layers, never the
        // sheet's or columns'; a header alignment that was never set is centred.
        out.type = CellType::StaticText;
        mergeLayer(out, best, m_headerFmt);
        if (!m_header.empty()) {
            const auto &h = m_header[headerIndex(row)];
            if (auto it = h.cellFmts.find(col); it != h.cellFmts.end())
                mergeLayer(out, best, it->second);
        }
        if (!best[fieldIndex(FormatField::HAlign)])
            out.hAlign = HAlign::Center;
        return;
    }
    // The row header column merges only its own column layer and, below, its key-0 cell layer; the
    // row layer is for data cells only.
    if (col == 0) {
        out.type = CellType::StaticText;
        mergeLayer(out, best, m_cols[0].fmt);
    } else {
        mergeLayer(out, best, m_sheetFmt);
        if (col >= 1 && col <= maxCols())
            mergeLayer(out, best, m_cols[col].fmt);
    }
    if (const auto *x = extraOf(row)) {
        if (col != 0 && x->rowFmt)
            mergeLayer(out, best, *x->rowFmt);
        if (auto it = x->cellFmts.find(col); it != x->cellFmts.end())
            mergeLayer(out, best, it->second);
    }
    // No layer set an alignment: row header and buttons are centred, numbers right-aligned,
    // everything else left-aligned.
    if (!best[fieldIndex(FormatField::HAlign)]) {
        if (col == 0 || out.type == CellType::Button)
            out.hAlign = HAlign::Center;
        else if (out.type == CellType::Number)
            out.hAlign = HAlign::Right;
        else
            out.hAlign = HAlign::Left;
    }
}

CellFormat SpreadModel::cellFormat(int col, int row) const
{
    CellFormat out;
    // Out-of-range addresses get a default CellFormat.
    if (col >= 0 && col <= maxCols() && (isHeaderRow(row) || (row >= 1 && row <= maxRows())))
        resolveInto(col, row, out);
    return out;
}

bool SpreadModel::rowHasOwnFormats(int row) const
{
    const RowExtra *x = extraOf(row);
    return x && (x->rowFmt || !x->cellFmts.empty());
}

void SpreadModel::setCellType(int col, int row, CellType type)
{
    setField(col, row, FormatField::Type, [&](CellFormat &f) { f.type = type; });
    recalcFormulas(false);
}
void SpreadModel::setTypeNumberDecPlaces(int col, int row, int places)
{
    // Decimals are held to 0..14.
    setField(col, row, FormatField::DecPlaces, [&](CellFormat &f) { f.decPlaces = std::clamp(places, 0, 14); });
}
void SpreadModel::setTypeNumberShowSep(int col, int row, bool on)
{
    setField(col, row, FormatField::ShowSep, [&](CellFormat &f) { f.showSep = on; });
}
void SpreadModel::setTypeNumberMin(int col, int row, double min)
{
    setField(col, row, FormatField::Min, [&](CellFormat &f) { f.min = min; });
}
void SpreadModel::setTypeNumberMax(int col, int row, double max)
{
    setField(col, row, FormatField::Max, [&](CellFormat &f) { f.max = max; });
}
void SpreadModel::setTypeNegRed(int col, int row, bool on)
{
    setField(col, row, FormatField::NegRed, [&](CellFormat &f) { f.negRed = on; });
}
void SpreadModel::setTypeHAlign(int col, int row, HAlign align)
{
    setField(col, row, FormatField::HAlign, [&](CellFormat &f) { f.hAlign = align; });
}
void SpreadModel::setTypeVAlign(int col, int row, VAlign align)
{
    setField(col, row, FormatField::VAlign, [&](CellFormat &f) { f.vAlign = align; });
}
void SpreadModel::setLock(int col, int row, bool locked)
{
    setField(col, row, FormatField::Lock, [&](CellFormat &f) { f.locked = locked; });
}
void SpreadModel::setBackColor(int col, int row, const QColor &color)
{
    setField(col, row, FormatField::BackColor, [&](CellFormat &f) { f.backColor = color; });
}
void SpreadModel::setForeColor(int col, int row, const QColor &color)
{
    setField(col, row, FormatField::ForeColor, [&](CellFormat &f) { f.foreColor = color; });
}
void SpreadModel::setFontName(int col, int row, const QString &name)
{
    setField(col, row, FormatField::FontName, [&](CellFormat &f) { f.fontName = name; });
}
void SpreadModel::setFontSize(int col, int row, double points)
{
    // Non-positive sizes are ignored; a resolved size of 0 means the sheet font's size, as
    // fontSize shows below.
    if (points <= 0)
        return;
    setField(col, row, FormatField::FontSize, [&](CellFormat &f) { f.fontSize = points; });
}
double SpreadModel::fontSize(int col, int row) const
{
    const CellFormat f = cellFormat(col, row);
    return f.fontSize > 0 ? f.fontSize : m_font.pointSizeF();
}
void SpreadModel::setFontBold(int col, int row, bool on)
{
    setField(col, row, FormatField::Bold, [&](CellFormat &f) { f.bold = on; });
}
void SpreadModel::setFontItalic(int col, int row, bool on)
{
    setField(col, row, FormatField::Italic, [&](CellFormat &f) { f.italic = on; });
}
void SpreadModel::setFontUnderline(int col, int row, bool on)
{
    setField(col, row, FormatField::Underline, [&](CellFormat &f) { f.underline = on; });
}
void SpreadModel::setFontStrikeOut(int col, int row, bool on)
{
    setField(col, row, FormatField::StrikeOut, [&](CellFormat &f) { f.strikeOut = on; });
}
void SpreadModel::setTypeButtonText(int col, int row, const QString &text)
{
    setField(col, row, FormatField::ButtonText, [&](CellFormat &f) { f.buttonText = text; });
}
void SpreadModel::setTypeButtonPicture(int col, int row, const QPixmap &picture)
{
    setField(col, row, FormatField::ButtonPicture, [&](CellFormat &f) { f.buttonPicture = picture; });
}
void SpreadModel::setTypeButtonColor(int col, int row, const QColor &color)
{
    setField(col, row, FormatField::ButtonColor, [&](CellFormat &f) { f.buttonColor = color; });
}
void SpreadModel::setTypeButtonTextColor(int col, int row, const QColor &color)
{
    setField(col, row, FormatField::ButtonTextColor, [&](CellFormat &f) { f.buttonTextColor = color; });
}
void SpreadModel::setTypeButtonAlign(int col, int row, ButtonAlign align)
{
    setField(col, row, FormatField::ButtonAlign, [&](CellFormat &f) { f.buttonAlign = align; });
}

QFont SpreadModel::cellFont(int col, int row) const
{
    return cellFontFor(m_font, cellFormat(col, row));
}

QColor SpreadModel::cellForeColor(int col, int row, const CellFormat &f) const
{
    double v = 0;
    // A negative value in a Number cell with NegRed shows red over any colour set; otherwise the
    // cell's colour, then the odd/even row colour.
    if (f.type == CellType::Number && f.negRed && numberValue(col, row, &v) && v < 0)
        return QColor(Qt::red);
    return f.foreColor.isValid() ? f.foreColor : rowForeColor(row);
}

void SpreadModel::setProtect(bool on)
{
    // Locks take effect only while protection is on; every data cell is repainted either way.
    m_protect = on;
    cellsTouched(1, 1, maxCols(), maxRows());
}

bool SpreadModel::isEditable(int col, int row) const
{
    // Header rows and the row header column are never editable, nor any type other than Edit and
    // Number.
    if (col < 1 || col > maxCols() || row < 1 || row > maxRows())
        return false;
    const CellFormat f = cellFormat(col, row);
    if (f.type != CellType::Edit && f.type != CellType::Number)
        return false;
    return !(f.locked && m_protect);
}

// ---------------------------------------------------------------- tags

QString SpreadModel::cellTag(int col, int row) const
{
    // Tags exist for header cells and data cells, column 0 included; an empty string means none.
    if (!validCell(col, row))
        return {};
    if (isHeaderRow(row)) {
        const auto &tags = m_header[headerIndex(row)].tags;
        auto it = tags.find(col);
        return it == tags.end() ? QString() : it->second;
    }
    const auto *x = extraOf(row);
    if (!x)
        return {};
    auto it = x->tags.find(col);
    return it == x->tags.end() ? QString() : it->second;
}

void SpreadModel::setCellTag(int col, int row, const QString &tag)
{
    if (!validCell(col, row))
        return;
    // An empty tag erases the entry, so unset and emptied tags look the same; a data row allocates
    // its extra.
    auto &tags = isHeaderRow(row) ? m_header[headerIndex(row)].tags : extra(row).tags;
    if (tag.isEmpty())
        tags.erase(col);
    else
        tags[col] = tag;
}

// ---------------------------------------------------------------- columns and rows

double SpreadModel::colWidth(int col) const
{
    // A column width of -1 means it follows the default; All or an out-of-range column returns the
    // default.
    if (col == All || col < 0 || col > maxCols())
        return m_defaultColWidth;
    return m_cols[col].width >= 0 ? m_cols[col].width : m_defaultColWidth;
}

void SpreadModel::setColWidth(int col, double units)
{
    if (units < 0 || col < All || col > maxCols())
        return;
    // All sets the default and makes every data column follow it; the row header's width stays.
    if (col == All) {
        m_defaultColWidth = units;
        for (std::size_t c = 1; c < m_cols.size(); ++c)
            m_cols[c].width = -1;
    } else {
        m_cols[col].width = units;
    }
    emit colWidthChanged(col);
}

double SpreadModel::rowHeight(int row) const
{
    // Without header rows a header row has height 0.
    if (isHeaderRow(row)) {
        if (m_header.empty())
            return 0;
        const double h = m_header[headerIndex(row)].height;
        return h >= 0 ? h : m_defaultRowHeight;
    }
    const auto *x = extraOf(row);
    return x && x->height >= 0 ? x->height : m_defaultRowHeight;
}

void SpreadModel::setRowHeight(int row, double points)
{
    if (points < 0)
        return;
    // Row 0 sets every header row, a header row address sets one, All sets the data rows' default
    // and drops each data row's own height; header heights stay.
    if (row == 0) {
        for (auto &h : m_header)
            h.height = points;
        emit headerChanged();
    } else if (isHeaderRow(row)) {
        m_header[headerIndex(row)].height = points;
        emit headerChanged();
    } else if (row == All) {
        m_defaultRowHeight = points;
        for (auto &r : m_rows)
            if (r.extra)
                r.extra->height = -1;
    } else if (row >= 1 && row <= maxRows()) {
        extra(row).height = points;
    } else {
        return;
    }
    emit rowHeightChanged(row);
}

bool SpreadModel::colHidden(int col) const
{
    return col >= 1 && col <= maxCols() && m_cols[col].hidden;
}

void SpreadModel::setColHidden(int col, bool hidden)
{
    // All recurses column by column, so only columns that change raise colHiddenChanged.
    if (col == All) {
        for (int c = 1; c <= maxCols(); ++c)
            setColHidden(c, hidden);
        return;
    }
    if (col < 0 || col > maxCols() || m_cols[col].hidden == hidden)
        return;
    m_cols[col].hidden = hidden;
    emit colHiddenChanged(col);
}

bool SpreadModel::rowHidden(int row) const
{
    const auto *x = extraOf(row);
    return x && x->hidden;
}

void SpreadModel::setRowHidden(int row, bool hidden)
{
    if (row == All) {
        for (int r = 1; r <= maxRows(); ++r)
            setRowHidden(r, hidden);
        return;
    }
    // An unchanged state returns early, so showing a row that has no extra allocates nothing.
    if (row < 1 || row > maxRows() || rowHidden(row) == hidden)
        return;
    extra(row).hidden = hidden;
    emit rowHiddenChanged(row);
}

QString SpreadModel::colId(int col) const
{
    return col >= 0 && col <= maxCols() ? m_cols[col].id : QString();
}

void SpreadModel::setColId(int col, const QString &id)
{
    if (col >= 0 && col <= maxCols())
        m_cols[col].id = id;
}

int SpreadModel::colMerge(int col) const { return col >= 0 && col <= maxCols() ? m_cols[col].merge : 0; }

void SpreadModel::setColMerge(int col, int mode)
{
    if (col >= 0 && col <= maxCols())
        m_cols[col].merge = mode;
}

void SpreadModel::copyColumnLayout(const SpreadModel &from)
{
    // Takes the column count, the row header width and each column's hidden state and width;
    // widths arrive resolved, so columns that followed from's default get it as a fixed width.
    setMaxCols(from.maxCols());
    setColWidth(0, from.colWidth(0));
    for (int c = 1; c <= maxCols(); ++c) {
        setColHidden(c, from.colHidden(c));
        setColWidth(c, from.colWidth(c));
    }
}

// ---------------------------------------------------------------- spans

void SpreadModel::addCellSpan(int col, int row, int numCols, int numRows)
{
    // A span needs a valid anchor outside the row header column and must cover at least two cells.
    if (!validCell(col, row) || col < 1 || numCols < 1 || numRows < 1 || (numCols == 1 && numRows == 1))
        return;
    numCols = std::min(numCols, maxCols() - col + 1);
    if (isHeaderRow(row)) {
        // Header spans are stored at HeaderRowBase addresses and clipped to the header rows.
        // Example: with 3 header rows, an anchor on header row 1 asked for 5 rows keeps 2.
        if (row == 0)
            row = HeaderRowBase;
        numRows = std::min(numRows, HeaderRowBase + colHeaderRows() - row);
    } else {
        numRows = std::min(numRows, maxRows() - row + 1);
    }
    // A new span replaces any it overlaps.
    std::erase_if(m_spans, [&](const CellSpan &s) {
        // Header spans and data spans never displace each other.
        const bool sameArea = isHeaderRow(s.row) == isHeaderRow(row);
        return sameArea && s.col < col + numCols && col < s.col + s.numCols && s.row < row + numRows
            && row < s.row + s.numRows;
    });
    m_spans.push_back({col, row, numCols, numRows});
    emit spansChanged();
}

void SpreadModel::removeCellSpan(int col, int row)
{
    if (row == 0)
        row = HeaderRowBase;
    const auto before = m_spans.size();
    // Only a span anchored exactly at (col, row) is removed; other cells inside it do not name it.
    std::erase_if(m_spans, [&](const CellSpan &s) { return s.col == col && s.row == row; });
    if (before != m_spans.size())
        emit spansChanged();
}

bool SpreadModel::getCellSpan(int col, int row, CellSpan *span) const
{
    // Row 0 asks about the first header row, as spans are stored under HeaderRowBase.
    if (row == 0)
        row = HeaderRowBase;
    // The first span covering the cell is returned; addCellSpan keeps spans of one area from
    // overlapping.
    for (const auto &s : m_spans) {
        if (col >= s.col && col < s.col + s.numCols && row >= s.row && row < s.row + s.numRows) {
            if (span)
                *span = s;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- look

void SpreadModel::setFont(const QFont &font)
{
    m_font = font;
    emit appearanceChanged();
}

void SpreadModel::setOddEvenRowColor(const QColor &oddBack, const QColor &oddFore, const QColor &evenBack,
                                     const QColor &evenFore)
{
    m_oddBack = oddBack;
    m_oddFore = oddFore;
    m_evenBack = evenBack;
    m_evenFore = evenFore;
    emit appearanceChanged();
}

// Rows 1, 3, 5 take the odd colours.
QColor SpreadModel::rowBackColor(int row) const { return (row % 2) ? m_oddBack : m_evenBack; }
QColor SpreadModel::rowForeColor(int row) const { return (row % 2) ? m_oddFore : m_evenFore; }

void SpreadModel::setSelBackColor(const QColor &c)
{
    m_selBack = c;
    emit appearanceChanged();
}
void SpreadModel::setShadowColor(const QColor &c)
{
    m_shadow = c;
    emit appearanceChanged();
}
void SpreadModel::setShadowText(const QColor &c)
{
    m_shadowText = c;
    emit appearanceChanged();
}
void SpreadModel::setGrayAreaBackColor(const QColor &c)
{
    m_grayArea = c;
    emit appearanceChanged();
}
void SpreadModel::setGridColor(const QColor &c)
{
    m_gridColor = c;
    emit appearanceChanged();
}
void SpreadModel::setColHeadersAutoText(int mode)
{
    m_colAuto = mode;
    emit headerChanged();
}
void SpreadModel::setRowHeadersAutoText(int mode)
{
    m_rowAuto = mode;
    emit headerChanged();
}

QString SpreadModel::headerDisplayText(int col, int row) const
{
    const QString set = rawText(col, row);
    // A text set on the header wins over any automatic text.
    if (!set.isEmpty())
        return set;
    if (isHeaderRow(row)) {
        // Auto text only in a single header row; windows with several write theirs.
        if (col == 0 || colHeaderRows() != 1)
            return {};
        // Mode 1 numbers the columns, mode 2 letters them (27 gives "AA"), any other mode leaves
        // them empty.
        return m_colAuto == 1 ? QString::number(col) : m_colAuto == 2 ? columnLetters(col) : QString();
    }
    // Row headers follow the same modes, so mode 2 letters rows too: row 28 shows "AB".
    if (col == 0 && row >= 1)
        return m_rowAuto == 1 ? QString::number(row) : m_rowAuto == 2 ? columnLetters(row) : QString();
    return {};
}

// ---------------------------------------------------------------- formulas

SpreadModel::Formula *SpreadModel::findFormula(int col, int row)
{
    // A linear search; each cell holds at most one total, because setFormula and setColumnSum
    // remove any old one first.
    for (auto &f : m_formulas)
        if (f.col == col && f.row == row)
            return &f;
    return nullptr;
}

const SpreadModel::Formula *SpreadModel::findFormula(int col, int row) const
{
    for (const auto &f : m_formulas)
        if (f.col == col && f.row == row)
            return &f;
    return nullptr;
}

void SpreadModel::removeFormulaAt(int col, int row)
{
    if (m_formulas.empty())
        return;
    for (std::size_t i = 0; i < m_formulas.size(); ++i) {
        if (m_formulas[i].col == col && m_formulas[i].row == row) {
            m_formulas.erase(m_formulas.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

// The next recalcFormulas computes every total from its cells.
void SpreadModel::markAllDirty()
{
    for (auto &f : m_formulas)
        f.dirty = true;
}

void SpreadModel::noteChange(int col, int row, const QString &oldText, const QString &newText)
{
    // A single cell moves a total by its difference, so filling a summed
    // column cell by cell stays linear.
    for (auto &f : m_formulas) {
        // Dirty totals are skipped since a full recount follows, and external ones since their
        // range lies in another sheet.
        if (f.external || f.dirty || col < f.srcCol || col > f.srcCol2 || row < f.fromRow || row > f.toRow)
            continue;
        double before = 0, after = 0;
        // Text that is no number leaves its side at 0. Example: a range summing 100 whose cell
        // goes from "20" to "35" moves to 115.
        parseNumber(oldText, &before);
        parseNumber(newText, &after);
        if (before != after) {
            f.sum += after - before;
            f.touched = true;
        }
    }
}

double SpreadModel::computeFormula(const Formula &f) const
{
    // A source sheet that no longer exists gives 0.
    const SpreadModel *src = f.external ? f.source.data() : this;
    if (!src)
        return 0;
    // A toRow below 0 means to the source's last row; the range is clamped to the source's rows
    // and columns.
    const int to = std::min(f.toRow < 0 ? src->maxRows() : f.toRow, src->maxRows());
    const int c2 = std::min(f.srcCol2, src->maxCols());
    double sum = 0;
    for (int r = std::max(f.fromRow, 1); r <= to; ++r) {
        const std::vector<Cell> &cells = src->m_rows[r - 1].cells;
        for (int c = std::max(f.srcCol, 1); c <= c2 && c <= static_cast<int>(cells.size()); ++c) {
            double v = 0;
            // Only cells that parse count, and a total's own cell stores empty text, so totals
            // inside a range add nothing.
            if (src->cellNumber(cells[static_cast<std::size_t>(c - 1)], &v))
                sum += v;
        }
    }
    return sum;
}

void SpreadModel::recalcFormulas(bool all)
{
    if (m_formulas.empty())
        return;
    // While suspended nothing is computed; dirty and touched flags stay for the recount on
    // resuming.
    if (m_suspended) {
        m_pendingChange = true;
        return;
    }
    std::vector<std::pair<int, int>> changed;
    for (auto &f : m_formulas) {
        // Dirty totals (or all, when asked) are counted again; touched ones publish the sum
        // noteChange kept; the rest are skipped.
        if (all || f.dirty)
            f.sum = computeFormula(f);
        else if (!f.touched)
            continue;
        f.dirty = f.touched = false;
        // Ten decimals with trailing zeros removed: 12.5 shows "12.5", 3.0 shows "3".
        const QString v = formatNumber(f.sum, 10, false);
        if (v != f.valueText) {
            f.valueText = v;
            changed.emplace_back(f.col, f.row);
        }
    }
    // Signals go out only after every total is updated, and only for changed values; a total on a
    // cell outside the data area raises cellChanged alone.
    for (const auto &[c, r] : changed) {
        if (r >= 1 && r <= maxRows() && c >= 1 && c <= maxCols()) {
            const QModelIndex i = index(r - 1, c - 1);
            emit dataChanged(i, i);
        }
        emit cellChanged(c, r);
    }
}

bool SpreadModel::setFormula(int col, int row, const QString &formula)
{
    // An empty formula removes totals, All matching every column or row; this always succeeds,
    // even when nothing was removed.
    if (formula.trimmed().isEmpty()) {
        const auto before = m_formulas.size();
        std::erase_if(m_formulas, [&](const Formula &f) {
            return (col == All || f.col == col) && (row == All || f.row == row);
        });
        if (before != m_formulas.size())
            cellsTouched(col == All ? 1 : col, row == All ? 1 : row, col == All ? maxCols() : col,
                         row == All ? maxRows() : row);
        return true;
    }
    // Placement outside the data area, or text that is no SUM of this form, gives false and leaves
    // the cell as it was.
    if (col < 1 || col > maxCols() || row < 1 || row > maxRows())
        return false;
    const auto m = sumPattern().match(formula);
    if (!m.hasMatch())
        return false;
    Formula f;
    f.col = col;
    f.row = row;
    f.fromRow = m.captured(1).toInt();
    f.srcCol = m.captured(2).toInt();
    f.toRow = m.captured(3).toInt();
    f.srcCol2 = m.captured(4).toInt();
    // Reversed corners are put in order: R10C5:R1C5 becomes rows 1 to 10 of column 5.
    if (f.fromRow > f.toRow)
        std::swap(f.fromRow, f.toRow);
    if (f.srcCol > f.srcCol2)
        std::swap(f.srcCol, f.srcCol2);
    // The cell's own text is cleared first, through storeText so open sums adjust; the total then
    // takes its place.
    storeText(col, row, QString());
    removeFormulaAt(col, row);
    m_formulas.push_back(f);
    recalcFormulas(false);
    return true;
}

QString SpreadModel::formula(int col, int row) const
{
    const Formula *f = findFormula(col, row);
    if (!f || f->external)
        return {};
    // Rebuilt in its canonical form, so "=sum( R1C5 : R3C5 )" reads back as "SUM(R1C5:R3C5)";
    // totals over another sheet return empty.
    return QStringLiteral("SUM(R%1C%2:R%3C%4)").arg(f->fromRow).arg(f->srcCol).arg(f->toRow).arg(f->srcCol2);
}

void SpreadModel::setColumnSum(int col, int row, const SpreadModel *source, int srcCol, int fromRow, int toRow)
{
    if (col < 1 || col > maxCols() || row < 1 || row > maxRows() || !source)
        return;
    if (source == this) {
        // On this sheet the sum becomes a formula; a toRow below 0 is fixed at the current last
        // row and does not follow later growth.
        setFormula(col, row, QStringLiteral("SUM(R%1C%2:R%3C%2)").arg(fromRow).arg(srcCol).arg(toRow < 0 ? maxRows() : toRow));
        return;
    }
    storeText(col, row, QString());
    removeFormulaAt(col, row);
    Formula f;
    f.col = col;
    f.row = row;
    f.srcCol = f.srcCol2 = srcCol;
    f.fromRow = fromRow;
    f.toRow = toRow;
    // The source keeps its own rows, so fromRow and toRow stay as given, and a toRow below 0
    // follows the source's last row at every count.
    f.source = source;
    f.external = true;
    m_formulas.push_back(f);
    const auto slot = &SpreadModel::externalSourceChanged;
    // UniqueConnection ties each source to this model once, however many totals read it; any of
    // these source signals marks every external total dirty, not only those on that source.
    connect(source, &QAbstractItemModel::dataChanged, this, slot, Qt::UniqueConnection);
    connect(source, &QAbstractItemModel::rowsInserted, this, slot, Qt::UniqueConnection);
    connect(source, &QAbstractItemModel::rowsRemoved, this, slot, Qt::UniqueConnection);
    connect(source, &QAbstractItemModel::modelReset, this, slot, Qt::UniqueConnection);
    connect(source, &QAbstractItemModel::layoutChanged, this, slot, Qt::UniqueConnection);
    connect(source, &QObject::destroyed, this, slot, Qt::UniqueConnection);
    recalcFormulas(false);
}

void SpreadModel::externalSourceChanged()
{
    for (auto &f : m_formulas)
        if (f.external)
            f.dirty = true;
    recalcFormulas(false);
}

// ---------------------------------------------------------------- search and sort

int SpreadModel::searchCol(int col, int rowAfter, int rowEnd, const QString &text, int flags) const
{
    // Searches the rows after rowAfter up to rowEnd (below 0 or too large: the last row); rowAfter
    // 0 starts at row 1. Returns the row, or -1 with no hit.
    if (col < 1 || col > maxCols())
        return -1;
    if (rowEnd < 0 || rowEnd > maxRows())
        rowEnd = maxRows();
    const auto cs = (flags & SearchCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const bool partial = flags & SearchPartial;
    // Whole match or partial containment, case-insensitive unless the flag asks otherwise.
    auto hit = [&](const QString &cell) { return partial ? cell.contains(text, cs) : cell.compare(text, cs) == 0; };
    for (int r = std::max(rowAfter + 1, 1); r <= rowEnd; ++r) {
        const QString t = this->text(col, r);
        if (hit(t))
            return r;
        // Number cells are also matched on their displayed form. Example: 1234.5 with 2 decimals
        // and separators reads "1234.50" but shows "1,234.50", and a search for "1,234.50" hits on
        // the second compare.
        if (!t.isEmpty() && quickType(col, r, nullptr) == CellType::Number) {
            const QString shown = displayText(col, r);
            if (shown != t && hit(shown))
                return r;
        }
    }
    return -1;
}

int SpreadModel::searchRow(int row, int colAfter, int colEnd, const QString &text, int flags) const
{
    // The same search as searchCol, across the columns of one row.
    if (row < 1 || row > maxRows())
        return -1;
    if (colEnd < 0 || colEnd > maxCols())
        colEnd = maxCols();
    const auto cs = (flags & SearchCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const bool partial = flags & SearchPartial;
    auto hit = [&](const QString &cell) { return partial ? cell.contains(text, cs) : cell.compare(text, cs) == 0; };
    for (int c = std::max(colAfter + 1, 1); c <= colEnd; ++c) {
        const QString t = this->text(c, row);
        if (hit(t))
            return c;
        if (!t.isEmpty() && quickType(c, row, nullptr) == CellType::Number) {
            const QString shown = displayText(c, row);
            if (shown != t && hit(shown))
                return c;
        }
    }
    return -1;
}

void SpreadModel::sortRows(int col, Qt::SortOrder order)
{
    const int rows = maxRows();
    if (col < 1 || col > maxCols() || rows < 2)
        return;
    // Keys are built once, before the rows move; a Number cell is keyed by its value, any other by
    // its value text.
    struct Key {
        int kind; // 0 empty, 1 number, 2 text
        double number;
        QString text;
    };
    std::vector<Key> keys(rows);
    for (int r = 1; r <= rows; ++r) {
        Key &k = keys[r - 1];
        if (quickType(col, r, nullptr) == CellType::Number) {
            double v = 0;
            // A number cell without a number shows empty and sorts so.
            k = numberValue(col, r, &v) ? Key{1, v, {}} : Key{0, 0, {}};
            continue;
        }
        const QString t = text(col, r);
        k = t.isEmpty() ? Key{0, 0, {}} : Key{2, 0, t};
    }
    // Empty cells order first, then numbers, then texts; texts compare by QString's operator<,
    // which is case-sensitive.
    auto less = [&keys](int a, int b) {
        const Key &x = keys[a], &y = keys[b];
        if (x.kind != y.kind)
            return x.kind < y.kind;
        if (x.kind == 1)
            return x.number < y.number;
        if (x.kind == 2)
            return x.text < y.text;
        return false;
    };
    std::vector<int> perm(rows);
    std::iota(perm.begin(), perm.end(), 0);
    // Descending reverses the whole comparison, so empty cells end up last; stable sorting keeps
    // equal rows in their old order.
    if (order == Qt::AscendingOrder)
        std::stable_sort(perm.begin(), perm.end(), less);
    else
        std::stable_sort(perm.begin(), perm.end(), [&less](int a, int b) { return less(b, a); });

    // Rows move whole with their extras (formats, tags, heights, row header texts, hidden state);
    // persistent indexes are remapped so views keep selection and current cell on the same rows.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<Row> sorted;
    sorted.reserve(rows);
    std::vector<int> newPos(rows);
    for (int i = 0; i < rows; ++i) {
        sorted.push_back(std::move(m_rows[perm[i]]));
        newPos[perm[i]] = i;
    }
    m_rows = std::move(sorted);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &i : from)
        to.append(i.isValid() ? index(newPos[i.row()], i.column()) : QModelIndex());
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // Totals stay in their cells; a partial range may now cover other rows.
    markAllDirty();
    recalcFormulas(false);
}

// ---------------------------------------------------------------- Qt model

bool SpreadModel::isCellIndex(const QModelIndex &index) const
{
    // Only this model's indexes inside the data area count as cells.
    return index.isValid() && index.model() == this && index.row() < maxRows() && index.column() < maxCols();
}

int SpreadModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : maxRows(); }

int SpreadModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : maxCols(); }

QVariant SpreadModel::data(const QModelIndex &index, int role) const
{
    if (!isCellIndex(index))
        return {};
    // Qt's 0-based index becomes the sheet's 1-based column and row; the edit role gives the value
    // text without separators, the display role the shown text.
    const int col = index.column() + 1, row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return displayText(col, row);
    case Qt::EditRole:
        return text(col, row);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(cellAlignmentFor(cellFormat(col, row)));
    case Qt::FontRole:
        return cellFont(col, row);
    case Qt::BackgroundRole: {
        const CellFormat f = cellFormat(col, row);
        const QColor c = f.backColor.isValid() ? f.backColor : rowBackColor(row);
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::ForegroundRole: {
        const QColor c = cellForeColor(col, row, cellFormat(col, row));
        return c.isValid() ? QVariant(c) : QVariant();
    }
    default:
        return {};
    }
}

bool SpreadModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only edits through the edit role are taken.
    if (role != Qt::EditRole || !isCellIndex(index))
        return false;
    const int col = index.column() + 1, row = index.row() + 1;
    QString t = value.toString();
    const CellFormat f = cellFormat(col, row);
    if (f.type == CellType::Number && !t.trimmed().isEmpty()) {
        double v = 0;
        // A number cell refuses what is no number or lies outside its bounds.
        if (!parseNumber(t, &v) || v < f.min || v > f.max)
            return false;
        // Stored rounded to the cell's decimals. Example: with 2 decimals, "1,234.567" parses to
        // 1234.567 and is stored as "1234.57".
        t = formatNumber(v, f.decPlaces, false);
    }
    // A blank Number cell is allowed and stored empty.
    if (f.type == CellType::Number)
        t = t.trimmed();
    const QString old = text(col, row);
    // An unchanged text raises nothing, unless a total sits on the cell: typing over a total
    // replaces it.
    if (old == t && !findFormula(col, row))
        return true;
    storeText(col, row, t);
    if (!m_suspended)
        emit dataChanged(index, index);
    else
        m_pendingChange = true;
    // Edits from a view raise cellChanged, unlike setText from code; totals then publish their new
    // values.
    emit cellChanged(col, row);
    recalcFormulas(false);
    return true;
}

QVariant SpreadModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Section k is column k + 1; row 0 stands for the first header row, row k + 1 for data row k +
    // 1.
    if (orientation == Qt::Horizontal)
        return headerDisplayText(section + 1, 0);
    return headerDisplayText(0, section + 1);
}

Qt::ItemFlags SpreadModel::flags(const QModelIndex &index) const
{
    if (!isCellIndex(index))
        return Qt::NoItemFlags;
    // Every cell is selectable and enabled; only isEditable decides editing.
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (isEditable(index.column() + 1, index.row() + 1))
        fl |= Qt::ItemIsEditable;
    return fl;
}

// ---------------------------------------------------------------- numbers

bool SpreadModel::parseNumber(const QString &text, double *value)
{
    // Sorting, totals and searching parse every cell, so plain ASCII numbers
    // take a short way; anything else is no number.
    const QChar *p = text.constData();
    // Leading and trailing whitespace is skipped.
    qsizetype i = 0, e = text.size();
    while (i < e && p[i].isSpace())
        ++i;
    while (e > i && p[e - 1].isSpace())
        --e;
    // from_chars takes a leading '-' but not '+', so a '+' is dropped here.
    if (i < e && p[i] == QLatin1Char('+'))
        ++i;
    char buf[64];
    int len = 0;
    for (; i < e; ++i) {
        const char16_t u = p[i].unicode();
        // Commas are dropped wherever they stand: "1,234.5" reads 1234.5, and so does "1,2,3" read
        // 123.
        if (u == u',')
            continue;
        // Anything outside ASCII, or longer than 63 characters, is no number.
        if (u > 127 || len >= 63)
            return false;
        buf[len++] = static_cast<char>(u);
    }
    if (len == 0)
        return false;
    double v = 0;
    // The whole text must be consumed, and infinities and NaN are refused; exponents pass, so
    // "1e3" reads 1000. No locale is consulted.
    const auto [end, ec] = std::from_chars(buf, buf + len, v);
    if (ec != std::errc() || end != buf + len || !std::isfinite(v))
        return false;
    if (value)
        *value = v;
    return true;
}

QString SpreadModel::formatNumber(double value, int decPlaces, bool showSep)
{
    // Rounds half away from zero at the given decimals, and a result of zero prints without a
    // minus.
    const double scale = std::pow(10.0, decPlaces);
    double rounded = std::round(value * scale) / scale;
    if (rounded == 0)
        rounded = 0; // no "-0"
    QString s = QString::number(rounded, 'f', decPlaces);
    // Ten decimals mark a total's value: trailing zeros and a bare dot are trimmed, so 2.5 gives
    // "2.5" and 7 gives "7".
    if (decPlaces == 10) {
        // Formula results: no trailing zeros.
        while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
            s.chop(1);
    }
    if (!showSep)
        return s;
    const bool neg = s.startsWith(QLatin1Char('-'));
    const int dot = s.indexOf(QLatin1Char('.'));
    QString intPart = s.mid(neg ? 1 : 0, (dot < 0 ? s.size() : dot) - (neg ? 1 : 0));
    const QString frac = dot < 0 ? QString() : s.mid(dot);
    // Commas are inserted every three digits of the integer part, after the sign: -1234567.89
    // gives "-1,234,567.89".
    for (int i = intPart.size() - 3; i > 0; i -= 3)
        intPart.insert(i, QLatin1Char(','));
    return (neg ? QStringLiteral("-") : QString()) + intPart + frac;
}

std::size_t SpreadModel::memoryBytes() const
{
    // An estimate: each string is counted with a 16-byte header, and each map node of formats with
    // 32 extra bytes.
    std::size_t bytes = sizeof(*this) + m_rows.capacity() * sizeof(Row) + m_cols.capacity() * sizeof(Column)
                        + m_texts.capacity() * sizeof(QString);
    // A text shared with another is counted with each.
    for (const QString &s : m_texts)
        if (!s.isNull())
            bytes += 16 + static_cast<std::size_t>(s.capacity() + 1) * sizeof(QChar);
    for (const auto &r : m_rows) {
        bytes += r.cells.capacity() * sizeof(Cell);
        if (r.extra)
            bytes += sizeof(RowExtra) + r.extra->cellFmts.size() * (sizeof(FormatLayer) + 32);
    }
    for (const Row &r : m_spareRows)
        bytes += sizeof(Row) + r.cells.capacity() * sizeof(Cell);
    for (const auto &fill : m_heldLists) {
        bytes += fill.capacity() * sizeof(QStringList);
        for (const QStringList &l : fill)
            bytes += 16 + static_cast<std::size_t>(l.capacity()) * sizeof(QString);
    }
    return bytes;
}

} // namespace spread
