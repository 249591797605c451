// The report statements against the statements first written from the
// reports' description (report_oracle.h), on a chain made of the cases that
// trip a rewrite: names shared by several branches, stores, customers and
// products (ties in the ordering), empty and NULL names, customers and
// stores without sales, lines without their product, sales without their
// store, customer or lines, names that differ only in case or trailing
// blanks (their lower codes unsold), the placeholders, and every branch and store
// choice the logins can make, over periods that end on a movement's day.
// Every row and every column is compared: as the server sends it where the
// report is one statement, as the window shows it where it is grouped here.
#include "database/modmysqlfunc.h"
#include "database/recordset.h"
#include "report_fixture.h"
#include "report_oracle.h"
#include "sales/salereport.h"
#include "sales/salesreports.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <utility>

using oracle::RawRows;
using reports::PointGrouping;
using reports::ReportFilter;

namespace {

std::string dump(const RawRows &rows)
{
    std::string out;
    for (const oracle::RawRow &r : rows) {
        QStringList fields;
        for (const oracle::RawField &f : r)
            fields << (f.null ? QStringLiteral("NULL") : platform::cp949::decode(f.bytes.constData(), f.bytes.size()));
        out += fields.join(QLatin1Char('|')).toStdString() + "\n";
    }
    return out;
}

struct Period {
    const char *name;
    const char *first;
    const char *last;
};

// The movements fall on 02-28, 03-01, 03-15, 03-31 and 04-01.
const Period kPeriods[] = {
    {"March", "2009-03-01", "2009-03-31"},
    {"the first day alone", "2009-03-01", "2009-03-01"},
    {"the last day alone", "2009-03-31", "2009-03-31"},
    {"start after end", "2009-03-31", "2009-03-01"},
    {"the whole year", "2009-01-01", "2009-12-31"},
};

// Every choice the branch and store lists can offer a login, and then some:
// none ("전체"), the placeholders, a branch with stores of one name, a
// branch named like another, a branch without stores, a missing branch.
const std::optional<int> kBranches[] = {std::nullopt, 1, 2, 3, 4, 6, 7, 99};
const std::optional<int> kStores[] = {std::nullopt, 1, 2, 4, 6, 8, 9, 10};

std::string filterName(const Period &p, const ReportFilter &f)
{
    return std::string(p.name) + ", branch " + (f.branch ? std::to_string(*f.branch) : "all") + ", store "
           + (f.store ? std::to_string(*f.store) : "all");
}

} // namespace

