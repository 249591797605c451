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
    // The arguments as the system handed them (Qt's own options taken out):
    // their bytes are the files' names, whatever encoding made them.
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    if (!messaging::Main(arguments))
        return 0;
    return QApplication::exec();
}
