// A payment whose commit loses its answer, on the real order screen with
// the real payment window and a printer on a pty: the till tells what the
// server kept, the receipt prints only for a payment kept, and one box
// says when it was not. Also the order's delete.
#include "order_fixture.h"
#include "receipt_peer.h"

#include "common/bytetext.h"
#include "common/msgbox.h"
#include "controls/spread/spreadgrid.h"
#include "controls/spread/spreadmodel.h"
#include "database/lockretry.h"
#include "platform/clock.h"
#include "sales/payment.h"
#include "sales/receipt.h"
#include "sales/ui/fssale.h"
#include "support/commitcut.h"
#include "support/connecteddb.h"
#include "support/silentpath.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <optional>

namespace {

class PaymentLostCommit : public OrderPaidOnAPrinter {
protected:
    void SetUp() override
    {
        OrderPaidOnAPrinter::SetUp();
        if (HasFatalFailure())
            return;
        printer.emplace(m_pty);
        ASSERT_TRUE(printer->isReady());
        DBClose();
        ASSERT_TRUE(connectTestDatabase(db, *boxes, relay.port(), QStringLiteral("::ffff:127.0.0.1")));
    }

    // The customer found on the screen, one 후라이드 (18,000) ordered: the open sale.
    int order(fSSale &w, const char *customer)
    {
        w.htField(0)->setText(q(customer));
        QTest::keyClick(w.htField(0), Qt::Key_Return);
        QTest::mouseClick(w.btnProd(0), Qt::LeftButton);
        return w.openSale();
    }
    // The list's row of the sale; 0 when it is not listed.
    static int listRow(fSSale &w, int sale)
    {
        for (int r = 1; r <= w.spList()->sheet()->maxRows(); ++r)
            if (w.GetSelCode(r) == sale)
                return r;
        return 0;
    }
    // 박지훈 pays an order in cash, the connection untouched: his receipt,
    // once it has arrived, comes after everything printed before.
    QByteArray payGuestAndReadReceipts(fSSale &w)
    {
        const int sale = order(w, "박지훈");
        EXPECT_GT(sale, 1);
        QTest::mouseClick(w.btnReceipt(0), Qt::LeftButton);
        const QByteArray guest = row(QStringLiteral("고객 코드:0912-0002-0301-0004"));
        QByteArray got;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (got = printer->received()).contains(guest); }, 20000));
        return got;
    }
    QList<QByteArray> paid(int sale)
    {
        return db.rows("SELECT mcash, upoint, spoint, vpoint FROM t_sale WHERE code = " + n(sale)).value(0);
    }

    // Kim's order gone with what its payment wrote, his points as they
    // were: the next case orders anew.
    void forgetOrder(int sale)
    {
        for (const QByteArray &sql : {"DELETE FROM t_saledetail WHERE c_sale = " + n(sale),
                                      "DELETE FROM t_sale WHERE code = " + n(sale),
                                      "DELETE FROM t_pointlog WHERE c_sale = " + n(sale),
                                      "UPDATE t_customer SET actualpoint = 1500 WHERE code = " + n(kMember)})
            EXPECT_TRUE(db.exec(sql)) << sql.constData();
    }

    // The order screen with Kim's order of one 후라이드 open, the boxes so far forgotten.
    int openKimsOrder(fSSale &w)
    {
        w.show();
        const int sale = order(w, "김민준");
        boxes->shown.clear();
        return sale;
    }

    // Kim's receipt of a cash payment of 18,000: his balance 1,500 + 900.
    const QByteArray kimsReceipt = row(QStringLiteral("누적포인트:") + LPad("2,400", 30, " "));

    CommitCutRelay relay{TestDatabase::port()};
    std::optional<ReceiptPrinterPeer> printer;
};

} // namespace