class ReportSamenessTest : public ReportDbTest {
protected:
    void SetUp() override
    {
        ReportDbTest::SetUp();
        if (HasFatalFailure())
            return;
        // A database made elsewhere may allow NULL names.
        exec("ALTER TABLE local_office MODIFY mname VARCHAR(30) NULL");
        exec("ALTER TABLE office MODIFY mname VARCHAR(30) NULL");
        exec("ALTER TABLE t_customer MODIFY mcode VARCHAR(20) NULL, MODIFY name VARCHAR(30) NULL");
        exec("ALTER TABLE t_product MODIFY mname VARCHAR(30) NULL, MODIFY norm VARCHAR(30) NULL");
        // Branches 2 and 4 share a name; 7 has no store.
        exec("INSERT INTO local_office (code, mcode, mname) VALUES (2, '000001', '서울지사'), "
             "(3, '000002', '부산지사'), (4, '000003', '서울지사'), (5, '000004', ''), (6, '000005', NULL), "
             "(7, '000006', '대구지사')");
        // Spellings the collation takes as one name: the lowest codes sell
        // nothing, so no row may show them; 21 and 22 sell side by side.
        exec("INSERT INTO local_office (code, mcode, mname) VALUES (20, '000020', 'seoul'), (21, '000021', 'SEOUL ')");
        exec("INSERT INTO office (code, mcode, c_loffice, mname) VALUES (20, '200001', 20, 'abc'), "
             "(21, '210001', 21, 'ABC'), (22, '210002', 21, 'Abc  ')");
        exec("INSERT INTO t_customer (code, mcode, name) VALUES (20, '20090312000100020020', 'kim'), "
             "(21, '20090312000100020020', 'KIM '), (22, '20090312000100020020', 'Kim')");
        exec("INSERT INTO t_product (code, mcode, c_office, mname, norm) VALUES (20, '000020', 21, 'cola', '1l'), "
             "(21, '000021', 21, 'COLA', '1L '), (22, '000022', 22, 'Cola ', '1l')");
        // 강남점 three times: twice in branch 2, once in the other 서울지사.
        exec("INSERT INTO office (code, mcode, c_loffice, mname) VALUES (2, '010001', 2, '강남점'), "
             "(3, '010002', 2, '마포점'), (4, '010003', 2, '강남점'), (5, '020001', 3, '해운대점'), "
             "(6, '030001', 4, '강남점'), (7, '040001', 5, ''), (8, '050001', 6, NULL), "
             "(9, '990001', 99, '고아점'), (10, '000001', 1, '본사점'), (11, '010004', 2, '빈가게')");
        // 2 and 4 are one customer by name and code; 3 shares the code only;
        // 8 buys nothing.
        exec("INSERT INTO t_customer (code, mcode, name) VALUES (2, '20090312000100020003', '김민준'), "
             "(3, '20090312000100020003', '가나다'), (4, '20090312000100020003', '김민준'), (5, '', ''), "
             "(6, NULL, NULL), (7, '20090312000100020001', NULL), (8, '20090312000100020009', '무판매')");
        // 2 and 3 are one product by name and size.
        exec("INSERT INTO t_product (code, mcode, c_office, mname, norm) VALUES (2, '000001', 2, '후라이드', ''), "
             "(3, '000002', 3, '후라이드', ''), (4, '000003', 2, '양념', ''), (5, '000004', 5, '콜라', '500ml'), "
             "(6, '000005', 2, '', ''), (7, '000006', 2, NULL, NULL), (8, '000007', 2, '콜라', NULL), "
             "(9, '000008', 2, '콜라', '1.5L')");
        addMovements();
    }

    // On each movement day every store (a missing one too) sells twice to
    // every customer (a missing one too) with up to three lines, so that
    // the shared names meet in one group: the products of a line depend on
    // the day, the store, the sale's round and the line alone (a missing
    // product among them). Every fourth sale has no line. Points and
    // amounts are binary fractions, so a sum is exact in any order.
    // The missing store, the store without branch and the missing customer
    // come first and a store's day closes on a sale that counts, so every
    // run of a filter's codes ends on one: a read that stops a sale short
    // loses its lines.
    void addMovements()
    {
        const char *days[] = {"2009-02-28", "2009-03-01", "2009-03-15", "2009-03-31", "2009-04-01"};
        const int stores[] = {99, 9, 1, 2, 3, 4, 5, 6, 7, 8, 10, 21, 22};
        const int customers[] = {99, 1, 2, 3, 4, 5, 6, 7, 21, 22};
        const int products[] = {2, 3, 4, 5, 6, 7, 8, 9, 99, 1, 21, 22};
        const int productCount = static_cast<int>(std::size(products));
        QList<QByteArray> sales, lines, points;
        int code = 10;
        for (int d = 0; d < 5; ++d) {
            for (int s : stores) {
                points << "('" + QByteArray(days[d]) + "', " + QByteArray::number(s) + ", "
                              + QByteArray::number(100 * s + d + 0.25) + ")";
                for (int c : customers) {
                    for (int round = 0; round < 2; ++round) {
                        const int n = ++code;
                        const bool closing = c == customers[std::size(customers) - 1] && round == 1;
                        sales << "(" + QByteArray::number(n) + ", '" + days[d] + "', '12:00:00', "
                                     + QByteArray::number(s) + ", " + QByteArray::number(c) + ", "
                                     + QByteArray::number(n % 3 * 0.5) + ", " + QByteArray::number(n % 7 + 0.25) + ", "
                                     + QByteArray::number(n % 5 * 0.125) + ")";
                        for (int l = 0; l < (closing ? std::max(1, n % 4) : n % 4); ++l) {
                            const int product = products[(d + s + round + 3 * l) % productCount];
                            lines << "(" + QByteArray::number(n) + ", "
                                         + QByteArray::number(closing && l == 0 && product == 99 ? 2 : product)
                                         + ", " + QByteArray::number(l + 0.5) + ", "
                                         + QByteArray::number(1000 * (l + 1) + 0.25) + ")";
                        }
                    }
                }
            }
        }
        // The placeholder sale 1 carries a date and a line; its lines never count.
        lines << "(1, 2, 1, 1000)";
        exec(("INSERT INTO t_sale (code, mdate, mtime, c_office, c_customer, upoint, spoint, vpoint) VALUES "
              + sales.join(','))
                 .constData());
        exec(("INSERT INTO t_saledetail (c_sale, c_product, qnt, mamount) VALUES " + lines.join(',')).constData());
        exec(("INSERT INTO t_point (mdate, c_office, spoint) VALUES " + points.join(',')).constData());
        exec("UPDATE t_sale SET mdate = '2009-03-15' WHERE code = 1");
    }

