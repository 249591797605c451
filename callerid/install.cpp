/*
 * Owns the single Run that ties the log and queue, their windows and the serial units together,
 * and wires frmMain's caller-ID hooks to it. run() holds the pointer, current() creates a Run when
 * none exists, and install() replaces any earlier Run with a new one.
 */
#include "callerid/install.h"

#include "callerid/calls.h"
#include "callerid/routing.h"
#include "callerid/seeiddevices.h"
#include "callerid/ui/frmseeidoptions.h"
#include "callerid/ui/seeidwindows.h"
#include "shell/ui/frmmain.h"

#include <QCoreApplication>

#include <memory>

namespace callerid {

namespace {

// One caller-ID object for the run: the windows come and go, this stays.
struct Run {
    SeeIDCalls calls;
    // Declared after calls, so calls is built before the windows that take it and destroyed after
    // them.
    SeeIDWindows windows{calls};
    // Numbers from the units go to whichever main window frmMain::current() returns at that
    // moment; when it returns none, the number goes nowhere.
    SeeIDDevices devices{[](const QString &telNum, const QString &sPortNum, bool bTrue) {
        if (frmMain *main = frmMain::current())
            main->InputFromSeeID(telNum, sPortNum, bTrue);
    }};
};

std::unique_ptr<Run> &run()
{
    static std::unique_ptr<Run> r;
    return r;
}

Run &current()
{
    // Calling Calls(), Windows() or Devices() before install() also gets a fresh Run here.
    if (!run())
        run() = std::make_unique<Run>();
    return *run();
}

} // namespace

void install()
{
    // The run's windows and ports go before the application does.
    static const bool cleanUpRegistered = [] {
        qAddPostRoutine([] { run().reset(); });
        return true;
    }();
    Q_UNUSED(cleanUpRegistered);
    run() = std::make_unique<Run>();
    frmMain::setCallerIdHooks({
        [](frmMain &main) { current().devices.OpenSeeID(main); },
        [](frmMain &main) { current().devices.CloseSeeID(main); },
        [](frmMain &main, const QString &telNum, const QString &, bool) {
            Run &r = current();
            r.windows.logWindow();
            // Only a queued caller brings up the standby window; a taken or logged-only call does
            // not.
            if (RouteCall(main, r.calls, telNum) == Routed::Queued)
                r.windows.stanbyWindow();
        },
        [](frmMain &main) {
            FrmSeeIDOptions dialog(&main);
            dialog.SetMainForm(&main);
            dialog.exec();
        },
        [](frmMain &) {
            Run &r = current();
            r.windows.stanbyWindow();
            return r.calls.PopStanbyTelno();
        },
    });
}

SeeIDCalls &Calls()
{
    return current().calls;
}

SeeIDWindows &Windows()
{
    return current().windows;
}

SeeIDDevices &Devices()
{
    return current().devices;
}

} // namespace callerid
