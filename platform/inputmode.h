#pragma once

#include <optional>

class QWidget;

// Switching a window's Korean input between Hangul and Latin letters.
// Linux input methods offer no portable call for this, so the request is
// kept on the window, where an input-method bridge (or a test) can read it.
namespace platform::inputmode {

void setHangul(QWidget *window, bool hangul);
// What was last asked for the window; nothing when nothing was.
std::optional<bool> requestedHangul(const QWidget *window);

} // namespace platform::inputmode
