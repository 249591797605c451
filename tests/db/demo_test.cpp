/*
 * Checks the demo data that TestDatabase loads with WithDemoData. Each listed account's stored
 * password must verify and must turn down a wrong one, and its store and branch names must decode
 * from CP949. The stored sales, lines, payments, point log rows and customer and store balances
 * must agree with the point rules.
 */
#include "platform/cp949.h"
#include "platform/passworddigest.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

namespace {

using Rows = QList<QList<QByteArray>>;

// Reads a column's text as a double; an empty or non-numeric text gives 0.
double num(const QByteArray &text)
{
    return text.toDouble();
}

} // namespace

// The accounts the README hands out must open with the passwords it names.
TEST(DemoData, DocumentedAccountsLogInWithTheirPasswords)
{
    TestDatabase db(TestDatabase::WithDemoData);
    VDZ_REQUIRE_DB(db);
    struct Account {
        const char *id;
        const char *password;
        const char *store;  // office.mname through the login's join ('' = branch level)
        const char *branch; // that store's branch
    } accounts[] = {
        {"ADMIN", "", "", "본사"},
        {"SEOUL", "seoul1234", "", "본사"},
        {"BUSAN", "busan1234", "", "본사"},
        {"GANGNAM", "gangnam1234", "강남점", "서울지사"},
        {"MAPO", "mapo1234", "마포점", "서울지사"},
        {"HAEUNDAE", "haeundae1234", "해운대점", "부산지사"},
    };
    // The count must equal the list's length, so a demo account left off the list fails here
    // instead of going unchecked.
    ASSERT_EQ(db.value("SELECT COUNT(*) FROM local_user"), QByteArray::number(std::size(accounts)));
    for (const auto &a : accounts) {
        SCOPED_TRACE(a.id);
        // These are inner joins: an account with no office or branch row returns no row and fails
        // the size check.
        const Rows r = db.rows(QByteArray("SELECT u.loginpwd, o.mname, lo.mname FROM local_user u "
                                          "JOIN office o ON o.code = u.c_office "
                                          "JOIN local_office lo ON lo.code = o.c_loffice WHERE u.loginid = '")
                               + a.id + "'");
        ASSERT_EQ(r.size(), 1);
        const QString stored = QString::fromLatin1(r[0][0]);
        const QString password = QString::fromUtf8(a.password);
        EXPECT_TRUE(platform::password::verify(password, stored));
        EXPECT_FALSE(platform::password::verify(password + QStringLiteral("x"), stored));
        // ADMIN's empty password must be stored in the empty form, and every other one as a
        // digest.
        EXPECT_EQ(platform::password::isEmptyPassword(stored), password.isEmpty());
        if (!password.isEmpty()) {
            EXPECT_TRUE(platform::password::isDigest(stored));
        }
        // Names are stored as CP949 bytes, so they are decoded before the UTF-8 comparison; an
        // empty store marks a branch-level account.
        EXPECT_EQ(platform::cp949::decode(r[0][1]), QString::fromUtf8(a.store));
        EXPECT_EQ(platform::cp949::decode(r[0][2]), QString::fromUtf8(a.branch));
    }
}

// Stored balances, lines, payments and mirror rows agree with the point rules.
TEST(DemoData, SalesAndPointsFollowThePointRules)
{
    TestDatabase db(TestDatabase::WithDemoData);
    VDZ_REQUIRE_DB(db);

    // Customer balance = sum(spoint - upoint) over sales + log rows below 100.
    const Rows balances = db.rows(
        "SELECT c.code, c.actualpoint, "
        " (SELECT COALESCE(SUM(spoint - upoint), 0) FROM t_sale s WHERE s.c_customer = c.code) + "
        " (SELECT COALESCE(SUM(savepoint - usepoint), 0) FROM t_pointlog l WHERE l.c_customer = c.code "
        "  AND l.msection < 100) FROM t_customer c WHERE c.code > 1");
    // The lower bounds here and on withPoints keep the check from passing on a thin data set.
    ASSERT_GE(balances.size(), 5);
    int withPoints = 0;
    for (const auto &r : balances) {
        EXPECT_DOUBLE_EQ(num(r[1]), num(r[2])) << "customer " << r[0].constData();
        withPoints += num(r[1]) > 0;
    }
    EXPECT_GE(withPoints, 3);

    // Every line is price x quantity; every paid order splits its amount into
    // cash and points and grants at its store's rate, the branch taking its
    // share of the cash; and has exactly one mirror row.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_saledetail WHERE mamount <> sprice * qnt"), QByteArray("0"));
    // Only orders that moved cash or points count. The rate is crate when the customer's hid is
    // non-empty, and ncrate otherwise.
    const Rows paid = db.rows(
        "SELECT s.code, s.mcash, s.upoint, s.spoint + s.rpoint, s.vpoint, "
        " (SELECT SUM(mamount) FROM t_saledetail d WHERE d.c_sale = s.code), "
        " IF(c.hid <> '', o.crate, o.ncrate), o.orate, "
        " (SELECT COUNT(*) FROM t_pointlog l WHERE l.c_sale = s.code AND l.msection = 110 "
        "  AND l.usepoint = s.upoint AND l.c_customer = s.c_customer AND l.mdate = s.mdate) "
        "FROM t_sale s JOIN t_customer c ON c.code = s.c_customer JOIN office o ON o.code = s.c_office "
        "WHERE s.code > 1 AND (s.mcash <> 0 OR s.upoint <> 0 OR s.spoint <> 0)");
    ASSERT_GE(paid.size(), 5);
    for (const auto &r : paid) {
        SCOPED_TRACE("sale " + r[0].toStdString());
        const double cash = num(r[1]), used = num(r[2]), granted = num(r[3]), share = num(r[4]);
        const double amount = num(r[5]);
        EXPECT_DOUBLE_EQ(cash + used, amount);
        // For example, an amount of 10000 at a rate of 5 must grant 500 as spoint plus rpoint.
        EXPECT_NEAR(granted, amount * num(r[6]) / 100, 1e-9);
        EXPECT_NEAR(share, cash * num(r[7]) / 100, 1e-9);
        // r[8] counts the msection 110 rows that match the sale's used points, customer and date.
        // Together with the total count below, this ties each paid sale to exactly one such row.
        EXPECT_EQ(r[8], QByteArray("1"));
    }
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_pointlog WHERE msection = 110"), QByteArray::number(paid.size()));

    // Store accounts as the README states them.
    const Rows accounts = db.rows(
        "SELECT o.mcode, (SELECT COALESCE(SUM(spoint), 0) FROM t_point p WHERE p.c_office = o.code) + "
        " (SELECT COALESCE(SUM(upoint - spoint - vpoint), 0) FROM t_sale s WHERE s.c_office = o.code) "
        "FROM office o WHERE o.code > 1 ORDER BY o.mcode");
    ASSERT_EQ(accounts.size(), 3);
    // Values are in mcode order: the store's t_point grants plus its sales' upoint minus spoint
    // and vpoint.
    const double expected[] = {142482, 44240, 27799.2};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(num(accounts[i][1]), expected[i], 1e-6) << accounts[i][0].constData();
}
