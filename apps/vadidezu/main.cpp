#include "grid/print/cfppreview.h"
#include "shell/modmain.h"
#include "shell/spreadpreviewhooks.h"
#include "platform/qttranslation.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Dates and weekdays in the windows are Korean, whatever the desktop says.
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    platform::installQtKoreanTranslation(&app);
    QApplication::setApplicationName(QStringLiteral("Vadidezu"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION_TEXT));
    // The print-preview object of the run comes from the grid tools.
    SpreadPreviewHooks::install({[](const QString &sAppName) { CreateSpreadPreview(sAppName); },
                                 [] { ReleaseSpreadPreview(); }});
    if (!Main())
        return 0;
    return QApplication::exec();
}
