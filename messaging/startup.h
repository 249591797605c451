#pragma once

#include <QByteArray>
#include <QList>

// Pallux's start: one copy per user, the start-up values, the files named
// on the command line, then the login window. arguments: the program's
// arguments as the system handed them over (bytes, without the program's
// own name), so a file name in any encoding reaches the file system as it
// is. False when the program must end at once (another copy runs).
namespace messaging {

bool Main(const QList<QByteArray> &arguments);

} // namespace messaging
