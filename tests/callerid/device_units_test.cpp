/*
 * End-to-end tests of SeeIDDevices, which opens up to two caller-ID units on serial ports and
 * hands each number to a sink. Pseudo-terminal pairs link the program's ports to a UnitEnd that
 * writes what a unit sends, and the settings folder maps COM names to those devices and holds the
 * kind and ports. OpenSeeID reads the settings and sets frmMain's m_bCIDOpened once a unit opens;
 * CloseSeeID closes what was opened and clears it. Each sink call is appended to calls, which
 * tests wait on. Boxes are recorded, not shown.
 */
#include "callerid/seeiddevices.h"
#include "callerid/seeidrecord.h"

#include "platform/cp949.h"
#include "platform/messagebox.h"
#include "platform/portmap.h"
#include "platform/settingsstore.h"
#include "shell/ui/frmmain.h"
#include "support/ptypair.h"
#include "support/qtext.h"
#include "support/settingsfolder.h"

#include <QSerialPort>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using callerid::SeeIDDevices;

namespace {

// Limit for writes to flush and for every wait on the program's side.
constexpr int kUnitsWaitMs = 20000;

// One sink call; the defaulted == lets whole lists of calls be compared.
struct HandedOver {
    QString telNum;
    QString sPortNum;
    bool bTrue;
    bool operator==(const HandedOver &o) const = default;
};

// Lets gtest print a failing HandedOver readably instead of as raw bytes.
void PrintTo(const HandedOver &h, std::ostream *os)
{
    *os << "{" << h.telNum.toStdString() << ", \"" << h.sPortNum.toStdString() << "\", " << h.bTrue << "}";
}

// The unit's side of the cable: writes what a caller-ID unit would send.
class UnitEnd {
public:
    // Opens the pty end the program does not use; m_ok stays false if that fails, and tests assert
    // isOpen.
    explicit UnitEnd(const QString &device)
    {
        m_port.setPortName(device);
        m_ok = m_port.open(QIODevice::ReadWrite);
    }
    bool isOpen() const { return m_ok; }
    // True only when every byte was taken and flushed within the wait limit.
    bool send(const QByteArray &bytes)
    {
        return m_port.write(bytes) == bytes.size() && m_port.waitForBytesWritten(kUnitsWaitMs);
    }

private:
    QSerialPort m_port;
    bool m_ok = false;
};

// A zero-filled record of kind 'C' with the length byte at 14 and the number from 15; bytes 3 to
// 13 are left zero.
QByteArray kind1Record(char line, const QByteArray &number)
{
    QByteArray r(callerid::kSeeIDRecordSize, '\0');
    r[0] = callerid::kSeeIDRecordStart;
    r[1] = line;
    r[2] = 'C';
    r[14] = char(number.size());
    r.replace(15, number.size(), number);
    return r;
}

class SeeIDUnitsTest : public ::testing::Test {
protected:
    // COM3 and COM5 lead to the first ends of the two pairs. COM7 names a file that never exists
    // in the folder, so opening it fails.
    void SetUp() override
    {
        ASSERT_TRUE(pairA.isReady()) << pairA.error().toStdString();
        ASSERT_TRUE(pairB.isReady()) << pairB.error().toStdString();
        // The program's ends of the cables: COM3 and COM5. COM7 leads nowhere.
        mapPort(3, pairA.first());
        mapPort(5, pairB.first());
        mapPort(7, folder.filePath("no-such-tty"));
    }

    // Writes one COM name to device path entry into the port map the devices read.
    void mapPort(int com, const QString &device)
    {
        platform::settings::set(platform::ports::kSettingsApp, platform::ports::kSettingsSection,
                                platform::ports::comPortName(com), device);
    }
    void store(const char *key, const char *value)
    {
        // Writes under the section SeeIDSettings reads, converting both texts.
        platform::settings::set("Vadidezu", q("환경설정"), key, q(value));
    }
    void configure(const char *kind, const char *port1, const char *port2)
    {
        store("SeeIDType", kind);
        store("OpenSeeIDPort1", port1);
        store("OpenSeeIDPort2", port2);
    }
    // Processes events until at least count calls have arrived or the limit passes.
    bool waitForCalls(qsizetype count)
    {
        return QTest::qWaitFor([&] { return calls.size() >= count; }, kUnitsWaitMs);
    }

