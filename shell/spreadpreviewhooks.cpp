#include "shell/spreadpreviewhooks.h"

#include "shell/common/spreadpreviewref.h"

namespace SpreadPreviewHooks {

namespace {
Hooks &installed()
{
    static Hooks hooks;
    return hooks;
}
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
    if (installed().create)
        installed().create(sAppName);
}

void release()
{
    if (installed().release)
        installed().release();
    g_oSpreadPreview = nullptr;
}

} // namespace SpreadPreviewHooks