// The server committed the payment; its answer was lost on the way back.
// The till says what the server kept: paid, the receipt printed once, the
// list showing it paid, a new order, no box.
TEST_F(PaymentLostCommit, APaymentTheServerKeptIsDoneAsAnyOther)
{
    fSSale w;
    const int sale = openKimsOrder(w);
    ASSERT_GT(sale, 1);

    relay.cutAtNextCommit(CommitCutRelay::Forwarded, "UPDATE t_sale SET c_customer");
    QTest::mouseClick(w.btnReceipt(0), Qt::LeftButton);
    EXPECT_EQ(relay.cuts(), 1);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_TRUE(notices().contains(q("자료가 저장되었습니다."))) << notices().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(paid(sale), (QList<QByteArray>{"18000", "0", "900", "360"}));
    EXPECT_DOUBLE_EQ(num("SELECT actualpoint FROM t_customer WHERE code = " + n(kMember)), 2400);
    EXPECT_EQ(w.openSale(), 0) << "a new order follows";
    const int r = listRow(w, sale);
    ASSERT_GT(r, 0);
    EXPECT_EQ(w.spList()->sheet()->displayText(7, r), "18,000") << "the list shows it paid";

    const QByteArray got = payGuestAndReadReceipts(w);
    EXPECT_EQ(got.count(kimsReceipt), 1);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

// The commit never reached the server: nothing paid, one box that says so
// in Korean, no receipt; confirming again pays it.
TEST_F(PaymentLostCommit, APaymentTheServerDidNotKeepSaysSoOnceAndPaysAgain)
{
    fSSale w;
    const int sale = openKimsOrder(w);
    ASSERT_GT(sale, 1);

    relay.cutAtNextCommit(CommitCutRelay::Dropped, "UPDATE t_sale SET c_customer");
    QTest::mouseClick(w.btnReceipt(0), Qt::LeftButton);
    EXPECT_EQ(relay.cuts(), 1);
    EXPECT_EQ(boxes->texts(), QStringList{LostConnectionNotSavedText()});
    EXPECT_FALSE(notices().contains(q("자료가 저장되었습니다.")));
    EXPECT_EQ(paid(sale), (QList<QByteArray>{"0", "0", "0", "0"}));
    EXPECT_DOUBLE_EQ(num("SELECT actualpoint FROM t_customer WHERE code = " + n(kMember)), 1500);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_pointlog WHERE c_sale = " + n(sale)), "0");

    boxes->shown.clear();
    QByteArray got = payGuestAndReadReceipts(w);
    EXPECT_EQ(got.count(kimsReceipt), 0) << "no receipt for what was not kept";

    // Confirmed again, at once.
    const int r = listRow(w, sale);
    ASSERT_GT(r, 0);
    w.spList()->setActiveCell(1, r);
    QTest::mouseClick(w.btnReceipt(0), Qt::LeftButton);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(paid(sale), (QList<QByteArray>{"18000", "0", "900", "360"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return (got = printer->received()).contains(kimsReceipt); }, 20000));
    EXPECT_EQ(got.count(kimsReceipt), 1);
}

// An order's delete whose commit lost its answer: gone from the list when
// the server deleted it, kept with one box when it did not.
TEST_F(PaymentLostCommit, AnOrdersDeleteIsToldAsTheServerKeptIt)
{
    const struct {
        const char *name;
        CommitCutRelay::Commit how;
        bool deleted;
    } cases[] = {
        {"the server deleted it", CommitCutRelay::Forwarded, true},
        {"the commit never reached the server", CommitCutRelay::Dropped, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fSSale w;
        const int sale = openKimsOrder(w);
        ASSERT_GT(sale, 1);
        const int rows = w.spList()->sheet()->maxRows();
        w.spList()->setActiveCell(1, listRow(w, sale));
        relay.cutAtNextCommit(c.how, "DELETE FROM t_sale");
        boxes->answerNext(vbYes);
        QTest::keyClick(w.spList(), Qt::Key_F4);
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_sale WHERE code = " + n(sale)), c.deleted ? "0" : "1");
        EXPECT_EQ(listRow(w, sale) != 0, !c.deleted);
        EXPECT_EQ(w.spList()->sheet()->maxRows(), c.deleted ? rows - 1 : rows);
        const QStringList after = boxes->texts().mid(1); // the question first
        EXPECT_EQ(after, c.deleted ? QStringList() : QStringList{LostConnectionNotSavedText()});
    }
}

// The connection breaks on a statement of the payment before its COMMIT:
// nothing can be kept. One box says so in Korean, the library's text
// stays out of it, no second box follows, no receipt prints, and the
// order stays on the screen unpaid.
TEST_F(PaymentLostCommit, APaymentLostBeforeItsCommitSaysOnceThatNothingWasKept)
{
    const char *const statements[] = {"UPDATE t_sale SET c_customer", "UPDATE t_customer SET actualpoint"};
    for (const char *statement : statements) {
        SCOPED_TRACE(statement);
        fSSale w;
        const int sale = openKimsOrder(w);
        ASSERT_GT(sale, 1);
        const int cutsBefore = relay.cuts();
        relay.cutAtNextStatement(statement);
        QTest::mouseClick(w.btnReceipt(0), Qt::LeftButton);
        EXPECT_EQ(relay.cuts(), cutsBefore + 1);
        EXPECT_EQ(boxes->texts(), QStringList{LostConnectionNotSavedText()});
        EXPECT_FALSE(notices().contains(q("자료가 저장되었습니다.")));
        EXPECT_EQ(paid(sale), (QList<QByteArray>{"0", "0", "0", "0"}));
        EXPECT_DOUBLE_EQ(num("SELECT actualpoint FROM t_customer WHERE code = " + n(kMember)), 1500);
        const int r = listRow(w, sale);
        ASSERT_GT(r, 0);
        EXPECT_EQ(w.spList()->sheet()->displayText(7, r), "0") << "the list shows it unpaid";
    }
    boxes->shown.clear();
    fSSale w;
    w.show();
    const QByteArray got = payGuestAndReadReceipts(w);
    EXPECT_EQ(got.count(kimsReceipt), 0) << "no receipt for what was not kept";
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

// The server kept the payment and answered; then the network went down for
// good. The receipt needs the store and the lines, which can no longer be
// read: one box says the payment is stored and how to print its receipt
// later, with no English and no second box; the list keeps the order,
// shown paid.
TEST_F(PaymentLostCommit, APaymentKeptBeforeTheNetworkWentDownIsShownPaidWithOneBox)
{
    fSSale w;
    const int sale = openKimsOrder(w);
    ASSERT_GT(sale, 1);
    const int rows = w.spList()->sheet()->maxRows();

    relay.cutAtNextCommit(CommitCutRelay::Answered, "UPDATE t_sale SET c_customer");
    relay.refuseConnections(true);
    QTest::mouseClick(w.btnReceipt(0), Qt::LeftButton);
    EXPECT_EQ(relay.cuts(), 1);
    EXPECT_GE(relay.refused(), 1) << "the program tried to connect again";
    EXPECT_EQ(boxes->texts(), QStringList{ReceiptNotPrintedLostText()});
    EXPECT_EQ(paid(sale), (QList<QByteArray>{"18000", "0", "900", "360"}));
    EXPECT_EQ(w.spList()->sheet()->maxRows(), rows) << "the list is not emptied";
    const int r = listRow(w, sale);
    ASSERT_GT(r, 0);
    EXPECT_EQ(w.spList()->sheet()->displayText(7, r), "18,000") << "the list shows it paid";

    // Back on the network a minute later: confirming the paid order again
    // prints its receipt, once.
    relay.refuseConnections(false);
    platform::clock::setFixed(QDateTime(QDate(2009, 3, 12), QTime(14, 6, 9)));
    boxes->shown.clear();
    w.spList()->setActiveCell(1, r);
    QTest::mouseClick(w.btnReceipt(0), Qt::LeftButton);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(paid(sale), (QList<QByteArray>{"18000", "0", "900", "360"}));
    QByteArray got;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (got = printer->received()).contains(kimsReceipt); }, 20000));
    EXPECT_EQ(got.count(kimsReceipt), 1);
}

