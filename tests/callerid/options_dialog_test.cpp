// The caller-ID options dialog: what it shows from the settings, what OK
// stores, and that Cancel and Esc store nothing.
#include "callerid/install.h"
#include "callerid/ui/frmseeidoptions.h"
#include "common/appstate.h"
#include "platform/messagebox.h"
#include "platform/settingsstore.h"
#include "shell/ui/frmmain.h"
#include "support/qtext.h"
#include "support/settingsfolder.h"
#include "support/whenmodal.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using callerid::FrmSeeIDOptions;

namespace {

// Bound, in milliseconds, on the waits for activation and focus; each wait ends as soon as its
// condition holds.
constexpr int kWaitMs = 20000;
// Application name under which the dialog's keys are kept; it differs from g_sAppTitle set in
// SetUp.
const QString kApp = QStringLiteral("Vadidezu");

// A key that was never written comes back as "(none)", so a test can tell it from a key stored
// empty.
QString stored(const char *key)
{
    return platform::settings::get(kApp, q("환경설정"), QString::fromLatin1(key), QStringLiteral("(none)"));
}

void store(const char *key, const QString &value)
{
    platform::settings::set(kApp, q("환경설정"), QString::fromLatin1(key), value);
}

// Each test gets a fresh settings folder and message recorder, since members are made before SetUp
// and destroyed after TearDown.
class OptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_sAppTitle = "FennaroVadidezu";
        callerid::install();
        // Held in a QPointer, so TearDown does no harm if the window is already gone: data() is
        // then null, and deleting null does nothing.
        main = new frmMain;
        // Only what the dialog asks of the main window is recorded here.
        frmMain::setCallerIdHooks({nullptr, [this](frmMain &) { ++closes; }, nullptr, nullptr, nullptr});
    }
    void TearDown() override
    {
        // The hooks are cleared before the window is deleted, so the lambda that captures this
        // fixture is not kept past the test.
        frmMain::setCallerIdHooks({});
        delete main.data();
    }

    // OK is pressed only after the main window is set, so the dialog's close request reaches the
    // hook recorded in SetUp.
    void pressOK(FrmSeeIDOptions &dlg)
    {
        dlg.SetMainForm(main);
        dlg.cmdOK->click();
    }

    ScopedSettingsFolder settings;
    platform::ScopedMessageRecorder boxes;
    QPointer<frmMain> main;
    // Counts the calls of the second hook set in SetUp, the one OK uses to close the units.
    int closes = 0;
};

} // namespace

