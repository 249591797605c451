#pragma once

class QLineEdit;

// Password fields show every character as "*", as the programs' users know
// them, instead of the desktop style's own mask glyph.
namespace platform {

// Makes the field a masked password field that shows "*" per character.
void ShowPasswordAsStars(QLineEdit *field);

} // namespace platform
