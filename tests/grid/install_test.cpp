/*
 * Checks that grid::install supplies the start-up hooks that make and release the global
 * print-preview object. With the hooks cleared nothing is made; after install one is made, and
 * release clears it. The previous hooks are put back at the end.
 */
#include "common/spreadpreviewhooks.h"
#include "common/spreadpreviewref.h"
#include "grid/install.h"

#include <gtest/gtest.h>

// The grid tools installed alone give start-up its print-preview object.
TEST(GridInstall, StartUpMakesAndReleasesThePrintPreview)
{
    const SpreadPreviewHooks::Hooks before = SpreadPreviewHooks::install({});
    SpreadPreviewHooks::create("FennaroVadidezu");
    EXPECT_EQ(g_oSpreadPreview, nullptr) << "nothing installed, nothing made";

    grid::install();
    SpreadPreviewHooks::create("FennaroVadidezu");
    EXPECT_NE(g_oSpreadPreview, nullptr);
    SpreadPreviewHooks::release();
    EXPECT_EQ(g_oSpreadPreview, nullptr);
    SpreadPreviewHooks::install(before);
}
