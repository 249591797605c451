/*
 * Tests the receipt path from database to printer bytes. LoadReceiptContent gathers the store, its
 * branch, the order's lines, the clock and a configured home page into a ReceiptContent, and
 * PrintReceipt formats it and sends it either through a serial port mapped as COM1, whose far pty
 * end a ReceiptPrinterPeer records, or to the device mapped as LPT1 when no port is given. The
 * fixture fills a test database and a payment, and fixes the clock so the date row is predictable.
 * Expected output is rebuilt byte for byte from row, wideRow and restOfTheReceipt, and recorded
 * message boxes show which failures were reported and how.
 */
#include "sales/receipt.h"

#include "common/appstate.h"
#include "common/weblinks.h"
#include "database/modmysqlfunc.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "platform/messagebox.h"
#include "platform/portmap.h"
#include "platform/settingsstore.h"
#include "support/settingsfolder.h"
#include "support/testdb.h"

#include "receipt_peer.h"

#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A store of a branch that reclaims after 30 days, and one open order of a
// non-member with three lines whose times are not in key order.
class ReceiptPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VDZ_REQUIRE_DB(db);
        // A failed connect is reported through a message box, so the assertion appends the last
        // recorded box text to explain the failure.
        ASSERT_TRUE(DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(),
                           QString(), false, TestDatabase::port()))
            << boxes->lastText().toStdString();
        // The first test stores its home page setting under this application name, so the name
        // must be set before that setting is written or read.
        g_sAppTitle = QStringLiteral("FennaroVadidezu");
        // The repoint value 30 comes back as content.repoint and appears in the non-member footer
        // row that starts with "30일".
        exec("INSERT INTO local_office (mcode, mname, repoint, pointunit) VALUES ('000002', '부산지사', 30, 10)");
        g_iLOfficeCode = GetInsertID();
        exec(QStringLiteral("INSERT INTO office (mcode, c_loffice, mname, ceoname, comno, tel, addr1, addr2) VALUES "
                            "('020001', %1, '해운대점', '박대표', '617-00-12345', '051-700-1234', "
                            "'부산 해운대구 우동 1', '1층')")
                 .arg(g_iLOfficeCode));
        // The printing code finds the store through this global; the missing-store test points it
        // at a key with no row.
        g_iOfficeCode = GetInsertID();
        exec("INSERT INTO t_customer (mcode, name) VALUES ('20260305000200010003', '최수아')");
        const int customer = GetInsertID();
        exec("INSERT INTO t_product (mcode, c_office, mname, sprice) VALUES ('000001', 2, '양념치킨', 18000)");
        const int chicken = GetInsertID();
        exec("INSERT INTO t_product (mcode, c_office, mname, sprice) VALUES ('000002', 2, '사이다', 2000)");
        const int cider = GetInsertID();
        exec(QStringLiteral("INSERT INTO t_sale (mdate, mtime, c_office, c_customer) VALUES "
                            "('2026-03-05', '18:00:00', %1, %2)")
                 .arg(g_iOfficeCode)
                 .arg(customer));
        // The sale's key becomes the payment's sale code, which decides whose lines are loaded.
        payment.saleCode = GetInsertID();
        const QString line = QStringLiteral("INSERT INTO t_saledetail (mtime, c_sale, c_product, sprice, qnt, mamount) "
                                            "VALUES ('%1', %2, %3, %4, %5, %6)");
        // The cider line is inserted first but timed later than the chicken line, so key order and
        // time order disagree; the tests expect the chicken line first, which only ordering by
        // time gives.
        exec(line.arg("18:02:00").arg(payment.saleCode).arg(cider).arg(2000).arg(2).arg(4000));
        exec(line.arg("18:01:00").arg(payment.saleCode).arg(chicken).arg(18000).arg(1).arg(18000));
        // Another order's line must not show.
        exec(line.arg("18:00:30").arg(1).arg(chicken).arg(18000).arg(1).arg(18000));

        // 22000 is one chicken at 18000 plus two ciders at 4000; with no points used, cash covers
        // it all.
        payment.total = 22000;
        payment.usedPoints = 0;
        payment.cash = 22000;
        // The 440 shows up in the accumulated points row of the receipt.
        payment.balanceAfter = 440;
        // A non-member gets the eight-row footer about points lapsing after the branch's 30 days.
        payment.member = false;
        payment.customerCode = QStringLiteral("0926-0001-0302-0003");
        // Boxes raised while connecting or inserting are dropped, so each test counts only its
        // own.
        boxes->shown.clear();
    }
    void TearDown() override { DBClose(); }

    // Every insert must change at least one row. The ASSERT only returns from this helper, so
    // SetUp goes on after a failed insert, and the test fails later on its own checks.
    void exec(const QString &sql) { ASSERT_GT(ExecSQL(sql), 0) << sql.toStdString(); }
    // The printing code resolves a port key such as COM1 or LPT1 to a device path through this map
    // setting.
    static void mapPort(const QString &key, const QString &device)
    {
        platform::settings::set(platform::ports::kSettingsApp, platform::ports::kSettingsSection, key, device);
    }
    TestDatabase db;
    ScopedSettingsFolder settingsFolder;
    platform::ScopedMessageRecorder boxes;
    // With a fixed clock, the date row always reads 18:05:09 and content.printedAt equals that
    // moment.
    platform::clock::ScopedFixedClock clock{QDateTime(QDate(2026, 3, 5), QTime(18, 5, 9))};
    ReceiptPayment payment;
};

