/*
 * Tells SpreadPreviewHooks how start-up creates the single print-preview object and how shutdown
 * releases it.
 */
#include "grid/install.h"

#include "common/spreadpreviewhooks.h"
#include "grid/print/cfppreview.h"

namespace grid {

void install()
{
    SpreadPreviewHooks::install({[](const QString &sAppName) { CreateSpreadPreview(sAppName); },
                                 [] { ReleaseSpreadPreview(); }});
}

} // namespace grid
