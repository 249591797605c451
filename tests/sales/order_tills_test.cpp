// The order screen with the real payment window when another till gets
// there first, and when the database goes away: what the user sees, and
// that the screen stays on the order so that confirming again pays it.
// The other till is this test's raw connection: it holds the row our
// payment locks first, and a thread does its work once our session waits
// on that row (seen in the process list), then lets ours go on.
#include "order_fixture.h"
#include "pointaccount_check.h"
#include "receipt_peer.h"

#include "common/bytetext.h"
#include "common/msgbox.h"
#include "controls/spread/spreadgrid.h"
#include "grid/inputbox.h"
#include "platform/portmap.h"
#include "platform/settingsstore.h"
#include "sales/payment.h"
#include "sales/points.h"
#include "sales/receipt.h"
#include "sales/serialprint.h"
#include "sales/ui/fssale.h"
#include "support/modalscript.h"
#include "support/lockwaits.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <functional>
#include <thread>

namespace {

class OrderTills : public OrderScreenDbTest {
protected:
    void SetUp() override
    {
        OrderScreenDbTest::SetUp();
        if (HasFatalFailure())
            return;
        useRealPaymentWindow();
        // Kim's 1,500 points were entered outside the program.
        exec("INSERT INTO t_pointlog (c_customer, savepoint, msection) VALUES (2, 1500, 1)");
    }
    void TearDown() override
    {
        m_frm.reset();
        SetInputBoxAnswerer({});
        OrderScreenDbTest::TearDown();
    }

