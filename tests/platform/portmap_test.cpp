/*
 * Checks how DOS port names map to Unix device paths. By default COMn maps to /dev/ttyS(n-1) and
 * LPT1 to /dev/lp0, and a value in the ports settings section overrides one port. An override must
 * be an absolute device path. A refused one yields no path and a three-line error that names the
 * port, the value, the reason and the setting to change. Each test writes its overrides through
 * map into the fixture's own settings folder. A pty pair then shows that a mapped path really
 * opens and carries bytes both ways.
 */
#include "platform/portmap.h"
#include "platform/settingsstore.h"
#include "support/ptypair.h"
#include "support/settingsfolder.h"

#include <QDir>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace platform;

namespace {

class PortMapTest : public ::testing::Test {
protected:
    // The value is stored exactly as given; devicePath trims it when it reads it, as the padded
    // LPT1 value at 176 shows.
    static void map(const QString &key, const QString &path)
    {
        settings::set(ports::kSettingsApp, ports::kSettingsSection, key, path);
    }
    // A pty pair in folder (empty: the test folder) mapped to COM2.
    void carriesBytes(const QString &folder);
    // Holds this test's settings root, so the overrides written by map stay apart from other
    // tests.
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
    // COM numbers shift down by one, so COM21 gives /dev/ttyS20. Names match in any case and with
    // a trailing colon. COM0, LPT2, PRN and empty text have no default.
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
        // The error text must be set exactly when no device path came back.
        EXPECT_EQ(error.isEmpty(), !c.device.isEmpty()) << error.toStdString();
    }
}

TEST_F(PortMapTest, ASiteSettingOverridesOnePort)
{
    // The key is looked up under the bare upper-case name, so "com3:" at 179 finds the COM3 entry.
    map("COM3", "/dev/ttyUSB0");
    map("LPT1", " /dev/usb/lp0 ");
    map("COM5", "");
    EXPECT_EQ(ports::devicePath("COM3"), "/dev/ttyUSB0");
    EXPECT_EQ(ports::devicePath("com3:"), "/dev/ttyUSB0");
    EXPECT_EQ(ports::devicePath("LPT1:"), "/dev/usb/lp0");
    EXPECT_EQ(ports::devicePath("COM2"), "/dev/ttyS1") << "other ports keep their defaults";
    // An empty override falls back to the default, COM5 to /dev/ttyS4.
    EXPECT_EQ(ports::devicePath("COM5"), "/dev/ttyS4") << "an empty value counts as none";
}

TEST_F(PortMapTest, RefusesWhatIsNotAnAbsoluteDevicePath)
{
    // These four reasons are the exact texts devicePathProblem returns: the path does not start
    // with '/', it has a '.' or '..' component, it holds a control or invisible character, or it
    // ends in '/'.
    const QString notAbsolute = "'/'로 시작하는 절대 경로가 아닙니다.";
    const QString dotPart = "'.'이나 '..'인 부분이 있습니다.";
    const QString hidden = "제어 문자나 보이지 않는 문자가 들어 있습니다.";
    const QString folder = "'/'로 끝나 장치가 아닌 폴더를 가리킵니다.";
    struct Case {
        const char *name;
        QString value;
        QString problem; // empty: taken
    };
    // Blanks, quotes, shell characters, characters outside the basic plane, doubled slashes and
    // dots inside names are all accepted. Only the four reasons above refuse a value.
    const Case cases[] = {
        {"by-id name", "/dev/serial/by-id/usb-FTDI_FT232R_A50285BI-if00-port0", ""},
        {"by-path name", "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0", ""},
        // A clone under the desktop folder, as the tests' pty links are.
        {"Korean folders with blanks", "/tmp/바탕화면/우리가게 포스 프로그램/build/test-tmp/pty-a1B2c3/a", ""},
        {"blank inside", "/dev/tty S0", ""},
        {"brackets and quotes", "/home/점주/포스 (본점) [2]/'a'", ""},
        // The path only ever reaches open(2).
        {"shell characters", "/dev/$(reboot);|&", ""},
        {"outside the basic plane", "/tmp/가게\U0001F600/a", ""},
        {"doubled slash", "/dev//ttyS0", ""},
        {"dots inside names", "/dev/tty.usbserial-1/...", ""},
        {"relative", "ttyS0", notAbsolute},
        {"dot relative", "./ttyS0", notAbsolute},
        {"a pipe to a command", "|lpr", notAbsolute},
        {"Windows name", "COM1", notAbsolute},
        {"climbing out", "/dev/../etc/passwd", dotPart},
        {"a dot part", "/dev/./ttyS0", dotPart},
        {"a second line", "/dev/ttyS0\n/bin/sh", hidden},
        {"a tab", "/dev/tty\tS0", hidden},
        {"a Unicode line separator", QString("/dev/ttyS0") + QChar(0x2028) + "/x", hidden},
        {"a right-to-left override", QString("/dev/") + QChar(0x202E) + "0Systt", hidden},
        {"only the root", "/", folder},
        {"a folder", "/dev/", folder},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ports::devicePathProblem(c.value), c.problem);
        EXPECT_EQ(ports::isAcceptableDevicePath(c.value), c.problem.isEmpty());
        // Each value is also read back through COM7, which ties the validator to the lookup: an
        // accepted value returns unchanged, and a refused one returns empty text with an error.
        map("COM7", c.value);
        QString error;
        const QString device = ports::devicePath("COM7", &error);
        EXPECT_EQ(device, c.problem.isEmpty() ? c.value : QString());
        if (c.problem.isEmpty()) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            continue;
        }
        // What a box shows: the port, the value, why, and where to mend it;
        // a line break in the value stays out of the box's lines.
        const QStringList lines = error.split(QStringLiteral("\r\n"));
        // Exactly three CRLF-separated lines are expected. A raw newline or U+2028 in the value
        // would add a line, so the value must appear escaped.
        ASSERT_EQ(lines.size(), 3) << error.toStdString();
        EXPECT_TRUE(lines[0].startsWith("포트 COM7의 장치 경로가 올바르지 않습니다: ")) << error.toStdString();
        EXPECT_EQ(lines[1], c.problem);
        // The last line names the settings file and the [Ports] COM7 key to edit.
        EXPECT_EQ(lines[2], "설정: " + settings::filePath(ports::kSettingsApp) + " [Ports] COM7");
    }
}

