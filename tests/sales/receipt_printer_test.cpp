/*
 * Tests the printer layer below the receipt. PrnLineBytes and PrnCutBytes give the bytes of a line
 * or a cut for each printer type. SerialPrinter opens the device mapped as COM1, which is one end
 * of a pty; it writes lines, cuts paper and closes, while a ReceiptPrinterPeer on the other end
 * records the bytes and, for type 2, answers the status request sent at open. The free functions
 * PrnOpenPort, PrnLine, PrnCutPaper and PrnClosePort are run with no serial port, so their output
 * goes to the device mapped as LPT1. The failure tests check that one box, or, when a reason
 * string is passed, no box, reports each failure, and that later output to an unopened port throws
 * PrinterError.
 */
#include "sales/serialprint.h"

#include "platform/cp949.h"
#include "platform/messagebox.h"
#include "platform/portmap.h"
#include "platform/settingsstore.h"
#include "support/settingsfolder.h"

#include "receipt_peer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Building from ints lets the tables hold bytes such as 0 or values above 127 without escapes;
// each value is cut to a char.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

const QByteArray kCrLf("\r\n");
// The byte group that types 2 and 3 send before and after each line, and that a serial close sends
// last.
const QByteArray kReset = bytes({27, 33, 1});
const QString kUnsupportedText = QStringLiteral("지원되지 않는 프린터입니다.");
const QString kInitFailedText = QStringLiteral("프린트를 초기화하는데 실패하였습니다.");

// A printer on COM1 of the port map, at the far end of a pty pair.
class SerialPrinterTest : public ::testing::Test {
protected:
    // Every test starts with COM1 mapped to the first pty end; tests that need another device
    // remap it.
    void SetUp() override
    {
        ASSERT_TRUE(pair.isReady()) << pair.error().toStdString();
        mapPort(QStringLiteral("COM1"), pair.first());
    }
    void TearDown() override
    {
        // Closes a port that a failed assertion left open, so nothing is held after the test.
        if (port.isOpen())
            port.close();
    }
    static void mapPort(const QString &key, const QString &device)
    {
        platform::settings::set(platform::ports::kSettingsApp, platform::ports::kSettingsSection, key, device);
    }

    ScopedSettingsFolder settingsFolder;
    platform::ScopedMessageRecorder boxes;
    PtyPair pair;
    // The port is declared before the printer, so the printer, which keeps a pointer to it, is
    // destroyed first.
    QSerialPort port;
    SerialPrinter printer;
};

} // namespace

TEST(SerialPrintBytes, LinesAndCutsPerType)
{
    // 39 digits then a double-byte character on bytes 40 and 41: 45 bytes.
    const QString long45 = QStringLiteral("123456789012345678901234567890123456789가나다");
    const QByteArray digits39("123456789012345678901234567890123456789");
    struct Case {
        const char *name;
        long type;
        QString text;
        bool wide, high;
        QByteArray expected;
    };
    // Types 2 and 3 frame the text with kReset and keep every byte. Type 4 sends a mode group
    // first, with no reset after it, and cuts the text to the width of the mode: at 40 bytes byte
    // 40 is half a character and becomes a blank; at 20 only the first twenty digits remain. Types
    // 1 and 5 give no bytes.
    const Case cases[] = {
        {"type 3 normal", 3, "ABC", false, false, kReset + "ABC" + kReset},
        {"type 3 double width", 3, "ABC", true, false, kReset + bytes({27, 33, 33}) + "ABC" + kReset},
        {"type 3 double height", 3, "ABC", false, true, kReset + bytes({27, 33, 17}) + "ABC" + kReset},
        {"type 3 both: three modes in a row", 3, "ABC", true, true,
         kReset + bytes({27, 33, 33, 27, 33, 17, 27, 33, 49}) + "ABC" + kReset},
        {"type 2 as type 3", 2, "ABC", true, false, kReset + bytes({27, 33, 33}) + "ABC" + kReset},
        {"types 2 and 3 send the text uncut", 3, long45, false, false,
         kReset + platform::cp949::encode(long45) + kReset},
        {"type 3 text in CP949", 3, QStringLiteral("합계"), false, false,
         kReset + bytes({0xc7, 0xd5, 0xb0, 0xe8}) + kReset},
        {"type 4 normal cuts to 40 bytes, a halved character becomes a blank", 4, long45, false, false,
         bytes({27, 33, 0}) + digits39 + " "},
        {"type 4 double width cuts to 20 bytes", 4, long45, true, false,
         bytes({27, 33, 48}) + "12345678901234567890"},
        {"type 4 double height is its double width", 4, "ABC", false, true, bytes({27, 33, 48}) + "ABC"},
        {"type 4 short text goes whole", 4, "ABC", false, false, bytes({27, 33, 0}) + "ABC"},
        {"type 1 prints no line", 1, "ABC", false, false, QByteArray()},
        {"unknown type prints no line", 5, "ABC", false, false, QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PrnLineBytes(c.type, c.text, c.wide, c.high), c.expected);
    }

    // Types 1, 3 and 4 share this four-byte cut.
    const QByteArray cut = bytes({27, 'i', 13, 10});
    EXPECT_EQ(PrnCutBytes(1), cut);
    // Type 2 feeds five CR LFs and then cuts with two bytes, without a trailing CR LF; type 0
    // gives nothing.
    EXPECT_EQ(PrnCutBytes(2), kCrLf.repeated(5) + bytes({27, 'i'}));
    EXPECT_EQ(PrnCutBytes(3), cut);
    EXPECT_EQ(PrnCutBytes(4), cut);
    EXPECT_TRUE(PrnCutBytes(0).isEmpty());
}

