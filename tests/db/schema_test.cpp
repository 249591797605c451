#include "support/testdb.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

const QList<QByteArray> kTables = {
    "local_office", "office",  "local_user", "t_customer", "t_product", "t_prodclass", "t_sale",
    "t_saledetail", "t_point", "t_pointlog", "specialzip", "tbl_repair", "tbl_as", "office_point_account",
    "office_point_account_state",
};

QByteArray inThisDb(const TestDatabase &db)
{
    return "TABLE_SCHEMA = '" + db.name().toUtf8() + "'";
}

// What one of the program's statements writes: the table, the column list
// of its INSERT (or the SET list of an UPDATE of an existing row), and the
// widest value each column must keep. A number is a text width in
// characters, filled with Hangul (two bytes each); x any short text; i a
// whole number; f a number with a fraction; d a date; h a time; s the
// change stamp; p a password digest.
struct Write {
    const char *table;
    bool update;
    const char *columns;
};

const Write kWrites[] = {
    {"local_office", false,
     "mcode:6 mname:30 ceoname:30 tel:20 fax:20 hp:20 repoint:i pointunit:f comno:20 zipcode:7 addr1:100 "
     "addr2:100 bigo:200 updatechk:s"},
    {"office", false,
     "mcode:6 c_loffice:i mname:30 ceoname:30 comno:20 mstate:50 item:50 tel:20 fax:20 hp:20 charge:20 "
     "opendate:d orate:f crate:f ncrate:f justpoint:f custno:16 zipcode:20 addr1:100 addr2:100 bigo:200 "
     "updatechk:s"},
    {"local_user", false,
     "mcode:6 branch:i c_office:i c_loffice:i loginid:16 loginpwd:p local_name:30 tel:20 hp:20 bigo:200 "
     "updatechk:s"},
    {"local_user", true, "branch:i c_office:i c_loffice:i loginid:16 local_name:30 tel:20 hp:20 bigo:200 updatechk:s"},
    // The customer dialog, then the sheet import, then the balance.
    {"t_customer", false,
     "mcode:20 cardid:20 name:30 nickname:30 tel1:20 tel2:20 tel3:20 tel4:20 hp:20 zipcode:15 addr1:100 "
     "addr2:100 zipcode2:x addr21:x addr22:x email:100 bigo:200 updatechk:s"},
    {"t_customer", false,
     "mcode:20 cardid:20 name:30 nickname:30 hp:20 tel1:20 tel2:20 tel3:20 tel4:20 zipcode:7 addr1:100 "
     "addr2:100 email:50 bigo:200 updatechk:s"},
    {"t_customer", true, "actualpoint:f"},
    {"t_prodclass", false, "mname:x c_office:i"},
    {"t_product", false, "mcode:6 c_office:i c_prodclass:i mname:30 norm:30 sprice:f bigo:200 updatechk:s"},
    // The order header, its payment, the point reclaim, the delivery address.
    {"t_sale", false, "mdate:d mtime:h c_office:i c_customer:i nowtel:20 bigo:x mcash:f upoint:f spoint:f updatechk:s"},
    {"t_sale", true, "c_customer:i mcash:f upoint:f spoint:f vpoint:f updatechk:s"},
    {"t_sale", true, "rpoint:f spoint:f"},
    {"t_sale", true, "zipcode:15 addr1:100 addr2:100"},
    {"t_saledetail", false, "mtime:h c_sale:i c_product:i sprice:f qnt:f mamount:f bigo:x updatechk:s"},
    {"t_point", false, "mdate:d mtime:h c_office:i spoint:f bigo:x updatechk:s"},
    // The mirror row's memo is a store name and " 적립".
    {"t_pointlog", false,
     "c_customer:i c_sale:i mdate:d mtime:h savepoint:f usepoint:f msection:i bigo:33 updatechk:s"},
    {"specialzip", false, "c_loffice:i zipseq:i"},
};

