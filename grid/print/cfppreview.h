#pragma once

#include "common/spreadpreviewref.h"

#include <QString>

namespace spread {
class SpreadGrid;
}

// The print-preview service every list window prints through. One object,
// g_oSpreadPreview, lives for the whole run (see spreadpreviewref.h).
class cFpPreview {
public:
    cFpPreview() = default;
    // Unloads the print windows that are still loaded.
    ~cFpPreview();
    cFpPreview(const cFpPreview &) = delete;
    cFpPreview &operator=(const cFpPreview &) = delete;

    // Applies the window's stored print settings to the grid, builds its
    // header and footer and shows the preview modally; returns when the
    // preview closes.
    void SpreadPreview(spread::SpreadGrid *obj, const QString &sRegKey, const QString &sTitle,
                       const QString &sHeadLeft, const QString &sHeadCenter, int printOT = 1, double fLeft = 0.25,
                       double fRight = 0.25, double fTop = 0.5, double fBottom = 0.5, bool bPrintFoot = true,
                       short iPrintScalingMethod = 1, const QString &sPrintFootText = QString());

    // Everything SpreadPreview does before the preview is shown (tests, and
    // a caller that shows the preview itself).
    void PrepareSpreadPreview(spread::SpreadGrid *obj, const QString &sRegKey, const QString &sTitle,
                              const QString &sHeadLeft, const QString &sHeadCenter, int printOT = 1,
                              double fLeft = 0.25, double fRight = 0.25, double fTop = 0.5, double fBottom = 0.5,
                              bool bPrintFoot = true, short iPrintScalingMethod = 1,
                              const QString &sPrintFootText = QString());

    void SetAppName(const QString &sName);
};

// Start-up and shutdown: make g_oSpreadPreview with the application name,
// and release it.
void CreateSpreadPreview(const QString &sAppName);
void ReleaseSpreadPreview();
