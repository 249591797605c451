#pragma once

#include <QString>

// Pallux's start: one copy per user, the start-up values, the files named
// on the command line, then the login window. False when the program must
// end at once (another copy runs).
namespace messaging {

bool Main();

} // namespace messaging
