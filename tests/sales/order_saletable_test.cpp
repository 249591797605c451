/*
 * Checks SaleTable against the test database prepared by OrderDbTest: which of the store's sales
 * make the day list and how its filters read the typed order number, which classes and products
 * become buttons and their captions, how a line grows, is repriced and disappears, how the
 * delivery address is copied, and how a delete takes its lines and restores the customer's point
 * balance. Each test builds its rows with the fixture's helpers, calls the table, then reads the
 * rows back with plain SQL. Every test except the last also checks that no message box was shown.
 */
#include "sales/saletable.h"

#include "order_fixture.h"

#include <functional>

namespace {

using SaleTableTest = OrderDbTest;

TEST_F(SaleTableTest, DayListKeepsTheStoresDaySalesWithLinesAndItsFilters)
{
    // The fried line has a quantity of two, so the sale totals 2 × 18000 + 19000 = 55000, the
    // amount checked on rows[1].
    const int a = addSale(kMember, "2009-03-12", "09:00:00");
    addLine(a, kFried, 18000, 2);
    addLine(a, kSpicy, 19000);
    // At 08:00 this sale comes before a's 09:00, so a time-ordered list reads {b, a}; 1000 and 500
    // are checked only as their sum 1500, and 70 as spoint.
    const int b = addSale(kGuest, "2009-03-12", "08:00:00", kStore, 1000, 500, 70);
    addLine(b, kPepperoni, 3500);
    // Each sale added from here on must stay out of every expected list: one with no lines, one on
    // another day, one of another store, and sale 1 (the placeholder) moved onto the day and given
    // a line.
    addSale(kMember);                                         // no lines
    addLine(addSale(kMember, "2009-03-11"), kFried, 18000);   // another day
    addLine(addSale(kMember, "2009-03-12", "07:00:00", kOtherStore), kFried, 18000);
    exec("UPDATE t_sale SET mdate = '2009-03-12' WHERE code = 1");
    addLine(1, kFried, 18000);                                // the placeholder

    struct Case {
        const char *name;
        QString order;
        int customer;
        std::vector<int> codes;
    };
    // A padded number, or digits followed by letters, still finds its sale; letters alone find
    // nothing; customer 1, the placeholder, filters nothing, so its list matches the unfiltered
    // one.
    const std::vector<Case> cases{
        {"the whole day, by time", QString(), 0, {b, a}},
        {"order field with leading zeros", QString("%1").arg(a, 5, 10, QChar('0')), 0, {a}},
        {"order field with digits then letters", QString::number(b) + "x", 0, {b}},
        {"order field of letters only", "abc", 0, {}},
        {"a chosen customer", QString(), kGuest, {b}},
        {"the placeholder customer is no filter", QString(), 1, {b, a}},
    };
    // One table, bound to kStore, serves every case, so its results must not depend on earlier
    // calls.
    SaleTable table(kStore);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> codes;
        for (const SaleListRow &row : table.dayList("2009-03-12", c.order, c.customer))
            codes.push_back(row.code);
        EXPECT_EQ(codes, c.codes);
    }
    // The unfiltered list again: row 0 is b, the earlier sale, carrying the guest's name and its
    // single 3500 line.
    const std::vector<SaleListRow> rows = table.dayList("2009-03-12", QString(), 0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].custName, q("박지훈"));
    EXPECT_EQ(rows[0].amount, 3500);
    EXPECT_EQ(rows[0].mcash + rows[0].upoint, 1500);
    EXPECT_EQ(rows[0].spoint, 70);
    EXPECT_EQ(rows[1].amount, 55000);
    EXPECT_EQ(rows[1].custCode, kMember);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

TEST_F(SaleTableTest, ButtonsShowTheStoresOwnClassesAndProducts)
{
    SaleTable table(kStore);
    std::vector<SaleButton> classes = table.classButtons();
    // Only this store's two classes are listed, in code order.
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[0].caption, q("치킨"));
    EXPECT_EQ(classes[1].code, kPizza);

    // Another store's product filed under this store's class stays off.
    std::vector<SaleButton> products = table.productButtons(kChicken);
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0].code, kFried);
    // The caption is the name, a line break, and the price with a thousands separator.
    EXPECT_EQ(products[0].caption, q("후라이드\n18,000"));
    products = table.productButtons(kPizza);
    ASSERT_EQ(products.size(), 1u);
    // A product with a size shows it in parentheses on its own line between name and price, as
    // ProductCaption does below.
    EXPECT_EQ(products[0].caption, q("페퍼로니\n(라지)\n3,500"));

    // Without a class: the placeholder class, this store's products only.
    exec("INSERT INTO t_product (code, c_office, c_prodclass, mname, sprice) VALUES (6, 2, 1, 'mine', 1), "
         "(7, 3, 1, 'theirs', 1)");
    // Class 1 takes only this store's product 6; product 7 belongs to office 3.
    products = table.productButtons(1);
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].code, 6);

    // Four classes and twenty products at most, the lowest codes.
    for (int i = 0; i < 4; ++i)
        exec("INSERT INTO t_prodclass (mname, c_office) VALUES ('c" + n(i) + "', 2)");
    // The 25 products join kPizza's class, which already holds kPepperoni: 26 in all, the lowest
    // 20 shown, so the list runs kPepperoni, p0 … p18.
    for (int i = 0; i < 25; ++i)
        exec("INSERT INTO t_product (c_office, c_prodclass, mname, sprice) VALUES (2, 3, 'p" + n(i) + "', 100)");
    classes = table.classButtons();
    ASSERT_EQ(classes.size(), 4u);
    // Two existing classes come first, then c0 and c1; c2 and c3 fall past the limit of four.
    EXPECT_EQ(classes[3].caption, "c1");
    products = table.productButtons(kPizza);
    ASSERT_EQ(products.size(), 20u);
    EXPECT_EQ(products[0].code, kPepperoni);
    EXPECT_EQ(products[19].caption, "p18\n100");
}