// The delivery address's copy, the first step of 포인트사용, loses its
// connection before its COMMIT, and the network stays down: one box says
// nothing was kept; no payment window, no required-field box, no connect
// box in English.
TEST_F(PaymentLostCommit, ADeliveryAddressCopyLostBeforeItsCommitEndsTheConfirmationWithOneBox)
{
    fSSale w;
    const int sale = openKimsOrder(w);
    ASSERT_GT(sale, 1);
    relay.cutAtNextStatement("UPDATE t_sale SET zipcode");
    relay.refuseConnections(true);
    QTest::mouseClick(w.btnReceipt(1), Qt::LeftButton);
    EXPECT_EQ(relay.cuts(), 1);
    EXPECT_EQ(boxes->texts(), QStringList{LostConnectionNotSavedText()});
    EXPECT_EQ(paid(sale), (QList<QByteArray>{"0", "0", "0", "0"}));
    EXPECT_EQ(db.value("SELECT CONCAT(zipcode, addr1, addr2) FROM t_sale WHERE code = " + n(sale)), "");
    EXPECT_EQ(w.openSale(), sale) << "the order stays on the screen";
}

// A line's change is sent alone; the connection loses its answer. The grid
// shows what the server stored, without a box: the new quantity when the
// change got there, the old one when it did not; a line taken off is gone
// when the server deleted it.
TEST_F(PaymentLostCommit, ALineChangeWhoseAnswerIsLostShowsWhatIsStored)
{
    const struct {
        const char *name;
        const char *statement;
        CommitCutRelay::Commit how;
        bool takeOff; // a double click on the line, else the product's button once more
        QByteArray stored; // the line's quantity, "" when it is gone
    } cases[] = {
        {"one more, the server stored it", "UPDATE t_saledetail", CommitCutRelay::Forwarded, false, "2"},
        {"one more, never got there", "UPDATE t_saledetail", CommitCutRelay::Dropped, false, "1"},
        {"the last one off, the server deleted it", "DELETE FROM t_saledetail", CommitCutRelay::Forwarded, true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fSSale w;
        const int sale = openKimsOrder(w);
        ASSERT_GT(sale, 1);
        spread::SpreadGrid *lines = w.spListD();
        ASSERT_EQ(lines->sheet()->maxRows(), 1);
        ASSERT_EQ(db.value("SELECT qnt FROM t_saledetail WHERE c_sale = " + n(sale)), "1") << "a new order";
        relay.cutAtNextStatement(c.statement, c.how);
        const int cutsBefore = relay.cuts();
        if (c.takeOff)
            QTest::mouseDClick(lines->viewport(), Qt::LeftButton, {}, lines->visualRect(lines->sheet()->index(0, 0)).center());
        else
            QTest::mouseClick(w.btnProd(0), Qt::LeftButton);
        EXPECT_EQ(relay.cuts(), cutsBefore + 1);
        EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
        EXPECT_EQ(db.value("SELECT qnt FROM t_saledetail WHERE c_sale = " + n(sale)), c.stored);
        if (c.stored.isEmpty()) {
            EXPECT_EQ(lines->sheet()->maxRows(), 0);
        } else {
            ASSERT_EQ(lines->sheet()->maxRows(), 1);
            EXPECT_EQ(lines->sheet()->displayText(2, 1), QString::fromLatin1(c.stored));
        }
        w.close();
        // The next case orders anew.
        ASSERT_TRUE(db.exec("DELETE FROM t_saledetail WHERE c_sale = " + n(sale)));
        ASSERT_TRUE(db.exec("DELETE FROM t_sale WHERE code = " + n(sale)));
    }
}

namespace {

// What the order screen shows of its open sale: the total panel, and the
// total its row in the list shows (what the payment is handed).
struct OrderShown {
    QString total;
    QString listTotal;
    bool operator==(const OrderShown &) const = default;
};
void PrintTo(const OrderShown &o, std::ostream *os)
{
    *os << '{' << o.total.toStdString() << ", " << o.listTotal.toStdString() << '}';
}

// Reads and writes on one connection through the relay, as a till whose
// one network path breaks: the read after a lost change meets it too.
::testing::AssertionResult oneConnection(const TestDatabase &db, platform::RecordingMessageBoxService &boxes,
                                         int port)
{
    DBClose();
    return connectTestDatabase(db, boxes, port);
}

OrderShown shown(fSSale &w, int listRow)
{
    return {w.pnlInfo(10)->text(), w.spList()->sheet()->displayText(6, listRow)};
}

// A double click on a line of the order, as the cashier takes one unit off.
void takeOneOff(fSSale &w, int line)
{
    spread::SpreadGrid *lines = w.spListD();
    QTest::mouseDClick(lines->viewport(), Qt::LeftButton, {},
                       lines->visualRect(lines->sheet()->index(line - 1, 0)).center());
}

} // namespace

// A change of a line sent alone loses its answer, and the path stays
// broken, so the lines cannot be read again either: one box says nothing
// was read, and the order's total says it is not what was read. The next
// confirmation, the path back, reads the order before it charges: stored
// otherwise, it charges nothing, says so in one box and shows the order as
// stored; confirming again charges that, and the receipt prints it.
TEST_F(PaymentLostCommit, ALineChangeLostWithItsReReadChargesNothingUnseen)
{
    const struct {
        const char *name;
        const char *statement;
        CommitCutRelay::Commit how;
        bool takeOff;   // the second line taken off, else one more 후라이드
        int button;     // the confirmation: 0 cash, 1 points first
        QString before; // the total shown, not read
        double stored;  // the order's amount the server keeps
    } cases[] = {
        {"one more, stored", "UPDATE t_saledetail", CommitCutRelay::Forwarded, false, 0,
         q("조회 실패  18,000"), 36000},
        {"one more, never got there", "UPDATE t_saledetail", CommitCutRelay::Dropped, false, 1,
         q("조회 실패  18,000"), 18000},
        {"the second line off, deleted", "DELETE FROM t_saledetail", CommitCutRelay::Forwarded, true, 0,
         q("조회 실패  37,000"), 18000},
    };
    ASSERT_TRUE(oneConnection(db, *boxes, relay.port()));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fSSale w;
        const int sale = openKimsOrder(w);
        ASSERT_GT(sale, 1);
        const auto forget = qScopeGuard([&] { forgetOrder(sale); });
        if (c.takeOff) {
            QTest::mouseClick(w.btnProd(1), Qt::LeftButton); // 양념, 19,000
            ASSERT_EQ(w.spListD()->sheet()->maxRows(), 2);
        }
        const int r = listRow(w, sale);
        ASSERT_GT(r, 0);
        boxes->shown.clear();
        relay.cutAtNextStatement(c.statement, c.how);
        relay.refuseConnections(true);
        if (c.takeOff)
            takeOneOff(w, 2);
        else
            QTest::mouseClick(w.btnProd(0), Qt::LeftButton);
        EXPECT_EQ(boxes->texts(), QStringList{LostConnectionNotReadText()});
        EXPECT_DOUBLE_EQ(num("SELECT SUM(mamount) FROM t_saledetail WHERE c_sale = " + n(sale)), c.stored);
        EXPECT_TRUE(w.linesNotRead());
        const QString listed = c.takeOff ? q("37,000") : q("18,000");
        EXPECT_EQ(shown(w, r), (OrderShown{c.before, listed}));

        relay.refuseConnections(false);
        boxes->shown.clear();
        QTest::mouseClick(w.btnReceipt(c.button), Qt::LeftButton);
        const double shownTotal = c.takeOff ? 37000 : 18000;
        if (c.stored == shownTotal) {
            // Stored as shown: paid, as any order.
            EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
            EXPECT_DOUBLE_EQ(num("SELECT mcash + upoint FROM t_sale WHERE code = " + n(sale)), c.stored);
            continue;
        }
        EXPECT_EQ(boxes->texts(), QStringList{payment::OrderChangedText(c.stored, shownTotal)});
        EXPECT_EQ(paid(sale), (QList<QByteArray>{"0", "0", "0", "0"})) << "nothing charged";
        EXPECT_FALSE(w.linesNotRead());
        EXPECT_EQ(w.openSale(), sale) << "the order stays on the screen";
        const QString now = payment::FieldText(c.stored);
        EXPECT_EQ(shown(w, listRow(w, sale)), (OrderShown{now, now})) << "shown as stored";

        boxes->shown.clear();
        QTest::mouseClick(w.btnReceipt(c.button), Qt::LeftButton);
        EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
        EXPECT_DOUBLE_EQ(num("SELECT mcash + upoint FROM t_sale WHERE code = " + n(sale)), c.stored);
        if (c.stored == 36000) {
            const QByteArray line = row(QStringLiteral("후라이드") + QString(14, ' ') + "    2" + QString(9, ' ') + "36,000");
            EXPECT_TRUE(QTest::qWaitFor([&] { return printer->received().contains(line); }, 20000));
        }
    }
}

