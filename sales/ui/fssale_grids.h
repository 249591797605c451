#pragma once

#include "common/ui/formlayout.h"

#include <QString>

// What the order screen's source files share: small conversions between
// the design, the grids and the window.
namespace fssale {

inline const QString kWhere = QStringLiteral("Form fSSale");
// What a list, the order's total or the card's balance shows while it
// holds no answer of the server's: its read failed.
inline const QString kNotRead = QStringLiteral("조회 실패");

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
