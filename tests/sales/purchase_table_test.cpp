#include "sales/pointpurchase.h"

#include "purchase_fixture.h"
#include "support/qtext.h"

#include <gtest/gtest.h>

namespace {

class PurchaseTableTest : public PurchaseDbTest {
protected:
    // The keys (column 7) of the listed rows, in order.
    static QStringList keys(const std::vector<QStringList> &rows)
    {
        QStringList out;
        for (const QStringList &row : rows)
            out << row.value(6);
        return out;
    }
};

TEST_F(PurchaseTableTest, ListsByPeriodLoginAndSearchFieldTakingWildcardsLiterally)
{
    struct Case {
        const char *name;
        const char *first;
        const char *last;
        bool allBranches;
        int branch;
        const char *field;
        const char *text;
        QStringList keys;
    };
    const Case cases[] = {
        {"admin: every store of the period, by date and time", "2009-03-01", "2009-03-12", true, 1, "전체", "",
         {"1", "2", "3", "4"}},
        {"both days of the period count", "2009-03-05", "2009-03-12", true, 1, "전체", "", {"2", "3", "4"}},
        {"a day alone", "2009-02-28", "2009-02-28", true, 1, "전체", "", {"5"}},
        {"branch user: the branch's stores only", "2009-03-01", "2009-03-12", false, 2, "전체", "", {"1", "3", "4"}},
        {"the other branch", "2009-03-01", "2009-03-12", false, 3, "전체", "", {"2"}},
        {"전체 finds the store name", "2009-03-01", "2009-03-12", true, 1, "전체", "마포", {"3"}},
        {"전체 finds the memo", "2009-03-01", "2009-03-12", true, 1, "전체", "추가", {"2", "3"}},
        {"가맹점명 ignores the memo", "2009-03-01", "2009-03-12", true, 1, "가맹점명", "추가", {}},
        {"가맹점명", "2009-03-01", "2009-03-12", true, 1, "가맹점명", "강남", {"1", "4"}},
        {"메모 ignores the store name", "2009-03-01", "2009-03-12", true, 1, "메모", "강남", {}},
        {"a percent sign is a percent sign", "2009-03-01", "2009-03-12", true, 1, "메모", "10%", {"2"}},
        {"an underscore is an underscore", "2009-03-01", "2009-03-12", true, 1, "전체", "_", {"4"}},
        {"a quote is text", "2009-03-01", "2009-03-12", true, 1, "메모", "'", {}},
        {"search and branch together", "2009-03-01", "2009-03-12", false, 2, "메모", "추가", {"3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PointPurchaseFilter f;
        f.firstDay = q(c.first);
        f.lastDay = q(c.last);
        f.allBranches = c.allBranches;
        f.branchCode = c.branch;
        f.searchField = q(c.field);
        f.text = q(c.text);
        EXPECT_EQ(keys(PointPurchaseTable::List(f)), c.keys);
    }
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

TEST_F(PurchaseTableTest, ARowCarriesItsBranchAndStoreInTheGridsOrder)
{
    PointPurchaseFilter f;
    f.firstDay = f.lastDay = q("2009-03-05");
    f.allBranches = true;
    f.searchField = q("전체");
    const auto rows = PointPurchaseTable::List(f);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (QStringList{"2009-03-05", "10:00:00", q("부산지사"), q("해운대점"), "2000", q("10% 추가"), "2",
                                    "3", "4"}));
}

TEST_F(PurchaseTableTest, InsertsUpdatesAndDeletesKeepingTextExactly)
{
    PointPurchase p;
    p.mdate = q("2009-03-12");
    p.mtime = q("14:05:09");
    p.officeCode = kMapo;
    p.spoint = 1234.5;
    p.bigo = q("it's \\ 뷁 100%");
    const int code = PointPurchaseTable::Insert(p);
    ASSERT_EQ(code, 6);
    EXPECT_EQ(stored(code), q("2009-03-12 14:05:09 3 1234.5 it's \\ 뷁 100%"));
    EXPECT_EQ(db.value("SELECT updatechk FROM t_point WHERE code = 6"), "20090312 140509");

    p.officeCode = kGangnam;
    p.spoint = 0;
    p.bigo = q("고침");
    EXPECT_TRUE(PointPurchaseTable::Update(code, p));
    EXPECT_EQ(stored(code), q("2009-03-12 14:05:09 2 0 고침"));
    // A row deleted elsewhere changes nothing.
    EXPECT_FALSE(PointPurchaseTable::Update(99, p));

    EXPECT_TRUE(PointPurchaseTable::Remove(code));
    EXPECT_EQ(stored(code), q("(none)"));
    EXPECT_FALSE(PointPurchaseTable::Remove(code));
    EXPECT_EQ(purchaseCount(), 5);
}

TEST_F(PurchaseTableTest, CellsBecomeStoredValues)
{
    struct Case {
        const char *name;
        const char *store;
        const char *points;
        int officeCode;
        double spoint;
    };
    const Case cases[] = {
        {"a chosen store", "4", "1500", 4, 1500},
        {"no store: the placeholder", "", "", 1, 0},
        {"a cancelled search's code 0", "0", "12.5", 1, 12.5},
        {"a negative code", "-3", "-200", 1, -200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PointPurchase p = PointPurchaseTable::FromCells(q("2009-03-12"), q("10:00:00"), q(c.store), q(c.points),
                                                              q("메모"));
        EXPECT_EQ(p.officeCode, c.officeCode);
        EXPECT_DOUBLE_EQ(p.spoint, c.spoint);
        EXPECT_EQ(p.bigo, q("메모"));
    }
}

TEST_F(PurchaseTableTest, AStoresBranchIsReadFromTheStore)
{
    const StoreBranch busan = PointPurchaseTable::BranchOfStore(kHaeundae);
    EXPECT_EQ(busan.code, kBusan);
    EXPECT_EQ(busan.name, q("부산지사"));
    const StoreBranch none = PointPurchaseTable::BranchOfStore(1);
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.name, q("본사"));
}

} // namespace
