#pragma once

#include <QColor>

// Colours as the windows and settings number them: red in the low byte,
// green in the middle one, blue in the high one (red + 256 green + 65536 blue).
inline QColor ColorFromValue(long value)
{
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

inline long ColorValue(const QColor &color)
{
    return static_cast<long>(color.red()) + 256L * color.green() + 65536L * color.blue();
}
