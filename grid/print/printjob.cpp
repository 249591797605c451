/*
 * Holds the process-wide print job and the helpers that read the print settings store and apply it
 * to a sheet. Settings are stored as text under application PrintSettingsApp() and section
 * g_sPrintRegKey, so both globals must be set before any read or write. ApplyPrintSettings copies
 * margins, orientation, header, footer and the nine option boxes from the store into the sheet's
 * PrintSettings. It keeps the built footer in g_sPrintFooter, which ApplyPrintOption uses when the
 * footer box is ticked again.
 */
#include "grid/print/printjob.h"

#include "grid/print/hfcode.h"
#include "platform/clock.h"
#include "platform/settingsstore.h"
#include "controls/spread/spreadgrid.h"
#include "controls/spread/spreadmodel.h"
#include "common/values.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

QPointer<spread::SpreadGrid> g_oPrintSpread;
QString g_sPrintAppName;
QString g_sPrintRegKey;
short g_iPrintZoomType = kDefaultZoomType;
// When this is 0, ApplyPrintSettings does not read the fit-to-page option.
short g_iPrintScaling = 1;
QString g_sPrintFooter;

namespace {

bool startsWithNumber(const QString &s)
{
    // Optional spaces and sign, then a digit or "." and a digit. " -.5" matches; "", "abc" and "."
    // do not.
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d|\\.\\d)"));
    return number.match(s).hasMatch();
}

// CInt: to the nearest whole number, halves to even.
bool toShort(double v, short *out)
{
    // Under the default rounding 2.5 gives 2 and 3.5 gives 4. NaN, infinities and values outside
    // −32768..32767 fail.
    const double r = std::nearbyint(v);
    if (!std::isfinite(r) || r < std::numeric_limits<short>::min() || r > std::numeric_limits<short>::max())
        return false;
    *out = static_cast<short>(r);
    return true;
}

} // namespace

QString ZoomCaption(int index)
{
    static const char *const captions[kZoomCount] = {"200%",       "150%",        "100%",       "75%",
                                                     "50%",        "25%",         "10%",        "Page Width",
                                                     "Page Height", "Whole Page", "Two Pages",  "Three Pages",
                                                     "Four Pages", "Six Pages"};
    return index >= 0 && index < kZoomCount ? QString::fromLatin1(captions[index]) : QString();
}

bool ZoomForIndex(int index, PreviewZoom *zoom)
{
    static const int percents[] = {200, 150, 100, 75, 50, 25, 10};
    PreviewZoom z;
    // Indices 0 to 6 are the percentage captions in the same order.
    if (index >= 0 && index <= 6) {
        z.kind = PreviewZoom::Percent;
        z.percent = percents[index];
    } else if (index == 7) {
        z.kind = PreviewZoom::PageWidth;
    } else if (index == 8) {
        z.kind = PreviewZoom::PageHeight;
    } else if (index == 9) {
        z.kind = PreviewZoom::WholePage;
    } else if (index >= 10 && index <= 13) {
        // Indices 10 to 13 give 2×1, 3×1, 2×2 and 3×2 pages, matching "Two", "Three", "Four" and
        // "Six Pages".
        static const int across[] = {2, 3, 2, 3};
        static const int down[] = {1, 1, 2, 2};
        z.kind = PreviewZoom::MultiPage;
        z.across = across[index - 10];
        z.down = down[index - 10];
    } else {
        return false;
    }
    *zoom = z;
    return true;
}

QString PrintSettingsApp()
{
    return g_sPrintAppName + QStringLiteral("_PritSetUp");
}

QString ReadPrintSetting(const QString &key, const QString &defaultValue)
{
    return platform::settings::get(PrintSettingsApp(), g_sPrintRegKey, key, defaultValue);
}

void WritePrintSetting(const QString &key, const QString &value)
{
    platform::settings::set(PrintSettingsApp(), g_sPrintRegKey, key, value);
}

QString PrintOptionKey(int n)
{
    return QStringLiteral("CheckBox_") + QString::number(n);
}

short ReadPrintOption(int n)
{
    // Fit-to-page defaults to off; every other option defaults to on.
    const short fallback = n == PrintOptFitToPage ? 0 : 1;
    const QString text = ReadPrintSetting(PrintOptionKey(n), QString::number(fallback));
    short v = fallback;
    // "yes" gives the default, "0" gives 0, and "2" gives 2, which callers count as on.
    if (!startsWithNumber(text) || !toShort(LeadingNumber(text), &v))
        return fallback;
    return v;
}

