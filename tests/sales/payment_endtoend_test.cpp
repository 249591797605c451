// One order from the search to the paid receipt, on the real order screen
// with the real payment window and a printer on a pty: the customer's
// balance, the mirror row, the store's account and the receipt's bytes.
#include "order_fixture.h"
#include "receipt_peer.h"

#include "common/bytetext.h"
#include "controls/spread/spreadgrid.h"
#include "controls/spread/spreadmodel.h"
#include "platform/portmap.h"
#include "platform/settingsstore.h"
#include "sales/points.h"
#include "sales/serialprint.h"
#include "sales/ui/fssale.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using OrderEndToEnd = OrderPaidOnAPrinter;

} // namespace

TEST_F(OrderEndToEnd, SearchProductsConfirmWithPointsPayAndPrint)
{
    ReceiptPrinterPeer printer(m_pty);
    ASSERT_TRUE(printer.isReady());
    fSSale w;
    w.show();
    EXPECT_DOUBLE_EQ(w.storePoints(), 100000);

    w.htField(0)->setText(q("김민준"));
    QTest::keyClick(w.htField(0), Qt::Key_Return);
    ASSERT_EQ(w.chosenCustomer(), kMember);
    EXPECT_TRUE(w.isMember());

    // Two 후라이드 at 18,000 and one 양념 at 19,000.
    w.btnProd(0)->click();
    w.btnProd(0)->click();
    w.btnProd(1)->click();
    const int sale = w.openSale();
    ASSERT_GT(sale, 1);
    EXPECT_EQ(num("SELECT SUM(mamount) FROM t_saledetail WHERE c_sale = " + n(sale)), 55000);

    // Points first: the branch (the placeholder) has no unit, so all 1,500.
    w.btnReceipt(1)->click();
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_TRUE(notices().contains(q("자료가 저장되었습니다."))) << notices().join(QLatin1Char('|')).toStdString();

    // The sale: cash 53,500 and 1,500 points; 5 % of 55,000 granted; 2 % of
    // the cash to the branch.
    EXPECT_EQ(db.rows("SELECT c_customer, mcash, upoint, spoint, vpoint, zipcode FROM t_sale WHERE code = " + n(sale)),
              (QList<QList<QByteArray>>{{n(kMember), "53500", "1500", "2750", "1070", "135-080"}}));
    EXPECT_DOUBLE_EQ(num("SELECT actualpoint FROM t_customer WHERE code = " + n(kMember)), 1500 + 2750 - 1500);
    EXPECT_EQ(db.rows("SELECT c_customer, mdate, mtime, savepoint, usepoint, msection, bigo, updatechk "
                      "FROM t_pointlog WHERE c_sale = " + n(sale)),
              (QList<QList<QByteArray>>{
                  {n(kMember), "2009-03-12", "14:05:09", "2750", "1500", "110", k("강남점 적립"), "20090312 140509"}}));

    // A new order follows, and the store's account moved by
    // upoint - spoint - vpoint.
    EXPECT_EQ(w.openSale(), 0);
    EXPECT_EQ(w.chosenCustomer(), 0);
    EXPECT_DOUBLE_EQ(w.storePoints(), 100000 + 1500 - 2750 - 1070);
    EXPECT_DOUBLE_EQ(GetStorePointAccount(kStore), 100000 + 1500 - 2750 - 1070);
    int listRow = 0;
    for (int r = 1; r <= w.spList()->sheet()->maxRows(); ++r)
        if (w.GetSelCode(r) == sale)
            listRow = r;
    ASSERT_GT(listRow, 0);
    EXPECT_EQ(w.spList()->sheet()->displayText(7, listRow), "55,000") << "the day's list shows cash and points paid";

    // The receipt, printed after the save, from what was stored.
    const QByteArray expectedTail = row(QStringLiteral("현  금:") + LPad("53,500", 14, " "), true)
                                    + row(" ") + row(QStringLiteral("누적포인트:") + LPad("2,750", 30, " "))
                                    + row(" ") + row(QStringLiteral("음식점 별로 쿠폰을 모을 필요가 없습니다."));
    QByteArray got;
    for (int i = 0; i < 2000 && !(got = printer.received()).contains(expectedTail); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(got.contains(expectedTail)) << "a member's receipt: no customer code between balance and notes";
    EXPECT_TRUE(got.contains(row(QStringLiteral("*상    호: 강남점"))));
    EXPECT_TRUE(got.contains(row(QStringLiteral("*일    자: 2009년 03월 12일 14:05:09"))));
    EXPECT_TRUE(got.contains(row(QStringLiteral("후라이드") + QString(14, ' ') + "    2" + QString(9, ' ') + "36,000")));
    EXPECT_TRUE(got.contains(row(QStringLiteral("양념") + QString(18, ' ') + "    1" + QString(9, ' ') + "19,000")));
    EXPECT_TRUE(got.contains(row(QStringLiteral("합  계:") + LPad("55,000", 14, " "), true)));
    EXPECT_TRUE(got.contains(row(QStringLiteral("포인트:") + LPad("1,500", 14, " "), true)));
    EXPECT_TRUE(got.contains(PrnCutBytes(3)));

    // The next order on the same screen, a non-member paying cash: the
    // screen's payment window starts afresh.
    w.htField(0)->setText(q("박지훈"));
    QTest::keyClick(w.htField(0), Qt::Key_Return);
    ASSERT_EQ(w.chosenCustomer(), kGuest);
    w.btnProd(0)->click();
    const int second = w.openSale();
    ASSERT_GT(second, sale);
    w.btnReceipt(0)->click();
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(db.rows("SELECT c_customer, mcash, upoint, spoint, vpoint FROM t_sale WHERE code = " + n(second)),
              (QList<QList<QByteArray>>{{n(kGuest), "18000", "0", "540", "360"}}));
    EXPECT_DOUBLE_EQ(num("SELECT actualpoint FROM t_customer WHERE code = " + n(kGuest)), 540);
    const QByteArray guestCode = row(QStringLiteral("고객 코드:0912-0002-0301-0004"));
    for (int i = 0; i < 2000 && !(got = printer.received()).contains(guestCode); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(got.contains(guestCode));
    EXPECT_TRUE(got.contains(row(QStringLiteral("누적포인트:") + LPad("540", 30, " "))));
}