    // Built first so every setting goes into this folder.
    ScopedSettingsFolder folder;
    platform::ScopedMessageRecorder boxes;
    PtyPair pairA;
    PtyPair pairB;
    frmMain main;
    QList<HandedOver> calls;
    // The sink writes into calls. calls is declared before devices, so it is destroyed after it
    // and outlives any callback.
    SeeIDDevices devices{[this](const QString &telNum, const QString &sPortNum, bool bTrue) {
        calls.append({telNum, sPortNum, bTrue});
    }};
};

} // namespace

// Each kind reads its own format and hands numbers on in arrival order. Kind 0 passes codes 1 and
// 2 only, with the text untrimmed and an empty line. Kind 1 passes 'C' records with the line byte
// as sPortNum. Kind 2 trims line and number, so "03" becomes "3", and it drops lines it cannot
// read.
TEST_F(SeeIDUnitsTest, NumbersReachTheSinkInOrderFromEachKind)
{
    const QByteArray hangulNumber = platform::cp949::encode(q("공중전화"));
    struct Case {
        const char *name;
        const char *kind;
        QByteArray severalAtOnce; // on the basic unit, COM3
        QList<HandedOver> fromSeveral;
        QByteArray oneNumber; // on the extension unit, COM5, sent in pieces
        HandedOver fromOne;
    } const cases[] = {
        // A call without a number (withheld) is handed on too: the routing logs it.
        {"kind 0, kinds 1 and 2 carry numbers",
         "0",
         "1,01011112222\r\n0,9999\r\n3,8888\r\nSTATE,1\r\n2,0312223333\r\n1," + hangulNumber + "\r\n2,\r\n",
         {{"01011112222", "", true}, {"0312223333", "", true}, {q("공중전화"), "", true}, {"", "", true}},
         "1, 0554445555\r\n",
         {" 0554445555", "", true}},
        {"kind 1, records of kind C",
         "1",
         kind1Record('1', "01011112222") + kind1Record('1', "").replace(2, 1, "H") + kind1Record('2', "0312223333"),
         {{"01011112222", "1", true}, {"0312223333", "2", true}},
         kind1Record('4', "0554445555"),
         {"0554445555", "4", true}},
        {"kind 2, line and number trimmed",
         "2",
         " 1 , 01011112222 \r\n2,0312223333\r\nnonsense\r\n1 ,  \r\n",
         {{"01011112222", "1", true}, {"0312223333", "2", true}, {"", "1", true}},
         "03,0554445555\r\n",
         {"0554445555", "3", true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        configure(c.kind, "3", "5");
        // Each case opens afresh; the previous case closed both units at its end.
        devices.OpenSeeID(main);
        ASSERT_TRUE(main.m_bCIDOpened);
        UnitEnd basic(pairA.second());
        UnitEnd extension(pairB.second());
        ASSERT_TRUE(basic.isOpen() && extension.isOpen());

        ASSERT_TRUE(basic.send(c.severalAtOnce));
        ASSERT_TRUE(waitForCalls(c.fromSeveral.size()));
        // Three pieces of size/3, the last taking the remainder, so the program must join bytes
        // across reads.
        const qsizetype third = c.oneNumber.size() / 3;
        for (const QByteArray &piece : {c.oneNumber.left(third), c.oneNumber.mid(third, third), c.oneNumber.mid(2 * third)})
            ASSERT_TRUE(extension.send(piece));
        ASSERT_TRUE(waitForCalls(c.fromSeveral.size() + 1));

        QList<HandedOver> expected = c.fromSeveral;
        expected.append(c.fromOne);
        EXPECT_EQ(calls, expected);
        // No box when both units open cleanly.
        EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('\n').toStdString();
        devices.CloseSeeID(main);
        EXPECT_FALSE(main.m_bCIDOpened);
    }
}

// COM1 and COM2 are mapped here so the defaults can really open; only COM1 is used.
TEST_F(SeeIDUnitsTest, NothingStoredOpensOnlyTheBasicUnitOnCom1WithKind0)
{
    mapPort(1, pairA.first());
    mapPort(2, pairB.first());
    devices.OpenSeeID(main);
    EXPECT_EQ(devices.kindInForce(), 0);
    EXPECT_TRUE(devices.isUnitOpen(0));
    EXPECT_EQ(devices.unitDevice(0), pairA.first());
    EXPECT_FALSE(devices.isUnitOpen(1));
    EXPECT_TRUE(main.m_bCIDOpened);

    UnitEnd basic(pairA.second());
    ASSERT_TRUE(basic.send("1,0212345678\r\n"));
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(calls.first(), (HandedOver{"0212345678", "", true}));
    EXPECT_TRUE(boxes->texts().isEmpty());
}

// Ports stored as "0", "" or "abc" all read as 0, so no unit is opened and no box is shown,
// whatever the kind.
TEST_F(SeeIDUnitsTest, PortStoredAsZeroEmptyOrTextLeavesTheUnitOut)
{
    for (const char *stored : {"0", "", "abc"}) {
        for (const char *kind : {"0", "1", "2"}) {
            SCOPED_TRACE(std::string("port \"") + stored + "\", kind " + kind);
            boxes->shown.clear();
            configure(kind, stored, stored);
            devices.OpenSeeID(main);
            // Delivers queued meta-calls now, so a box that kind 2 reports later would be recorded
            // before the checks.
            QCoreApplication::sendPostedEvents(&devices, QEvent::MetaCall); // a kind-2 outcome, if any
            EXPECT_FALSE(devices.isUnitOpen(0));
            EXPECT_FALSE(devices.isUnitOpen(1));
            EXPECT_FALSE(main.m_bCIDOpened);
            devices.CloseSeeID(main);
            EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('\n').toStdString();
        }
    }
}

// A port the map refuses (a relative path) says so under the box's line:
// what to mend, and where.
TEST_F(SeeIDUnitsTest, PortThatCannotOpenShowsTheBoxOfItsKindAndTheOtherUnitStillOpens)
{
    // A port that fails to open gives one box whose wording depends on the kind, with brackets for
    // kind 2. The other unit still opens and m_bCIDOpened is set.
    struct Case {
        const char *kind;
        const char *box;
        QByteArray number;
        bool mapRefused;
    } const cases[] = {
        {"0", "포트 COM7으로 SEE ID OPEN에 실패했습니다.", "1,0101\r\n", false},
        {"1", "포트 COM7으로 SEE ID OPEN에 실패했습니다.", kind1Record('2', "0101"), false},
        {"2", "포트 [COM7] 으로 SEE ID OPEN에 실패했습니다.", "2,0101\r\n", false},
        {"0", "포트 COM7으로 SEE ID OPEN에 실패했습니다.", "1,0101\r\n", true},
        {"1", "포트 COM7으로 SEE ID OPEN에 실패했습니다.", kind1Record('2', "0101"), true},
        {"2", "포트 [COM7] 으로 SEE ID OPEN에 실패했습니다.", "2,0101\r\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("kind ") + c.kind + (c.mapRefused ? ", the map refuses COM7" : ""));
        boxes->shown.clear();
        calls.clear();
        // "ttyS6" is a relative path, which the port map refuses; the missing file is accepted by
        // the map but cannot be opened.
        mapPort(7, c.mapRefused ? QStringLiteral("ttyS6") : folder.filePath("no-such-tty"));
        QString refusal;
        platform::ports::devicePath("COM7", &refusal);
        // When the map refuses, the box text is the failure line, two CRLFs and the map's own
        // reason.
        const QString box = c.mapRefused ? q(c.box) + "\r\n\r\n" + refusal : q(c.box);
        configure(c.kind, "7", "5");
        devices.OpenSeeID(main);
        EXPECT_FALSE(devices.isUnitOpen(0));
        EXPECT_TRUE(devices.isUnitOpen(1));
        EXPECT_TRUE(main.m_bCIDOpened);

        // A number sent by the unit that did open arrives after the outcome
        // of the openings, so the boxes are all there by then.
        UnitEnd extension(pairB.second());
        ASSERT_TRUE(extension.send(c.number));
        ASSERT_TRUE(waitForCalls(1));
        // The number comes after the openings' outcome, so exactly one box is already recorded.
        EXPECT_EQ(boxes->texts(), QStringList{box});
        if (c.mapRefused) {
            EXPECT_TRUE(box.contains(q("'/'로 시작하는 절대 경로가 아닙니다.")) && box.contains("[Ports] COM7"))
                << box.toStdString();
        }
        for (const platform::MessageBoxRequest &shown : boxes->shown) {
            EXPECT_EQ(shown.title, "Vadidezu");
            EXPECT_EQ(shown.icon, platform::MsgIcon::None);
            EXPECT_EQ(shown.buttons, platform::MsgButtons::Ok);
        }
        devices.CloseSeeID(main);
        // Closing adds no box for the unit that never opened.
        EXPECT_EQ(boxes->shown.size(), 1) << "a unit that never opened is not closed";
    }
}

// CloseSeeID closes the units that are open now, not the ones the current settings name. Reopening
// on the same ports proves both were released.
TEST_F(SeeIDUnitsTest, CloseClosesExactlyWhatWasOpenedWhateverTheSettingsSayNow)
{
    for (const char *kind : {"0", "1", "2"}) {
        SCOPED_TRACE(std::string("kind ") + kind);
        boxes->shown.clear();
        configure(kind, "3", "5");
        devices.OpenSeeID(main);
        ASSERT_TRUE(devices.isUnitOpen(0) && devices.isUnitOpen(1));
        EXPECT_EQ(devices.unitDevice(1), pairB.first());

        // The options dialog stores other ports and another kind.
        configure(kind == std::string("1") ? "0" : "1", "0", "7");
        devices.CloseSeeID(main);
        EXPECT_FALSE(devices.isUnitOpen(0));
        EXPECT_FALSE(devices.isUnitOpen(1));
        EXPECT_FALSE(main.m_bCIDOpened);
        QCoreApplication::sendPostedEvents(&devices, QEvent::MetaCall);
        EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('\n').toStdString();

        // Both ports are free again: the units open on them once more.
        configure(kind, "3", "5");
        devices.OpenSeeID(main);
        EXPECT_TRUE(devices.isUnitOpen(0) && devices.isUnitOpen(1));
        devices.CloseSeeID(main);
    }
}

// Kinds outside 0 to 2 open nothing and show no box; "70000" reads as -1.
TEST_F(SeeIDUnitsTest, KindThreeOrAboveOpensNothing)
{
    for (const char *kind : {"3", "9", "-1", "70000"}) {
        SCOPED_TRACE(std::string("kind ") + kind);
        configure(kind, "3", "5");
        devices.OpenSeeID(main);
        QCoreApplication::sendPostedEvents(&devices, QEvent::MetaCall);
        EXPECT_FALSE(devices.isUnitOpen(0));
        EXPECT_FALSE(devices.isUnitOpen(1));
        EXPECT_FALSE(main.m_bCIDOpened);
        devices.CloseSeeID(main);
        EXPECT_TRUE(boxes->texts().isEmpty());
    }
}

TEST_F(SeeIDUnitsTest, OpenLeavesAUnitThatIsOpenAlone)
{
    configure("0", "3", "0");
    devices.OpenSeeID(main);
    ASSERT_TRUE(devices.isUnitOpen(0));
    // A second OpenSeeID with the unit already open does not reopen it. The single call below
    // shows no second reader is taking the bytes.
    devices.OpenSeeID(main);
    EXPECT_TRUE(devices.isUnitOpen(0));
    EXPECT_TRUE(boxes->texts().isEmpty()) << "no second opening of a busy port";

    UnitEnd basic(pairA.second());
    ASSERT_TRUE(basic.send("2,0101\r\n"));
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(calls.size(), 1);
}

// ConnectResult treats only the exact text "CONNECT" as success. Any other text, including a case
// change, a trailing blank or an empty string, shows the kind-2 failure box naming that unit's
// port: COM3 for unit 0, COM5 for unit 1.
TEST_F(SeeIDUnitsTest, ConnectResultOtherThanConnectExactlyIsAFailure)
{
    configure("2", "3", "5");
    devices.OpenSeeID(main);
    QCoreApplication::sendPostedEvents(&devices, QEvent::MetaCall);
    ASSERT_TRUE(boxes->texts().isEmpty());
    struct Case {
        const char *status;
        int unit;
        const char *box;
    } const cases[] = {
        {"CONNECT", 0, nullptr},
        {"connect", 0, "포트 [COM3] 으로 SEE ID OPEN에 실패했습니다."},
        {"CONNECT ", 1, "포트 [COM5] 으로 SEE ID OPEN에 실패했습니다."},
        {"", 1, "포트 [COM5] 으로 SEE ID OPEN에 실패했습니다."},
        {"Permission denied", 0, "포트 [COM3] 으로 SEE ID OPEN에 실패했습니다."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("status \"") + c.status + "\"");
        boxes->shown.clear();
        devices.ConnectResult(c.unit, q(c.status));
        EXPECT_EQ(boxes->texts(), c.box ? QStringList{q(c.box)} : QStringList{});
    }
    devices.CloseSeeID(main);
}

// When a unit's device goes away, the unit stops on its own while the other keeps working. At
// close only kind 1 reports that it cannot close COM9.
TEST_F(SeeIDUnitsTest, UnitWhoseDeviceWentAwayStopsAndOnlyKind1SaysItCannotClose)
{
    struct Case {
        const char *kind;
        QStringList boxes;
    } const cases[] = {
        {"0", {}},
        {"1", {q("포트 COM9으로 SEE ID CLOSE에 실패했습니다.")}},
        {"2", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("kind ") + c.kind);
        boxes->shown.clear();
        calls.clear();
        // Held by unique_ptr so the pair can be destroyed in the middle of the case.
        auto pairC = std::make_unique<PtyPair>();
        ASSERT_TRUE(pairC->isReady());
        mapPort(9, pairC->first());
        configure(c.kind, "9", "5");
        devices.OpenSeeID(main);
        ASSERT_TRUE(devices.isUnitOpen(0));

        pairC.reset(); // the cable is pulled: every read fails from now on
        ASSERT_TRUE(QTest::qWaitFor([&] { return !devices.isUnitOpen(0); }, kUnitsWaitMs));
        // m_bCIDOpened stays set while either unit is open.
        EXPECT_TRUE(main.m_bCIDOpened) << "the extension unit is still open";
        UnitEnd extension(pairB.second());
        ASSERT_TRUE(extension.send(c.kind == std::string("1") ? kind1Record('1', "0101") : QByteArray("1,0101\r\n")));
        ASSERT_TRUE(waitForCalls(1));

        devices.CloseSeeID(main);
        EXPECT_EQ(boxes->texts(), c.boxes);
        EXPECT_FALSE(main.m_bCIDOpened);
    }
}

// A sink that spins the event loop, as a modal dialog would, must not be entered again. Numbers
// read meanwhile wait and are handed on after the sink returns, in order.
TEST_F(SeeIDUnitsTest, SinkRunningAModalLoopTakesLaterNumbersAfterItInOrder)
{
    configure("0", "3", "0");
    UnitEnd basic(pairA.second());
    ASSERT_TRUE(basic.isOpen());
    int depth = 0;
    int deepest = 0;
    SeeIDDevices modal([&](const QString &telNum, const QString &, bool) {
        deepest = std::max(deepest, ++depth);
        calls.append({telNum, {}, true});
        if (telNum == "A") {
            // The order screen asks something while more calls come in.
            EXPECT_TRUE(basic.send("1,B\r\n1,C\r\n"));
            // Waits until B and C are both queued before letting the loop run.
            EXPECT_TRUE(QTest::qWaitFor([&] { return modal.pendingEvents() >= 2; }, kUnitsWaitMs));
            // Delivers every posted event inside the sink; B and C must still not reach it here,
            // which keeps deepest at 1.
            QCoreApplication::sendPostedEvents(); // the dialog's loop goes on
        }
        --depth;
    });
    modal.OpenSeeID(main);
    ASSERT_TRUE(basic.send("1,A\r\n"));
    ASSERT_TRUE(waitForCalls(3));
    EXPECT_EQ(calls, (QList<HandedOver>{{"A", "", true}, {"B", "", true}, {"C", "", true}}));
    EXPECT_EQ(deepest, 1) << "one number at a time";
    modal.CloseSeeID(main);
}

// Closing from inside the sink stops the units, yet numbers already read are still handed on.
TEST_F(SeeIDUnitsTest, SinkThatClosesTheUnitsStillGetsTheNumbersAlreadyRead)
{
    configure("0", "3", "0");
    UnitEnd basic(pairA.second());
    ASSERT_TRUE(basic.isOpen());
    SeeIDDevices closing([&](const QString &telNum, const QString &, bool) {
        calls.append({telNum, {}, true});
        if (telNum == "A")
            closing.CloseSeeID(main); // the options dialog's OK, say
    });
    closing.OpenSeeID(main);
    ASSERT_TRUE(basic.send("1,A\r\n1,B\r\n"));
    ASSERT_TRUE(waitForCalls(1));
    // Waits until every queued number has been handed on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing.pendingEvents() == 0; }, kUnitsWaitMs));
    EXPECT_FALSE(closing.isUnitOpen(0));
    EXPECT_FALSE(main.m_bCIDOpened);
    // B came in the same write as A; when the port read both at once, B is
    // still handed on after the units closed.
    ASSERT_GE(calls.size(), 1);
    EXPECT_EQ(calls.first().telNum, "A");
    // B arrives only if the port read A and B in one go; either outcome is accepted.
    if (calls.size() > 1) {
        EXPECT_EQ(calls.mid(1), (QList<HandedOver>{{"B", "", true}}));
    }
}
