#pragma once

// What the point and payment tests share: the schema on a fresh database,
// connection 0 for writes and a second connection for reads (so a read that
// should run inside a transaction scope but does not misses the scope's
// rows), boxes, notices and the clock recorded, a branch and a store of the
// user, and small inserts of customers, sales, lines and log rows.
#include "salesdb_fixture.h"

// A sale's payment columns as the inserts write them.
struct SalePoints {
    double mcash = 0, upoint = 0, spoint = 0, vpoint = 0, rpoint = 0;
};

class PaymentDbTest : public SalesDbTest {
protected:
    void SetUp() override
    {
        SalesDbTest::SetUp();
        if (HasFatalFailure())
            return;
        branch = addBranch(1000);
        store = addStore(branch, "강남점", 6, 4, 2);
        g_iLOfficeCode = branch;
        g_iOfficeCode = store;
        g_dORate = 0.06;
        g_dCRate = 0.04;
        g_dNCRate = 0.02;
    }

    int addBranch(double pointunit, int repoint = 90)
    {
        EXPECT_TRUE(db.exec("INSERT INTO local_office (mcode, mname, pointunit, repoint) VALUES ('000001', '" + k("서울지사") + "', "
                            + n(pointunit) + ", " + n(repoint) + ")"));
        return lastCode("local_office");
    }
    int addStore(int branchCode, const char *name, double orate, double crate, double ncrate)
    {
        EXPECT_TRUE(db.exec("INSERT INTO office (mcode, c_loffice, mname, orate, crate, ncrate) VALUES ('010001', "
                            + n(branchCode) + ", '" + k(name) + "', " + n(orate) + ", " + n(crate) + ", "
                            + n(ncrate) + ")"));
        return lastCode("office");
    }
    // A member has a non-empty hid.
    int addCustomer(const char *name, bool member, const char *mcode = "20090312000100020003", double actual = 0)
    {
        EXPECT_TRUE(db.exec("INSERT INTO t_customer (mcode, hid, name, actualpoint) VALUES ('" + QByteArray(mcode)
                            + "', '" + QByteArray(member ? "H1" : "") + "', '" + k(name) + "', " + n(actual)
                            + ")"));
        return lastCode("t_customer");
    }
    int addSale(int customer, int office, const SalePoints &p = {}, const char *mdate = "2009-03-12")
    {
        EXPECT_TRUE(db.exec("INSERT INTO t_sale (mdate, mtime, c_office, c_customer, mcash, upoint, spoint, vpoint, "
                            "rpoint) VALUES ('"
                            + QByteArray(mdate) + "', '10:00:00', " + n(office) + ", " + n(customer) + ", "
                            + n(p.mcash) + ", " + n(p.upoint) + ", " + n(p.spoint) + ", " + n(p.vpoint) + ", "
                            + n(p.rpoint) + ")"));
        return lastCode("t_sale");
    }
    int addLine(int sale, double amount, double qnt = 1, int product = 1)
    {
        EXPECT_TRUE(db.exec("INSERT INTO t_saledetail (mtime, c_sale, c_product, sprice, qnt, mamount) VALUES "
                            "('10:00:00', "
                            + n(sale) + ", " + n(product) + ", " + n(amount / qnt) + ", " + n(qnt) + ", " + n(amount)
                            + ")"));
        return lastCode("t_saledetail");
    }
    void addLog(int customer, double save, double use, int msection, int sale = 0)
    {
        EXPECT_TRUE(db.exec("INSERT INTO t_pointlog (c_customer, c_sale, savepoint, usepoint, msection) VALUES ("
                            + n(customer) + ", " + n(sale) + ", " + n(save) + ", " + n(use) + ", " + n(msection) + ")"));
    }
    void addPurchase(int office, double points)
    {
        EXPECT_TRUE(db.exec("INSERT INTO t_point (mdate, c_office, spoint) VALUES ('2009-03-01', " + n(office) + ", "
                            + n(points) + ")"));
    }
    int branch = 0;
    int store = 0;
};

// The store has bought points enough to grant on every sale.
class PaymentDbTestWithPoints : public PaymentDbTest {
protected:
    void SetUp() override
    {
        PaymentDbTest::SetUp();
        if (HasFatalFailure())
            return;
        addPurchase(store, 1000000);
    }
};
