#pragma once

// What the store point ledger's tests share: a fresh schema, writes on
// connection 0 and reads on a second one (so a read that belongs inside the
// reclaim's scope but runs outside it misses the scope's rows), boxes and
// notices recorded, the workstation's clock and the server's NOW() fixed,
// and a small chain:
//
//   branches 서울지사 (2, reclaims after 90 days), 부산지사 (3, never)
//   stores   강남점 (2) and 마포점 (3) of 서울, 해운대점 (4) of 부산
//   customers 김민준 (2) member, 박지훈 (3) and 최수아 (4) non-members
#include "database/dbtransaction.h"
#include "pointaccount_check.h"
#include "salesdb_fixture.h"
#include "support/qtext.h"

#include <algorithm>
#include <vector>

class LedgerDbTest : public SalesDbTest {
protected:
    static constexpr int kSeoul = 2;
    static constexpr int kBusan = 3;
    static constexpr int kGangnam = 2;
    static constexpr int kMapo = 3;
    static constexpr int kHaeundae = 4;
    static constexpr int kMember = 2;
    static constexpr int kGuest = 3;
    static constexpr int kOtherGuest = 4;

    // The logins the store picker scopes by.
    struct Login {
        const char *name;
        const char *loginId;
        int userCode;
        int lofficeCode;
        int officeCode;
    };
    static constexpr Login kAdmin{"administrator", "ADMIN", 1, 1, 1};
    static constexpr Login kSeoulStaff{"branch 서울", "SEOUL", 2, kSeoul, 1};
    static constexpr Login kBusanStaff{"branch 부산", "BUSAN", 3, kBusan, 1};
    static constexpr Login kGangnamStaff{"store 강남", "GANGNAM", 4, kSeoul, kGangnam};

    void SetUp() override
    {
        SalesDbTest::SetUp();
        if (HasFatalFailure())
            return;
        g_iCodeLen = 6;
        loginAs(kAdmin);
        exec("INSERT INTO local_office (code, mcode, mname, repoint) VALUES (2, '000001', '" + k("서울지사")
             + "', 90), (3, '000002', '" + k("부산지사") + "', 0)");
        exec("INSERT INTO office (code, mcode, c_loffice, mname) VALUES (2, '010001', 2, '" + k("강남점")
             + "'), (3, '010002', 2, '" + k("마포점") + "'), (4, '020001', 3, '" + k("해운대점") + "')");
        exec("INSERT INTO t_customer (code, mcode, hid, name, actualpoint) VALUES (2, 'M2', 'H1', '" + k("김민준")
             + "', 0), (3, 'M3', '', '" + k("박지훈") + "', 0), (4, 'M4', '', '" + k("최수아") + "', 0)");
        boxes->shown.clear();
    }

    void loginAs(const Login &login)
    {
        g_sLoginID = QString::fromUtf8(login.loginId);
        g_iUserCode = login.userCode;
        g_iLOfficeCode = login.lofficeCode;
        g_iOfficeCode = login.officeCode;
    }

    // NOW() of connection 0, where the reclaim reads it, stands still at
    // this moment for the rest of the session.
    void fixServerNow(const char *moment)
    {
        ExecSQL(QStringLiteral("SET timestamp = UNIX_TIMESTAMP('%1')").arg(QString::fromLatin1(moment)));
        DbTransaction onConnection0;
        ASSERT_EQ(GetSQLValue(QStringLiteral("SELECT NOW()")).left(19), QString::fromLatin1(moment));
    }

    int addSale(int office, int customer, const char *mdate, double upoint, double spoint, double vpoint,
                const char *mtime = "12:00:00", double rpoint = 0)
    {
        EXPECT_TRUE(db.exec("INSERT INTO t_sale (mdate, mtime, c_office, c_customer, upoint, spoint, vpoint, rpoint) "
                            "VALUES ('" + QByteArray(mdate) + "', '" + mtime + "', " + QByteArray::number(office) + ", "
                            + QByteArray::number(customer) + ", " + n(upoint) + ", " + n(spoint) + ", " + n(vpoint)
                            + ", " + n(rpoint) + ")"))
            << db.error().toStdString();
        return db.value("SELECT MAX(code) FROM t_sale").toInt();
    }
    void addPurchase(int office, const char *mdate, double spoint, const char *mtime = "09:00:00")
    {
        exec("INSERT INTO t_point (mdate, mtime, c_office, spoint) VALUES ('" + QByteArray(mdate) + "', '" + mtime
             + "', " + QByteArray::number(office) + ", " + n(spoint) + ")");
    }

    // `count` more non-members (codes from 5 on), each with a stale stored
    // balance; their codes.
    std::vector<int> addGuests(int count)
    {
        std::vector<int> codes;
        for (int i = 0; i < count; ++i) {
            exec("INSERT INTO t_customer (mcode, hid, name, actualpoint) VALUES ('G" + QByteArray::number(i)
                 + "', '', '" + k("손님") + "', 555)");
            codes.push_back(lastCode("t_customer"));
        }
        return codes;
    }

