#pragma once

#include "controls/spread/spreadtypes.h"

#include <QPointer>
#include <QString>

namespace spread {
class SpreadGrid;
class SpreadModel;
} // namespace spread

// The one print job of the process: what SpreadPreview sets and the print
// windows read and change. Everything else of a job lives in the grid's
// print settings. The job's grid is watched: a grid closed after its job
// leaves a null here, not a dangling pointer.
extern QPointer<spread::SpreadGrid> g_oPrintSpread;
extern QString g_sPrintAppName;
extern QString g_sPrintRegKey;
extern short g_iPrintZoomType;
extern short g_iPrintScaling;
extern QString g_sPrintFooter;

// Print options 0..8, the keys "CheckBox_0".."CheckBox_8".
enum PrintOption : int {
    PrintOptColHeaders = 0,
    PrintOptRowHeaders = 1,
    PrintOptGrid = 2,
    PrintOptBorder = 3,
    PrintOptDataMax = 4,
    PrintOptColor = 5,
    PrintOptShadows = 6,
    PrintOptFitToPage = 7,
    PrintOptFooter = 8,
};
inline constexpr int kPrintOptionCount = 9;

// The zoom list of the preview and the page setup, index 0..13.
inline constexpr int kZoomCount = 14;
inline constexpr short kDefaultZoomType = 8; // "Page Height"
QString ZoomCaption(int index);

struct PreviewZoom {
    enum Kind { Percent, PageWidth, PageHeight, WholePage, MultiPage };
    Kind kind = PageHeight;
    int percent = 100;
    int across = 1;
    int down = 1;
};
// False for an index outside the list: the preview keeps its view.
bool ZoomForIndex(int index, PreviewZoom *zoom);

// The print settings store: application g_sPrintAppName + "_PritSetUp",
// section the job's window name.
QString PrintSettingsApp();
QString ReadPrintSetting(const QString &key, const QString &defaultValue);
void WritePrintSetting(const QString &key, const QString &value);
QString PrintOptionKey(int n);
// The stored option: "1" when absent ("0" for fit-to-page); a value that is
// not a number counts as absent.
short ReadPrintOption(int n);
// A margin in inches: the default when absent or not a number; never below 0.
double ReadPrintMargin(const QString &key, double defaultInches);
// "PrintZoomType": 8 when absent, 0 for a text without a number, -1 for a
// number outside 16 bits (the preview then keeps its view).
short ReadPrintZoomType();
// A number of inches in its shortest text ("0.5", "1", "0.25").
QString InchesText(double inches);

inline constexpr double kTwipsPerInch = 1440.0;

// Applies the stored settings of the job's section to the sheet and gives
// it its header and footer; keeps the built footer in g_sPrintFooter.
void ApplyPrintSettings(spread::SpreadModel *obj, const QString &sTitle, const QString &sHeadLeft,
                        const QString &sHeadCenter, int printOT, double fLeft, double fRight, double fTop,
                        double fBottom, bool bPrintFoot, const QString &sPrintFootText);

// One option's effect on the sheet, as the print dialog applies a click.
void ApplyPrintOption(spread::SpreadModel *obj, int n, bool on);
