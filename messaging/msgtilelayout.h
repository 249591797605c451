#pragma once

#include <QRect>

// Placement of the message tiles of the message-box window: three columns,
// five rows visible, scrolled by whole rows. Sizes in twips, as drawn.
namespace messaging::tiles {

inline constexpr int kColumns = 3;
inline constexpr int kVisibleRows = 5;
inline constexpr int kTileWidth = 1485;
inline constexpr int kTileHeight = 945;
inline constexpr int kGap = 100;
inline constexpr int kAreaWidth = 4700;
inline constexpr int kAreaHeight = 5190;

int rows(int count);
// Maximum of the scroll bar (minimum and first value are 1).
int scrollMaximum(int count);
// Where tile index sits at the given scroll value.
QRect tileRect(int index, int scrollValue);

// The tile an arrow key moves to from index, or -1 for none.
enum class Move { Left, Right, Up, Down };
int neighbour(int index, Move move, int count);

// Twips to pixels at the desktop's 96 dots per inch.
inline int px(int twips) { return twips / 15; }

} // namespace messaging::tiles
