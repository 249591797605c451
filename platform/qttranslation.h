#pragma once

class QCoreApplication;

// Qt's own texts (the standard colour, file and printer choosers, the
// buttons of standard boxes, the context menu of text boxes) in Korean,
// whatever language the desktop runs in: the programs fix their locale to
// Korean, and these texts follow it.
namespace platform {

// Loads Qt's Korean translation of its base module into the application.
// False when the translation file is not installed (the texts stay English).
bool installQtKoreanTranslation(QCoreApplication *app);

} // namespace platform
