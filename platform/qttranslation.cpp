/*
 * Loads Qt's Korean base-module translation from Qt's translations folder into the application.
 * When loading or installing fails, it logs a warning and returns false.
 */
#include "platform/qttranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QtGlobal>

namespace platform {

bool installQtKoreanTranslation(QCoreApplication *app)
{
    if (!app)
        return false;
    // Parented to the application, an installed translator lives as long as the application does;
    // a failed one is deleted at once.
    auto *translator = new QTranslator(app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(QLocale::Korean, QLocale::SouthKorea), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder)
        || !QCoreApplication::installTranslator(translator)) {
        qWarning("Qt's Korean texts (qtbase_ko.qm) were not found in %s; the standard dialogs stay in English.",
                 qPrintable(folder));
        delete translator;
        return false;
    }
    return true;
}

} // namespace platform