    // What the reclaim leaves behind: every sale row, every stored balance
    // and every kept store account, as the second connection reads them.
    struct ReclaimEnd {
        QList<QList<QByteArray>> sales, balances, accounts;
        bool operator==(const ReclaimEnd &) const = default;
    };
    ReclaimEnd reclaimEnd()
    {
        return {db.rows("SELECT * FROM t_sale ORDER BY code"),
                db.rows("SELECT code, actualpoint FROM t_customer ORDER BY code"),
                db.rows("SELECT c_office, points FROM office_point_account ORDER BY c_office")};
    }

    // The reclaim as one scope would do it, on the second connection and
    // rolled back: the end it must reach, however it is cut.
    ReclaimEnd oneScopeReclaim(const QByteArray &cutoff)
    {
        const QByteArray old = " FROM t_sale INNER JOIN t_customer ON t_customer.code = t_sale.c_customer WHERE "
                               "t_customer.hid = '' AND t_sale.mdate < '" + cutoff + "'";
        EXPECT_TRUE(db.exec("START TRANSACTION"));
        QByteArray taken = "0";
        for (const auto &row : db.rows("SELECT DISTINCT t_sale.c_customer" + old + " AND t_sale.spoint <> 0"))
            taken += "," + row[0];
        EXPECT_TRUE(db.exec("UPDATE t_sale INNER JOIN t_customer ON t_customer.code = t_sale.c_customer SET "
                            "t_sale.rpoint = t_sale.spoint WHERE t_customer.hid = '' AND t_sale.mdate < '" + cutoff
                            + "' AND t_sale.spoint <> 0"));
        EXPECT_TRUE(db.exec("UPDATE t_sale INNER JOIN t_customer ON t_customer.code = t_sale.c_customer SET "
                            "t_sale.spoint = 0 WHERE t_customer.hid = '' AND t_sale.mdate < '" + cutoff + "'"));
        EXPECT_TRUE(db.exec("UPDATE t_customer c SET actualpoint = (SELECT IFNULL(SUM(s.spoint - s.upoint), 0) FROM "
                            "t_sale s WHERE s.c_customer = c.code) + (SELECT IFNULL(SUM(l.savepoint - l.usepoint), 0) "
                            "FROM t_pointlog l WHERE l.c_customer = c.code AND l.msection < 100) WHERE c.code IN ("
                            + taken + ")"))
            << db.error().toStdString();
        const ReclaimEnd end = reclaimEnd();
        EXPECT_TRUE(db.exec("ROLLBACK"));
        return end;
    }

    // `count` unpaid orders of the store for a member, each with a line of
    // 1,000, for a till to pay (sales_till pays); the first one's code.
    int addOrders(int office, int member, int count)
    {
        const int first = lastCode("t_sale") + 1;
        for (int i = 0; i < count; i += 200) {
            QByteArray orders = "INSERT INTO t_sale (mdate, mtime, c_office, c_customer) VALUES ";
            for (int j = 0; j < std::min(200, count - i); ++j)
                orders += QByteArray(j ? "," : "") + "('2009-06-30', '12:00:00', " + n(office) + ", " + n(member) + ")";
            exec(orders);
        }
        exec("INSERT INTO t_saledetail (mtime, c_sale, c_product, sprice, qnt, mamount) SELECT '12:00:00', code, 1, "
             "1000, 1, 1000 FROM t_sale WHERE code >= " + n(first));
        return first;
    }

    // The end without what the tills paid: the orders from firstOrder on
    // and the paying members' balances; each account is checked against
    // its rows instead.
    static ReclaimEnd withoutThePayments(ReclaimEnd end, int firstOrder, const std::vector<int> &members)
    {
        end.sales.removeIf([&](const QList<QByteArray> &row) { return row.value(0).toInt() >= firstOrder; });
        end.balances.removeIf([&](const QList<QByteArray> &row) {
            return std::find(members.begin(), members.end(), row.value(0).toInt()) != members.end();
        });
        end.accounts.clear();
        return end;
    }

    // Every stored balance of the listed customers equals the one computed
    // from their sales and log, and every kept account the sum of its rows.
    void expectConsistent(const QByteArray &customers)
    {
        for (const auto &row : db.rows(
                 "SELECT c.code, c.actualpoint, (SELECT IFNULL(SUM(s.spoint - s.upoint), 0) FROM t_sale s WHERE "
                 "s.c_customer = c.code) + (SELECT IFNULL(SUM(l.savepoint - l.usepoint), 0) FROM t_pointlog l WHERE "
                 "l.c_customer = c.code AND l.msection < 100) FROM t_customer c WHERE c.code IN (" + customers + ")")) {
            SCOPED_TRACE("customer " + row[0].toStdString());
            EXPECT_DOUBLE_EQ(row[1].toDouble(), row[2].toDouble()) << "stored balance against the computed one";
        }
        pointaccount::ExpectKept(db);
    }
};
