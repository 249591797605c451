#pragma once

#include <QString>

// Whether the embedded browser can run in this process. It must be known
// before the engine is made: as root without its sandbox switched off the
// engine ends the whole program, and without its helper program it cannot
// show anything.
namespace messaging {

struct WebEngineEnvironment {
    bool runningAsRoot = false;
    bool sandboxOff = false;  // QTWEBENGINE_DISABLE_SANDBOX, or --no-sandbox for the engine
    bool helperFound = true;  // QtWebEngineProcess

    // This process, as the engine would see it.
    static WebEngineEnvironment current();
    // Everything the engine needs; for tests of the windows that open pages.
    static WebEngineEnvironment usable() { return {}; }
};

// Empty when the engine can run; else the reason, as a sentence for a box.
QString webEngineRefusal(const WebEngineEnvironment &env);

} // namespace messaging
