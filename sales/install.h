#pragma once

// Installs the sales windows with the window registry.
namespace sales {
void install();
}
