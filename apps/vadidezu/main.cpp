#include "shell/modmain.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vadidezu"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION_TEXT));
    if (!Main())
        return 0;
    return QApplication::exec();
}
