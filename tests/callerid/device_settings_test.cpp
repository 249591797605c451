/*
 * Tests of SeeIDSettings against a throwaway settings folder: reading the device kind and the two
 * units' ports from stored text, and writing them back. storeRaw writes straight into the store,
 * so cases can hold text the options dialog would never write.
 */
#include "callerid/seeidsettings.h"

#include "platform/settingsstore.h"
#include "support/qtext.h"
#include "support/settingsfolder.h"

#include <gtest/gtest.h>

using callerid::SeeIDSettings;

namespace {

void storeRaw(const QString &key, const QString &value)
{
    // Same app and section that SeeIDSettings reads, taken from its own constants.
    platform::settings::set(SeeIDSettings::kApp, SeeIDSettings::kSection, key, value);
}

} // namespace

// With nothing stored, the kind reads 0, unit 0 reads port 1 and unit 1 reads 0, meaning not used.
// portText(0) still yields "1" while storedPortText has no value, which tells a default apart from
// a stored one.
TEST(SeeIDSettingsTest, NothingStoredMeansKindZeroAndOnlyTheBasicUnitOnCom1)
{
    ScopedSettingsFolder folder;
    EXPECT_EQ(SeeIDSettings::deviceKind(), 0);
    EXPECT_EQ(SeeIDSettings::portNumber(0), 1);
    EXPECT_EQ(SeeIDSettings::portNumber(1), 0);
    EXPECT_EQ(SeeIDSettings::portText(0), "1");
    EXPECT_FALSE(SeeIDSettings::storedPortText(0).has_value());
    EXPECT_FALSE(SeeIDSettings::storedPortText(1).has_value());
}

// Each stored text reads as the integer at its start after blanks: no leading digits gives 0, and
// a fraction is cut. A port keeps 70000, but a kind outside 16 bits becomes -1. Unit 0 uses
// OpenSeeIDPort1 and unit 1 uses OpenSeeIDPort2.
TEST(SeeIDSettingsTest, StoredTextsReadAsTheNumberAtTheirStart)
{
    struct Case {
        const char *name;
        const char *stored;
        int port;
        int kind;
    } const cases[] = {
        {"plain number", "3", 3, 3},
        {"leading blanks", "  7", 7, 7},
        {"digits then letters", "3abc", 3, 3},
        {"empty", "", 0, 0},
        {"letters", "abc", 0, 0},
        {"not used, as the dialog lists it", "사용안함", 0, 0},
        {"zero", "0", 0, 0},
        {"fraction cut off", "2.9", 2, 2},
        {"above the dialog's list", "25", 25, 25},
        {"kind beyond 16 bits", "70000", 70000, -1},
        {"negative", "-2", -2, -2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedSettingsFolder folder;
        storeRaw("OpenSeeIDPort1", q(c.stored));
        storeRaw("OpenSeeIDPort2", q(c.stored));
        storeRaw("SeeIDType", q(c.stored));
        EXPECT_EQ(SeeIDSettings::portNumber(0), c.port);
        EXPECT_EQ(SeeIDSettings::portNumber(1), c.port);
        // portText gives back the stored text unchanged, even when its number reads as 0.
        EXPECT_EQ(SeeIDSettings::portText(1), q(c.stored)) << "the text itself is kept for the boxes";
        EXPECT_EQ(SeeIDSettings::deviceKind(), c.kind);
    }
}

// storePort writes the decimal text of the typed text's leading number, or "0" when there is none.
// A value above the dialog's list is kept.
TEST(SeeIDSettingsTest, StoresDecimalTextOfTheLeadingNumber)
{
    struct Case {
        const char *name;
        const char *typed;
        const char *stored;
    } const cases[] = {
        {"a listed port", "4", "4"},
        {"not used", "사용안함", "0"},
        {"typed text", "COM3", "0"},
        {"number with text after it", "12 port", "12"},
        {"above 20 kept as typed", "33", "33"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedSettingsFolder folder;
        SeeIDSettings::storePort(1, q(c.typed));
        // Read straight from the store, under the same key SeeIDSettings reads for unit 1.
        EXPECT_EQ(platform::settings::get("Vadidezu", "환경설정", "OpenSeeIDPort2"), q(c.stored));
        EXPECT_FALSE(SeeIDSettings::storedPortText(0).has_value()) << "the other unit's key is left alone";
    }
    ScopedSettingsFolder folder;
    // The kind is written as decimal text and reads back unchanged.
    SeeIDSettings::storeDeviceKind(2);
    EXPECT_EQ(platform::settings::get("Vadidezu", "환경설정", "SeeIDType"), "2");
    EXPECT_EQ(SeeIDSettings::deviceKind(), 2);
}
