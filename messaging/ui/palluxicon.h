#pragma once

#include <QIcon>

namespace messaging {

// The program's icon: its windows, its boxes and the about box show it.
QIcon palluxIcon();

} // namespace messaging