    fSSale &load()
    {
        m_frm = std::make_unique<fSSale>();
        m_frm->show();
        return *m_frm;
    }
    void click(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    QList<QByteArray> payment(int sale)
    {
        return db.rows("SELECT mcash, upoint, spoint FROM t_sale WHERE code = " + n(sale)).value(0);
    }
    static bool stored(const QStringList &texts)
    {
        return texts.size() == 1 && texts[0].endsWith(kReceiptNotPrintedNote);
    }

    // Runs action while the other till holds `lockingRead`'s row; once our
    // session waits on it, the other till runs `meanwhile` and commits.
    void whileAnotherTillHolds(const QByteArray &lockingRead, const QByteArray &waitingOn,
                               const QList<QByteArray> &meanwhile, const std::function<void()> &action)
    {
        ASSERT_TRUE(db.exec("START TRANSACTION"));
        ASSERT_FALSE(db.rows(lockingRead).isEmpty());
        const qulonglong ours = g_oMySQL[0]->thread_id();
        std::atomic<bool> done{false};
        std::atomic<bool> acted{false};
        std::thread other([&] {
            // An action that ended never waited: no use looking further.
            LockWaits watcher;
            bool ok = watcher.seenBySession(ours, waitingOn, [&] { return acted.load(); });
            for (const QByteArray &sql : meanwhile)
                ok = ok && db.exec(sql);
            db.exec(ok ? "COMMIT" : "ROLLBACK");
            done = ok;
        });
        action();
        acted = true;
        other.join();
        EXPECT_TRUE(done) << "our session never waited on the other till's row";
    }

    std::unique_ptr<fSSale> m_frm;
};

const QByteArray kStoreRow = "SELECT code FROM office WHERE code = 2 FOR UPDATE";
const QByteArray kWaitsOnStore = "%FROM office WHERE code = 2 FOR UPDATE";

} // namespace

TEST_F(OrderTills, AnotherTillFirstRefusesThePaymentAndTheScreenKeepsTheOrder)
{
    struct Case {
        const char *name;
        double storePoints;
        int button;
        QList<QByteArray> otherTill; // committed while ours waits
        QString box;
        double panelAfter;            // read under the store's lock
        QList<QByteArray> fixUp;      // before confirming again
        QList<QByteArray> paidAgain;  // cash, points used, points granted
    };
    const std::vector<Case> cases{
        {"Kim's points spent at another store", 100000, 1,
         {"INSERT INTO t_sale (mdate, mtime, c_office, c_customer, mcash, upoint, spoint) VALUES "
          "('2009-03-11', '09:00:00', 3, 2, 0, 1500, 0)",
          "UPDATE t_customer SET actualpoint = 0 WHERE code = 2",
          // and our store's other till granted a guest 30 points, its branch 20
          "INSERT INTO t_sale (mdate, mtime, c_office, c_customer, mcash, upoint, spoint, vpoint) VALUES "
          "('2009-03-11', '09:30:00', 2, 3, 1000, 0, 30, 20)"},
         payment::PointsGoneText(0, 1500), 99950, {}, {"10000", "0", "500"}},
        {"the store's points spent by the other till", 800, 0,
         {"INSERT INTO t_sale (mdate, mtime, c_office, c_customer, mcash, upoint, spoint, vpoint) VALUES "
          "('2009-03-11', '09:00:00', 2, 3, 10000, 0, 500, 200)"},
         q("여분의 포인트가 없어 결제처리 할수 없습니다."), 100,
         {"INSERT INTO t_point (mdate, c_office, spoint) VALUES ('2009-03-12', 2, 1000)"}, {"10000", "0", "500"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM t_point");
        exec("DELETE FROM t_sale WHERE code > 1");
        exec("UPDATE t_customer SET actualpoint = 1500 WHERE code = 2");
        addPurchase(c.storePoints);
        const int sale = addSale(kMember);
        addLine(sale, kPepperoni, 10000);
        fSSale &w = load();
        ASSERT_EQ(w.openSale(), sale);
        boxes->shown.clear();

        whileAnotherTillHolds(kStoreRow, kWaitsOnStore, c.otherTill, [&] { click(w.btnReceipt(c.button)); });
        EXPECT_EQ(boxTexts(), QStringList{c.box});
        EXPECT_EQ(payment(sale), (QList<QByteArray>{"0", "0", "0"}));
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_pointlog WHERE c_sale = " + n(sale)), QByteArray("0"));
        EXPECT_EQ(w.openSale(), sale) << "the order stays on the screen";
        EXPECT_EQ(w.chosenCustomer(), kMember);
        EXPECT_EQ(w.GetSelCode(), sale);
        EXPECT_DOUBLE_EQ(w.storePoints(), c.panelAfter);

        // Confirming again proposes from what is left now.
        for (const QByteArray &sql : c.fixUp)
            exec(sql);
        if (!c.fixUp.isEmpty())
            QTest::keyClick(w.spList(), Qt::Key_F5); // the panel shows the points bought
        boxes->shown.clear();
        click(w.btnReceipt(c.button));
        EXPECT_TRUE(stored(boxTexts())) << boxTexts().join('|').toStdString();
        EXPECT_EQ(payment(sale), c.paidAgain);
        EXPECT_EQ(w.openSale(), 0) << "a new order follows a payment";
        EXPECT_DOUBLE_EQ(num("SELECT actualpoint FROM t_customer WHERE code = 2"),
                         num("SELECT SUM(spoint - upoint) FROM t_sale WHERE c_customer = 2") + 1500);
        EXPECT_DOUBLE_EQ(w.storePoints(), GetStorePointAccount(kStore));
        pointaccount::ExpectKept(db);
    }
}

// Another till pays the order the screen shows, holding the order while it
// does: a product click or a double click on a line sent meanwhile waits
// for the order, then changes nothing of the paid order. One box says that
// nothing was stored, and the lines show what is stored.
TEST_F(OrderTills, AChangeWhileAnotherTillPaysTheOrderWaitsThenChangesNothing)
{
    const struct {
        const char *name;
        std::function<void(fSSale &)> change;
        QByteArray waits; // our statement while it waits for the order
    } cases[] = {
        {"one more 후라이드", [&](fSSale &w) { click(w.btnProd(0)); }, "BEGIN NOT ATOMIC %"},
        {"the line taken off",
         [](fSSale &w) {
             spread::SpreadGrid *grid = w.spListD();
             QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                                grid->visualRect(grid->sheet()->index(0, 0)).center());
         },
         "BEGIN NOT ATOMIC %"},
        {"a 양념 added", [&](fSSale &w) { click(w.btnProd(1)); },
         "SELECT p.code, s.code FROM t_product p LEFT JOIN t_sale s %"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int sale = addSale(kMember);
        addLine(sale, kFried, 18000);
        fSSale &w = load();
        ASSERT_EQ(w.openSale(), sale);
        ASSERT_EQ(w.spListD()->sheet()->maxRows(), 1);
        boxes->shown.clear();

        whileAnotherTillHolds("SELECT code FROM t_sale WHERE code = " + n(sale) + " FOR UPDATE", c.waits,
                              {"UPDATE t_sale SET mcash = 18000, spoint = 900 WHERE code = " + n(sale)},
                              [&] { c.change(w); });
        EXPECT_EQ(boxTexts(), QStringList{q("수정된 내용이 없거나, 자료저장을 실패하였습니다.")});
        EXPECT_EQ(db.value("SELECT CONCAT(COUNT(*), ':', SUM(qnt), ':', SUM(mamount)) FROM t_saledetail WHERE c_sale = "
                           + n(sale)),
                  QByteArray("1:1:18000"))
            << "the lines as paid";
        ASSERT_EQ(w.spListD()->sheet()->maxRows(), 1);
        EXPECT_EQ(w.spListD()->sheet()->text(2, 1), QStringLiteral("1")) << "the line as stored";
    }
}

TEST_F(OrderTills, ALockHeldTooLongEndsTheStepWithOneBoxAndNothingWritten)
{
    addPurchase(100000);
    exec("UPDATE t_customer SET zipcode2 = '100-200', addr21 = 'B' WHERE code = 2");
    const int sale = addSale(kMember);
    addLine(sale, kPepperoni, 10000);
    const QByteArray points = "SELECT CONCAT_WS('/', (SELECT GROUP_CONCAT(CONCAT_WS(',', code, mcash, upoint, spoint) "
                              "ORDER BY code) FROM t_sale), (SELECT GROUP_CONCAT(CONCAT_WS(',', code, actualpoint) "
                              "ORDER BY code) FROM t_customer), (SELECT COUNT(*) FROM t_pointlog))";
    fSSale &w = load();
    ASSERT_EQ(w.openSale(), sale);
    // A table waited for on other terms than a row would end at the test's
    // bound, seconds later.
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1, SESSION lock_wait_timeout = 10"));
    const QByteArray before = db.value(points);

    const struct {
        const char *name;
        QList<QByteArray> hold; // another workstation's
        QByteArray letGo;
        std::function<void()> action;
        QList<QByteArray> address; // the sale's zipcode, the customer's zipcode2 afterwards
    } cases[] = {
        {"the delivery address waits on the customer",
         {"START TRANSACTION", "SELECT code FROM t_customer WHERE code = 2 FOR UPDATE"}, "COMMIT",
         [&] { click(w.btnReceipt(0)); }, {"", "100-200"}},
        // The address, a step of its own, is copied before the payment waits.
        {"the payment waits on the store", {"START TRANSACTION", kStoreRow}, "COMMIT", [&] { click(w.btnReceipt(1)); },
         {"100-200", ""}},
        {"the delete waits on the store", {"START TRANSACTION", kStoreRow}, "COMMIT",
         [&] {
             boxes->answerNext(vbYes);
             QTest::keyClick(w.spList(), Qt::Key_F4);
         },
         {"100-200", ""}},
        // As an interrupted load of the kept accounts leaves its tables.
        {"the payment meets a table held elsewhere", {"LOCK TABLES t_pointlog WRITE"}, "UNLOCK TABLES",
         [&] { click(w.btnReceipt(1)); }, {"100-200", ""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes->shown.clear();
        for (const QByteArray &sql : c.hold)
            ASSERT_TRUE(db.exec(sql)) << db.error().toStdString();
        c.action();
        ASSERT_TRUE(db.exec(c.letGo));
        QStringList shown = boxTexts();
        shown.removeAll(q("선택된 자료를 정말로 삭제 하시겠습니까?"));
        EXPECT_EQ(shown, QStringList{LockConflictText()});
        EXPECT_EQ(db.value(points), before) << "nothing written";
        EXPECT_EQ((QList<QByteArray>{db.value("SELECT zipcode FROM t_sale WHERE code = " + n(sale)),
                                     db.value("SELECT zipcode2 FROM t_customer WHERE code = 2")}),
                  c.address);
        EXPECT_EQ(w.openSale(), sale) << "the screen stays on the order";
        EXPECT_EQ(w.spList()->sheet()->maxRows(), 1);
    }

    // Let go, the same click pays.
    boxes->shown.clear();
    click(w.btnReceipt(1));
    EXPECT_TRUE(stored(boxTexts())) << boxTexts().join('|').toStdString();
    EXPECT_EQ(payment(sale), (QList<QByteArray>{"8500", "1500", "500"}));
    pointaccount::ExpectKept(db);
}

// Another program holds the sales table (as an interrupted load of the
// kept accounts does) when a product click would open the customer's
// order: the till waits for it as long as for a row (1 s here), then one
// box says the work met another's, and nothing is stored.
TEST_F(OrderTills, ANewOrderMeetingATableHeldElsewhereIsToldWithTheConflictBox)
{
    fSSale &w = load();
    w.htField(0)->setText(q("박지훈"));
    QTest::keyClick(w.htField(0), Qt::Key_Return);
    ASSERT_EQ(w.chosenCustomer(), kGuest);
    ASSERT_EQ(w.openSale(), 0);
    const int listRows = w.spList()->sheet()->maxRows();
    const QByteArray sales = db.value("SELECT COUNT(*) FROM t_sale");
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1, SESSION lock_wait_timeout = 1"));
    TestDatabase holder(db, TestDatabase::Session{});
    ASSERT_TRUE(holder.exec("LOCK TABLES t_sale WRITE"));
    boxes->shown.clear();
    click(w.btnProd(0));
    ASSERT_TRUE(holder.exec("UNLOCK TABLES"));
    EXPECT_EQ(boxTexts(), QStringList{LockConflictText()});
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_sale"), sales) << "no sale stored";
    EXPECT_EQ(w.openSale(), 0);
    EXPECT_EQ(w.spList()->sheet()->maxRows(), listRows) << "no new row";
    EXPECT_EQ(w.chosenCustomer(), kGuest) << "the customer stays picked";

    // Let go, the same click opens the order.
    boxes->shown.clear();
    click(w.btnProd(0));
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxTexts().join('|').toStdString();
    EXPECT_NE(w.openSale(), 0);
}

TEST_F(OrderTills, TheStoresAccountIsReadOncePerUserAction)
{
    // Every reading of the account sums the store's one purchase row through
    // a view that counts the rows it gives: a database without the kept
    // accounts, whose screen sums the rows.
    pointaccount::DropKept(db);
    addPurchase(100000);
    exec("CREATE TABLE account_reads (n INT NOT NULL) ENGINE=InnoDB");
    exec("INSERT INTO account_reads VALUES (0)");
    exec("CREATE FUNCTION account_read() RETURNS INT MODIFIES SQL DATA BEGIN UPDATE account_reads SET n = n + 1; "
         "RETURN 0; END");
    exec("RENAME TABLE t_point TO t_point_rows");
    exec("CREATE VIEW t_point AS SELECT code, mdate, mtime, c_office, spoint + account_read() AS spoint, bigo, "
         "updatechk FROM t_point_rows");
    // The account as the test reads it, around the counting view.
    auto account = [&] {
        return num("SELECT (SELECT SUM(spoint) FROM t_point_rows WHERE c_office = 2) + (SELECT IFNULL(SUM(upoint - "
                   "spoint - vpoint), 0) FROM t_sale WHERE c_office = 2)");
    };
    int counted = 0;
    auto reads = [&] {
        const int n = db.value("SELECT n FROM account_reads").toInt();
        const int since = n - counted;
        counted = n;
        return since;
    };
    const int sale = addSale(kMember, "2009-03-12", "09:00:00");
    addLine(sale, kPepperoni, 3500);

    std::unique_ptr<fSSale> w;
    const struct {
        const char *name;
        std::function<void()> action;
        int reads;
    } steps[] = {
        {"open", [&] { w = std::make_unique<fSSale>(); w->show(); }, 1},
        {"F5", [&] { QTest::keyClick(w->spList(), Qt::Key_F5); }, 1},
        {"a confirmation: under the store's lock, then shown", [&] { click(w->btnReceipt(0)); }, 1},
        {"a customer picked", [&] {
             w->htField(0)->setText(q("김민준"));
             QTest::keyClick(w->htField(0), Qt::Key_Return);
         }, 1},
        {"a product click opening a sale", [&] { click(w->btnProd(0)); }, 0},
        {"a product click", [&] { click(w->btnProd(0)); }, 0},
        {"a class button", [&] { click(w->btnMenu(1)); }, 0},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.name);
        boxes->shown.clear();
        s.action();
        EXPECT_EQ(reads(), s.reads);
        EXPECT_DOUBLE_EQ(w->storePoints(), account()) << "the panel shows the account";
        EXPECT_EQ(w->pnlInfo(13)->text(), StorePointCaption(account()));
    }
    EXPECT_EQ(payment(sale), (QList<QByteArray>{"3500", "0", "175"}));
}

TEST_F(OrderTills, NoDatabaseErrorLeavesTheScreen)
{
    addPurchase(100000);
    const int sale = addSale(kMember);
    addLine(sale, kFried, 18000);
    fSSale &w = load();
    ASSERT_EQ(w.openSale(), sale);
    const QByteArray snapshot = "SELECT CONCAT_WS('/', (SELECT GROUP_CONCAT(CONCAT_WS(',', code, mcash, upoint, spoint, "
                                "zipcode) ORDER BY code) FROM t_sale), (SELECT COUNT(*) FROM t_saledetail), "
                                "(SELECT GROUP_CONCAT(actualpoint ORDER BY code) FROM t_customer))";
    const QByteArray before = db.value(snapshot);
    // The connections are gone: every read and write raises.
    DBClose();
    SetInputBoxAnswerer([](const InputBoxRequest &) { return QStringLiteral("0101234567"); });

    const QString trapped = q(" (Object variable or With block variable not set) in procedure ");
    const struct {
        const char *name;
        std::function<void()> action;
        const char *procedure; // of the last box
    } cases[] = {
        {"F5", [&] { QTest::keyClick(w.spList(), Qt::Key_F5); }, "QuerySaleList"},
        {"a class button", [&] { click(w.btnMenu(0)); }, "btnMenu_Click"},
        {"a product button", [&] { click(w.btnProd(0)); }, "btnProd_Click"},
        {"a double click on a line",
         [&] {
             spread::SpreadGrid *grid = w.spListD();
             QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                                grid->visualRect(grid->sheet()->index(0, 0)).center());
         },
         "spListD_DblClick"},
        {"confirm", [&] { click(w.btnReceipt(0)); }, "btnReceipt_Click"},
        {"delete",
         [&] {
             boxes->answerNext(vbYes);
             QTest::keyClick(w.spList(), Qt::Key_F4);
         },
         "btnRecDel_Click"},
        {"a customer search", [&] {
             w.htField(0)->setText(q("김민준"));
             QTest::keyClick(w.htField(0), Qt::Key_Return);
         }, "btnCharge_Click"},
        {"F12: the call it starts names its own step", [&] { QTest::keyClick(w.spList(), Qt::Key_F12); },
         "InputFromSeeID"},
        {"a caller's number", [&] { EXPECT_FALSE(w.InputFromSeeID(QStringLiteral("0101234567"))); },
         "InputFromSeeID"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes->shown.clear();
        c.action();
        ASSERT_FALSE(boxes->shown.isEmpty());
        EXPECT_TRUE(boxes->lastText().contains(trapped + QString::fromLatin1(c.procedure) + q(" of Form fSSale")))
            << boxTexts().join('|').toStdString();
    }
    ASSERT_TRUE(DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(), QString(),
                       false, TestDatabase::port()));
    EXPECT_EQ(db.value(snapshot), before) << "nothing written";
}

// Another program drops the kept accounts' tables (their triggers stay)
// while the screen runs, after both of its connections have found them:
// the screen's reading and the payment's, under its locks, sum the rows as
// for a database without them, and a cash payment is stored without a box.
TEST_F(OrderTills, AccountTablesDroppedUnderARunningScreenAreSummedWithoutABox)
{
    addPurchase(100000);
    const int second = addSale(kGuest, "2009-03-12", "09:00:00");
    addLine(second, kFried, 18000);
    const int first = addSale(kMember, "2009-03-12", "10:00:00");
    addLine(first, kPepperoni, 10000);
    fSSale &w = load();
    ASSERT_EQ(w.openSale(), first);
    boxes->shown.clear();
    click(w.btnReceipt(0));
    ASSERT_TRUE(stored(boxTexts())) << boxTexts().join('|').toStdString();

    exec("DROP TABLE office_point_account, office_point_account_state");
    auto rowsSum = [&] {
        return num("SELECT (SELECT SUM(spoint) FROM t_point WHERE c_office = 2) + (SELECT SUM(upoint - spoint - "
                   "vpoint) FROM t_sale WHERE c_office = 2)");
    };
    boxes->shown.clear();
    QTest::keyClick(w.spList(), Qt::Key_F5);
    EXPECT_EQ(boxTexts(), QStringList());
    EXPECT_DOUBLE_EQ(w.storePoints(), rowsSum());

    // The guest's order picked in the list and paid in cash.
    spread::SpreadGrid *list = w.spList();
    int row = 1;
    while (row <= list->sheet()->maxRows() && w.GetSelCode(row) != second)
        ++row;
    ASSERT_LE(row, list->sheet()->maxRows());
    const QModelIndex cell = list->sheet()->index(row - 1, 4);
    list->scrollTo(cell);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
    ASSERT_EQ(w.openSale(), second);
    boxes->shown.clear();
    click(w.btnReceipt(0));
    EXPECT_TRUE(stored(boxTexts())) << boxTexts().join('|').toStdString();
    EXPECT_EQ(payment(second), (QList<QByteArray>{"18000", "0", "540"}));
    EXPECT_DOUBLE_EQ(w.storePoints(), rowsSum());
    EXPECT_DOUBLE_EQ(GetStorePointAccount(kStore), rowsSum());
}

TEST_F(OrderTills, ARefusalOnAStaleBalanceShowsWhatIsLeftAndConfirmingAgainPaysWithIt)
{
    // Kim's stored 1,000 points; the log entered outside the program says 500.
    exec("DELETE FROM t_pointlog");
    exec("INSERT INTO t_pointlog (c_customer, savepoint, usepoint, msection) VALUES (2, 1000, 0, 1), (2, 0, 500, 2)");
    exec("UPDATE t_customer SET actualpoint = 1000 WHERE code = 2");
    exec("UPDATE local_office SET pointunit = 100 WHERE code = 1");
    addPurchase(100000);
    const int sale = addSale(kMember);
    addLine(sale, kPepperoni, 1000);
    fSSale &w = load();
    ASSERT_EQ(w.openSale(), sale);
    EXPECT_EQ(w.pnlInfo(9)->text(), QStringLiteral("1,000"));

    boxes->shown.clear();
    click(w.btnReceipt(1));
    EXPECT_EQ(boxTexts(), QStringList{payment::PointsGoneText(500, 1000)});
    EXPECT_FALSE(boxes->lastText().contains(q("다른 계산대"))) << "no other till was involved";
    EXPECT_EQ(payment(sale), (QList<QByteArray>{"0", "0", "0"}));
    EXPECT_EQ(w.openSale(), sale) << "the order stays on the screen";
    EXPECT_EQ(w.pnlInfo(9)->text(), QStringLiteral("500")) << "the card shows what the member has";

    boxes->shown.clear();
    click(w.btnReceipt(1));
    EXPECT_TRUE(stored(boxTexts())) << boxTexts().join('|').toStdString();
    EXPECT_EQ(payment(sale), (QList<QByteArray>{"500", "500", "50"}));
    EXPECT_DOUBLE_EQ(num("SELECT actualpoint FROM t_customer WHERE code = 2"), 50);
}

// Kim's card shows 3,420 points; another till spends 3,400 of them before
// the points-first click here. The payment uses what is left, and one box
// says so, with the cash to take, before the receipt prints. A payment that
// uses what the card promised, or no points at all, opens no box.
TEST_F(OrderTills, FewerPointsThanTheCardShowedAreToldBeforeTheReceipt)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isReady()) << pty.error().toStdString();
    useRealPaymentWindow(pty.first());
    ReceiptPrinterPeer printer(pty);
    ASSERT_TRUE(printer.isReady());
    exec("UPDATE local_office SET pointunit = 100 WHERE code = 1");
    addPurchase(100000);
    const QList<QByteArray> anotherTillSpends{
        "INSERT INTO t_sale (mdate, mtime, c_office, c_customer, mcash, upoint, spoint, vpoint) VALUES "
        "('2009-03-12', '14:05:00', 2, 2, 12600, 3400, 800, 252)",
        "UPDATE t_customer SET actualpoint = 820 WHERE code = 2"};
    auto wide = [](const QString &label, const char *value) {
        return PrnLineBytes(3, label + LPad(QString::fromLatin1(value), 14, QStringLiteral(" ")), true, false) + "\r\n";
    };
    struct Case {
        const char *name;
        int button;
        QList<QByteArray> otherTill; // committed after the card was shown
        QString box;                 // none: empty
        QList<QByteArray> paid;      // cash, points used, points granted
        const char *cash;            // as the receipt shows them
        const char *points;
    };
    const std::vector<Case> cases{
        {"another till spent them", 1, anotherTillSpends,
         q("고객의 잔여포인트가 그사이 줄어 남은 포인트만 사용했습니다.\r\n사용포인트: 800\r\n받을 현금: 15,200원"),
         {"15200", "800", "800"}, "15,200", "800"},
        {"nobody else used any", 1, {}, {}, {"12600", "3400", "800"}, "12,600", "3,400"},
        {"paid in cash after another till spent them", 0, anotherTillSpends, {}, {"16000", "0", "800"}, "16,000",
         "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM t_sale WHERE code > 1");
        exec("DELETE FROM t_pointlog");
        exec("INSERT INTO t_pointlog (c_customer, savepoint, msection) VALUES (2, 3420, 1)");
        exec("UPDATE t_customer SET actualpoint = 3420 WHERE code = 2");
        const int sale = addSale(kMember);
        addLine(sale, kPepperoni, 16000);
        fSSale &w = load();
        ASSERT_EQ(w.openSale(), sale);
        ASSERT_EQ(w.pnlInfo(9)->text(), QStringLiteral("3,420"));
        for (const QByteArray &sql : c.otherTill)
            exec(sql);
        const qsizetype printedBefore = printer.received().size();

        modal::ScopedRealMessageBoxes real;
        modal::Script script;
        qsizetype printedAtTheBox = -1;
        if (!c.box.isEmpty())
            script.then({modal::run([&](QWidget *) { printedAtTheBox = printer.received().size() - printedBefore; }),
                         modal::click(QStringLiteral("확인"))});
        click(w.btnReceipt(c.button));
        EXPECT_EQ(script.opened(), c.box.isEmpty() ? QStringList() : QStringList{QStringLiteral("box: ") + c.box});
        if (!c.box.isEmpty()) {
            EXPECT_EQ(printedAtTheBox, 0) << "the box comes before the receipt";
        }
        EXPECT_EQ(payment(sale), c.paid);
        EXPECT_EQ(w.openSale(), 0) << "a new order follows the payment";

        const QByteArray points = wide(QStringLiteral("포인트:"), c.points);
        const QByteArray cash = wide(QStringLiteral("현  금:"), c.cash);
        QByteArray got;
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return (got = printer.received().mid(printedBefore)).contains(cash); }, 20000));
        EXPECT_TRUE(got.contains(points)) << "the receipt shows the points used";
        EXPECT_TRUE(got.contains(cash)) << "the receipt shows the cash";
        pointaccount::ExpectKept(db);
    }
}