    // How many of the sales coded so have a line the report counts.
    int countingSales(const std::vector<int> &codes)
    {
        QStringList list;
        for (int c : codes)
            list << QString::number(c);
        const RawRows counted = rows(QStringLiteral(
            "SELECT COUNT(DISTINCT s.code) FROM t_sale s INNER JOIN t_saledetail d ON d.c_sale = s.code "
            "INNER JOIN office o ON o.code = s.c_office INNER JOIN local_office lo ON lo.code = o.c_loffice "
            "INNER JOIN t_customer c ON c.code = s.c_customer INNER JOIN t_product p ON p.code = d.c_product "
            "WHERE s.code IN (%1)").arg(list.join(QLatin1Char(','))));
        return counted.empty() ? -1 : counted[0][0].bytes.toInt();
    }

    RawRows rows(const QString &sql)
    {
        const std::optional<RawRows> r = oracle::fetchRaw(db.raw(), platform::cp949::encode(sql));
        EXPECT_TRUE(r) << mysql_error(db.raw()) << "\n" << sql.toStdString();
        return r.value_or(RawRows{});
    }

    // The sales report's grid rows by the first statement grouped as written,
    // with the spelling of each group's lowest codes; and the same rows as
    // the first statement shows them, to check that the spelling alone
    // differs (the names compared as the collation compares them).
    std::vector<QStringList> expectedSales(const ReportFilter &f)
    {
        RecordsetPtr own, first;
        EXPECT_GE(OpenRecordset(own, oracle::SaleReportOwnSpellingSQL(f)), 0) << boxes->lastText().toStdString();
        EXPECT_GE(OpenRecordset(first, oracle::SaleReportSQL(f)), 0) << boxes->lastText().toStdString();
        if (!own || !first)
            return {};
        std::vector<QStringList> rows = reports::SaleReportRows(*own);
        const std::vector<QStringList> firstRows = reports::SaleReportRows(*first);
        const auto fold = [](std::vector<QStringList> r) {
            for (QStringList &row : r)
                for (QString &field : row)
                    field = field.toCaseFolded();
            return r;
        };
        EXPECT_EQ(fold(rows), fold(firstRows)) << "own:\n" << dump(rows) << "first:\n" << dump(firstRows);
        return rows;
    }

    // The sales report built from its parts, the lines read by linesSQL.
    std::vector<QStringList> buildWithLines(const ReportFilter &f, const QString &linesSQL)
    {
        RecordsetPtr sales, lines, stores, customers, products;
        for (auto [rs, sql] : {std::pair{&sales, reports::SaleReportSalesSQL(f)}, std::pair{&lines, linesSQL},
                               std::pair{&stores, reports::SaleReportStoresSQL(f)},
                               std::pair{&customers, reports::SaleReportCustomersSQL(f)},
                               std::pair{&products, reports::SaleReportProductsSQL()}}) {
            EXPECT_GE(OpenRecordset(*rs, sql), 0) << boxes->lastText().toStdString();
            if (!*rs)
                return {};
        }
        return reports::BuildSaleReport({*sales, *lines, *stores, *customers, *products}).toLists();
    }

