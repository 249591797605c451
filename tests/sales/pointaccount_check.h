#pragma once

// The stores' point accounts that the server keeps (db/pointaccount.sql)
// against the rows they come from: purchases' spoint plus every sale's
// upoint - spoint - vpoint of the store. Each point counts as a decimal of
// ten places and the kept total must be that sum exactly, so that a
// decision on it is the one the sum gives; the sum of the stored doubles
// may differ only by their rounding.
#include "support/testdb.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace pointaccount {

inline const QByteArray kDecimalSaleMove =
    "CAST(upoint AS DECIMAL(38,10)) - CAST(spoint AS DECIMAL(38,10)) - CAST(vpoint AS DECIMAL(38,10))";

// The account table's mark, the row the load writes last into it: the
// second the server made the table.
inline const QByteArray kMarkStore = "-2147483648";
inline const QByteArray kTableMade = "(SELECT UNIX_TIMESTAMP(CREATE_TIME) FROM information_schema.TABLES WHERE "
                                     "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'office_point_account')";

// The load completed on this very account table, and for every store with
// sales, purchases or an account row the kept account equals the sum of
// its rows.
inline void ExpectKept(TestDatabase &db)
{
    ASSERT_EQ(db.value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
                       "TABLE_NAME = 'office_point_account'"),
              QByteArray("1"));
    ASSERT_EQ(db.value("SELECT GROUP_CONCAT(complete) FROM office_point_account_state"), QByteArray("2"))
        << "load complete";
    ASSERT_EQ(db.value("SELECT (SELECT points FROM office_point_account WHERE c_office = " + kMarkStore + ") = "
                       + kTableMade),
              QByteArray("1"))
        << "the table's mark";
    const auto stores = db.rows(
        "SELECT c_office, kept, rows_sum, kept = rows_sum, doubles FROM (SELECT o.c_office, IFNULL(a.points, 0) AS kept, "
        "(SELECT IFNULL(SUM(CAST(spoint AS DECIMAL(38,10))), 0) FROM t_point p WHERE p.c_office = o.c_office) + "
        "(SELECT IFNULL(SUM(" + kDecimalSaleMove + "), 0) FROM t_sale s WHERE s.c_office = o.c_office) AS rows_sum, "
        "(SELECT IFNULL(SUM(spoint), 0) FROM t_point p WHERE p.c_office = o.c_office) + "
        "(SELECT IFNULL(SUM(upoint - spoint - vpoint), 0) FROM t_sale s WHERE s.c_office = o.c_office) AS doubles "
        "FROM (SELECT c_office FROM t_sale UNION SELECT c_office FROM t_point UNION SELECT c_office FROM "
        "office_point_account WHERE c_office <> " + kMarkStore + ") o LEFT JOIN office_point_account a ON "
        "a.c_office = o.c_office) AS accounts ORDER BY c_office");
    ASSERT_FALSE(stores.isEmpty()) << db.error().toStdString();
    for (const auto &row : stores) {
        SCOPED_TRACE("store " + row[0].toStdString());
        EXPECT_EQ(row[3], QByteArray("1")) << "kept " << row[1].constData() << ", the store's rows "
                                           << row[2].constData();
        const double sum = row[4].toDouble();
        EXPECT_NEAR(row[1].toDouble(), sum, 1e-6 + 1e-12 * std::fabs(sum)) << "against the sum of the doubles";
    }
}

// The programs tell a restored account table by the second the server made
// it: a table made again within the same second as the one it replaces
// would pass for it. Waits until the server's clock is past that second.
inline void WaitPastTheAccountTablesSecond(TestDatabase &db)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return db.value("SELECT UNIX_TIMESTAMP() > " + kTableMade) == "1"; }, 10000))
        << db.error().toStdString();
}

// The database as one made before the kept accounts: no table, no triggers.
inline void DropKept(TestDatabase &db)
{
    for (const char *trigger : {"t_sale_point_account_insert", "t_sale_point_account_update",
                                "t_sale_point_account_delete", "t_point_point_account_insert",
                                "t_point_point_account_update", "t_point_point_account_delete"})
        ASSERT_TRUE(db.exec(QByteArray("DROP TRIGGER ") + trigger)) << db.error().toStdString();
    ASSERT_TRUE(db.exec("DROP TABLE office_point_account, office_point_account_state")) << db.error().toStdString();
}

} // namespace pointaccount
