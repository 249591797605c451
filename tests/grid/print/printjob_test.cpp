/*
 * Checks ApplyPrintSettings, which copies a list window's page into its grid's print settings. It
 * then overrides each value found in the settings store, in the section g_sPrintRegKey names,
 * under the application key PrintSettingsApp builds from g_sPrintAppName. Margins are passed and
 * stored in inches but kept on the grid in twips (1440 per inch). The tests also cover the footer
 * option and the fit-to-page option, which only counts when g_iPrintScaling allows it. Stored zoom
 * and margin values that are no valid numbers are read leniently.
 */
#include "grid/print/printjob.h"

#include "platform/clock.h"
#include "platform/settingsstore.h"
#include "controls/spread/spreadmodel.h"

#include <gtest/gtest.h>

namespace {

class PrintJobTest : public ::testing::Test {
protected:
    // The globals and both store sections are reset before each test, so stored values and a
    // changed key from one test cannot leak into the next.
    void SetUp() override
    {
        g_sPrintAppName = "FennaroVadidezu";
        g_sPrintRegKey = "fBCust_Admin";
        g_iPrintScaling = 1;
        platform::settings::remove("FennaroVadidezu_PritSetUp", "fBCust_Admin");
        platform::settings::remove("FennaroVadidezu_PritSetUp", "fBProd_Admin");
    }
    // The usual call of a list window.
    void apply(spread::SpreadModel &m, bool foot = false, const QString &footText = QString())
    {
        // After the two texts and the empty third text come orientation 1 and then the left,
        // right, top and bottom margins in inches. For example, top 0.5 becomes 720 twips on the
        // grid.
        ApplyPrintSettings(&m, "고객관리", "본사", "", 1, 0.3, 0.2, 0.5, 0.5, foot, footText);
    }
    void store(const QString &section, const QString &key, const QString &value)
    {
        platform::settings::set("FennaroVadidezu_PritSetUp", section, key, value);
    }
};

// With nothing stored, the call's values win. smartPrint and printType go back to 0 even though
// they were set before the call.
TEST_F(PrintJobTest, WindowNeverSetUpUsesTheCallersPage)
{
    spread::SpreadModel m;
    m.printSettings().smartPrint = 1;
    m.printSettings().printType = 3;
    apply(m);
    const spread::PrintSettings &ps = m.printSettings();
    EXPECT_DOUBLE_EQ(ps.marginLeft, 0.3 * 1440);
    EXPECT_DOUBLE_EQ(ps.marginRight, 0.2 * 1440);
    EXPECT_DOUBLE_EQ(ps.marginTop, 720);
    EXPECT_DOUBLE_EQ(ps.marginBottom, 720);
    EXPECT_EQ(ps.orientation, 1);
    EXPECT_TRUE(ps.colHeaders && ps.rowHeaders && ps.gridLines && ps.border && ps.color && ps.shadows);
    EXPECT_FALSE(ps.useDataMax);
    EXPECT_EQ(ps.smartPrint, 0);
    EXPECT_EQ(ps.printType, 0);
    EXPECT_TRUE(ps.footer.isEmpty());
    // The centre text is empty, so the last header line holds only "/f4/c" before its "/n".
    EXPECT_TRUE(ps.header.endsWith("/f1/c고객관리/n/n/f2/l본사/f4/c/n"));
    // With no PrintZoomType stored, the reading falls back to 8.
    EXPECT_EQ(ReadPrintZoomType(), 8);
}

TEST_F(PrintJobTest, StoredSettingsApplyToTheirWindowOnly)
{
    // Only top, left and orientation are stored. Top "1" gives 1440 twips, "1.0" reads the same,
    // and the bottom keeps the call's 720.
    store("fBCust_Admin", "PrintMarginTop", "1");
    store("fBCust_Admin", "PrintMarginLeft", "1.0");
    store("fBCust_Admin", "PrintOrientation", "2");
    spread::SpreadModel cust;
    apply(cust);
    EXPECT_DOUBLE_EQ(cust.printSettings().marginTop, 1440);
    EXPECT_DOUBLE_EQ(cust.printSettings().marginLeft, 1440);
    EXPECT_DOUBLE_EQ(cust.printSettings().marginBottom, 720);
    EXPECT_EQ(cust.printSettings().orientation, 2);

    // Switching the key reads the other, empty section, so the values stored for the first window
    // do not apply.
    g_sPrintRegKey = "fBProd_Admin";
    spread::SpreadModel prod;
    apply(prod);
    EXPECT_DOUBLE_EQ(prod.printSettings().marginTop, 720);
    EXPECT_EQ(prod.printSettings().orientation, 1);

    // Without an application name the store is "_PritSetUp" alone.
    g_sPrintAppName.clear();
    EXPECT_EQ(PrintSettingsApp(), "_PritSetUp");
}

TEST_F(PrintJobTest, FooterOptionAndBuiltFooter)
{
    // The clock is fixed so that the date in the built footer can be compared.
    platform::clock::ScopedFixedClock clock(QDateTime(QDate(2026, 2, 9), QTime(10, 0)));
    // A stored "0" for CheckBox_8 leaves the grid's footer empty, yet g_sPrintFooter is still
    // built from the text and the date.
    store("fBCust_Admin", "CheckBox_8", "0");
    spread::SpreadModel m;
    apply(m, true, "A\r\nB");
    EXPECT_TRUE(m.printSettings().footer.isEmpty());
    EXPECT_TRUE(g_sPrintFooter.startsWith("A/nB/fn"));
    EXPECT_TRUE(g_sPrintFooter.endsWith("/n/f3/lPage:/p/f5/c출력일:2026.02.09/"));
    // Ticking the footer again brings back the built footer.
    ApplyPrintOption(&m, PrintOptFooter, true);
    EXPECT_EQ(m.printSettings().footer, g_sPrintFooter);
    // Ticking the data-max option does not turn useDataMax on.
    ApplyPrintOption(&m, PrintOptDataMax, true);
    EXPECT_FALSE(m.printSettings().useDataMax);
}

// A stored "1" for CheckBox_7 turns smartPrint on only while g_iPrintScaling is 1.
TEST_F(PrintJobTest, FitToPageFollowsOptionSevenOnlyWhenOffered)
{
    store("fBCust_Admin", "CheckBox_7", "1");
    spread::SpreadModel m;
    apply(m);
    EXPECT_EQ(m.printSettings().smartPrint, 1);

    g_iPrintScaling = 0;
    spread::SpreadModel off;
    apply(off);
    // With scaling at 0, smartPrint is forced to 0 while the stored "1" is left as it was.
    EXPECT_EQ(off.printSettings().smartPrint, 0);
    EXPECT_EQ(platform::settings::get("FennaroVadidezu_PritSetUp", "fBCust_Admin", "CheckBox_7"), "1");
}

TEST_F(PrintJobTest, StoredValuesThatAreNoNumbers)
{
    struct Case {
        QString zoom;
        short expected;
    } zooms[] = {{"8", 8}, {"13", 13}, {"14", 14}, {"abc", 0}, {"3.5", 4}, {"2.5", 2}, {"99999", -1}};
    for (const Case &c : zooms) {
        store("fBCust_Admin", "PrintZoomType", c.zoom);
        EXPECT_EQ(ReadPrintZoomType(), c.expected) << c.zoom.toStdString();
    }
    PreviewZoom z;
    // Index 14 has no view. Index 13 is three pages across and two down, and index 3 is a 75
    // percent zoom.
    EXPECT_FALSE(ZoomForIndex(14, &z));
    ASSERT_TRUE(ZoomForIndex(13, &z));
    EXPECT_EQ(z.kind, PreviewZoom::MultiPage);
    EXPECT_EQ(z.across, 3);
    EXPECT_EQ(z.down, 2);
    ASSERT_TRUE(ZoomForIndex(3, &z));
    EXPECT_EQ(z.percent, 75);

    // An unreadable margin keeps the call's value and a negative one becomes 0. An unreadable
    // checkbox value leaves the option on.
    store("fBCust_Admin", "PrintMarginTop", "wide");
    store("fBCust_Admin", "PrintMarginLeft", "-2");
    store("fBCust_Admin", "CheckBox_0", "x");
    spread::SpreadModel m;
    apply(m);
    EXPECT_DOUBLE_EQ(m.printSettings().marginTop, 720); // the call's value
    EXPECT_DOUBLE_EQ(m.printSettings().marginLeft, 0);
    EXPECT_TRUE(m.printSettings().colHeaders);

    // InchesText drops trailing zeros, so 1.0 reads "1" while 0.29 keeps both digits.
    EXPECT_EQ(InchesText(0.5), "0.5");
    EXPECT_EQ(InchesText(1.0), "1");
    EXPECT_EQ(InchesText(0.29), "0.29");
}

} // namespace
