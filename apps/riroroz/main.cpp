// riroroz: shows one short notice without taking the focus, then ends.
// Its one argument is the text followed by "/T" and the duration.
#include "common/ui/floatingnotice.h"
#include "common/popupnote.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Started through a shell the text may arrive cut at its blanks.
    const QString argument = app.arguments().mid(1).join(QLatin1Char(' '));
    const NoticeRequest request = SplitNoticeArgument(argument);
    auto *notice = new FloatingNotice(request.text, request.hasDuration ? request.duration : 0);
    // A tool window does not count as the last window, so end explicitly.
    QObject::connect(notice, &QObject::destroyed, &app, &QCoreApplication::quit);
    notice->present();
    return app.exec();
}