double ReadPrintMargin(const QString &key, double defaultInches)
{
    const QString text = ReadPrintSetting(key, QString());
    // For example, an absent key or "abc" gives the default; a negative default is raised to 0.
    if (!startsWithNumber(text))
        return std::max(0.0, defaultInches);
    const double v = LeadingNumber(text);
    return std::isfinite(v) ? std::max(0.0, v) : std::max(0.0, defaultInches);
}

short ReadPrintZoomType()
{
    const QString text = ReadPrintSetting(QStringLiteral("PrintZoomType"), QString::number(kDefaultZoomType));
    short v = 0;
    // Unlike the option reader, there is no number check before converting, so only an
    // out-of-range or non-finite value gives −1.
    if (!toShort(LeadingNumber(text), &v))
        return -1;
    return v;
}

QString InchesText(double inches)
{
    // Two decimals is all a margin box holds; the shortest text of that.
    return QString::number(std::round(inches * 100.0) / 100.0, 'g', 12);
}

void ApplyPrintOption(spread::SpreadModel *obj, int n, bool on)
{
    if (!obj)
        return;
    spread::PrintSettings &ps = obj->printSettings();
    switch (n) {
    case PrintOptColHeaders: ps.colHeaders = on; break;
    case PrintOptRowHeaders: ps.rowHeaders = on; break;
    case PrintOptGrid: ps.gridLines = on; break;
    case PrintOptBorder: ps.border = on; break;
    case PrintOptDataMax: ps.useDataMax = false; break; // never on, whatever the box says
    case PrintOptColor: ps.color = on; break;
    case PrintOptShadows: ps.shadows = on; break;
    case PrintOptFitToPage: ps.smartPrint = on ? 1 : 0; break;
    // Puts back the footer from the last ApplyPrintSettings call; before any such call
    // g_sPrintFooter is empty.
    case PrintOptFooter: ps.footer = on ? g_sPrintFooter : QString(); break;
    default: break;
    }
}

void ApplyPrintSettings(spread::SpreadModel *obj, const QString &sTitle, const QString &sHeadLeft,
                        const QString &sHeadCenter, int printOT, double fLeft, double fRight, double fTop,
                        double fBottom, bool bPrintFoot, const QString &sPrintFootText)
{
    if (!obj)
        return;
    spread::PrintSettings &ps = obj->printSettings();
    // Stored margins are inches and the sheet's are twips: 0.5 inch becomes 720.
    ps.marginTop = ReadPrintMargin(QStringLiteral("PrintMarginTop"), fTop) * kTwipsPerInch;
    ps.marginBottom = ReadPrintMargin(QStringLiteral("PrintMarginBottom"), fBottom) * kTwipsPerInch;
    ps.marginLeft = ReadPrintMargin(QStringLiteral("PrintMarginLeft"), fLeft) * kTwipsPerInch;
    ps.marginRight = ReadPrintMargin(QStringLiteral("PrintMarginRight"), fRight) * kTwipsPerInch;

    const QString orientation = ReadPrintSetting(QStringLiteral("PrintOrientation"), QString::number(printOT));
    // Only 2 selects orientation 2; any other value, or none, gives 1.
    ps.orientation = static_cast<int>(LeadingNumber(orientation)) == 2 ? 2 : 1;

    ps.header = printing::BuildPrintHeader(sTitle, sHeadLeft, sHeadCenter);
    ps.footer = printing::BuildPrintFooter(sPrintFootText, bPrintFoot, platform::clock::today());
    // Kept before the options are read, so g_sPrintFooter holds the full footer even when the
    // footer option clears the sheet's copy below.
    g_sPrintFooter = ps.footer;

    short options[kPrintOptionCount] = {};
    for (int n = 0; n < kPrintOptionCount; ++n) {
        // With scaling off, this option stays 0 and smartPrint keeps the value it had.
        if (n == PrintOptFitToPage && g_iPrintScaling == 0)
            continue;
        options[n] = ReadPrintOption(n);
        if (n == PrintOptFitToPage)
            ps.smartPrint = options[n] ? 1 : 0;
    }

    // Each apply goes back to print type 0.
    ps.printType = 0;
    ps.colHeaders = options[PrintOptColHeaders] != 0;
    ps.rowHeaders = options[PrintOptRowHeaders] != 0;
    ps.border = options[PrintOptBorder] != 0;
    ps.color = options[PrintOptColor] != 0;
    ps.gridLines = options[PrintOptGrid] != 0;
    ps.shadows = options[PrintOptShadows] != 0;
    ps.useDataMax = false;
    if (options[PrintOptFooter] == 0)
        ps.footer.clear();
}
