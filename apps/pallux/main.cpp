#include "messaging/modmain.h"
#include "messaging/startup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(messaging::kAppTitle);
    if (!messaging::Main())
        return 0;
    return QApplication::exec();
}
