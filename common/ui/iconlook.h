#pragma once

#include <QIcon>

// The style greys a disabled icon by its brightness only, so black outlines
// stay black and a disabled button looks as usable as the rest. This gives
// the icon a disabled mode of its own: grey, light and half transparent, at
// the icon's own sizes and the usual toolbar and button sizes.
QIcon WithDisabledLook(const QIcon &icon);