// The fixture's receipt as a type 3 printer receives it, written out: each
// row between two "normal print" commands, the totals in double width.
const QByteArray kNormal("\x1b!\x01", 3);
// Double width, sent only in wideRow, between the opening normal command and the text.
const QByteArray kWide("\x1b!!", 3);
// The type 3 cut, which ends with its own CR LF.
const QByteArray kCut("\x1bi\r\n", 4);

// Each row is framed by the normal command on both sides and ends in CR LF, so row("A") is 3 + 1 +
// 3 + 2 = 9 bytes.
QByteArray row(const QString &text)
{
    return kNormal + platform::cp949::encode(text) + kNormal + "\r\n";
}
// The closing normal command also ends double width, so the next row needs no reset of its own.
QByteArray wideRow(const QString &text)
{
    return kNormal + kWide + platform::cp949::encode(text) + kNormal + "\r\n";
}

// In CP949 the label "*주    소: " takes 1 + 2 + 4 + 2 + 1 + 1 = 11 bytes, so eleven spaces put
// addr2 under the start of the address.
const QByteArray kStoreRows = row(QStringLiteral("*상    호: 해운대점")) + row(QStringLiteral("*대 표 명: 박대표(617-00-12345)"))
                              + row(QStringLiteral("*전화번호: 051-700-1234"))
                              + row(QStringLiteral("*주    소: 부산 해운대구 우동 1")) + row(QString(11, ' ') + "1층");

// From the date row to the seven blank rows at the foot.
QByteArray restOfTheReceipt()
{
    // The rule is 43 dashes, while the item and total rows come to 42 bytes.
    const QString rule(43, '-');
    // Each item name is padded to 22 bytes: 8 bytes of chicken plus 14 spaces, or 6 bytes of cider
    // plus 16 spaces. The quantity takes 5 more bytes, and the amount ends at byte 42, for example
    // 27 + 9 spaces + 6 for "18,000". The wide rows hold 7 + 8 + 6 = 21 bytes, which fill the same
    // 42 columns at double width.
    QByteArray bytes = row(QStringLiteral("*일    자: 2026년 03월 05일 18:05:09")) + row(rule)
                       + row(QStringLiteral("메뉴                   수량         합계")) + row(rule)
                       + row(QStringLiteral("양념치킨") + QString(14, ' ') + "    1" + QString(9, ' ') + "18,000")
                       + row(QStringLiteral("사이다") + QString(16, ' ') + "    2" + QString(10, ' ') + "4,000") + row(rule)
                       + wideRow(QStringLiteral("합  계:") + QString(8, ' ') + "22,000")
                       + wideRow(QStringLiteral("포인트:") + QString(13, ' ') + "0") + row(rule)
                       + wideRow(QStringLiteral("현  금:") + QString(8, ' ') + "22,000") + row(" ")
                       + row(QStringLiteral("누적포인트:") + QString(27, ' ') + "440") + row(" ")
                       + row(QStringLiteral("고객 코드:0926-0001-0302-0003")) + row(" ")
                       + row(QStringLiteral("현재 고객님께서는 비회원 이며, 포인트가"))
                       + row(QStringLiteral("30일 이후 없어집니다. 회원가입을 하시면"))
                       + row(QStringLiteral("누적 포인트 혜택을 받으실 수 있습니다."))
                       + row(QStringLiteral("음식점 별로 쿠폰을 모을 필요가 없습니다."))
                       + row(QStringLiteral("통합포인트로 홈페이지에서 현금으로 교환이"))
                       + row(QStringLiteral("가능하며, 가맹점에서 현금처럼 사용이 가능"))
                       + row(QStringLiteral("합니다. 영수증에서 현재누적포인트를 확인"))
                       + row(QStringLiteral("하실 수 있습니다.")) + row(QStringLiteral("홈페이지:www.keltrov.example"))
                       + row(QStringLiteral("-이용해 주셔서 감사합니다.-"));
    // The blank rows at the foot each carry one space, not an empty string, so every one is framed
    // like any other row.
    for (int i = 0; i < 7; ++i)
        bytes += row(" ");
    return bytes;
}

} // namespace

