#include "common/spreadpreviewhooks.h"

#include "common/spreadpreviewref.h"

namespace SpreadPreviewHooks {

namespace {
Hooks &installed()
{
    static Hooks hooks;
    return hooks;
}

bool g_made = false;
} // namespace

Hooks install(Hooks hooks)
{
    Hooks previous = std::move(installed());
    installed() = std::move(hooks);
    return previous;
}

void create(const QString &sAppName)
{
    // A second start-up attempt in the same run replaces the first object.
    release();
    if (installed().create) {
        installed().create(sAppName);
        g_made = true;
    }
}

void release()
{
    if (g_made && installed().release)
        installed().release();
    g_made = false;
    g_oSpreadPreview = nullptr;
}

} // namespace SpreadPreviewHooks
