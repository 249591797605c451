// The options dialog with the real units on pty pairs: OK closes the units
// in force, and turning caller ID off and on again opens the new ports.
#include "callerid/calls.h"
#include "callerid/install.h"
#include "callerid/seeiddevices.h"
#include "callerid/ui/frmseeidoptions.h"
#include "common/appstate.h"
#include "platform/messagebox.h"
#include "platform/portmap.h"
#include "platform/settingsstore.h"
#include "shell/ui/frmmain.h"
#include "support/ptypair.h"
#include "support/qtext.h"
#include "support/settingsfolder.h"
#include "support/whenmodal.h"

#include <QAction>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QSerialPort>
#include <QTest>

#include <gtest/gtest.h>

using callerid::Devices;
using callerid::FrmSeeIDOptions;

namespace {

// Bound, in milliseconds, on the waits for the written bytes and for the logged call.
constexpr int kUnitWaitMs = 20000;

// Records in the port map that COM number com names the given device, so opening that COM port
// opens the pty end.
void mapPort(int com, const QString &device)
{
    platform::settings::set(platform::ports::kSettingsApp, platform::ports::kSettingsSection,
                            platform::ports::comPortName(com), device);
}

void storeSeeID(const char *key, const char *value)
{
    platform::settings::set("Vadidezu", q("환경설정"), key, q(value));
}

} // namespace

TEST(OptionsReopenTest, AfterOKTwoMenuClicksOpenTheNewPortsWithoutACloseFailure)
{
    ScopedSettingsFolder folder;
    platform::ScopedMessageRecorder boxes;
    PtyPair pairA;
    PtyPair pairB;
    // Both pairs must exist before any port is mapped; the pair's error text explains a failure.
    ASSERT_TRUE(pairA.isReady()) << pairA.error().toStdString();
    ASSERT_TRUE(pairB.isReady()) << pairB.error().toStdString();
    mapPort(3, pairA.first());
    mapPort(5, pairB.first());
    storeSeeID("SeeIDType", "0");
    storeSeeID("OpenSeeIDPort1", "3");
    storeSeeID("OpenSeeIDPort2", "0");
    g_sAppTitle = "FennaroVadidezu";
    callerid::install();
    QPointer<frmMain> main = new frmMain;
    main->show();

    // Opens the units from the stored ports: COM3 is the first end of pairA, and extension port 0
    // leaves unit 1 closed.
    main->OpenSeeID();
    ASSERT_TRUE(Devices().isUnitOpen(0));
    EXPECT_EQ(Devices().unitDevice(0), pairA.first());
    EXPECT_FALSE(Devices().isUnitOpen(1));

    // The basic unit moves to COM5, the extension unit comes on COM3.
    whenModal<FrmSeeIDOptions>([](FrmSeeIDOptions *dlg) {
        dlg->cmbCIDPortNo[0]->setEditText("5");
        dlg->cmbCIDPortNo[1]->setEditText("3");
        dlg->cmdOK->click();
    });
    main->menuItem("mnu_SeeIDComPort")->trigger();
    const QStringList notice{q("발신기TYPE을 바꾸셨다면 프로그램을 다시 시작해 주십시요")};
    EXPECT_EQ(boxes->texts(), notice);
    // Until caller ID is turned on again, neither unit is open.
    EXPECT_FALSE(Devices().isUnitOpen(0));
    EXPECT_FALSE(Devices().isUnitOpen(1));
    EXPECT_FALSE(main->m_bCIDOpened);

    QAction *enabled = main->menuItem("mnu_SeeIDEnabled");
    ASSERT_TRUE(enabled->isChecked()); // the dialog leaves the mark alone
    // Turning caller ID off and on again opens from the new settings: unit 0 on COM5, the first
    // end of pairB, and unit 1 on COM3, pairA's.
    enabled->trigger();
    EXPECT_FALSE(enabled->isChecked());
    EXPECT_FALSE(main->m_bCIDOpened);
    enabled->trigger();
    EXPECT_TRUE(enabled->isChecked());
    EXPECT_TRUE(main->m_bCIDOpened);
    EXPECT_EQ(Devices().unitDevice(0), pairB.first());
    EXPECT_EQ(Devices().unitDevice(1), pairA.first());
    EXPECT_EQ(boxes->texts(), notice); // no close or open failure

    // A call on the basic unit's new port reaches the log.
    QSerialPort unit;
    // Writing to the second end of pairB feeds the basic unit's port.
    unit.setPortName(pairB.second());
    ASSERT_TRUE(unit.open(QIODevice::ReadWrite));
    // A unit line of the form 1,number ending in CRLF; the log line it produces starts with the
    // number, a blank and a bracket.
    const QByteArray line("1,0101234567\r\n");
    ASSERT_EQ(unit.write(line), line.size());
    ASSERT_TRUE(unit.waitForBytesWritten(kUnitWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([] { return callerid::Calls().logText().startsWith("0101234567 ["); }, kUnitWaitMs));

    // Closing asks a question; Yes is queued first so the window closes, and closing it shuts both
    // units.
    boxes->answerNext(platform::IdYes);
    main->close();
    EXPECT_FALSE(Devices().isUnitOpen(0));
    EXPECT_FALSE(Devices().isUnitOpen(1));
}
