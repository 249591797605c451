#pragma once

// What the order screen's tests share: a fresh schema, writes on connection
// 0 and reads on a second one (so a read that belongs inside a transaction
// scope but runs outside it misses the scope's rows), boxes, notices and the
// clock recorded, and one store with its classes, products and customers.
//
//   store 강남점 (member 5 %, non-member 3 %, branch 2 %, proper level 500)
//   classes  치킨 (mine), 피자 (mine), 음료 (another store's)
//   products 후라이드 18,000 and 양념 19,000 (치킨), 페퍼로니 (라지) 3,500
//            (피자), 남의치킨 of another store filed under my 치킨
//   customers 김민준 member, 박지훈 non-member with phone 0101234567
#include "platform/portmap.h"
#include "platform/settingsstore.h"
#include "platform/userpaths.h"
#include "records/install.h"
#include "sales/ui/fssale.h"
#include "sales/serialprint.h"
#include "salesdb_fixture.h"
#include "support/ptypair.h"
#include "support/qtext.h"

#include <QTemporaryDir>

class OrderDbTest : public SalesDbTest {
protected:
    static constexpr int kStore = 2;
    static constexpr int kOtherStore = 3;
    static constexpr int kChicken = 2;
    static constexpr int kPizza = 3;
    static constexpr int kFried = 2;
    static constexpr int kSpicy = 3;
    static constexpr int kPepperoni = 4;
    static constexpr int kForeign = 5;
    static constexpr int kMember = 2;
    static constexpr int kGuest = 3;

    void SetUp() override
    {
        SalesDbTest::SetUp();
        if (HasFatalFailure())
            return;
        g_iLOfficeCode = 1;
        g_iOfficeCode = kStore;
        g_dCRate = 0.05;
        g_dNCRate = 0.03;
        g_dORate = 0.02;
        exec("INSERT INTO office (code, mcode, c_loffice, mname, orate, crate, ncrate, justpoint) VALUES "
             "(2, '010001', 1, '" + k("강남점") + "', 2, 5, 3, 500), (3, '010002', 1, '" + k("마포점") + "', 5, 5, 3, 0)");
        exec("INSERT INTO t_prodclass (code, mname, c_office) VALUES (2, '" + k("치킨") + "', 2), (3, '" + k("피자")
             + "', 2), (4, '" + k("음료") + "', 3)");
        exec("INSERT INTO t_product (code, mcode, c_office, c_prodclass, mname, norm, sprice) VALUES "
             "(2, '000001', 2, 2, '" + k("후라이드") + "', '', 18000), (3, '000002', 2, 2, '" + k("양념")
             + "', '', 19000), (4, '000003', 2, 3, '" + k("페퍼로니") + "', '" + k("라지") + "', 3500), "
             "(5, '000004', 3, 2, '" + k("남의치킨") + "', '', 1000)");
        exec("INSERT INTO t_customer (code, mcode, hid, cardid, name, hp, zipcode, addr1, addr2, actualpoint) VALUES "
             "(2, '20090312000100020003', 'H1', '1234', '" + k("김민준") + "', '010-1111-2222', '135-080', '"
             + k("서울 강남구") + "', '" + k("1층") + "', 1500), "
             "(3, '20090312000100020004', '', '', '" + k("박지훈") + "', '010-123-4567', '', '', '', 0)");
    }

    QString text(const QByteArray &sql) { return platform::cp949::decode(db.value(sql)); }

    int addSale(int customer, const char *mdate = "2009-03-12", const char *mtime = "10:00:00", int office = kStore,
                double mcash = 0, double upoint = 0, double spoint = 0)
    {
        EXPECT_TRUE(db.exec("INSERT INTO t_sale (mdate, mtime, c_office, c_customer, mcash, upoint, spoint) VALUES ('"
                            + QByteArray(mdate) + "', '" + mtime + "', " + n(office) + ", " + n(customer) + ", "
                            + n(mcash) + ", " + n(upoint) + ", " + n(spoint) + ")"));
        return lastCode("t_sale");
    }
    int addLine(int sale, int product, double price, double qnt = 1, const char *mtime = "10:00:00")
    {
        EXPECT_TRUE(db.exec("INSERT INTO t_saledetail (mtime, c_sale, c_product, sprice, qnt, mamount) VALUES ('"
                            + QByteArray(mtime) + "', " + n(sale) + ", " + n(product) + ", " + n(price) + ", " + n(qnt)
                            + ", " + n(price * qnt) + ")"));
        return lastCode("t_saledetail");
    }
    void addPurchase(double points, int office = kStore)
    {
        exec("INSERT INTO t_point (mdate, c_office, spoint) VALUES ('2009-03-01', " + n(office) + ", " + n(points) + ")");
    }
};

// The order screen as GANGNAM at 강남점 opens it: the records' forms
// installed and the user's files in a folder of the test's own.
class OrderScreenDbTest : public OrderDbTest {
protected:
    void SetUp() override
    {
        OrderDbTest::SetUp();
        if (HasFatalFailure())
            return;
        m_previousData = platform::paths::userDataFolder();
        platform::paths::setUserDataFolder(m_data.path());
        g_sLOfficeMCode = QStringLiteral("000001");
        g_sOfficeMCode = QStringLiteral("010001");
        g_sLoginID = QStringLiteral("GANGNAM");
        records::install();
    }
    void TearDown() override
    {
        if (!m_previousData.isNull())
            platform::paths::setUserDataFolder(m_previousData);
        OrderDbTest::TearDown();
    }

    QStringList boxTexts() { return boxes->texts(); }

    // Confirmations go through the real payment window, its receipt to
    // printerPort (by default a port that is not there: a stored payment
    // then says it was not printed).
    void useRealPaymentWindow(const QString &printerPort = QStringLiteral("/nonexistent/ttyVDZ"))
    {
        fSSale::setPaymentFactory({});
        platform::settings::set(platform::ports::kSettingsApp, platform::ports::kSettingsSection,
                                QStringLiteral("COM1"), printerPort);
    }

    QTemporaryDir m_data;
    QString m_previousData;
};

// The order screen paying through the real payment window, its receipts on
// a pty: Kim has 1,500 points entered outside the program, and the store
// bought 100,000.
class OrderPaidOnAPrinter : public OrderScreenDbTest {
protected:
    void SetUp() override
    {
        OrderScreenDbTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO t_pointlog (c_customer, savepoint, msection) VALUES (" + n(kMember) + ", 1500, 1)");
        addPurchase(100000);
        ASSERT_TRUE(m_pty.isReady()) << m_pty.error().toStdString();
        useRealPaymentWindow(m_pty.first());
    }
    // A line of the receipt as the printer gets it.
    static QByteArray row(const QString &text, bool wide = false)
    {
        return PrnLineBytes(3, text, wide, false) + "\r\n";
    }

    PtyPair m_pty;
};