// Texts differ from case to case (가, 각, 갇, ...) so that unique keys and
// the read-back find only the row just written.
QByteArray sampleValue(const QByteArray &kind, int salt)
{
    bool isWidth = false;
    const int width = kind.toInt(&isWidth);
    if (isWidth)
        return (QByteArray("\xB0") + char(0xA1 + salt)).repeated(width);
    if (kind == "x")
        return "memo";
    if (kind == "i")
        return "7";
    if (kind == "f")
        return "12.25";
    if (kind == "d")
        return "2026-03-14";
    if (kind == "h")
        return "23:59:58";
    if (kind == "s")
        return "20260314 235958";
    if (kind == "p")
        return "pbkdf2-sha256$120000$awedH6Ma2g0LXbJRv7NrZQ==$LrsQTilz3FCBowutRYJnNTMtYhEwH21W6OL1I9NDZ34=";
    return {};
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

// Every column list the program writes goes in as it stands and keeps its
// widest value unchanged: a column missing, too narrow, or holding whole
// numbers where fractions belong fails here rather than in a window.
TEST(Schema, EveryWrittenColumnListStoresItsWidestValues)
{
    TestDatabase db;
    VDZ_REQUIRE_DB(db);
    // One case at a time, so that a failing case does not hide the others.
    const auto check = [&db](const Write &w, int salt) {
        QByteArrayList names, values;
        for (const QByteArray &item : QByteArray(w.columns).split(' ')) {
            const QByteArrayList parts = item.split(':');
            ASSERT_EQ(parts.size(), 2);
            names << parts[0];
            values << sampleValue(parts[1], salt);
            ASSERT_FALSE(values.last().isEmpty()) << item.constData();
        }
        QByteArrayList pairs;
        for (int i = 0; i < names.size(); ++i)
            pairs << names[i] + " = '" + values[i] + "'";
        QByteArray sql;
        if (w.update) {
            ASSERT_TRUE(db.exec(QByteArray("INSERT INTO ") + w.table + " () VALUES ()")) << mysql_error(db.raw());
            sql = QByteArray("UPDATE ") + w.table + " SET " + pairs.join(", ") + " WHERE code = LAST_INSERT_ID()";
        } else {
            sql = QByteArray("INSERT INTO ") + w.table + " (" + names.join(", ") + ") VALUES ('" + values.join("', '")
                + "')";
        }
        ASSERT_TRUE(db.exec(sql)) << mysql_error(db.raw());
        // specialzip has no key of its own; its pair is the row.
        const QByteArray row = qstrcmp(w.table, "specialzip") == 0 ? pairs.join(" AND ") : "code = LAST_INSERT_ID()";
        const auto stored = db.rows("SELECT " + names.join(", ") + " FROM " + w.table + " WHERE " + row);
        ASSERT_EQ(stored.size(), 1);
        for (int i = 0; i < names.size(); ++i)
            EXPECT_EQ(stored[0][i].toStdString(), values[i].toStdString()) << names[i].constData();
    };
    int salt = 0;
    for (const Write &w : kWrites) {
        SCOPED_TRACE(std::string(w.table) + (w.update ? " SET " : " INSERT ") + w.columns);
        check(w, ++salt);
    }
}

// The confirmation copies the customer's address into the order, and the
// quick registration stores the caller's number both as the customer's
// mobile number and as the order's phone: the target must be as wide as
// each source, or the copy would fail or cut.
TEST(Schema, CopiedColumnsAreAtLeastAsWideAsTheirSources)
{
    TestDatabase db;
    VDZ_REQUIRE_DB(db);
    const char *copies[][2] = {
        {"t_customer.zipcode", "t_sale.zipcode"},  {"t_customer.zipcode2", "t_sale.zipcode"},
        {"t_customer.addr1", "t_sale.addr1"},      {"t_customer.addr21", "t_sale.addr1"},
        {"t_customer.addr2", "t_sale.addr2"},      {"t_customer.addr22", "t_sale.addr2"},
        {"t_customer.hp", "t_sale.nowtel"},        {"office.mname", "t_pointlog.bigo"},
    };
    auto width = [&](const QByteArray &column) {
        const QByteArrayList p = column.split('.');
        return db.value("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE " + inThisDb(db)
                        + " AND TABLE_NAME = '" + p[0] + "' AND COLUMN_NAME = '" + p[1] + "'")
            .toInt();
    };
    for (const auto &c : copies) {
        const int from = width(c[0]), to = width(c[1]);
        EXPECT_GT(from, 0) << c[0];
        EXPECT_GE(to, from) << c[0] << " -> " << c[1];
    }
}