    // The merged grid rows of a point totals result, read as the layer reads.
    std::vector<QStringList> merged(const QString &sql, PointGrouping grouping)
    {
        RecordsetPtr rs;
        EXPECT_GE(OpenRecordset(rs, sql), 0) << boxes->lastText().toStdString();
        std::vector<QStringList> out = rs ? reports::MergePointTotals(*rs, grouping) : std::vector<QStringList>{};
        // Under "지사별" the store column is hidden and holds any store of the
        // branch: the first of a group's rows, whose order the server picks.
        if (grouping == PointGrouping::Branch)
            for (QStringList &r : out)
                r[1].clear();
        return out;
    }
};

TEST_F(ReportSamenessTest, SalesReportGivesTheRowsOfTheFirstStatement)
{
    // The report is grouped in the client: its grid rows against the first
    // statement's rows as the window would show them, every row and column,
    // names the collation takes as equal in the spelling of the group's
    // lowest codes.
    int nonEmpty = 0;
    for (const Period &p : kPeriods) {
        for (const std::optional<int> &branch : kBranches) {
            for (const std::optional<int> &store : kStores) {
                const ReportFilter f{QString::fromLatin1(p.first), QString::fromLatin1(p.last), branch, store};
                SCOPED_TRACE(filterName(p, f));
                const std::vector<QStringList> expected = expectedSales(f);
                ASSERT_FALSE(HasFailure());
                const std::optional<spread::RowBlock> read = reports::ReadSaleReport(f);
                ASSERT_TRUE(read) << boxes->lastText().toStdString();
                const std::vector<QStringList> got = read->toLists();
                ASSERT_EQ(got, expected) << "got:\n" << dump(got) << "expected:\n" << dump(expected);
                // The lines read either way the report may read them: along
                // the codes (here every line, most of them not the filter's)
                // or through the filter's sales, or by runs of their codes
                // (over gaps too, where other sales' lines come along).
                std::vector<int> codes;
                for (const oracle::RawRow &r : rows(reports::SaleReportSalesSQL(f)))
                    codes.push_back(r[0].bytes.toInt());
                if (!expected.empty()) {
                    // The fixture's promise: each run of the filter's codes
                    // ends on a sale the report counts.
                    std::vector<int> runEnds;
                    for (const auto &[first, last] : reports::SaleCodeRuns(codes, 1))
                        runEnds.push_back(last);
                    ASSERT_EQ(countingSales(runEnds), static_cast<int>(runEnds.size()));
                }
                const struct {
                    const char *name;
                    QString sql;
                } lineReads[] = {{"every line by code", reports::SaleReportLinesSQL(0, INT_MAX)},
                                 {"the lines of the filter's sales", reports::SaleReportLinesSQL(f)},
                                 {"runs of the sales' codes",
                                  reports::SaleReportLinesSQL(reports::SaleCodeRuns(codes, 1))},
                                 {"runs over gaps of up to 6 codes",
                                  reports::SaleReportLinesSQL(reports::SaleCodeRuns(codes, 7))}};
                for (const auto &read : lineReads) {
                    SCOPED_TRACE(read.name);
                    const std::vector<QStringList> built = buildWithLines(f, read.sql);
                    ASSERT_EQ(built, expected) << "got:\n" << dump(built) << "expected:\n" << dump(expected);
                }
                nonEmpty += expected.empty() ? 0 : 1;
            }
        }
    }
    // The chain must reach the cases: ties are merged in a good share of them.
    EXPECT_GT(nonEmpty, 60);
}

