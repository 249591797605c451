#pragma once

#include <optional>

// The list windows' layout rules, in twips (1/1440 inch) as the windows
// were drawn. Qt's device-independent pixel is 1/96 inch: 15 twips.
namespace twips {

constexpr int kPerPixel = 15;
int toPixels(double twips);
double fromPixels(int pixels);

} // namespace twips

// What CheckFormMinSize decides for a window, given its state and sizes.
struct FormMinSizeDecision {
    bool canLayout = false;
    bool resize = false;
    double width = 0;  // new outer width when resize
    double height = 0; // new outer height when resize
};

struct FormGeometryTwips {
    bool minimized = false;
    bool maximized = false;
    double innerWidth = 0;
    double innerHeight = 0;
    double outerWidth = 0;
    double outerHeight = 0;
};

// A negative minimum stands for 4635 (width) or 5000 (height).
FormMinSizeDecision DecideFormMinSize(const FormGeometryTwips &form, short iMinWidth, short iMinHeight);

// Left edge of a button in the right-aligned row: slot 1 is the right-most;
// each further slot lies 1155 twips (a button of 1125 and a gap of 30) left.
double RightButtonLeft(double sngWidth, short iSlot, double sngExtra);

// Widths of FitPanelWidth: the panel takes the width, inner controls 105 less.
double InnerControlWidth(double sngWidth);

// Heights of FitControlHeight for a panel at panelTop stretched to sngBottom,
// with an optional list control (top listTop) and an optional sum control
// (height sumHeight) under it.
struct ControlHeightFit {
    double panelHeight = 0;
    std::optional<double> listHeight;
    std::optional<double> sumTop;
};
ControlHeightFit FitHeights(double sngBottom, double panelTop, bool hasList, double listTop,
                            bool hasSum, double sumHeight);
