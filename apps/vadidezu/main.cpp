#include "grid/install.h"
#include "shell/modmain.h"
#include "zipcode/install.h"
#include "organisation/install.h"
#include "platform/allocator.h"
#include "platform/qttranslation.h"
#include "records/install.h"
#include "sales/install.h"
#include "callerid/install.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char **argv)
{
    platform::allocator::reuseLargeBlocks();
    QApplication app(argc, argv);
    // Dates and weekdays in the windows are Korean, whatever the desktop says.
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    platform::installQtKoreanTranslation(&app);
    QApplication::setApplicationName(QStringLiteral("Vadidezu"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION_TEXT));
    // Each subsystem installs its windows and hooks, lowest layer first.
    grid::install();
    zipcode::install();
    records::install();
    organisation::install();
    sales::install();
    callerid::install();
    if (!Main())
        return 0;
    return QApplication::exec();
}