// The same over a path that goes silent at the change and stays silent
// when the lines are read again (a cable pulled): the change never reached the server, the
// order's total says it was not read, and the next confirmation charges
// the order as stored and shown.
TEST_F(PaymentLostCommit, ALineChangeOverAPathGoneSilentIsMarkedAndPaidAsStored)
{
    SilentPathRelay silent(TestDatabase::port());
    ASSERT_TRUE(oneConnection(db, *boxes, silent.port()));
    fSSale w;
    const int sale = openKimsOrder(w);
    ASSERT_GT(sale, 1);
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 2"));
    silent.pullCableAt("UPDATE t_saledetail");
    QTest::mouseClick(w.btnProd(0), Qt::LeftButton);
    silent.plugCable();
    EXPECT_EQ(silent.gaveUp(), 0) << "the program gave up on the silent path itself";
    EXPECT_EQ(boxes->texts(), QStringList{LostConnectionNotReadText()});
    EXPECT_EQ(db.value("SELECT qnt FROM t_saledetail WHERE c_sale = " + n(sale)), "1");
    EXPECT_TRUE(w.linesNotRead());
    EXPECT_EQ(shown(w, listRow(w, sale)), (OrderShown{q("조회 실패  18,000"), q("18,000")}));

    boxes->shown.clear();
    QTest::mouseClick(w.btnReceipt(0), Qt::LeftButton);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(paid(sale), (QList<QByteArray>{"18000", "0", "900", "360"}));
}

