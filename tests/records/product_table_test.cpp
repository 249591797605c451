/*
 * Tests ProductTable against the product database fixture. The areas covered are the store-bound
 * list and picker queries, automatic six-digit codes drawn on insert, literal storage of awkward
 * text, read/update/remove outcomes, sale-line counting, the selector combos and price parsing.
 * Query strings are run through OpenRecordset by the local helper hits, which flattens each row
 * into pipe-joined columns so a whole result can be compared in one EXPECT_EQ. Boxes raised by the
 * code under test land in the fixture's m_boxes. Several tests require it to stay empty, so an
 * error shown only in a box still fails the test.
 */
#include "records/producttable.h"

#include "database/dberror.h"
#include "product_fixture.h"

#include <QComboBox>

#include <vector>

namespace {

using ProductTableTest = ProductDbTest;

// The hits of a query: each row's columns joined by "|".
QStringList hits(const QString &query, const QStringList &columns)
{
    QStringList out;
    RecordsetPtr rs;
    // A query that cannot be opened yields a single marker entry instead of an empty list, so a
    // broken query never passes a case whose expected result is empty.
    if (OpenRecordset(rs, query) < 0)
        return {QStringLiteral("query failed")};
    // Rows are read until Eof; a query with no rows leaves the list empty.
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        QStringList row;
        for (const QString &column : columns)
            row << rs->Fields(column);
        out << row.join(QLatin1Char('|'));
    }
    // The recordset is closed on every path that opened it, including when it returned no rows.
    CloseRS(rs);
    return out;
}

// Only the mcode column, for cases where just which rows come back, and in what order, matters.
QStringList mcodes(const QString &query)
{
    return hits(query, {QStringLiteral("mcode")});
}

TEST_F(ProductTableTest, ListShowsMyClassesAndMyUnclassedProductsUnderTheirOwnStore)
{
    // The expected rows show an unclassed product (000002) with an empty class name and a blank
    // memo kept as an empty column, rather than the row being dropped.
    addSampleProducts();
    // The field caption "전체" with empty text adds no search condition, so these calls list
    // everything visible to each store.
    const ProductTable table(kMyOffice);
    // 000003 is mine but sits in the other store's class; 000004 is the
    // other store's product in my class and shows under its own store.
    EXPECT_EQ(hits(table.listQuery(q("전체"), QString()),
                   {"mcode", "pcname", "oname", "mname", "norm", "sprice", "bigo", "code"}),
              (QStringList{q("000001|치킨|강남점|후라이드|한마리|18000|바삭한 옛날맛|2"),
                           q("000002||강남점|콜라|1.5L|2500||3"), q("000004|치킨|마포점|양념|반반|19000||5")}));

    // The other store sees its own side of the same rows.
    EXPECT_EQ(mcodes(ProductTable(kOtherOffice).listQuery(q("전체"), QString())),
              (QStringList{"000003", "000005", "000006"}));
}