TEST_F(SerialPrinterTest, Type3LineCutAndCloseReachThePrinter)
{
    ReceiptPrinterPeer peer(pair);
    ASSERT_TRUE(peer.isReady());
    // The speed "9600" becomes the baud rate, and the port is set to 8 data bits, no parity and
    // one stop bit.
    ASSERT_TRUE(printer.open(&port, 3, QStringLiteral("9600"), 1));
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.baudRate(), 9600);
    EXPECT_EQ(port.parity(), QSerialPort::NoParity);
    EXPECT_EQ(port.dataBits(), QSerialPort::Data8);
    EXPECT_EQ(port.stopBits(), QSerialPort::OneStop);

    printer.line(QStringLiteral("ABC"));
    printer.line(QStringLiteral("ABC"), true);
    printer.cutPaper();
    printer.close();
    EXPECT_FALSE(port.isOpen());
    // After a close the printer forgets the port.
    EXPECT_EQ(printer.port(), nullptr);

    // line() adds the CR LF after the bytes that PrnLineBytes gives, and the close sends one more
    // reset.
    const QByteArray expected = kReset + "ABC" + kReset + kCrLf                      // normal
                                + kReset + bytes({27, 33, 33}) + "ABC" + kReset + kCrLf // wide
                                + bytes({27, 'i', 13, 10})                            // cut
                                + kReset;                                             // close
    EXPECT_EQ(peer.waitFor(expected.size()), expected);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

