#include "support/testdb.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

const QList<QByteArray> kTables = {
    "local_office", "office",  "local_user", "t_customer", "t_product", "t_prodclass", "t_sale",
    "t_saledetail", "t_point", "t_pointlog", "specialzip", "tbl_repair", "tbl_as",
};

QByteArray inThisDb(const TestDatabase &db)
{
    return "TABLE_SCHEMA = '" + db.name().toUtf8() + "'";
}

} // namespace

TEST(Schema, EveryTableIsInnoDbInEuckr)
{
    TestDatabase db;
    VDZ_REQUIRE_DB(db);
    const auto rows = db.rows("SELECT TABLE_NAME, ENGINE, TABLE_COLLATION FROM information_schema.TABLES WHERE "
                              + inThisDb(db));
    QSet<QByteArray> found;
    for (const auto &r : rows) {
        found.insert(r[0]);
        EXPECT_EQ(r[1], QByteArray("InnoDB")) << r[0].constData();
        EXPECT_TRUE(r[2].startsWith("euckr_")) << r[0].constData() << " " << r[2].constData();
    }
    EXPECT_EQ(found, QSet<QByteArray>(kTables.begin(), kTables.end()));
}

// The windows read NULL as '' but compare with '' in SQL; a nullable column
// would make the two disagree.
TEST(Schema, NoColumnAcceptsNull)
{
    TestDatabase db;
    VDZ_REQUIRE_DB(db);
    const auto nullable = db.rows("SELECT CONCAT(TABLE_NAME, '.', COLUMN_NAME) FROM information_schema.COLUMNS WHERE "
                                  + inThisDb(db) + " AND IS_NULLABLE = 'YES'");
    for (const auto &r : nullable)
        ADD_FAILURE() << "nullable: " << r[0].constData();

    // A sale inserted with only its keys: the store account and the delivery
    // address rely on these defaults.
    ASSERT_TRUE(db.exec("INSERT INTO t_sale (mdate, c_office, c_customer) VALUES ('2026-01-02', 2, 3)"));
    EXPECT_EQ(db.rows("SELECT vpoint, rpoint, zipcode, addr1, addr2, mcash + upoint + spoint FROM t_sale WHERE code = "
                      "LAST_INSERT_ID()"),
              (QList<QList<QByteArray>>{{"0", "0", "", "", "", "0"}}));
    ASSERT_TRUE(db.exec("INSERT INTO t_customer (name) VALUES ('x')"));
    EXPECT_EQ(db.rows("SELECT hid, zipcode2, actualpoint FROM t_customer WHERE code = LAST_INSERT_ID()"),
              (QList<QList<QByteArray>>{{"", "", "0"}}));
}

TEST(Schema, PlaceholderRowsExistAndTheAdministratorCanLogIn)
{
    TestDatabase db;
    VDZ_REQUIRE_DB(db);
    for (const char *table : {"local_office", "office", "local_user", "t_customer", "t_product", "t_prodclass", "t_sale"})
        EXPECT_EQ(db.value(QByteArray("SELECT COUNT(*) FROM ") + table + " WHERE code = 1"), QByteArray("1")) << table;

    // The login's join: user -> store 1 -> that store's branch 1.
    EXPECT_EQ(db.rows("SELECT u.code, u.loginpwd, o.mname, lo.code FROM local_user u "
                      "JOIN office o ON o.code = u.c_office JOIN local_office lo ON lo.code = o.c_loffice "
                      "WHERE u.loginid = 'ADMIN'"),
              (QList<QList<QByteArray>>{{"1", "", "", "1"}}));

    // Keys the server hands out start after the placeholders.
    for (const char *table : {"local_office", "office", "t_customer", "t_product", "t_prodclass", "t_sale"}) {
        ASSERT_TRUE(db.exec(QByteArray("INSERT INTO ") + table + " () VALUES ()")) << table;
        EXPECT_EQ(db.value("SELECT LAST_INSERT_ID()"), QByteArray("2")) << table;
    }
}

TEST(Schema, LoginIdIsUniqueWhateverTheCaseButManagementCodesMayRepeat)
{
    TestDatabase db;
    VDZ_REQUIRE_DB(db);
    ASSERT_TRUE(db.exec("INSERT INTO local_user (mcode, loginid) VALUES ('000001', 'KIM')"));
    EXPECT_FALSE(db.exec("INSERT INTO local_user (mcode, loginid) VALUES ('000002', 'KIM')"));
    EXPECT_FALSE(db.exec("INSERT INTO local_user (mcode, loginid) VALUES ('000003', 'kim')"));
    EXPECT_FALSE(db.exec("INSERT INTO local_user (mcode, loginid) VALUES ('000004', 'admin')"));
    EXPECT_TRUE(db.exec("INSERT INTO local_user (mcode, loginid) VALUES ('000001', 'LEE')"));
    EXPECT_TRUE(db.exec("INSERT INTO t_customer (mcode, name) VALUES ('20260101000100010001', 'a'), "
                        "('20260101000100010001', 'b')"));
    EXPECT_TRUE(db.exec("INSERT INTO specialzip VALUES (2, 10), (3, 10)"));
    EXPECT_FALSE(db.exec("INSERT INTO specialzip VALUES (2, 10)"));
}

// 똠, 햏 and 뷁 lie outside strict EUC-KR but inside CP949; the program sends
// CP949 bytes over a euckr connection and must get the same bytes back.
TEST(Schema, HangulOutsideEucKrRoundTripsAsCp949Bytes)
{
    TestDatabase db;
    VDZ_REQUIRE_DB(db);
    const QByteArray name = QByteArray::fromHex("8C63C16494EE");
    const QByteArray memo = QByteArray::fromHex("8C63") + " " + QByteArray::fromHex("B0A1B3AA") + " 'x'";
    ASSERT_TRUE(db.exec("INSERT INTO t_customer (name, bigo) VALUES ('" + name + "', '"
                        + QByteArray::fromHex("8C63") + " " + QByteArray::fromHex("B0A1B3AA") + " ''x''')"));
    const auto rows = db.rows("SELECT name, bigo, CHAR_LENGTH(name), HEX(CONVERT(name USING utf8mb4)) "
                              "FROM t_customer WHERE code = LAST_INSERT_ID()");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0], name);
    EXPECT_EQ(rows[0][1], memo);
    EXPECT_EQ(rows[0][2], QByteArray("3")); // three characters, not six bytes
    EXPECT_EQ(rows[0][3], QString::fromUtf8("똠햏뷁").toUtf8().toHex().toUpper());
    // The picker's exact match finds it by the same bytes.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_customer WHERE name = '" + name + "'"), QByteArray("1"));
}
