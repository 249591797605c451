#include "platform/portmap.h"
#include "platform/settingsstore.h"
#include "support/ptypair.h"
#include "support/settingsfolder.h"

#include <QSerialPort>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace platform;

namespace {

class PortMapTest : public ::testing::Test {
protected:
    static void map(const QString &key, const QString &path)
    {
        settings::set(ports::kSettingsApp, ports::kSettingsSection, key, path);
    }
    ScopedSettingsFolder m_settings;
};

} // namespace

TEST_F(PortMapTest, DefaultsFollowThePortNumber)
{
    struct Case {
        const char *name;
        QString port;
        QString device;
    };
    const Case cases[] = {
        {"first COM", "COM1", "/dev/ttyS0"},
        {"COM as the caller-ID settings build it", ports::comPortName(3), "/dev/ttyS2"},
        {"lower case and a colon", "com4:", "/dev/ttyS3"},
        {"above twenty", "COM21", "/dev/ttyS20"},
        {"printer port", "LPT1:", "/dev/lp0"},
        {"printer port without colon", "lpt1", "/dev/lp0"},
        {"COM0 is no port", "COM0", ""},
        {"second printer port unknown", "LPT2:", ""},
        {"not a port name", "PRN", ""},
        {"empty", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_EQ(ports::devicePath(c.port, &error), c.device);
        EXPECT_EQ(error.isEmpty(), !c.device.isEmpty()) << error.toStdString();
    }
}

TEST_F(PortMapTest, ASiteSettingOverridesOnePort)
{
    map("COM3", "/dev/ttyUSB0");
    map("LPT1", " /dev/usb/lp0 ");
    map("COM5", "");
    EXPECT_EQ(ports::devicePath("COM3"), "/dev/ttyUSB0");
    EXPECT_EQ(ports::devicePath("com3:"), "/dev/ttyUSB0");
    EXPECT_EQ(ports::devicePath("LPT1:"), "/dev/usb/lp0");
    EXPECT_EQ(ports::devicePath("COM2"), "/dev/ttyS1") << "other ports keep their defaults";
    EXPECT_EQ(ports::devicePath("COM5"), "/dev/ttyS4") << "an empty value counts as none";
}

TEST_F(PortMapTest, RefusesWhatIsNotAnAbsoluteDevicePath)
{
    struct Case {
        const char *name;
        QString value;
        bool accepted;
    };
    const Case cases[] = {
        {"by-id name", "/dev/serial/by-id/usb-FTDI_FT232R_A50285BI-if00-port0", true},
        {"by-path name", "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0", true},
        {"relative", "ttyS0", false},
        {"dot relative", "./ttyS0", false},
        {"climbing out", "/dev/../etc/passwd", false},
        {"a pipe to a command", "|lpr", false},
        {"command substitution", "/dev/$(reboot)", false},
        {"blank inside", "/dev/tty S0", false},
        {"a second line", "/dev/ttyS0\n/bin/sh", false},
        {"only the root", "/", false},
        {"Windows name", "COM1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ports::isAcceptableDevicePath(c.value), c.accepted);
        map("COM7", c.value);
        QString error;
        const QString device = ports::devicePath("COM7", &error);
        EXPECT_EQ(device, c.accepted ? c.value : QString());
        EXPECT_EQ(error.isEmpty(), c.accepted);
        if (!c.accepted) {
            EXPECT_TRUE(error.contains("COM7")) << error.toStdString();
        }
    }
}

// The map is what the receipt printer and the caller-ID units open: a pty
// pair shows a mapped port carries bytes both ways.
TEST_F(PortMapTest, AMappedPortOpensAndCarriesBytes)
{
    PtyPair pair;
    ASSERT_TRUE(pair.isReady()) << pair.error().toStdString();
    map("COM2", pair.first());

    QSerialPort program;
    program.setPortName(ports::devicePath("COM2"));
    program.setBaudRate(9600);
    ASSERT_TRUE(program.open(QIODevice::ReadWrite)) << program.errorString().toStdString();
    QSerialPort device;
    device.setPortName(pair.second());
    ASSERT_TRUE(device.open(QIODevice::ReadWrite)) << device.errorString().toStdString();

    const QByteArray receipt("\x1b!\x01\xb0\xa1\xb3\xaa\r\n\x00\xff", 11);
    program.write(receipt);
    ASSERT_TRUE(program.waitForBytesWritten(20000));
    QByteArray got;
    while (got.size() < receipt.size() && device.waitForReadyRead(20000))
        got += device.readAll();
    EXPECT_EQ(got, receipt);

    device.write("0212345678\r");
    ASSERT_TRUE(device.waitForBytesWritten(20000));
    QByteArray back;
    while (back.size() < 11 && program.waitForReadyRead(20000))
        back += program.readAll();
    EXPECT_EQ(back, "0212345678\r");
}
