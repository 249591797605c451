#pragma once

// Each subsystem that brings windows installs them in one call: its window
// kinds in FormRegistry, its search kinds (RegisterSearchKind), its zip-code
// picker, its caller-ID hooks. The program calls every install() once at
// start, in layer order; a test calls only the ones it needs.
namespace grid {

// The grid tools: how start-up makes and releases the print-preview object.
void install();

} // namespace grid
