// The day's list as the cashier reads it: every row's 합계 and the footer
// agree with the database after each step a person takes (a sale chosen
// with the mouse or the keys, a customer searched, a payment while another
// till adds sales, a delete). The other till is the test's raw connection.
#include "order_fixture.h"

#include "common/msgbox.h"
#include "controls/spread/spreadgrid.h"
#include "platform/portmap.h"
#include "platform/settingsstore.h"
#include "sales/points.h"
#include "sales/receipt.h"
#include "sales/ui/fssale.h"
#include "support/keyrows.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

class OrderTotals : public OrderScreenDbTest {
protected:
    void SetUp() override
    {
        OrderScreenDbTest::SetUp();
        if (HasFatalFailure())
            return;
        useRealPaymentWindow();
        addPurchase(100000);
    }
    void TearDown() override
    {
        m_frm.reset();
        OrderScreenDbTest::TearDown();
    }

    fSSale &load()
    {
        m_frm = std::make_unique<fSSale>();
        m_frm->show();
        return *m_frm;
    }
    spread::SpreadModel *list() { return m_frm->spList()->sheet(); }
    void click(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    void clickRow(int row)
    {
        spread::SpreadGrid *grid = m_frm->spList();
        const QModelIndex cell = grid->sheet()->index(row - 1, 4);
        grid->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    }
    // Click in the customer field, select its text, type, Enter.
    void search(const QString &text)
    {
        QLineEdit *field = m_frm->htField(0);
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        keysweep::typeKorean(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Another till's sale of today, newer than any of ours.
    int otherTillSale(double amount)
    {
        const int sale = addSale(kGuest, "2009-03-12", "14:05:09");
        addLine(sale, kPepperoni, amount);
        return sale;
    }

    // "order number:합계" per row, and the footer, as the window shows them
    // and as the database holds them.
    QString shown()
    {
        QStringList rows;
        for (int r = 1; r <= list()->maxRows(); ++r)
            rows << list()->text(1, r) + ':' + list()->displayText(6, r);
        return rows.join(' ') + " | " + m_frm->spSum()->sheet()->displayText(6, 1);
    }
    QString stored()
    {
        const QByteArray sales = "SELECT s.code, SUM(d.mamount) FROM t_sale s JOIN t_saledetail d ON d.c_sale = s.code "
                                 "WHERE s.c_office = 2 AND s.mdate = '2009-03-12' AND s.code > 1 "
                                 "GROUP BY s.code, s.mdate, s.mtime ORDER BY s.mdate, s.mtime, s.code";
        QStringList rows;
        double sum = 0;
        for (const QList<QByteArray> &r : db.rows(sales)) {
            rows << QString("%1").arg(r[0].toInt(), 13, 10, QChar('0')) + ':' + QLocale(QLocale::English).toString(r[1].toDouble(), 'f', 0);
            sum += r[1].toDouble();
        }
        return rows.join(' ') + " | " + QLocale(QLocale::English).toString(sum, 'f', 0);
    }

    std::unique_ptr<fSSale> m_frm;
};

} // namespace

TEST_F(OrderTotals, ChoosingAnOlderSaleThenSearchingKeepsEveryTotal)
{
    const int a = addSale(kMember, "2009-03-12", "09:00:00", kStore, 7000);
    addLine(a, kPepperoni, 3500, 2);
    const int b = addSale(kGuest, "2009-03-12", "10:00:00");
    addLine(b, kFried, 18000);
    const int c = addSale(kMember, "2009-03-12", "11:00:00");
    addLine(c, kSpicy, 19000);
    addLine(c, kPepperoni, 3500);

    const struct {
        const char *name;
        std::function<void()> choose; // the first row
        QString search;
    } cases[] = {
        {"a click on the row, a registered number", [this] { clickRow(1); }, "0101234567"},
        {"a click on the row, a new number", [this] { clickRow(1); }, "0109998888"},
        {"a click on the row, a name", [this] { clickRow(1); }, q("박지훈")},
        {"Up, Up, a registered number",
         [this] {
             clickRow(3);
             QTest::keyClick(m_frm->spList(), Qt::Key_Up);
             QTest::keyClick(m_frm->spList(), Qt::Key_Up);
         },
         "0101234567"},
        {"Up, Up, a new number",
         [this] {
             clickRow(3);
             QTest::keyClick(m_frm->spList(), Qt::Key_Up);
             QTest::keyClick(m_frm->spList(), Qt::Key_Up);
         },
         "0107776666"},
    };
    for (const auto &cs : cases) {
        SCOPED_TRACE(cs.name);
        fSSale &w = load();
        ASSERT_EQ(w.openSale(), c);
        cs.choose();
        ASSERT_EQ(w.openSale(), a);
        EXPECT_EQ(shown(), stored());
        boxes->shown.clear();
        search(cs.search);
        EXPECT_EQ(w.openSale(), 0);
        EXPECT_GT(w.chosenCustomer(), 1);
        EXPECT_TRUE(boxes->shown.isEmpty()) << boxTexts().join('|').toStdString();
        EXPECT_EQ(shown(), stored());
    }
}

TEST_F(OrderTotals, PaymentsWhileAnotherTillAddsSalesKeepEveryTotal)
{
    const int older = addSale(kMember, "2009-03-12", "09:00:00", kStore, 7000);
    addLine(older, kPepperoni, 3500, 2);
    fSSale &w = load();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        search(q("박지훈"));
        click(w.btnProd(0));
        const int ours = w.openSale();
        ASSERT_GT(ours, older);
        EXPECT_EQ(shown(), stored());
        // Between our order and its payment the other till sells.
        otherTillSale(1000 * round);
        boxes->shown.clear();
        click(w.btnReceipt(0));
        ASSERT_EQ(boxTexts().size(), 1);
        EXPECT_TRUE(boxTexts()[0].endsWith(kReceiptNotPrintedNote)) << boxTexts()[0].toStdString();
        EXPECT_EQ(db.value("SELECT mcash FROM t_sale WHERE code = " + n(ours)), "18000");
        EXPECT_EQ(w.openSale(), 0);
        EXPECT_EQ(shown(), stored());
    }
}

TEST_F(OrderTotals, ADeleteReadsTheStoresPointsAgain)
{
    // A paid member's sale moved 700 of the store's points; its delete gives
    // them back.
    const int paid = addSale(kMember, "2009-03-12", "09:00:00", kStore, 10000, 0, 500);
    exec("UPDATE t_sale SET vpoint = 200 WHERE code = " + n(paid));
    addLine(paid, kPepperoni, 10000);
    const int last = addSale(kGuest, "2009-03-12", "10:00:00");
    addLine(last, kFried, 18000);
    fSSale &w = load();
    EXPECT_DOUBLE_EQ(w.storePoints(), 99300);
    clickRow(1);
    ASSERT_EQ(w.openSale(), paid);
    boxes->answerNext(vbYes);
    QTest::keyClick(w.spList(), Qt::Key_F4);
    EXPECT_EQ(boxTexts(), QStringList{q("선택된 자료를 정말로 삭제 하시겠습니까?")});
    EXPECT_EQ(num("SELECT COUNT(*) FROM t_sale WHERE code = " + n(paid)), 0);
    EXPECT_DOUBLE_EQ(w.storePoints(), GetStorePointAccount(kStore));
    EXPECT_DOUBLE_EQ(w.storePoints(), 100000);
    EXPECT_EQ(w.pnlInfo(13)->text(), StorePointCaption(100000));
    EXPECT_EQ(shown(), stored());
}

// A row whose sale another workstation deleted after the list was read:
// choosing it says so once and reads the list again, instead of showing
// the sale with no lines and a total of 0.
TEST_F(OrderTotals, ASaleDeletedElsewhereIsToldAndTheListReadAgain)
{
    const int a = addSale(kMember, "2009-03-12", "09:00:00", kStore, 7000);
    addLine(a, kPepperoni, 3500, 2);
    const int b = addSale(kGuest, "2009-03-12", "10:00:00");
    addLine(b, kFried, 18000);
    fSSale &w = load();
    ASSERT_EQ(list()->maxRows(), 2);
    exec("DELETE FROM t_saledetail WHERE c_sale = " + n(a));
    exec("DELETE FROM t_sale WHERE code = " + n(a));

    boxes->shown.clear();
    clickRow(1);
    QTRY_COMPARE_WITH_TIMEOUT(boxTexts().size(), 1, 20000);
    EXPECT_EQ(boxTexts()[0], q("선택한 주문은 이미 삭제되었습니다. 주문 목록을 다시 읽습니다."));
    EXPECT_EQ(list()->maxRows(), 1);
    EXPECT_EQ(w.openSale(), b);
    EXPECT_EQ(shown(), stored());
    QCoreApplication::processEvents();
    EXPECT_EQ(boxTexts().size(), 1);
}

// The customer on the card was deleted at another workstation: the first
// product opens no sale for him (the delete went first), says so once and
// starts a new order over the day's list.
TEST_F(OrderTotals, AProductForACustomerDeletedElsewhereOpensNoSale)
{
    const int a = addSale(kMember, "2009-03-12", "09:00:00", kStore, 7000);
    addLine(a, kPepperoni, 3500, 2);
    fSSale &w = load();
    search("0105554444"); // a new number: registered at once
    const int customer = w.chosenCustomer();
    ASSERT_GT(customer, 1);
    exec("DELETE FROM t_customer WHERE code = " + n(customer));

    boxes->shown.clear();
    click(w.btnProd(0));
    EXPECT_EQ(boxTexts(), QStringList{q("고객정보가 삭제되어 주문을 만들지 않았습니다.\r\n고객을 다시 찾으십시오.")});
    EXPECT_EQ(num("SELECT COUNT(*) FROM t_sale WHERE c_customer = " + n(customer)), 0);
    EXPECT_EQ(w.openSale(), 0); // a new order
    EXPECT_TRUE(w.htField(0)->text().isEmpty());
    EXPECT_EQ(shown(), stored());
}
