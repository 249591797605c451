#pragma once

// Installs the zip-code windows: the special-area window kind
// "fBSpecialZip" with the window registry, and frmZipcode as the picker of
// SearchZipCode.
namespace zipcode {
void install();
}
