/*
 * Checks the report layer in three stages: the client-side merge of point totals and the grouping
 * of sale codes into runs, with no database; then the point-total and sales-report statements
 * against the chain that ReportDbTest::addChain() builds, plus the text the server gives for a
 * summed double; then the branch and store lists each login gets, on the demo data.
 * ReportQueryTest adds the chain after the fixture connects, and SaleReportQueryTest replaces its
 * sales with its own. Each result becomes a list of text rows, which is compared whole and printed
 * by dump() when it differs.
 */
#include "database/modmysqlfunc.h"
#include "database/recordset.h"
#include "sales/salereport.h"
#include "sales/salesreports.h"
#include "shell/fillcombo.h"
#include "report_fixture.h"

#include <QComboBox>

using reports::PointGrouping;
using reports::ReportFilter;

namespace {

using Rows = std::vector<QStringList>;

// The March 2009 filter; a branch or store left unset means every one.
ReportFilter march(std::optional<int> branch = std::nullopt, std::optional<int> store = std::nullopt)
{
    return {QStringLiteral("2009-03-01"), QStringLiteral("2009-03-31"), branch, store};
}

// Source literals are UTF-8, so each one is decoded explicitly to compare equal to the Korean
// texts the layer returns.
QStringList row(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

// Prints one line per row, fields joined by '|', so a failing expectation shows the whole result.
std::string dump(const Rows &rows)
{
    std::string out;
    for (const QStringList &r : rows)
        out += r.join(QLatin1Char('|')).toStdString() + "\n";
    return out;
}

// A result table as the layer hands it over, for the merge alone.
Recordset table(const QStringList &columns, const Rows &rows)
{
    // Fields are appended row after row in reading order, so each row here has to give one text
    // per column, in the order the columns were added.
    Recordset rs(Recordset::TextEncoding::Utf8);
    for (const QString &c : columns)
        rs.addColumn(c);
    for (const QStringList &r : rows)
        for (const QString &f : r)
            rs.appendFieldText(f);
    rs.finish();
    return rs;
}

// The columns PointTotalSQL selects, in its order: branch name and code, store name and code, then
// the sums sp, up, cp, vp and np.
const QStringList kPointColumns{"lname", "lcode", "oname", "ocode", "sp", "up", "cp", "vp", "np"};

} // namespace

// --- the merge, without a database ---

TEST(MergePointTotals, AddsAdjacentRowsOfAGroupAndStartsAfreshAtTheNext)
{
    // Adjacent rows with the same branch and store codes form one group, whose numbers are added
    // with empty counting as 0. For 강남 this gives sp 100, up 10, cp 20, vp 6.5 and np 107 - 16.5 =
    // 90.5. The merged row drops the codes and shows sp, up, sp+up (110), cp, vp, cp+vp (26.5) and
    // np.
    const Recordset rs = table(kPointColumns, {{"서울", "2", "강남", "2", "100", "0", "0", "0", "0"},
                                               {"서울", "2", "강남", "2", "0", "10", "20", "6.5", "0"},
                                               {"서울", "2", "강남", "2", "", "0", "0", "0", "107"},
                                               {"서울", "2", "강남", "2", "0", "0", "0", "0", "-16.5"},
                                               {"서울", "2", "마포", "3", "", "", "", "", ""},
                                               {"부산", "3", "해운대", "4", "0", "0", "0", "0", "40"}});
    struct Case {
        const char *name;
        PointGrouping grouping;
        Rows expected;
    };
    // Per branch, 마포 only adds zeros to the 서울 group, so that row equals 강남's and takes the name
    // of its first store.
    const Case cases[] = {
        {"per store: a store's four rows in one, empty numbers as 0", PointGrouping::Store,
         {row({"서울", "강남", "100", "10", "110", "20", "6.5", "26.5", "90.5"}),
          row({"서울", "마포", "0", "0", "0", "0", "0", "0", "0"}),
          row({"부산", "해운대", "0", "0", "0", "0", "0", "0", "40"})}},
        {"per branch: the stores of a branch in one, named after its first", PointGrouping::Branch,
         {row({"서울", "강남", "100", "10", "110", "20", "6.5", "26.5", "90.5"}),
          row({"부산", "해운대", "0", "0", "0", "0", "0", "0", "40"})}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reports::MergePointTotals(rs, c.grouping), c.expected);
    }
}

TEST(MergePointTotals, EmptyResultGivesNoRows)
{
    // A result with columns but no rows merges to no grid rows at all.
    EXPECT_TRUE(reports::MergePointTotals(table(kPointColumns, {}), PointGrouping::Store).empty());
}

TEST(SaleCodeRuns, RunsOverGapsSmallerThanTheLimit)
{
    using Runs = std::vector<std::pair<int, int>>;
    struct Case {
        const char *name;
        std::vector<int> codes;
        int maxGap;
        Runs expected;
    };
    // Codes are sorted and duplicates dropped. A code joins the current run while it exceeds the
    // previous one by at most maxGap: with maxGap 2, 3→5 differs by 2 and joins, but 5→9 differs
    // by 4 and starts a new run.
    const Case cases[] = {
        {"none", {}, 1, {}},
        {"unsorted codes, consecutive ones in a run", {7, 3, 5, 4, 9}, 1, {{3, 5}, {7, 7}, {9, 9}}},
        {"a gap of one code bridged, of two not", {3, 5, 9, 10}, 2, {{3, 5}, {9, 10}}},
        {"every 365th code, each its own run", {2, 367, 732}, 364, {{2, 2}, {367, 367}, {732, 732}}},
        {"the same code twice", {4, 4, 5}, 1, {{4, 5}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reports::SaleCodeRuns(c.codes, c.maxGap), c.expected);
    }
}

// --- the statements against the small chain ---

class ReportQueryTest : public ReportDbTest {
protected:
    // The chain is only added once the fixture has connected; after a fatal failure every exec
    // would just fail again.
    void SetUp() override
    {
        ReportDbTest::SetUp();
        if (HasFatalFailure())
            return;
        addChain();
    }

    // The message box's last text explains a failed open. With no recordset an empty result is
    // returned, so the comparison fails instead of dereferencing null.
    Rows pointTotals(const ReportFilter &f, PointGrouping g)
    {
        RecordsetPtr rs;
        EXPECT_GE(OpenRecordset(rs, reports::PointTotalSQL(f, g)), 0) << boxes->lastText().toStdString();
        return rs ? reports::MergePointTotals(*rs, g) : Rows{};
    }
    // ReadSaleReport gives nothing on failure; the grid block is turned into text rows for
    // comparison.
    Rows sales(const ReportFilter &f)
    {
        const std::optional<spread::RowBlock> rows = reports::ReadSaleReport(f);
        EXPECT_TRUE(rows) << boxes->lastText().toStdString();
        return rows ? rows->toLists() : Rows{};
    }
};

TEST_F(ReportQueryTest, PointTotalsPerStoreAndBranchWithinTheFilter)
{
    // From the chain: bought 100 + 50 on 03-01 and 03-31, used 10, 160 = 150 + 10, granted 20, to
    // the branch 5, 25 = 20 + 5. The balance covers every date: points 7 + 100 + 50 + 1000 = 1157,
    // plus (10 - 20 - 5) + (1 - 2 - 3) = -19 from sales, giving 1138.
    const QStringList gangnam = row({"서울지사", "강남점", "150", "10", "160", "20", "5", "25", "1138"});
    const QStringList mapo = row({"서울지사", "마포점", "0", "0", "0", "0", "0", "0", "0"});
    // 해운대점: 300 bought, 40 granted, 6 to the branch, balance 300 + 0 - 40 - 6 = 254.
    const QStringList haeundae = row({"부산지사", "해운대점", "300", "0", "300", "40", "6", "46", "254"});
    struct Case {
        const char *name;
        ReportFilter filter;
        PointGrouping grouping;
        Rows expected;
    };
    // 고아점's branch 9 does not exist and 본사점 sits in the placeholder branch 1, so neither shows.
    // The placeholder store 1 is left out too, though all three have March points.
    const Case cases[] = {
        {"every store, a store without movement too, placeholders and orphans left out", march(),
         PointGrouping::Store, {gangnam, mapo, haeundae}},
        {"every branch, one row each, the branch without stores left out", march(), PointGrouping::Branch,
         {row({"서울지사", "강남점", "150", "10", "160", "20", "5", "25", "1138"}),
          row({"부산지사", "해운대점", "300", "0", "300", "40", "6", "46", "254"})}},
        {"one branch", march(3), PointGrouping::Store, {haeundae}},
        {"one store", march(std::nullopt, 3), PointGrouping::Store, {mapo}},
        {"a store of another branch", march(3, 2), PointGrouping::Store, {}},
        {"the placeholder branch chosen", march(1), PointGrouping::Branch, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Rows got = pointTotals(c.filter, c.grouping);
        EXPECT_EQ(got, c.expected) << dump(got);
    }
}

// The balance column stays 1138 whatever the period, since it is summed over every date.
TEST_F(ReportQueryTest, PointTotalsPeriodBoundsAndTheBalanceOverAllDates)
{
    // 강남점 alone: bought, used, balance.
    struct Case {
        const char *name;
        const char *first;
        const char *last;
        const char *bought;
        const char *used;
    };
    const Case cases[] = {
        {"whole month", "2009-03-01", "2009-03-31", "150", "10"},
        {"the start day is included", "2009-03-01", "2009-03-01", "100", "0"},
        {"the end day is included", "2009-03-31", "2009-03-31", "50", "0"},
        {"after the period", "2009-04-01", "2009-04-30", "1000", "0"},
        {"start after end", "2009-03-31", "2009-03-01", "0", "0"},
        // A quote cannot widen the period: the text is compared as a date text.
        {"quotes in a date stay text", "2009-03-01' OR '1'='1", "2009-03-31", "50", "10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only store 2 is asked for; in the merged row, index 2 is bought, 3 used and 8 the
        // balance.
        const Rows got = pointTotals({QString::fromLatin1(c.first), QString::fromLatin1(c.last), std::nullopt, 2},
                                     PointGrouping::Store);
        ASSERT_EQ(got.size(), 1u) << dump(got);
        EXPECT_EQ(got[0][2], QLatin1String(c.bought));
        EXPECT_EQ(got[0][3], QLatin1String(c.used));
        EXPECT_EQ(got[0][8], QLatin1String("1138"));
    }
}

// --- the sales report ---

class SaleReportQueryTest : public ReportQueryTest {
protected:
    // The sales cover each way a sale falls out of the report. Sale 20 is after March and 21
    // before it. Sale 22 has no lines. Sale 23's store, 24's customer and 25's product do not
    // exist. Sale 26's store belongs to the missing branch 9. Sale 1 is the placeholder.
    void SetUp() override
    {
        ReportQueryTest::SetUp();
        if (HasFatalFailure())
            return;
        // Customers: 김민준 sorts after 가나다 by name but before it by code.
        exec("INSERT INTO t_customer (code, mcode, name) VALUES (2, '20090312000100020003', '김민준'), "
             "(3, '20090312000100020004', '가나다')");
        // Two products of one name and size, and two others.
        exec("INSERT INTO t_product (code, mcode, c_office, mname, norm) VALUES (2, '000001', 2, '후라이드', ''), "
             "(3, '000002', 2, '후라이드', ''), (4, '000003', 2, '양념', ''), (5, '000004', 4, '콜라', '500ml')");
        exec("DELETE FROM t_sale WHERE code > 1");
        exec("INSERT INTO t_sale (code, mdate, c_office, c_customer, mcash) VALUES "
             "(10, '2009-03-05', 2, 2, 0), (11, '2009-03-05', 2, 2, 37000), (12, '2009-03-05', 3, 3, 0), "
             "(13, '2009-03-01', 4, 3, 0), (14, '2009-03-31', 2, 3, 0), (15, '2009-03-05', 2, 3, 0), "
             "(20, '2009-04-01', 2, 2, 0), (21, '2009-02-28', 2, 2, 0), (22, '2009-03-05', 2, 2, 0), "
             "(23, '2009-03-05', 99, 2, 0), (24, '2009-03-05', 2, 99, 0), (25, '2009-03-05', 2, 2, 0), "
             "(26, '2009-03-05', 5, 2, 0)");
        exec("UPDATE t_sale SET mdate = '2009-03-05' WHERE code = 1");
        exec("INSERT INTO t_saledetail (c_sale, c_product, qnt, mamount) VALUES "
             "(10, 2, 1, 18000), (10, 4, 1, 19000), (11, 2, 2, 36000), (11, 3, 1, 18000), (12, 4, 1, 19000), "
             "(13, 5, 3, 3000), (14, 4, 1, 19000), (15, 4, 2, 38000), "
             "(20, 2, 1, 18000), (21, 2, 1, 18000), (23, 2, 1, 18000), (24, 2, 1, 18000), (25, 99, 1, 18000), "
             "(26, 2, 1, 18000), (1, 2, 1, 18000)");
    }
};

TEST_F(SaleReportQueryTest, GroupsOrdersAndFilters)
{
    // Rows are ordered by date first, so 03-01 leads. Within one store they are ordered by
    // customer code, so 김민준 (…0003) comes before 가나다 (…0004) even though 가나다 sorts first by name.
    const QStringList haeundae = row({"2009-03-01", "부산지사", "해운대점", "0912-0002-0301-0004", "가나다", "콜라",
                                      "500ml", "3", "3000"});
    const QStringList minjunSpicy = row({"2009-03-05", "서울지사", "강남점", "0912-0002-0301-0003", "김민준", "양념",
                                         "", "1", "19000"});
    // Two sales, one of them paid, and two products of one name: one row.
    const QStringList minjunFried = row({"2009-03-05", "서울지사", "강남점", "0912-0002-0301-0003", "김민준",
                                         "후라이드", "", "4", "72000"});
    const QStringList ganadaSpicy = row({"2009-03-05", "서울지사", "강남점", "0912-0002-0301-0004", "가나다", "양념",
                                         "", "2", "38000"});
    const QStringList mapo = row({"2009-03-05", "서울지사", "마포점", "0912-0002-0301-0004", "가나다", "양념", "",
                                  "1", "19000"});
    const QStringList lastDay = row({"2009-03-31", "서울지사", "강남점", "0912-0002-0301-0004", "가나다", "양념", "",
                                     "1", "19000"});
    struct Case {
        const char *name;
        ReportFilter filter;
        Rows expected;
    };
    const Case cases[] = {
        {"the period: both days in, sale 1, sales without lines and lines without a row left out", march(),
         {haeundae, minjunSpicy, minjunFried, ganadaSpicy, mapo, lastDay}},
        {"one branch", march(3), {haeundae}},
        {"one store", march(std::nullopt, 3), {mapo}},
        {"a store of another branch", march(3, 2), {}},
        {"start after end", {QStringLiteral("2009-03-31"), QStringLiteral("2009-03-01"), {}, {}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Rows got = sales(c.filter);
        EXPECT_EQ(got, c.expected) << dump(got);
    }
}

// The sales here fall only on 03-07 and 03-08. On 03-08 the customers LEE (51) and 'Lee ' (50) are
// one name to the collation, and so are COLA (51) and 'Cola' (50). The row shows code 50's
// spelling, and the expected texts carry no trailing blank. The sums are 1 + 2 + 4 = 7 and 1500 +
// 3000 + 6000 = 10500.
TEST_F(SaleReportQueryTest, NamesTheCollationTakesAsEqualShowASpellingOfTheRowsOwnLines)
{
    // Every name has an unsold spelling under a lower code; then two sold
    // spellings of the customer and the product, the later code met first
    // in the lines.
    exec("INSERT INTO local_office (code, mcode, mname) VALUES (7, '000007', 'seoul'), (8, '000008', 'SEOUL')");
    exec("INSERT INTO office (code, mcode, c_loffice, mname) VALUES (7, '070001', 7, 'abc'), (8, '080001', 8, 'ABC')");
    exec("INSERT INTO t_customer (code, mcode, name) VALUES (49, '20090312000100020005', 'lee'), "
         "(51, '20090312000100020005', 'LEE'), (50, '20090312000100020005', 'Lee ')");
    exec("INSERT INTO t_product (code, mcode, c_office, mname, norm) VALUES (49, '000049', 8, 'cola', '1l'), "
         "(51, '000051', 8, 'COLA', '1L'), (50, '000050', 8, 'Cola', '1L ')");
    exec("INSERT INTO t_sale (code, mdate, c_office, c_customer) VALUES (30, '2009-03-07', 8, 51), "
         "(31, '2009-03-08', 8, 51), (32, '2009-03-08', 8, 50)");
    exec("INSERT INTO t_saledetail (c_sale, c_product, qnt, mamount) VALUES (30, 51, 1, 1500), "
         "(31, 51, 1, 1500), (31, 50, 2, 3000), (32, 51, 4, 6000)");
    struct Case {
        const char *name;
        const char *day;
        QStringList expected;
    };
    const Case cases[] = {
        {"one sale: its own spellings, not the unsold lower codes'", "2009-03-07",
         row({"2009-03-07", "SEOUL", "ABC", "0912-0002-0301-0005", "LEE", "COLA", "1L", "1", "1500"})},
        {"two spellings sold: the lowest code among the lines", "2009-03-08",
         row({"2009-03-08", "SEOUL", "ABC", "0912-0002-0301-0005", "Lee", "Cola", "1L", "7", "10500"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString day = QString::fromLatin1(c.day);
        const Rows got = sales({day, day, {}, {}});
        EXPECT_EQ(got, Rows{c.expected}) << dump(got);
    }
}

TEST_F(SaleReportQueryTest, SumsReadAsTheServerWritesThem)
{
    // Summed here, the numbers must read as the server's SUM of a double
    // would: plain or with an exponent, and to the last digit.
    const double values[] = {0,       15000,    -12345.25, 0.1 + 0.2, 1e14,   1e15,   1.23e15, 1234567890123456.8,
                             1234567890123456, 123456789012345678.0, -1.5e15, 1e-5, 1.5e-7, 1e-15, 1.5e-15,
                             1e-16,   1e-300,   5e-324,    2.5e300};
    for (const double v : values) {
        // Eighteen significant digits in exponent form are more than a double needs, so the server
        // reads back exactly the value ServerDoubleText is given.
        const QString literal = QString::number(v, 'e', 17);
        SCOPED_TRACE(literal.toStdString());
        EXPECT_EQ(reports::ServerDoubleText(v), GetSQLValue("SELECT SUM(v) FROM (SELECT " + literal + " AS v) t"));
    }
}

// --- the branch and store lists by login, on the demo chain ---

class ReportListScopeTest : public ReportDbTest {
protected:
    // The list tests read branches and stores from the demo data, not from the small chain.
    ReportListScopeTest() : ReportDbTest(TestDatabase::WithDemoData) {}
};

namespace {

QStringList items(const char *table, const std::optional<reports::ComboScope> &scope)
{
    // With no scope no list is filled and the choice is the single "전체".
    if (!scope)
        return {QStringLiteral("전체")};
    QComboBox cmb;
    // The scope's all flag and where condition go straight to FillCombo; the items are then read
    // back in their order.
    FillCombo(&cmb, QString::fromLatin1(table), QStringLiteral("mname"), scope->all, scope->where);
    QStringList out;
    for (int i = 0; i < cmb.count(); ++i)
        out << cmb.itemText(i);
    return out;
}

QStringList names(std::initializer_list<const char *> texts)
{
    return row(texts);
}

} // namespace

TEST_F(ReportListScopeTest, PointTotalListsPerLogin)
{
    struct Case {
        ReportLogin login;
        QStringList branches;
        int branchChosen; // value of the branch list's choice
        QStringList stores;
    };
    // For ADMIN the stores follow the chosen branch. Choosing none (0) or the placeholder branch 1
    // leaves only "전체", while branch 3 gives its store 해운대점.
    const Case cases[] = {
        {kAdmin, names({"전체", "서울지사", "부산지사"}), 0, names({"전체"})},
        {kAdmin, names({"전체", "서울지사", "부산지사"}), 3, names({"전체", "해운대점"})},
        {kAdmin, names({"전체", "서울지사", "부산지사"}), 1, names({"전체"})},
        {kSeoul, names({"서울지사"}), 2, names({"전체", "강남점", "마포점"})},
        // A branch user's stores do not follow the branch chosen.
        {kSeoul, names({"서울지사"}), 3, names({"전체", "강남점", "마포점"})},
        {kGangnam, names({"서울지사"}), 2, names({"강남점"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.login.name) + ", branch " + std::to_string(c.branchChosen));
        // A login counts as the administrator only by the id "ADMIN"; its branch and store codes
        // come from the login as they are.
        const reports::LoginScope scope{std::string(c.login.id) == "ADMIN", c.login.branch, c.login.store};
        EXPECT_EQ(items("local_office", reports::PointTotalBranchScope(scope)), c.branches);
        EXPECT_EQ(items("office", reports::PointTotalStoreScope(scope, c.branchChosen)), c.stores);
    }
}

TEST_F(ReportListScopeTest, SaleListsPerLogin)
{
    struct Case {
        const char *name;
        reports::LoginScope login;
        QStringList branches;
        QStringList stores;
    };
    // Unlike the point-total list, the sales branch list includes the placeholder 본사. ADMIN's
    // stores follow the login's own branch: branch 1 holds none, and branch 2 gives 강남점 and 마포점.
    const Case cases[] = {
        {"ADMIN: every branch, the placeholder too; the own branch holds no store", {true, 1, 1},
         names({"전체", "본사", "서울지사", "부산지사"}), names({"전체"})},
        {"ADMIN working for 서울지사: its stores whatever branch is chosen", {true, 2, 1},
         names({"전체", "본사", "서울지사", "부산지사"}), names({"전체", "강남점", "마포점"})},
        {"branch user SEOUL", {false, 2, 1}, names({"서울지사"}), names({"전체", "강남점", "마포점"})},
        {"store user GANGNAM", {false, 2, 2}, names({"서울지사"}), names({"강남점"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(items("local_office", reports::SaleBranchScope(c.login)), c.branches);
        EXPECT_EQ(items("office", reports::SaleStoreScope(c.login)), c.stores);
    }
}
