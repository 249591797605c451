#pragma once

#include <QString>

#include <optional>

namespace spread {
class SpreadModel;
}

// The search order of the find dialog, apart from its window: one press of
// "next" searches the whole grid once, beginning just after the active cell
// and wrapping round to it, along the rows or down the columns. A match in a
// hidden column never counts.
struct FindInSpreadRequest {
    QString text;
    bool byColumns = false; // false: along the rows
    bool wholeCell = false; // false: partial match
    int startCol = 0;       // row searches begin after this column
    int endCol = 0;         // and end at this one
    int activeCol = 0;
    int activeRow = 0;
};

struct FoundCell {
    int col = 0;
    int row = 0;
    bool operator==(const FoundCell &) const = default;
};

// The next matching cell; it may be the active cell itself when that is the
// only match. Nothing when no cell matches.
std::optional<FoundCell> FindNextInSpread(const spread::SpreadModel &sheet, const FindInSpreadRequest &req);