// The home page comes from the Config section under the application title; the printing tests set
// no such key and expect a different address in their home page row.
TEST_F(ReceiptPrintTest, ReadsStoreBranchAndTheOrdersLinesByTime)
{
    platform::settings::set(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("ReceiptHomePageURL"),
                            QStringLiteral("www.chain.example"));
    const ReceiptContent content = LoadReceiptContent(payment);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    ASSERT_TRUE(content.store.has_value());
    EXPECT_EQ(content.store->mname, QStringLiteral("해운대점"));
    EXPECT_EQ(content.store->addr2, QStringLiteral("1층"));
    EXPECT_EQ(content.repoint, 30);
    // Only two lines belong to this sale; the line stored under sale 1 must be left out.
    ASSERT_EQ(content.items.size(), 2);
    // The chicken line comes first although it was inserted after the cider line, because lines
    // are ordered by time.
    EXPECT_EQ(content.items[0].name, QStringLiteral("양념치킨"));
    EXPECT_EQ(content.items[1].name, QStringLiteral("사이다"));
    EXPECT_EQ(content.items[1].qnt, 2);
    EXPECT_EQ(content.items[1].amount, 4000);
    EXPECT_EQ(content.printedAt, QDateTime(QDate(2026, 3, 5), QTime(18, 5, 9)));
    EXPECT_EQ(content.webAddress, QStringLiteral("www.chain.example"));
    // The content keeps the whole payment, so printing needs nothing else from the caller.
    EXPECT_EQ(content.payment.saleCode, payment.saleCode);
}

TEST_F(ReceiptPrintTest, WholeReceiptGoesToThePrinterInCp949)
{
    PtyPair pair;
    ASSERT_TRUE(pair.isReady()) << pair.error().toStdString();
    // PrintReceipt opens COM1 through the map, which here leads to the pty end whose twin the peer
    // reads.
    mapPort(QStringLiteral("COM1"), pair.first());
    ReceiptPrinterPeer peer(pair);
    ASSERT_TRUE(peer.isReady());
    QSerialPort port;

    EXPECT_TRUE(PrintReceipt(&port, payment));
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    // The port must be closed again once the receipt is out.
    EXPECT_FALSE(port.isOpen());

    // Cut, and the close puts the printer back to normal print.
    const QByteArray expected = kStoreRows + restOfTheReceipt() + kCut + kNormal;
    // The peer waits up to 20 seconds for the full length, so a short stream fails the comparison
    // instead of hanging.
    const QByteArray got = peer.waitFor(expected.size());
    EXPECT_EQ(got, expected);
    // A few rows as the printer sees them, byte for byte.
    const QByteArray esc("\x1b!\x01", 3);
    // These spot checks name the row that went wrong when the whole-stream comparison above fails.
    for (const QString &row : {QStringLiteral("*상    호: 해운대점"),
                               QStringLiteral("*일    자: 2026년 03월 05일 18:05:09"),
                               QStringLiteral("양념치킨") + QString(14, ' ') + "    1" + QString(9, ' ') + "18,000",
                               QStringLiteral("고객 코드:0926-0001-0302-0003"),
                               QStringLiteral("30일 이후 없어집니다. 회원가입을 하시면")}) {
        SCOPED_TRACE(row.toStdString());
        EXPECT_TRUE(got.contains(esc + platform::cp949::encode(row) + esc + "\r\n"));
    }
    EXPECT_TRUE(got.contains(esc + QByteArray("\x1b!!", 3) + platform::cp949::encode(QStringLiteral("합  계:")) +
                             QByteArray(8, ' ') + "22,000" + esc + "\r\n"))
        << "the total in double width";
    // Equal first and last positions mean the chicken name occurs just once in the whole output.
    EXPECT_EQ(got.indexOf(platform::cp949::encode(QStringLiteral("양념치킨"))),
              got.lastIndexOf(platform::cp949::encode(QStringLiteral("양념치킨"))))
        << "another order's line does not show";
}

