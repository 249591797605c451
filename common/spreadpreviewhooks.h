#pragma once

#include <QString>

#include <functional>

// Making and releasing the one print-preview object g_oSpreadPreview. The
// grid tools own its class and install how it is made (grid::install());
// until they do, the object stays null and both steps do nothing.
namespace SpreadPreviewHooks {

struct Hooks {
    // Makes g_oSpreadPreview and gives it the application name (SetAppName).
    std::function<void(const QString &sAppName)> create;
    // Releases it (which unloads the print windows) and sets it to null.
    std::function<void()> release;
};

// Returns the hooks installed before.
Hooks install(Hooks hooks);

void create(const QString &sAppName);
void release();

} // namespace SpreadPreviewHooks