TEST_F(ReportSamenessTest, SalesReportFixtureHoldsTheTies)
{
    // March, everything: the rows the comparison above stands on.
    const RawRows march = rows(oracle::SaleReportSQL({"2009-03-01", "2009-03-31", std::nullopt, std::nullopt}));
    const auto count = [&](auto pred) { return std::count_if(march.begin(), march.end(), pred); };
    const auto text = [](const oracle::RawField &f, const char *utf8) {
        return !f.null && f.bytes == platform::cp949::encode(QString::fromUtf8(utf8));
    };
    EXPECT_GT(count([](const oracle::RawRow &r) { return r[1].null || r[2].null || r[4].null || r[5].null; }), 0)
        << "NULL names";
    EXPECT_GT(count([](const oracle::RawRow &r) { return !r[2].null && r[2].bytes.isEmpty(); }), 0) << "empty names";
    EXPECT_GT(count([&](const oracle::RawRow &r) { return text(r[2], "강남점") && text(r[5], "후라이드"); }), 0)
        << "shared store and product names";
    // One customer code under two names stays two rows on one day, store and product.
    const auto twoNames = [&](const oracle::RawRow &r) {
        return std::any_of(march.begin(), march.end(), [&](const oracle::RawRow &o) {
            return o[0] == r[0] && o[1] == r[1] && o[2] == r[2] && o[3] == r[3] && o[5] == r[5] && o[6] == r[6]
                   && o[4] != r[4];
        });
    };
    EXPECT_GT(count(twoNames), 0) << "a customer code under two names";
    EXPECT_EQ(count([&](const oracle::RawRow &r) { return text(r[2], "고아점"); }), 0) << "a store without branch";

    // Spellings apart by case or trailing blanks: the groups show sold ones
    // (the rule the report is held to), never the unsold lower codes'.
    const RawRows own =
        rows(oracle::SaleReportOwnSpellingSQL({"2009-03-01", "2009-03-31", std::nullopt, std::nullopt}));
    const auto ownCount = [&](auto pred) { return std::count_if(own.begin(), own.end(), pred); };
    EXPECT_GT(ownCount([&](const oracle::RawRow &r) {
        return text(r[1], "SEOUL ") && text(r[2], "ABC") && text(r[4], "KIM ") && text(r[5], "COLA")
               && text(r[6], "1L ");
    }),
              0)
        << "the sold spellings";
    EXPECT_EQ(ownCount([&](const oracle::RawRow &r) {
        return text(r[1], "seoul") || text(r[2], "abc") || text(r[4], "kim") || text(r[5], "cola");
    }),
              0)
        << "an unsold spelling";
}

TEST_F(ReportSamenessTest, PointTotalsGiveTheRowsOfTheFirstStatement)
{
    for (const PointGrouping grouping : {PointGrouping::Store, PointGrouping::Branch}) {
        for (const Period &p : kPeriods) {
            for (const std::optional<int> &branch : kBranches) {
                for (const std::optional<int> &store : kStores) {
                    const ReportFilter f{QString::fromLatin1(p.first), QString::fromLatin1(p.last), branch, store};
                    SCOPED_TRACE(filterName(p, f) + (grouping == PointGrouping::Branch ? ", per branch" : ", per store"));
                    RawRows expected = rows(oracle::PointTotalSQL(f, grouping));
                    RawRows got = rows(reports::PointTotalSQL(f, grouping));
                    // Up to four rows a group, the group's rows in any order:
                    // the groups in the same order, each with the same rows.
                    const auto keys = [](const RawRows &r) {
                        std::vector<std::pair<QByteArray, QByteArray>> k;
                        for (const oracle::RawRow &row : r)
                            k.emplace_back(row[1].bytes, row[3].bytes);
                        return k;
                    };
                    ASSERT_EQ(keys(got), keys(expected)) << "got:\n" << dump(got) << "expected:\n" << dump(expected);
                    std::sort(got.begin(), got.end());
                    std::sort(expected.begin(), expected.end());
                    ASSERT_EQ(got, expected) << "got:\n" << dump(got) << "expected:\n" << dump(expected);
                    // And once a filter through the layer into grid rows.
                    if (&p == &kPeriods[0]) {
                        EXPECT_EQ(merged(reports::PointTotalSQL(f, grouping), grouping),
                                  merged(oracle::PointTotalSQL(f, grouping), grouping));
                    }
                }
            }
        }
    }
}