TEST_F(PortMapTest, ARefusedValueIsShownAsItIsExceptForWhatIsNotPrintable)
{
    // A "%1" in the value is shown literally rather than filled in, so the message is not built by
    // substituting into the value.
    map("COM2", "dev/%1 우리가게");
    QString error;
    ports::devicePath("COM2", &error);
    EXPECT_TRUE(error.startsWith("포트 COM2의 장치 경로가 올바르지 않습니다: dev/%1 우리가게\r\n")) << error.toStdString();
    map("COM2", "/dev/tty\tS0");
    ports::devicePath("COM2", &error);
    EXPECT_TRUE(error.startsWith("포트 COM2의 장치 경로가 올바르지 않습니다: /dev/tty\\u0009S0\r\n"))
        << error.toStdString();
}

// The map is what the receipt printer and the caller-ID units open: a pty
// pair shows a mapped port carries bytes both ways, also from a folder
// with Korean names and blanks (a clone on the desktop).
TEST_F(PortMapTest, AMappedPortOpensAndCarriesBytes)
{
    // The scratch folder holds a path with Korean names and blanks, and carriesBytes builds the
    // pty pair there.
    QTemporaryDir scratch;
    const QString koreanFolder = scratch.filePath("바탕화면/우리가게 포스 프로그램");
    ASSERT_TRUE(QDir().mkpath(koreanFolder));
    struct Case {
        const char *name;
        QString folder; // empty: the test folder
    } const cases[] = {
        {"the test folder", {}},
        {"Korean folders with blanks", koreanFolder},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        carriesBytes(c.folder);
    }
}

void PortMapTest::carriesBytes(const QString &folder)
{
    // Maps COM2 to the pty's first end, checks that devicePath returns that path unchanged, and
    // opens that end as the program side and the second end as the device side.
    PtyPair pair(folder);
    ASSERT_TRUE(pair.isReady()) << pair.error().toStdString();
    map("COM2", pair.first());

    QString error;
    const QString mapped = ports::devicePath("COM2", &error);
    ASSERT_EQ(mapped, pair.first()) << error.toStdString();
    QSerialPort program;
    program.setPortName(mapped);
    program.setBaudRate(9600);
    ASSERT_TRUE(program.open(QIODevice::ReadWrite)) << program.errorString().toStdString();
    QSerialPort device;
    device.setPortName(pair.second());
    ASSERT_TRUE(device.open(QIODevice::ReadWrite)) << device.errorString().toStdString();

    // The length is given explicitly because the bytes include a zero byte, which would otherwise
    // end the C string early.
    const QByteArray receipt("\x1b!\x01\xb0\xa1\xb3\xaa\r\n\x00\xff", 11);
    program.write(receipt);
    ASSERT_TRUE(program.waitForBytesWritten(20000));
    QByteArray got;
    // A pty may deliver the bytes in pieces, so reading continues until all 11 have arrived or a
    // 20-second wait times out.
    while (got.size() < receipt.size() && device.waitForReadyRead(20000))
        got += device.readAll();
    EXPECT_EQ(got, receipt);

    device.write("0212345678\r");
    ASSERT_TRUE(device.waitForBytesWritten(20000));
    QByteArray back;
    // 11 is the length of "0212345678\r": ten digits and a carriage return.
    while (back.size() < 11 && program.waitForReadyRead(20000))
        back += program.readAll();
    EXPECT_EQ(back, "0212345678\r");
}