// Another till deletes the product of a button this screen still shows; the
// click that would open the customer's order finds it gone: no sale is
// stored (no empty order in the list, no "사용 0/0" row in the ledger), the
// screen stays as it was before the click, and one box says why.
TEST_F(OrderTills, AProductGoneAtTheFirstClickStoresNoSale)
{
    const int earlier = addSale(kMember, "2009-03-12", "09:00:00");
    addLine(earlier, kSpicy, 19000);
    const QByteArray productRow = "SELECT code FROM t_product WHERE code = 2 FOR UPDATE";
    const QByteArray deleteProduct = "DELETE FROM t_product WHERE code = 2";
    const struct {
        const char *name;
        bool whileOursWaits; // else deleted before the click
    } cases[] = {
        {"deleted before the click", false},
        {"deleted while the click waits on the product's row", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec("INSERT IGNORE INTO t_product (code, mcode, c_office, c_prodclass, mname, norm, sprice) VALUES "
             "(2, '000001', 2, 2, '" + k("후라이드") + "', '', 18000)");
        fSSale &w = load();
        w.htField(0)->setText(q("박지훈"));
        QTest::keyClick(w.htField(0), Qt::Key_Return);
        ASSERT_EQ(w.chosenCustomer(), kGuest);
        ASSERT_EQ(w.openSale(), 0);
        ASSERT_EQ(w.btnProdCode(0), kFried);
        const int listRows = w.spList()->sheet()->maxRows();
        const QByteArray sales = db.value("SELECT GROUP_CONCAT(code ORDER BY code) FROM t_sale");
        boxes->shown.clear();

        if (c.whileOursWaits) {
            whileAnotherTillHolds(productRow, "%FROM t_product WHERE code = 2 LOCK IN SHARE MODE", {deleteProduct},
                                  [&] { click(w.btnProd(0)); });
        } else {
            exec(deleteProduct);
            click(w.btnProd(0));
        }
        EXPECT_EQ(boxTexts(), QStringList{q("상품정보가 다른 곳에서 삭제되어 자료를 저장하지 않았습니다.")});
        EXPECT_EQ(db.value("SELECT GROUP_CONCAT(code ORDER BY code) FROM t_sale"), sales) << "no sale stored";
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_saledetail WHERE c_product = 2"), QByteArray("0"));
        EXPECT_EQ(w.spList()->sheet()->maxRows(), listRows) << "no new row";
        EXPECT_EQ(w.openSale(), 0) << "still no open order";
        EXPECT_EQ(w.chosenCustomer(), kGuest) << "the customer stays picked";
        EXPECT_EQ(w.spListD()->sheet()->maxRows(), 0);

        // A product that is there opens the order with its line.
        boxes->shown.clear();
        click(w.btnProd(1));
        EXPECT_TRUE(boxes->shown.isEmpty()) << boxTexts().join('|').toStdString();
        const int sale = lastCode("t_sale");
        EXPECT_EQ(w.openSale(), sale);
        EXPECT_EQ(w.spList()->sheet()->maxRows(), listRows + 1);
        EXPECT_EQ(db.rows("SELECT c_customer, c_product, qnt, mamount FROM t_sale s JOIN t_saledetail d ON "
                          "d.c_sale = s.code WHERE s.code = " + n(sale)),
                  (QList<QList<QByteArray>>{{"3", "3", "1", "19000"}}));
        ASSERT_EQ(w.spListD()->sheet()->maxRows(), 1);
        EXPECT_EQ(w.spListD()->sheet()->text(1, 1), q("양념"));
        EXPECT_EQ(w.pnlInfo(10)->text(), "19,000");
        exec("DELETE FROM t_saledetail WHERE c_sale = " + n(sale));
        exec("DELETE FROM t_sale WHERE code = " + n(sale));
    }
}