TEST_F(ProductTableTest, ListSearchFollowsTheChosenField)
{
    addSampleProducts();
    const ProductTable table(kMyOffice);
    // Each case gives a trace label, the field caption passed as listQuery's first argument, the
    // search text and the mcodes expected, in order.
    struct Case {
        const char *name;
        const char *field;
        const char *text;
        QStringList expected;
    };
    // The last three cases show that LIKE wildcards, quotes and backslashes in the text are
    // matched as themselves. A bare '%' or '_' treated as a wildcard would instead return every
    // row.
    const std::vector<Case> cases{
        {"all fields, memo", "전체", "옛날", {"000001"}},
        {"all fields, code", "전체", "0002", {"000002"}},
        {"all fields, size", "전체", "반", {"000004"}},
        {"code only", "관리번호", "0004", {"000004"}},
        {"name only", "상품명", "콜", {"000002"}},
        {"name does not look at the memo", "상품명", "옛날", {}},
        {"size only", "규격", "1.5", {"000002"}},
        {"memo only", "메모", "바삭", {"000001"}},
        {"blanks are part of the text", "메모", " 옛날", {"000001"}},
        {"unknown field adds no condition", "분류", "옛날", {"000001", "000002", "000004"}},
        {"empty text adds no condition", "상품명", "", {"000001", "000002", "000004"}},
        {"percent matches only itself", "전체", "%", {}},
        {"underscore matches only itself", "관리번호", "00000_", {}},
        {"quote and backslash are plain text", "전체", "'\\", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All three of my visible rows are expected wherever no condition applies, which separates
        // "no condition" from "matched everything by accident".
        EXPECT_EQ(mcodes(table.listQuery(q(c.field), q(c.text))), c.expected);
    }
    // No box may appear during any search; a query error shown in a box would otherwise leave
    // these cases looking like plain misses.
    EXPECT_TRUE(m_boxes->shown.isEmpty()) << m_boxes->lastText().toStdString();
}

TEST_F(ProductTableTest, PickerFindsOnlyMyStoreByAnyTextColumnOrderedByName)
{
    addSampleProducts();
    // A seventh product of my store, whose size and memo hold the text that the middle-of-field
    // cases search for.
    sql("INSERT INTO t_product (mcode, c_office, c_prodclass, mname, norm, bigo) VALUES "
        "('000007', 2, 2, '간장', '소스 대용량', '매장 한정 판매')");
    const ProductTable table(kMyOffice);
    // The columns that pickerQuery must return, in the order the final full-row check joins them.
    const QStringList columns{"code", "mcode", "mname", "norm", "sprice", "bigo"};
    struct Case {
        const char *name;
        const char *text;
        QStringList expected;
    };
    // Expected lists run in name order: the names of 000007, 000003, 000002 and 000001 sort in
    // that sequence.
    const std::vector<Case> cases{
        // Class does not matter here: 숨은메뉴 is mine and found.
        {"empty text lists every product of mine", "", {"000007", "000003", "000002", "000001"}},
        {"middle of the size", "대용", {"000007"}},
        {"middle of the memo", "한정", {"000007"}},
        {"code", "0001", {"000001"}},
        {"another store's name never shows", "양념", {}},
        {"wildcard is literal", "_", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mcodes(table.pickerQuery(q(c.text))), c.expected);
    }
    // One full row confirms that the picker carries the row code, price and memo, not only mcode.
    EXPECT_EQ(hits(table.pickerQuery(q("후라")), columns), (QStringList{q("2|000001|후라이드|한마리|18000|바삭한 옛날맛")}));
}

TEST_F(ProductTableTest, AutomaticCodesSkipTypedCodesAndStopAfterTheLast)
{
    // typed lists the mcodes stored by hand before the insert draws its automatic code.
    struct Case {
        const char *name;
        std::vector<const char *> typed; // codes stored before the draw
        const char *expected;
    };
    // The drawn code is one more than the greatest stored mcode made of exactly six ASCII digits.
    // For example, 000007, 000041 and 000003 give 000042. In the third case only 000005 qualifies,
    // so the result is 000006.
    const std::vector<Case> cases{
        {"first code of an empty table", {}, "000001"},
        {"after the greatest", {"000007", "000041", "000003"}, "000042"},
        {"letters, dashes and other lengths do not count", {"000005", "A00099", "00-099", "12345", "99"}, "000006"},
        {"a letter or dash inside six digits", {"000010", "00009A", "1-2345"}, "000011"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears every row except code 1, so each case draws against only its own typed codes.
        ASSERT_TRUE(m_db.exec("DELETE FROM t_product WHERE code > 1"));
        for (const char *code : c.typed)
            sql((QByteArray("INSERT INTO t_product (mcode, c_office, mname) VALUES ('") + code + "', 2, 'x')")
                    .constData());
        ProductRecord rec;
        rec.officeCode = kMyOffice;
        rec.mname = q("새상품");
        // The second argument asks insert to draw the code; on failure the last box text is
        // printed.
        ASSERT_TRUE(ProductTable::insert(&rec, true)) << m_boxes->lastText().toStdString();
        EXPECT_EQ(rec.mcode, QString::fromLatin1(c.expected));
        // Checks the stored row as well as the record, so a code set only in memory fails.
        EXPECT_EQ(stored("mcode", rec.code), QString::fromLatin1(c.expected));
    }
    EXPECT_TRUE(m_boxes->shown.isEmpty()) << m_boxes->lastText().toStdString();
}

TEST_F(ProductTableTest, ExhaustedSeriesSaysSoAndStoresTheProductWithAnEmptyCode)
{
    // 999999 is the greatest six-digit code, so no next code fits in the series.
    sql("INSERT INTO t_product (mcode, c_office, mname) VALUES ('999999', 2, 'x')");
    ProductRecord rec;
    rec.officeCode = kMyOffice;
    rec.mname = q("끝상품");
    // Insert still succeeds: it shows one box, leaves mcode empty and stores the rest of the
    // product.
    ASSERT_TRUE(ProductTable::insert(&rec, true));
    EXPECT_EQ(m_boxes->texts(), QStringList{q("해당 순번이 최대값을 넘어 자동으로 값을 구할 수가 없습니다.")});
    EXPECT_EQ(rec.mcode, QString());
    EXPECT_EQ(stored("mname", rec.code), q("끝상품"));
    EXPECT_EQ(stored("mcode", rec.code), QString());
}

TEST_F(ProductTableTest, InsertAndUpdateStoreEveryValueLiterally)
{
    ProductRecord rec;
    // The code mixes a quote, a backslash and both LIKE wildcards, so an unbound or unescaped
    // value would break the statement or change what is stored.
    rec.mcode = q("1'\\%_");
    rec.officeCode = kMyOffice;
    rec.classCode = kMyClass;
    rec.mname = hostileText();
    rec.norm = hostileText();
    rec.sprice = 12500.5;
    rec.bigo = hostileText() + hostileText();
    ASSERT_TRUE(ProductTable::insert(&rec, false)) << m_boxes->lastText().toStdString();
    // code is set by the insert and exceeds 1 because the fixture's row 1 already exists.
    ASSERT_GT(rec.code, 1);
    EXPECT_EQ(stored("mcode", rec.code), q("1'\\%_"));
    EXPECT_EQ(stored("mname", rec.code), hostileText());
    EXPECT_EQ(stored("norm", rec.code), hostileText());
    EXPECT_EQ(stored("bigo", rec.code), hostileText() + hostileText());
    EXPECT_EQ(stored("sprice", rec.code), "12500.5");
    EXPECT_EQ(stored("c_prodclass", rec.code), "2");
    // updatechk is filled on insert with a 15-character value.
    EXPECT_EQ(stored("updatechk", rec.code).size(), 15);

    ProductRecord back;
    ASSERT_TRUE(ProductTable::read(rec.code, &back));
    EXPECT_EQ(back.mcode, rec.mcode);
    EXPECT_EQ(back.mname, rec.mname);
    EXPECT_EQ(back.bigo, rec.bigo);
    EXPECT_EQ(back.sprice, 12500.5);
    EXPECT_EQ(back.officeCode, kMyOffice);
    EXPECT_EQ(back.classCode, kMyClass);

    back.mname = q("바뀐이름");
    // Moving the product to class 1 and its price to 0 checks that update writes zero values
    // rather than skipping them.
    back.classCode = 1;
    back.sprice = 0;
    ASSERT_TRUE(ProductTable::update(back));
    EXPECT_EQ(stored("mname", rec.code), q("바뀐이름"));
    EXPECT_EQ(stored("c_prodclass", rec.code), "1");
    EXPECT_EQ(stored("sprice", rec.code), "0");
    // The table survived every text above.
    EXPECT_EQ(m_db.value("SELECT COUNT(*) FROM t_product"), "2");
}

TEST_F(ProductTableTest, ReadAndUpdateOfAMissingRowReportNothingDone)
{
    ProductRecord rec;
    rec.mname = q("그대로");
    // A missing row returns false and leaves the record as it was.
    EXPECT_FALSE(ProductTable::read(999, &rec));
    EXPECT_EQ(rec.mname, q("그대로"));
    rec.code = 999;
    EXPECT_FALSE(ProductTable::update(rec));
    // remove reports NotDeleted, which is distinct from InUse, for a code with no row.
    EXPECT_EQ(ProductTable::remove(999), DeleteOutcome::NotDeleted);
}

TEST_F(ProductTableTest, SaleLinesCountAndAFailedCountRaises)
{
    addSampleProducts();
    // Two sale lines point at product 2 and none at product 3.
    sql("INSERT INTO t_saledetail (c_sale, c_product, qnt) VALUES (1, 2, 1), (2, 2, 3)");
    EXPECT_EQ(ProductTable::saleLineCount(2), 2);
    EXPECT_EQ(ProductTable::saleLineCount(3), 0);
    // A product with sale lines is refused with InUse and kept; one without lines is deleted.
    EXPECT_EQ(ProductTable::remove(2), DeleteOutcome::InUse);
    EXPECT_EQ(ProductTable::remove(3), DeleteOutcome::Deleted);
    EXPECT_EQ(m_db.value("SELECT COUNT(*) FROM t_product WHERE code = 3"), "0");

    // With the detail table gone, the count query fails. saleLineCount must throw DbError rather
    // than return 0, because 0 would read as "no sales" and let remove go ahead.
    ASSERT_TRUE(m_db.exec("RENAME TABLE t_saledetail TO t_saledetail_gone"));
    EXPECT_THROW(ProductTable::saleLineCount(2), DbError);
}

TEST_F(ProductTableTest, SelectorsHoldMyStoreAndMyClassesOnly)
{
    // A second class of my store, next to the fixture's, so the class combo must hold exactly my
    // two.
    sql("INSERT INTO t_prodclass (code, mname, c_office) VALUES (4, '사이드', 2)");
    const ProductTable table(kMyOffice);
    QComboBox offices, classes;
    table.fillOfficeCombo(&offices);
    table.fillClassCombo(&classes);
    // Only my own store is offered.
    ASSERT_EQ(offices.count(), 1);
    EXPECT_EQ(offices.itemText(0), q("강남점"));
    EXPECT_EQ(offices.itemData(0).toInt(), kMyOffice);
    ASSERT_EQ(classes.count(), 2);
    EXPECT_EQ(classes.itemText(0), q("치킨"));
    // Each item's data is the class code, here the class added above.
    EXPECT_EQ(classes.itemData(1).toInt(), 4);
    // No store is preselected after filling.
    EXPECT_EQ(offices.currentIndex(), -1);
    // The filter text that classFilter hands to queries, built from the store passed to the
    // constructor.
    EXPECT_EQ(table.classFilter(), "code > 1 AND c_office = 2");
}

TEST(ProductPriceTest, TypedPricesReadAsNumbersOrZero)
{
    struct Case {
        const char *name;
        const char *typed;
        double value;
    };
    // Grouping commas and surrounding blanks are accepted. Any other leftover text, or a value
    // that is not finite, reads as 0. A leading minus is kept.
    const std::vector<Case> cases{
        {"plain", "1200", 1200},       {"thousands", "1,234,500", 1234500}, {"blanks around", " 3,000 ", 3000},
        {"decimals", "12.5", 12.5},    {"empty", "", 0},                    {"letters", "abc", 0},
        {"trailing text", "100원", 0}, {"infinity", "inf", 0},              {"negative", "-500", -500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProductTable::PriceValue(q(c.typed)), c.value);
    }
    // PriceText groups thousands with commas; zero prints as a single "0".
    EXPECT_EQ(ProductTable::PriceText(1234500), "1,234,500");
    EXPECT_EQ(ProductTable::PriceText(0), "0");
}

} // namespace
