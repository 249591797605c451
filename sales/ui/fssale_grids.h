#pragma once

#include "common/ui/formlayout.h"

#include <QString>

// What the order screen's source files share: small conversions between
// the design, the grids and the window.
namespace fssale {

inline const QString kWhere = QStringLiteral("Form fSSale");

inline int px(double twips)
{
    return twips::toPixels(twips);
}

// A number cell's text: the plain value.
inline QString numberText(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace fssale
