/*
 * Layout arithmetic for the list windows, with no state of its own: it converts between twips and
 * Qt pixels at 15 twips per pixel, decides whether a window can be laid out and how far it must
 * grow, and gives the positions and sizes of the right-aligned buttons, panels, list and sum
 * controls. Callers pass in the window's geometry and apply the results themselves.
 */
#include "common/ui/formlayout.h"

#include <QtGlobal>

#include <algorithm>

namespace twips {

int toPixels(double value)
{
    // qRound rounds to the nearest pixel: 1125 twips gives 75, and 100 twips (6.67) gives 7.
    return qRound(value / kPerPixel);
}

double fromPixels(int pixels)
{
    return static_cast<double>(pixels) * kPerPixel;
}

} // namespace twips

FormMinSizeDecision DecideFormMinSize(const FormGeometryTwips &form, short iMinWidth, short iMinHeight)
{
    FormMinSizeDecision d;
    // A minimised window, or one with a zero inner width or height, gets canLayout false and no
    // resize.
    d.canLayout = !form.minimized && form.innerHeight > 0 && form.innerWidth > 0;
    // A maximised window can be laid out but is never resized, so width and height stay 0.
    if (form.maximized || !d.canLayout)
        return d;
    const double minWidth = iMinWidth < 0 ? 4635 : iMinWidth;
    const double minHeight = iMinHeight < 0 ? 5000 : iMinHeight;
    // Example: an outer size of 4000 by 6000 with both minimums negative gives a width of 4635, a
    // height of 6000 and resize true.
    d.width = std::max(form.outerWidth, minWidth);
    d.height = std::max(form.outerHeight, minHeight);
    d.resize = d.width != form.outerWidth || d.height != form.outerHeight;
    return d;
}

double RightButtonLeft(double sngWidth, short iSlot, double sngExtra)
{
    // Example: with a width of 9000 and no extra, slot 1 gives 9000 - 30 - 1155 = 7815 and slot 2
    // gives 6660.
    return sngWidth - 30 - iSlot * 1155 - sngExtra;
}

double InnerControlWidth(double sngWidth)
{
    return sngWidth - 105;
}

ControlHeightFit FitHeights(double sngBottom, double panelTop, bool hasList, double listTop, bool hasSum,
                            double sumHeight)
{
    ControlHeightFit fit;
    fit.panelHeight = sngBottom - panelTop;
    if (!hasList)
        return fit;
    if (!hasSum) {
        fit.listHeight = sngBottom - panelTop - 105;
        return fit;
    }
    // Example: bottom 6000, panelTop 1000, sumHeight 300 and listTop 200 give a list height of
    // 4565 and a sumTop of 200 + 4565 + 30 = 4795.
    fit.listHeight = sngBottom - panelTop - sumHeight - 135;
    fit.sumTop = listTop + *fit.listHeight + 30;
    return fit;
}
