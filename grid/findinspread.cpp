/*
 * Finds the next cell holding a text, in the find dialog's order, through the model's searchRow
 * and searchCol, where a result above 0 is a match. Along the rows it searches the rest of the
 * active row, then the following rows, then wraps from row 1 through the active row. Down the
 * columns it does the same with columns. Hidden columns never yield a match.
 */
#include "grid/findinspread.h"

#include "controls/spread/spreadmodel.h"

namespace {

// A row search that walks on past matches in hidden columns.
int searchRowVisible(const spread::SpreadModel &m, int row, int colAfter, int colEnd, const QString &text, int flags)
{
    int c = m.searchRow(row, colAfter, colEnd, text, flags);
    // A match in a hidden column restarts the search just after that column.
    while (c > 0 && m.colHidden(c))
        c = m.searchRow(row, c, colEnd, text, flags);
    return c;
}

int searchColVisible(const spread::SpreadModel &m, int col, int rowAfter, int rowEnd, const QString &text, int flags)
{
    // A hidden column is not searched at all.
    if (m.colHidden(col))
        return -1;
    return m.searchCol(col, rowAfter, rowEnd, text, flags);
}

} // namespace

std::optional<FoundCell> FindNextInSpread(const spread::SpreadModel &m, const FindInSpreadRequest &req)
{
    const int flags = req.wholeCell ? spread::SearchWhole : spread::SearchPartial;
    const int rows = m.maxRows();
    const int r0 = req.activeRow;
    const int c0 = req.activeCol;
    if (!req.byColumns) {
        if (int c = searchRowVisible(m, r0, c0, req.endCol, req.text, flags); c > 0)
            return FoundCell{c, r0};
        for (int r = r0 + 1; r <= rows; ++r)
            if (int c = searchRowVisible(m, r, req.startCol, req.endCol, req.text, flags); c > 0)
                return FoundCell{c, r};
        // The wrap includes the active row, so a match left of the active cell, or in it, is still
        // found.
        for (int r = 1; r <= r0 && r <= rows; ++r)
            if (int c = searchRowVisible(m, r, req.startCol, req.endCol, req.text, flags); c > 0)
                return FoundCell{c, r};
        return std::nullopt;
    }
    if (int r = searchColVisible(m, c0, r0, rows, req.text, flags); r > 0)
        return FoundCell{c0, r};
    for (int c = c0 + 1; c <= req.endCol; ++c)
        if (int r = searchColVisible(m, c, 0, rows, req.text, flags); r > 0)
            return FoundCell{c, r};
    // The wrap runs from the column after startCol up to the active column.
    for (int c = req.startCol + 1; c <= c0; ++c)
        if (int r = searchColVisible(m, c, 0, rows, req.text, flags); r > 0)
            return FoundCell{c, r};
    return std::nullopt;
}
