// The ledger's opening balance, summed by the server, against the rows the
// first statement gave for the window to add up (report_oracle.h).
#include "ledger_fixture.h"
#include "report_oracle.h"

#include "sales/pointledger.h"

namespace {

double firstOpening(MYSQL *m, int office, const QString &firstDay)
{
    const std::optional<oracle::RawRows> rows =
        oracle::fetchRaw(m, platform::cp949::encode(oracle::LedgerOpeningSQL(office, firstDay)));
    EXPECT_TRUE(rows) << mysql_error(m);
    double sum = 0;
    for (const oracle::RawRow &r : rows.value_or(oracle::RawRows{}))
        sum += r[0].null ? 0 : r[0].bytes.toDouble(); // empty or NULL counts 0
    return sum;
}

} // namespace

using PointLedgerOpening = LedgerDbTest;

TEST_F(PointLedgerOpening, IsTheSumOfTheRowsTheFirstStatementGave)
{
    // 강남점: purchases and sales on both sides of the days asked; 마포점:
    // sales only; 해운대점: a purchase only. Binary fractions: exact sums.
    addPurchase(kGangnam, "2009-02-01", 1000.5);
    addPurchase(kGangnam, "2009-03-01", 250.25);
    addPurchase(kGangnam, "2009-03-31", 40);
    addSale(kGangnam, kMember, "2009-01-15", 0, 50.5, 20.25);
    addSale(kGangnam, kGuest, "2009-02-28", 100, 10.125, 2, "23:59:59");
    addSale(kGangnam, kGuest, "2009-03-01", 0, 0, 0); // not paid yet
    addSale(kGangnam, kMember, "2009-03-15", 30.5, 1.5, 0.75);
    addSale(kMapo, kGuest, "2009-02-10", 0, 7.75, 3.5);
    addSale(kMapo, kOtherGuest, "2009-03-20", 12, 0, 0);
    addPurchase(kHaeundae, "2009-03-10", 300);

    struct Case {
        const char *name;
        int office;
        const char *firstDay;
    };
    const Case cases[] = {
        {"before everything", kGangnam, "2009-01-01"},
        {"a purchase and a sale on the first day count later", kGangnam, "2009-03-01"},
        {"a sale late on the first day counts later", kGangnam, "2009-02-28"},
        {"mid period", kGangnam, "2009-03-16"},
        {"after everything", kGangnam, "2010-01-01"},
        {"sales only", kMapo, "2009-12-31"},
        {"a purchase only", kHaeundae, "2009-12-31"},
        {"a store without rows", 9, "2009-12-31"},
        {"a quote in the date stays text", kGangnam, "2009-03-01' OR '1'='1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString firstDay = QString::fromUtf8(c.firstDay);
        const std::optional<sales::PointLedger> ledger = sales::ReadPointLedger(c.office, firstDay, firstDay);
        ASSERT_TRUE(ledger);
        EXPECT_EQ(ledger->opening, firstOpening(db.raw(), c.office, firstDay));
    }
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}