TEST_F(OptionsDialogTest, FreshInstallShowsPortsOneAndTwoAndOKStoresThem)
{
    FrmSeeIDOptions dlg;
    EXPECT_EQ(dlg.windowTitle(), q("발신번호 표시기 포트설정"));
    EXPECT_EQ(dlg.cmbCIDPortNo[0]->currentText(), "1");
    EXPECT_EQ(dlg.cmbCIDPortNo[1]->currentText(), "2");
    EXPECT_TRUE(dlg.optPort[0]->isChecked());
    // 21 entries: entry 0 is the not-used text and entries 1 to 20 are the port numbers, so entry
    // 20 reads "20".
    ASSERT_EQ(dlg.cmbCIDPortNo[0]->count(), 21);
    EXPECT_EQ(dlg.cmbCIDPortNo[0]->itemText(0), q("사용안함"));
    EXPECT_EQ(dlg.cmbCIDPortNo[1]->itemText(20), "20");

    // Nothing was stored, so OK writes what the dialog showed: ports 1 and 2, and kind 0 for the
    // first option.
    pressOK(dlg);
    EXPECT_EQ(stored("OpenSeeIDPort1"), "1");
    EXPECT_EQ(stored("OpenSeeIDPort2"), "2");
    EXPECT_EQ(stored("SeeIDType"), "0");
    // OK asks the main window exactly once to close the units and raises exactly one message box,
    // with no icon.
    EXPECT_EQ(closes, 1);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, q("발신기TYPE을 바꾸셨다면 프로그램을 다시 시작해 주십시요"));
    EXPECT_EQ(boxes->shown[0].title, "Vadidezu");
    EXPECT_EQ(boxes->shown[0].icon, platform::MsgIcon::None);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(OptionsDialogTest, OKStoresTheLeadingNumberOfEachPortText)
{
    struct Case {
        const char *name;
        const char *typed;
        const char *expected;
    };
    // Each text goes into both lists; what is stored is the number the text starts with, or 0 when
    // it starts with none: "3abc" gives 3, and 25 is kept although the list stops at 20.
    const Case cases[] = {
        {"not used", "사용안함", "0"},
        {"letters", "abc", "0"},
        {"empty", "", "0"},
        {"a listed port", "7", "7"},
        {"above the list", "25", "25"},
        {"number then letters", "3abc", "3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FrmSeeIDOptions dlg;
        dlg.cmbCIDPortNo[0]->setEditText(q(c.typed));
        dlg.cmbCIDPortNo[1]->setEditText(q(c.typed));
        pressOK(dlg);
        EXPECT_EQ(stored("OpenSeeIDPort1"), c.expected);
        EXPECT_EQ(stored("OpenSeeIDPort2"), c.expected);
    }
}

TEST_F(OptionsDialogTest, ShowsTheStoredChoiceAndStoresTheSelectedKind)
{
    struct Case {
        const char *name;
        const char *storedKind;
        int shownOption; // -1: none selected
        int chosenOption; // -1: left as shown
        const char *expectedKind;
    };
    const Case cases[] = {
        {"kind 1 kept", "1", 1, -1, "1"},
        {"kind 2 chosen", "0", 0, 2, "2"},
        {"kind outside the three", "7", -1, -1, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Stored before the dialog is made, since the dialog reads them when it is built.
        store("SeeIDType", c.storedKind);
        store("OpenSeeIDPort1", "4");
        store("OpenSeeIDPort2", "0");
        FrmSeeIDOptions dlg;
        EXPECT_EQ(dlg.cmbCIDPortNo[0]->currentText(), "4");
        // A stored 0 is shown as the text "0", not as entry 0's not-used text.
        EXPECT_EQ(dlg.cmbCIDPortNo[1]->currentText(), "0");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(dlg.optPort[i]->isChecked(), i == c.shownOption) << "option " << i;
        if (c.chosenOption >= 0)
            dlg.optPort[c.chosenOption]->setChecked(true);
        pressOK(dlg);
        EXPECT_EQ(stored("SeeIDType"), c.expectedKind);
        EXPECT_EQ(stored("OpenSeeIDPort1"), "4");
        EXPECT_EQ(stored("OpenSeeIDPort2"), "0");
    }
}

TEST_F(OptionsDialogTest, CancelAndEscStoreNothingAndLeaveTheUnits)
{
    struct Case {
        const char *name;
        void (*leave)(FrmSeeIDOptions &);
    };
    const Case cases[] = {
        {"Cancel", [](FrmSeeIDOptions &d) { d.cmdCancel->click(); }},
        {"Esc", [](FrmSeeIDOptions &d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FrmSeeIDOptions dlg;
        // The main window is set so that a close request, had one been made, would show in closes.
        dlg.SetMainForm(main);
        dlg.show();
        dlg.cmbCIDPortNo[0]->setEditText("9");
        dlg.optPort[2]->setChecked(true);
        c.leave(dlg);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_TRUE(platform::settings::keys(kApp, q("환경설정")).isEmpty());
        EXPECT_EQ(closes, 0);
        EXPECT_TRUE(boxes->shown.isEmpty());
    }
}

TEST_F(OptionsDialogTest, MenuItemShowsTheDialogModalOverTheMainWindow)
{
    bool seen = false;
    // whenModal runs this once the dialog runs modally; the menu trigger below returns only after
    // OK has closed it.
    whenModal<FrmSeeIDOptions>([&](FrmSeeIDOptions *dlg) {
        seen = true;
        EXPECT_EQ(dlg->parentWidget(), main.data());
        dlg->cmbCIDPortNo[1]->setEditText(q("사용안함"));
        dlg->cmdOK->click();
    });
    callerid::install(); // the real hooks this time
    main->m_bCIDOpened = true;
    main->menuItem("mnu_SeeIDComPort")->trigger();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(main->m_bCIDOpened); // OK closed the units
    EXPECT_EQ(stored("OpenSeeIDPort2"), "0");
}

TEST_F(OptionsDialogTest, PortListsSelectTheirTextAndMoveOnWithTheArrowKeys)
{
    FrmSeeIDOptions dlg;
    dlg.show();
    // The dialog has to be the active window before its lists can take keyboard focus.
    QApplication::setActiveWindow(&dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg, kWaitMs));
    QComboBox *basic = dlg.cmbCIDPortNo[0];
    QComboBox *extension = dlg.cmbCIDPortNo[1];
    basic->setEditText("12");
    // A tab focus reason selects the whole edit text, which is what the next check expects.
    basic->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return basic->hasFocus(); }, kWaitMs));
    EXPECT_EQ(basic->lineEdit()->selectedText(), "12");

    struct Step {
        const char *name;
        QComboBox *from;
        Qt::Key key;
        QWidget *to;
    };
    const Step steps[] = {
        {"Down to the next list", basic, Qt::Key_Down, extension},
        {"Up to the previous list", extension, Qt::Key_Up, basic},
        {"Enter to the next list", basic, Qt::Key_Return, extension},
        {"Down past the lists to OK", extension, Qt::Key_Down, dlg.cmdOK},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        const QString before = s.from->currentText();
        QTest::keyClick(s.from, s.key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return s.to->hasFocus(); }, kWaitMs));
        EXPECT_EQ(s.from->currentText(), before); // the key moved on, it did not pick an entry
        // Arriving at a list selects its whole text, as the first tab focus did.
        if (auto *list = qobject_cast<QComboBox *>(s.to)) {
            EXPECT_EQ(list->lineEdit()->selectedText(), list->currentText());
        }
    }
    EXPECT_TRUE(dlg.isVisible()); // Enter did not press OK
}
