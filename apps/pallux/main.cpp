#include "messaging/modmain.h"
#include "messaging/startup.h"
#include "platform/qttranslation.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char **argv)
{
    // The service pages use the web engine, which wants shared GL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    platform::installQtKoreanTranslation(&app);
    QApplication::setApplicationName(messaging::kAppTitle);
    if (!messaging::Main())
        return 0;
    return QApplication::exec();
}
