#pragma once

// Installs the caller-ID units, the routing of callers' numbers and the
// options dialog into the main window's caller-ID hooks.
namespace callerid {
void install();
}
