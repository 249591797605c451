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
#include "sales/receipt.h"
#include "sales/ui/fssale.h"
#include "support/commitcut.h"
#include "support/connecteddb.h"

#include <QLineEdit>
#include <QPushButton>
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
