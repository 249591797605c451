#pragma once

#include <QString>

class frmMain;

namespace callerid {

class SeeIDCalls;

// What the routing of a caller's number looks at, as observed at the moment
// the number arrives.
struct RoutingFacts {
    bool programActive = false;        // some window of the program is active
    bool mainWindowActive = false;     // that window is the main window
    bool orderScreenActive = false;    // the main window's active child is fSSale
    bool orderScreenMinimised = false; // fSSale is minimised
};

// True when the order screen may be offered the call; otherwise it waits in
// the queue. A modal dialog or any other top-level window being active
// counts as "not the main window".
bool OfferToOrderScreen(const RoutingFacts &facts);

// The facts for this main window, read from the application's active window
// and the main window's MDI area.
RoutingFacts ObserveRoutingFacts(const frmMain &main);

// Hands the number to the loaded order screen's InputFromSeeID by name.
// False when it refuses the call, is not loaded, or the call fails: the
// caller then queues the number.
bool HandToOrderScreen(const QString &telNum);

enum class Routed { Taken, Queued, LoggedOnly };

// The main window's InputFromSeeID: logs the number, then gives it to the
// order screen or queues it; a number is never lost. A call without a
// number (withheld) is only logged: offered to the order screen it would
// take the oldest waiting caller instead, and queued it would be nobody.
Routed RouteCall(const frmMain &main, SeeIDCalls &calls, const QString &telNum);

} // namespace callerid