// The payment is saved before the receipt: a printer that cannot be opened
// gives one box that says so, and nothing else is tried.
TEST_F(ReceiptPrintTest, UnopenedPrinterGivesOneBoxAndSkipsTheRest)
{
    mapPort(QStringLiteral("COM1"), QStringLiteral("/nonexistent/ttyVDZ"));
    QSerialPort port;
    // A port that cannot be opened makes the print fail and gives one box: the init failure, a
    // blank line and kReceiptNotPrintedNote.
    EXPECT_FALSE(PrintReceipt(&port, payment));
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->lastText(),
              QStringLiteral("프린트를 초기화하는데 실패하였습니다.") + "\r\n\r\n" + kReceiptNotPrintedNote);

    boxes->shown.clear();
    // With the third argument false, the box holds the init failure alone, without the note.
    EXPECT_FALSE(PrintReceipt(&port, payment, false));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("프린트를 초기화하는데 실패하였습니다.")})
        << "a reprint saved nothing and says nothing about it";
}

TEST_F(ReceiptPrintTest, FailedOutputStopsWithOneBox)
{
    QTemporaryDir dir;
    // No file is created at this path, so the first write to LPT1 fails.
    mapPort(QStringLiteral("LPT1"), dir.filePath(QStringLiteral("nolp"))); // no such device
    // A null port sends everything to the LPT1 device. The failed write is reported once as error
    // 75 with the procedure name, then the note, and printing stops.
    EXPECT_FALSE(PrintReceipt(nullptr, payment));
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("Error 75 (Path/File access error) in procedure PrnRcpt of Form PrnRcpt")
                                     + "\r\n\r\n" + kReceiptNotPrintedNote);
}

TEST_F(ReceiptPrintTest, WithoutAPortTheReceiptGoesToTheParallelPort)
{
    QTemporaryDir dir;
    const QString lpt = dir.filePath(QStringLiteral("lp0"));
    {
        // The device must exist beforehand; the file is opened and closed empty so that only the
        // receipt ends up in it.
        QFile f(lpt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    mapPort(QStringLiteral("LPT1"), lpt);
    EXPECT_TRUE(PrintReceipt(nullptr, payment));
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    QFile f(lpt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The close has no port to reset.
    EXPECT_EQ(f.readAll(), kStoreRows + restOfTheReceipt() + kCut + "\r\n");
}

TEST_F(ReceiptPrintTest, MissingStoreRowPrintsTheRestAfterFiveBoxes)
{
    // No store has key 999, so the five store rows cannot be filled.
    g_iOfficeCode = 999;
    PtyPair pair;
    ASSERT_TRUE(pair.isReady()) << pair.error().toStdString();
    mapPort(QStringLiteral("COM1"), pair.first());
    ReceiptPrinterPeer peer(pair);
    ASSERT_TRUE(peer.isReady());
    QSerialPort port;
    EXPECT_TRUE(PrintReceipt(&port, payment));
    // Five error 3021 boxes, as many as the store rows left out, and printing still succeeds.
    EXPECT_EQ(boxes->shown.size(), 5);
    for (const QString &text : boxes->texts())
        EXPECT_TRUE(text.startsWith(QStringLiteral("Error 3021 (")) && text.endsWith(" in procedure PrnRcpt of Form PrnRcpt"))
            << text.toStdString();
    // The store's five rows are left out.
    const QByteArray expected = restOfTheReceipt() + kCut + kNormal;
    const QByteArray got = peer.waitFor(expected.size());
    EXPECT_EQ(got, expected);
    // With the store rows gone, the stream opens directly with the date row.
    EXPECT_TRUE(got.startsWith(QByteArray("\x1b!\x01", 3) + platform::cp949::encode(QStringLiteral("*일    자:"))));
}
