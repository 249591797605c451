#pragma once

// Installs the caller-ID units, the routing of callers' numbers and the
// options dialog into the main window's caller-ID hooks.
namespace callerid {

class SeeIDCalls;
class SeeIDDevices;
class SeeIDWindows;

// Each call starts afresh: new units (none open), an empty log and queue,
// no windows. The program calls it once; tests once per case.
void install();

// What install() set up for the run.
SeeIDCalls &Calls();
SeeIDWindows &Windows();
SeeIDDevices &Devices();

} // namespace callerid
