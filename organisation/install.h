#pragma once

// Installs the branch, store and user windows: the window kinds of the
// registry and the pickers and dialogs of search kinds 2 and 3.
namespace organisation {
void install();
}
