#pragma once

// What every bench's main() shares, database or not: boxes printed instead
// of shown, and widgets without a display. Header only, like benchdb.h.
#include "common/appstate.h"
#include "platform/messagebox.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <memory>

namespace benchapp {

// Boxes go to stderr: nobody is there to press OK.
class PrintingBoxes : public platform::MessageBoxService {
public:
    int show(const platform::MessageBoxRequest &r) override
    {
        std::fprintf(stderr, "[box] %s\n", r.text.toUtf8().constData());
        return platform::defaultResult(r);
    }
};

inline void printBoxes()
{
    platform::setMessageBoxes(std::make_unique<PrintingBoxes>());
}

// Widgets without a display: offscreen unless QT_QPA_PLATFORM names a
// platform (xcb under xvfb-run, say).
inline void offscreenUnlessTold()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Done before main() in every bench that includes this header, so that a
// bench runs without a display even when it makes its QApplication before
// anything else.
inline const bool kOffscreenByDefault = (offscreenUnlessTold(), true);

// Before the QApplication: offscreen unless told otherwise, and boxes
// printed.
inline void startHeadless()
{
    offscreenUnlessTold();
    printBoxes();
}

// startHeadless(), and the program's title and the benches' login set, as
// the login would.
inline void startSignedIn()
{
    startHeadless();
    g_sAppTitle = QStringLiteral("FennaroVadidezu");
    g_sLoginID = QStringLiteral("BENCH");
}

} // namespace benchapp
