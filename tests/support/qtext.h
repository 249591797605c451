#pragma once

#include <QString>

// Korean texts in the tests are written as UTF-8 literals.
inline QString q(const char *s) { return QString::fromUtf8(s); }
