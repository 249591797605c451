#pragma once

// Installs the customer and product windows: the window kinds of the
// registry and the pickers and dialogs of search kinds 0 and 1.
namespace records {
void install();
}