TEST_F(SerialPrinterTest, Type2AsksTheStatusOnOpen)
{
    struct Case {
        const char *name;
        int reply;
        bool opens;
        QString box;
    };
    // Opening type 2 sends the status request and takes the peer's one reply: 18 opens, 54 gives
    // the paper or cover box, and any other byte gives the init failure.
    const Case cases[] = {
        {"18: ready", 18, true, QString()},
        {"54: paper out or cover open", 54, false, QStringLiteral("용지가 없거나 커버가 열려있습니다.")},
        {"any other byte", 'A', false, kInitFailedText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes->shown.clear();
        // A pair of its own: socat may end when an end it served is closed.
        PtyPair own;
        ASSERT_TRUE(own.isReady()) << own.error().toStdString();
        mapPort(QStringLiteral("COM1"), own.first());
        ReceiptPrinterPeer peer(own, c.reply);
        ASSERT_TRUE(peer.isReady());
        EXPECT_EQ(printer.open(&port, 2, QStringLiteral("9600"), 1), c.opens);
        EXPECT_EQ(port.isOpen(), c.opens);
        // Even a failed open keeps the port pointer, so later output fails on the closed port
        // instead of finding none.
        EXPECT_EQ(printer.port(), &port) << "the port stays remembered";
        if (c.opens) {
            EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
            const QByteArray expected = bytes({16, 4, 2}) + kReset;
            // After a good reply, the only bytes sent are the request and the close's reset.
            EXPECT_EQ(peer.waitFor(expected.size()), expected);
            printer.close();
        } else {
            ASSERT_EQ(boxes->shown.size(), 1);
            EXPECT_EQ(boxes->lastText(), c.box);
            // On a refusal, only the request was sent.
            EXPECT_EQ(peer.waitFor(3), bytes({16, 4, 2}));
        }
        // Each case must begin with the port closed, or the next open would start on a port
        // already open.
        if (port.isOpen())
            port.close();
    }
}

TEST_F(SerialPrinterTest, Type2WithoutAReplyGivesUpAfterAboutASecond)
{
    // The peer has no reply, so the type 2 open waits until it gives up.
    ReceiptPrinterPeer peer(pair);
    ASSERT_TRUE(peer.isReady());
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(printer.open(&port, 2, QStringLiteral("9600"), 1));
    const qint64 elapsed = timer.elapsed();
    EXPECT_GE(elapsed, 900) << "ten looks, 100 ms apart";
    // The upper bound only catches a wait that does not end.
    EXPECT_LT(elapsed, 10000);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(boxes->texts(), QStringList{kInitFailedText});
}

TEST_F(SerialPrinterTest, FailedOpenKeepsThePortSoLaterOutputFails)
{
    mapPort(QStringLiteral("COM1"), QStringLiteral("/nonexistent/ttyVDZ"));
    EXPECT_FALSE(printer.open(&port, 3, QStringLiteral("9600"), 1));
    EXPECT_EQ(boxes->texts(), QStringList{kInitFailedText});
    // The port stays remembered although it never opened.
    EXPECT_EQ(printer.port(), &port);
    try {
        printer.line(QStringLiteral("ABC"));
        ADD_FAILURE() << "a line to a port that did not open must fail";
    } catch (const PrinterError &e) {
        // Output to the unopened port throws PortNotOpen instead of showing a box, so the caller
        // decides how to report it.
        EXPECT_EQ(e.number(), PrinterError::PortNotOpen);
    }
    EXPECT_THROW(printer.cutPaper(), PrinterError);
    // Closing raises no box and throws nothing.
    printer.close(); // harmless on a port that never opened
    EXPECT_EQ(boxes->shown.size(), 1);

    // Quietly, the reason comes back instead of a box; so does a bad speed.
    QString why;
    // Given a reason string, open writes the reason there and shows no box.
    EXPECT_FALSE(printer.open(&port, 3, QStringLiteral("9600"), 1, &why));
    EXPECT_EQ(why, kInitFailedText);
    mapPort(QStringLiteral("COM1"), pair.first());
    // With a device that exists, a speed that is not a number still fails the open with the same
    // init failure text.
    EXPECT_FALSE(printer.open(&port, 3, QStringLiteral("fast"), 1, &why));
    EXPECT_EQ(why, kInitFailedText);
    EXPECT_EQ(boxes->shown.size(), 1);
}

// A port whose setting the map refuses is a mistake in the site's settings,
// not a printer that failed: the box says what to mend.
TEST_F(SerialPrinterTest, APortTheMapRefusesGivesTheMapsReasonInsteadOfTheFailure)
{
    // A bare device name for COM1 and a path through ".." for LPT1, both of which the map refuses.
    mapPort(QStringLiteral("COM1"), QStringLiteral("ttyUSB0"));
    mapPort(QStringLiteral("LPT1"), QStringLiteral("/dev/usb/../lp0"));
    QString com1Refused;
    QString lpt1Refused;
    // The map returns an empty path and a reason, which for COM1 names its setting "[Ports] COM1".
    ASSERT_TRUE(platform::ports::devicePath(QStringLiteral("COM1"), &com1Refused).isEmpty());
    ASSERT_TRUE(platform::ports::devicePath(QStringLiteral("LPT1"), &lpt1Refused).isEmpty());
    EXPECT_TRUE(com1Refused.contains(QStringLiteral("[Ports] COM1"))) << com1Refused.toStdString();

    EXPECT_FALSE(printer.open(&port, 3, QStringLiteral("9600"), 1));
    EXPECT_FALSE(port.isOpen());
    // The box gives the map's reason, not the init failure.
    EXPECT_EQ(boxes->texts(), QStringList{com1Refused});
    EXPECT_THROW(printer.line(QStringLiteral("ABC")), PrinterError);

    QString why;
    EXPECT_FALSE(printer.open(&port, 3, QStringLiteral("9600"), 1, &why));
    EXPECT_EQ(why, com1Refused);
    EXPECT_EQ(boxes->shown.size(), 1);

    // Opening with no serial port succeeds, because the parallel device is looked up only when
    // output is written.
    ASSERT_TRUE(PrnOpenPort(nullptr, 3, QStringLiteral("9600"), 1));
    try {
        PrnLine(QStringLiteral("ABC"));
        ADD_FAILURE() << "a line to a parallel port the map refuses must fail";
    } catch (const PrinterError &e) {
        // The map's refusal reaches the caller as a PathAccess error whose description is the
        // map's reason, and it adds no box.
        EXPECT_EQ(e.number(), PrinterError::PathAccess);
        EXPECT_EQ(e.description(), lpt1Refused);
    }
    EXPECT_EQ(boxes->shown.size(), 1);
}

// The printer's port kept by another holder, as this program's caller-ID
// unit keeps it when set to the same port: the one box says the port is in
// use, by whom and where the unit's port is set, in place of the printer's
// failure; once the holder lets go the printer opens. A device the user
// may not open is no port in use.
TEST_F(SerialPrinterTest, APortKeptByAnotherHolderIsSaidToBeInUse)
{
    // Three ways the device can be unavailable; only the first two count as a port in use.
    enum class Holder { ThisProgramsPort, AnExclusiveOpen, NotTheUsers };
    const struct {
        const char *name;
        Holder holder;
        bool inUse;
    } cases[] = {
        {"a port of this program on the device, opened as the caller-ID unit opens it", Holder::ThisProgramsPort, true},
        {"another holder that opened the device for itself alone", Holder::AnExclusiveOpen, true},
        {"a device the user may not open", Holder::NotTheUsers, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The superuser opens such a device all the same (the program's own
        // port is refused by the port object's lock, for any user).
        if (c.holder != Holder::ThisProgramsPort && ::geteuid() == 0)
            continue;
        boxes->shown.clear();
        // A pair of its own: socat ends when an end it served is closed, so
        // this end stays open throughout (opened before any holder).
        PtyPair own;
        ASSERT_TRUE(own.isReady()) << own.error().toStdString();
        const QByteArray end = QFile::encodeName(own.first());
        // This extra descriptor keeps the pty end open while holders come and go.
        const int keep = ::open(end.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(keep, 0);
        mapPort(QStringLiteral("COM1"), own.first());
        ReceiptPrinterPeer peer(own);
        ASSERT_TRUE(peer.isReady());

        QSerialPort unit;
        int held = -1;
        switch (c.holder) {
        case Holder::ThisProgramsPort:
            unit.setPortName(own.first());
            // A second QSerialPort on the same device, opened as the caller-ID unit opens it,
            // makes the printer's own open fail.
            ASSERT_TRUE(unit.open(QIODevice::ReadOnly)) << unit.errorString().toStdString();
            break;
        case Holder::AnExclusiveOpen:
            held = ::open(end.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            ASSERT_GE(held, 0);
            // TIOCEXCL makes further opens of the terminal fail for anyone but the superuser.
            ASSERT_EQ(::ioctl(held, TIOCEXCL), 0);
            break;
        case Holder::NotTheUsers:
            // Mode 0 refuses the open for lack of permission, which must give the plain init
            // failure.
            ASSERT_EQ(::chmod(end.constData(), 0), 0);
            break;
        }

        EXPECT_FALSE(printer.open(&port, 3, QStringLiteral("9600"), 1));
        EXPECT_FALSE(port.isOpen());
        // The in-use text names the COM1 key and its device path, and tells where the unit's port
        // can be changed.
        const QString inUse =
            QStringLiteral("발신번호 장치나 다른 프로그램이 프린터 포트(COM1, ") + own.first()
            + QStringLiteral(")를 사용하고 있어 프린트를 초기화하는데 실패하였습니다.\r\n발신번호 장치의 포트는 "
                             "보조관리 → 발신번호 환경설정 → 사용 COM포트 설정에서 다른 포트나 \"사용안함\"으로 "
                             "바꿀 수 있습니다.");
        EXPECT_EQ(boxes->texts(), QStringList{c.inUse ? inUse : kInitFailedText});
        QString why;
        EXPECT_FALSE(printer.open(&port, 3, QStringLiteral("9600"), 1, &why));
        EXPECT_EQ(why, c.inUse ? inUse : kInitFailedText) << "quietly, the same reason";

        // All three holders are released: the unit closes, the exclusive descriptor drops TIOCEXCL
        // and closes, and mode 0600 restores access.
        unit.close();
        if (held >= 0) {
            ::ioctl(held, TIOCNXCL);
            ::close(held);
        }
        ::chmod(end.constData(), 0600);
        // Once released, the port opens and a line reaches the peer, with no new box.
        EXPECT_TRUE(printer.open(&port, 3, QStringLiteral("9600"), 1)) << boxes->lastText().toStdString();
        printer.line(QStringLiteral("ABC"));
        printer.close();
        const QByteArray printed = kReset + "ABC" + kReset + kCrLf + kReset;
        EXPECT_EQ(peer.waitFor(printed.size()), printed);
        EXPECT_EQ(boxes->shown.size(), 1);
        ::close(keep);
    }
}

TEST_F(SerialPrinterTest, Type1CutsAndClosesButPrintsNoLine)
{
    ReceiptPrinterPeer peer(pair);
    ASSERT_TRUE(peer.isReady());
    ASSERT_TRUE(printer.open(&port, 1, QStringLiteral("9600"), 1));
    // Type 1 prints no line; each line gives the unsupported box and sends nothing.
    printer.line(QStringLiteral("ABC"));
    EXPECT_EQ(boxes->texts(), QStringList{kUnsupportedText});
    printer.cutPaper();
    printer.close();
    EXPECT_FALSE(port.isOpen());
    const QByteArray expected = bytes({27, 'i', 13, 10}); // no line, no mode reset on close
    EXPECT_EQ(peer.waitFor(expected.size()), expected);
    // received() right after waitFor shows that nothing came before or after the cut, so the close
    // sent no reset.
    EXPECT_EQ(peer.received(), expected);
}

TEST_F(SerialPrinterTest, UnknownTypeOpensThePortButRefusesEverything)
{
    ReceiptPrinterPeer peer(pair);
    ASSERT_TRUE(peer.isReady());
    // An unknown type fails the open but leaves the port open.
    EXPECT_FALSE(printer.open(&port, 7, QStringLiteral("9600"), 1));
    EXPECT_TRUE(port.isOpen());
    printer.line(QStringLiteral("ABC"));
    printer.cutPaper();
    printer.close();
    EXPECT_TRUE(port.isOpen()) << "the close refuses an unknown type too";
    EXPECT_EQ(printer.port(), &port);
    // Four boxes: one for the open and one each for the line, the cut and the close.
    EXPECT_EQ(boxes->texts(), QStringList(4, kUnsupportedText));
    port.close();
    // The unknown type wrote nothing to the device at any step.
    EXPECT_TRUE(peer.received().isEmpty());
}

// Without a port everything goes to "LPT1:", one write with its CR LF each.
TEST_F(SerialPrinterTest, WithoutAPortLinesGoToTheParallelPort)
{
    QTemporaryDir dir;
    const QString lpt = dir.filePath(QStringLiteral("lp0"));
    {
        // The device must exist before the first write; creating it empty leaves only the printed
        // bytes in the file.
        QFile f(lpt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    mapPort(QStringLiteral("LPT1"), lpt);

    ASSERT_TRUE(PrnOpenPort(nullptr, 3, QStringLiteral("9600"), 1));
    PrnLine(QStringLiteral("ABC"));
    PrnCutPaper();
    PrnClosePort(); // no port in use: nothing
    QFile f(lpt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The line, its bytes framed by resets, is written with a CR LF, and the four-byte cut gets
    // its own CR LF, so it ends in two.
    EXPECT_EQ(f.readAll(), kReset + "ABC" + kReset + kCrLf + bytes({27, 'i', 13, 10, 13, 10}));
    EXPECT_TRUE(boxes->shown.isEmpty());

    // A missing device fails the output and is not created as a file.
    const QString missing = dir.filePath(QStringLiteral("nolp"));
    mapPort(QStringLiteral("LPT1"), missing);
    try {
        // A line to a missing device throws PathAccess instead of showing a box.
        PrnLine(QStringLiteral("ABC"));
        ADD_FAILURE() << "a missing LPT1 must fail the line";
    } catch (const PrinterError &e) {
        EXPECT_EQ(e.number(), PrinterError::PathAccess);
    }
    // The output only opens a device that is already there and never creates the file.
    EXPECT_FALSE(QFile::exists(missing));
}