// No connection lost: another till changes the order, or pays it, after
// the screen showed it. The confirmation charges nothing it has not shown:
// one box, the order shown again as stored, and confirming again goes on
// from there.
TEST_F(PaymentLostCommit, AnOrderChangedElsewhereIsNotChargedUnseen)
{
    const struct {
        const char *name;
        const char *elsewhere; // %1 the sale
        double stored;
        QString paidAfter; // the list's paid column once shown again
    } cases[] = {
        {"two more 후라이드", "UPDATE t_saledetail SET qnt = 3, mamount = 54000 WHERE c_sale = %1", 54000, q("0")},
        {"paid at another till", "UPDATE t_sale SET mcash = 18000, spoint = 900, vpoint = 360 WHERE code = %1", 18000,
         q("18,000")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fSSale w;
        const int sale = openKimsOrder(w);
        ASSERT_GT(sale, 1);
        const auto forget = qScopeGuard([&] { forgetOrder(sale); });
        ASSERT_TRUE(db.exec(QString::fromUtf8(c.elsewhere).arg(sale).toUtf8()));
        const QList<QByteArray> before = paid(sale);
        QTest::mouseClick(w.btnReceipt(0), Qt::LeftButton);
        EXPECT_EQ(boxes->texts(), QStringList{payment::OrderChangedText(c.stored, 18000)});
        EXPECT_EQ(paid(sale), before) << "nothing charged";
        const int r = listRow(w, sale);
        ASSERT_GT(r, 0);
        EXPECT_EQ(w.spList()->sheet()->displayText(6, r), payment::FieldText(c.stored));
        EXPECT_EQ(w.spList()->sheet()->displayText(7, r), c.paidAfter);
        EXPECT_EQ(w.pnlInfo(10)->text(), payment::FieldText(c.stored));
        boxes->shown.clear();
    }
}

// The day's list, the card and the lines are what the payment starts from.
// A read of them that fails leaves nothing empty as if it were so: the
// list keeps its rows marked as not read, the card says its balance was
// not read, another sale's lines go and the total says so; a product
// click reads the lines before it adds to them, and a confirmation reads
// the order before it charges.
TEST_F(PaymentLostCommit, ListsThatCouldNotBeReadAreMarkedNeverEmptiedAsIfSo)
{
    const int parks = addSale(kGuest, "2009-03-12", "09:00:00");
    addLine(parks, kSpicy, 19000, 1, "09:00:00");
    ASSERT_TRUE(oneConnection(db, *boxes, relay.port()));
    fSSale w;
    const int kims = openKimsOrder(w);
    ASSERT_GT(kims, 1);
    const int rows = w.spList()->sheet()->maxRows();
    ASSERT_EQ(rows, 2);
    const int parksRow = listRow(w, parks);
    ASSERT_GT(parksRow, 0);

    // F5, the list's read lost: its rows stay, marked.
    relay.cutAtNextStatement("FROM t_sale s INNER JOIN t_customer c");
    relay.refuseConnections(true);
    QTest::keyClick(w.spList(), Qt::Key_F5);
    EXPECT_EQ(boxes->texts(), QStringList{LostConnectionNotReadText()});
    EXPECT_EQ(w.spList()->sheet()->maxRows(), rows);
    EXPECT_TRUE(w.listNotRead());
    EXPECT_EQ(w.spSum()->sheet()->text(1, 1), q("조회 실패"));

    // Park's order chosen in it: its card and lines cannot be read.
    boxes->shown.clear();
    QTest::mouseClick(w.spList()->viewport(), Qt::LeftButton, {},
                      w.spList()->visualRect(w.spList()->sheet()->index(parksRow - 1, 1)).center());
    EXPECT_EQ(boxes->texts(), QStringList{LostConnectionNotReadText()}) << "told once for the whole selection";
    EXPECT_EQ(w.openSale(), parks);
    EXPECT_EQ(w.cardCustomer(), 0);
    EXPECT_EQ(w.pnlInfo(9)->text(), q("조회 실패")) << "no balance of 0 as if read";
    EXPECT_EQ(w.spListD()->sheet()->maxRows(), 0) << "not Kim's lines";
    EXPECT_EQ(shown(w, parksRow), (OrderShown{q("조회 실패"), q("19,000")}));

    // One more 양념 reads the lines first: not read, nothing added.
    boxes->shown.clear();
    QTest::mouseClick(w.btnProd(1), Qt::LeftButton);
    EXPECT_EQ(boxes->texts(), QStringList{LostConnectionNotReadText()});
    EXPECT_EQ(db.value("SELECT GROUP_CONCAT(qnt) FROM t_saledetail WHERE c_sale = " + n(parks)), "1");

    // The path back: the lines read, then the one more added to them.
    relay.refuseConnections(false);
    boxes->shown.clear();
    QTest::mouseClick(w.btnProd(1), Qt::LeftButton);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(db.value("SELECT GROUP_CONCAT(qnt) FROM t_saledetail WHERE c_sale = " + n(parks)), "2")
        << "one line of 양념, not a second";
    EXPECT_EQ(shown(w, parksRow), (OrderShown{q("38,000"), q("38,000")}));

    // Paid meanwhile at another till, Kim's order is confirmed from the
    // list not read again: nothing charged twice.
    ASSERT_TRUE(db.exec("UPDATE t_sale SET mcash = 18000, spoint = 900, vpoint = 360 WHERE code = " + n(kims)));
    w.spList()->setActiveCell(1, listRow(w, kims));
    ASSERT_EQ(w.openSale(), kims);
    boxes->shown.clear();
    QTest::mouseClick(w.btnReceipt(0), Qt::LeftButton);
    EXPECT_EQ(boxes->texts(), QStringList{payment::OrderChangedText(18000, 18000)});
    EXPECT_EQ(paid(kims), (QList<QByteArray>{"18000", "0", "900", "360"}));
    EXPECT_FALSE(w.listNotRead());
    EXPECT_EQ(w.spSum()->sheet()->text(1, 1), QString());
    EXPECT_EQ(w.spList()->sheet()->displayText(7, listRow(w, kims)), q("18,000")) << "shown paid";
}