TEST_F(SaleTableTest, LinesAreAddedRaisedRepricedAndDeleted)
{
    SaleTable table(kStore);
    QString mdate, mtime;
    // The new head's date and time come back through the two out-parameters, and the same values
    // are stored in the row.
    const int sale = table.insertHead(kGuest, "010-123-4567", &mdate, &mtime);
    // The new code must be above 1, the placeholder's code.
    ASSERT_GT(sale, 1);
    EXPECT_EQ(mdate, "2009-03-12");
    EXPECT_EQ(mtime, "14:05:09");
    // updatechk joins the date and time without separators, and the money and point fields of a
    // new head start at zero.
    EXPECT_EQ(db.rows("SELECT mdate, mtime, c_office, c_customer, nowtel, mcash, upoint, spoint, updatechk FROM t_sale "
                      "WHERE code = " + n(sale)),
              (QList<QList<QByteArray>>{{"2009-03-12", "14:05:09", "2", "3", "010-123-4567", "0", "0", "0",
                                         "20090312 140509"}}));

    // With no line yet (code 0) and a quantity of 0, a step of +1 inserts a line of one at the
    // product's current price.
    SaleLineChange added = SaleTable::changeLine(sale, 0, kFried, 0, 1);
    ASSERT_TRUE(added.stored);
    EXPECT_EQ(added.qnt, 1);
    EXPECT_EQ(added.amount, 18000);
    EXPECT_EQ(added.lineCode, lastCode("t_saledetail"));

    // The price changed meanwhile: the whole line is priced again.
    exec("UPDATE t_product SET sprice = 20000 WHERE code = 2");
    // Stepping from 1 to 2 after the price rose prices the whole line anew: 2 × 20000 = 40000, not
    // 18000 + 20000.
    const SaleLineChange raised = SaleTable::changeLine(sale, added.lineCode, kFried, 1, 1);
    ASSERT_TRUE(raised.stored);
    EXPECT_EQ(db.rows("SELECT qnt, sprice, mamount FROM t_saledetail WHERE code = " + n(added.lineCode)),
              (QList<QList<QByteArray>>{{"2", "20000", "40000"}}));

    EXPECT_TRUE(SaleTable::changeLine(sale, added.lineCode, kFried, 2, -1).stored);
    // Stepping from 1 down to 0 deletes the row rather than keeping a line of zero.
    const SaleLineChange gone = SaleTable::changeLine(sale, added.lineCode, kFried, 1, -1);
    EXPECT_TRUE(gone.stored);
    EXPECT_EQ(gone.qnt, 0);
    EXPECT_EQ(num("SELECT COUNT(*) FROM t_saledetail"), 0);

    // Taking one off where there is no line writes nothing.
    const SaleLineChange nothing = SaleTable::changeLine(sale, 0, 0, 0, -1);
    // The step is refused and stored comes back false.
    EXPECT_FALSE(nothing.stored);
    EXPECT_EQ(num("SELECT COUNT(*) FROM t_saledetail"), 0);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

TEST_F(SaleTableTest, DeliveryAddressIsCopiedOnceAndTheSecondAddressUsedUp)
{
    struct Case {
        const char *name;
        QByteArray customerSecond; // zipcode2, addr21, addr22
        QByteArray saleAddress;    // zipcode, addr1, addr2 before
        QList<QByteArray> saleAfter;
        QList<QByteArray> secondAfter;
    };
    // Customer 2's main address, copied when the second address is empty.
    const QList<QByteArray> main{"135-080", k("서울 강남구"), k("1층")};
    const QList<QByteArray> none{"", "", ""};
    const std::vector<Case> cases{
        {"the second address goes to the sale", "'100-200', 'B', 'C'", "'', '', ''", {"100-200", "B", "C"}, none},
        {"a second address typed without zip code", "'', 'B', ''", "'', '', ''", {"", "B", ""}, none},
        {"no second address: the main one", "'', '', ''", "'', '', ''", main, none},
        {"a sale with an address keeps it", "'100-200', 'B', 'C'", "'', 'X', ''", {"", "X", ""},
         {"100-200", "B", "C"}},
        // Placeholders typed into an address are text, whichever part holds them.
        {"a second address holding %1 is copied as typed", "'100-200', '" + k("101동 %1호") + "', '%2'",
         "'', '', ''", {"100-200", k("101동 %1호"), "%2"}, none},
        {"every part holding a placeholder", "'%1', '%2%3', '%4 %1'", "'', '', ''", {"%1", "%2%3", "%4 %1"}, none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case texts are SQL literals spliced into the statement, so splitting on ',' needs
        // none of the values to contain a comma.
        const QList<QByteArray> parts = c.customerSecond.split(',');
        exec("UPDATE t_customer SET zipcode2 = " + parts[0] + ", addr21 = " + parts[1] + ", addr22 = " + parts[2]
             + " WHERE code = 2");
        const int sale = addSale(kMember);
        const QList<QByteArray> before = c.saleAddress.split(',');
        exec("UPDATE t_sale SET zipcode = " + before[0] + ", addr1 = " + before[1] + ", addr2 = " + before[2]
             + " WHERE code = " + n(sale));
        // The copy reports success even where the sale keeps its own address and the second
        // address stays unused.
        EXPECT_TRUE(SaleTable::copyDeliveryAddress(sale));
        EXPECT_EQ(db.rows("SELECT zipcode, addr1, addr2 FROM t_sale WHERE code = " + n(sale)).value(0), c.saleAfter);
        EXPECT_EQ(db.rows("SELECT zipcode2, addr21, addr22 FROM t_customer WHERE code = 2").value(0), c.secondAfter);
    }
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

TEST_F(SaleTableTest, DeleteTakesTheLinesAlongAndBringsTheBalanceUpToDate)
{
    // Customer 2's balance of 1400 is the two sales' 500 + 900; deleting the paid sale must leave
    // 1400 − 900 = 500.
    const int kept = addSale(kMember, "2009-03-12", "09:00:00", kStore, 10000, 0, 500);
    const int paid = addSale(kMember, "2009-03-12", "10:00:00", kStore, 18000, 0, 900);
    addLine(paid, kFried, 18000);
    // The point log entry of the deleted sale is kept, as the count of 1 afterwards shows.
    exec("INSERT INTO t_pointlog (c_customer, c_sale, savepoint, msection) VALUES (2, " + n(paid) + ", 900, 110)");
    exec("UPDATE t_customer SET actualpoint = 1400 WHERE code = 2");

    // The return value is the number of sales deleted: 1 here, 0 on the repeat call below.
    EXPECT_EQ(SaleTable::deleteSale(paid), 1);
    EXPECT_EQ(num("SELECT COUNT(*) FROM t_sale WHERE code = " + n(paid)), 0);
    EXPECT_EQ(num("SELECT COUNT(*) FROM t_saledetail WHERE c_sale = " + n(paid)), 0);
    EXPECT_EQ(num("SELECT actualpoint FROM t_customer WHERE code = 2"), 500);
    EXPECT_EQ(num("SELECT COUNT(*) FROM t_pointlog WHERE c_sale = " + n(paid)), 1);
    EXPECT_EQ(num("SELECT COUNT(*) FROM t_sale WHERE code = " + n(kept)), 1);

    // Gone already: nothing deleted, nothing else touched.
    EXPECT_EQ(SaleTable::deleteSale(paid), 0);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

TEST_F(SaleTableTest, DeleteKeepsEverythingWhenTheBalanceCannotBeWritten)
{
    const int sale = addSale(kMember, "2009-03-12", "10:00:00", kStore, 18000, 0, 900);
    addLine(sale, kFried, 18000);
    // The balance write fails: the sale and its lines must stay.
    exec("CREATE TRIGGER no_balance BEFORE UPDATE ON t_customer FOR EACH ROW "
         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
    // The trigger refuses every update of t_customer; the delete returns 0 with a box shown, and
    // the sale and its line both remain, so the deletion does not outlive a failed balance write.
    EXPECT_EQ(SaleTable::deleteSale(sale), 0);
    EXPECT_FALSE(boxes->shown.isEmpty());
    EXPECT_EQ(num("SELECT COUNT(*) FROM t_sale WHERE code = " + n(sale)), 1);
    EXPECT_EQ(num("SELECT COUNT(*) FROM t_saledetail WHERE c_sale = " + n(sale)), 1);
}

TEST(SaleTexts, OrderNumberButtonCaptionAndStorePoints)
{
    // The order number is zero-padded to 13 digits.
    EXPECT_EQ(SaleOrderNumber(12), "0000000000012");
    // With no size the parenthesised line is left out, and a price of 0 still prints as "0".
    EXPECT_EQ(ProductCaption(q("콜라"), QString(), 0), q("콜라\n0"));
    EXPECT_EQ(ProductCaption(q("피자"), "L", 3500), q("피자\n(L)\n3,500"));
    EXPECT_EQ(StorePointCaption(12345), q("사용가능포인트: ") + QString(7, ' ') + "12,345");
    // The negative, fractional balance -1500.4 is printed as -1,500, with the same seven spaces
    // between the label and the figure.
    EXPECT_EQ(StorePointCaption(-1500.4), q("사용가능포인트: ") + QString(7, ' ') + "-1,500");
}

} // namespace
