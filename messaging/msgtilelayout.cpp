/*
 * Computes tile positions, the scroll range and arrow-key neighbours for a three-column grid of
 * message tiles.
 */
#include "messaging/msgtilelayout.h"

namespace messaging::tiles {

int rows(int count)
{
    // Rounds up to whole rows: 7 tiles give 3 rows, 0 tiles give 0.
    return (count + 2) / kColumns;
}

int scrollMaximum(int count)
{
    const int r = rows(count);
    // With 7 rows the maximum is 3, and tileRect at scroll 3 puts row 2 at the top, showing rows 2
    // to 6.
    return r > kVisibleRows ? r - (kVisibleRows - 1) : 1;
}

QRect tileRect(int index, int scrollValue)
{
    const int column = index % kColumns;
    const int row = index / kColumns;
    return QRect((kTileWidth + kGap) * column, (kTileHeight + kGap) * (row - scrollValue + 1), kTileWidth,
                 kTileHeight);
}

int neighbour(int index, Move move, int count)
{
    switch (move) {
    case Move::Left: return index > 0 ? index - 1 : -1;
    case Move::Right: return index < count - 1 ? index + 1 : -1;
    case Move::Up: return index >= kColumns ? index - kColumns : -1;
    case Move::Down: return index <= count - 4 ? index + kColumns : -1;
    }
    return -1;
}

} // namespace messaging::tiles
