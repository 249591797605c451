// The payment window as the order screen drives it: SetFormMode(2, ...),
// AutoSave, the callback by the caller's name, the receipt on a pty, and
// the window as a small dialog of its own (keys, locked points field).
#include "payment_fixture.h"

#include "receipt_peer.h"

#include "platform/cp949.h"
#include "platform/portmap.h"
#include "platform/settingsstore.h"
#include "sales/receipt.h"
#include "sales/ui/fsreceipt.h"

#include "common/bytetext.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Stands in for the order screen: records the callback and what the
// payment window's fields held during it.
class PaymentCaller : public QWidget {
    Q_OBJECT
public:
    // Keeps the window under test so the callback can read its fields. The object name set here is
    // what the payment window matches when it decides whether to call back.
    explicit PaymentCaller(const QString &name, fSReceipt *payment) : m_payment(payment) { setObjectName(name); }
    Q_INVOKABLE void SyncUpdateReceipt(int eUpdateMode)
    {
        modes << eUpdateMode;
        // Snapshots fields 2 to 4 (cash, points used, points granted) as they stand at the moment
        // of the callback. The first test expects the entered figures here, not cleared ones.
        fields = {m_payment->htFieldText(2), m_payment->htFieldText(3), m_payment->htFieldText(4)};
    }
    QList<int> modes;
    QStringList fields;

private:
    fSReceipt *m_payment;
};

class PaymentWindow : public PaymentDbTestWithPoints {
protected:
    void SetUp() override
    {
        // A fatal failure in the base setup leaves no usable database, so nothing is added.
        PaymentDbTestWithPoints::SetUp();
        if (HasFatalFailure())
            return;
        // Kim: a member with 5,350 points, an order of 12,000 in two lines.
        kim = addCustomer("김민준", true, "20090312000100020003", 5350);
        // The log row backs Kim's 5,350 points. The two lines make up the 12,000 order that every
        // test in this group pays against.
        addLog(kim, 5350, 0, 1);
        sale = addSale(kim, store);
        addLine(sale, 9000, 2);
        addLine(sale, 3000);
    }
    static void mapPrinter(const QString &device)
    {
        // Points the COM1 port at the given device in the settings store. The receipt is then
        // printed to that device, or it fails to reach it.
        platform::settings::set(platform::ports::kSettingsApp, platform::ports::kSettingsSection,
                                QStringLiteral("COM1"), device);
    }
    QList<QByteArray> saleRow()
    {
        // Returns the first row of the order's payment columns, or an empty list if the order row
        // is missing.
        return db.rows("SELECT mcash, upoint, spoint, vpoint FROM t_sale WHERE code = " + n(sale)).value(0);
    }

    int kim = 0;
    int sale = 0;
};

} // namespace

TEST_F(PaymentWindow, AutoSaveStoresPrintsCallsTheOrderScreenBackAndUnloads)
{
    // The window prints to one end of the pty, and the peer reads what arrives at the other end.
    PtyPair pair;
    ASSERT_TRUE(pair.isReady()) << pair.error().toStdString();
    mapPrinter(pair.first());
    ReceiptPrinterPeer printer(pair);
    ASSERT_TRUE(printer.isReady());

    fSReceipt w;
    // Before SetFormMode the window is in mode 1 and the cash field reads 0.
    EXPECT_EQ(w.mode(), 1);
    EXPECT_EQ(w.htFieldText(2), QStringLiteral("0"));
    PaymentCaller caller(QStringLiteral("fSSale"), &w);
    w.SetFormMode(2, true, &caller, sale);
    EXPECT_EQ(w.mode(), 2);
    EXPECT_EQ(w.g_iCode, sale);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("입금등록"));
    EXPECT_EQ(w.htFieldText(1), QStringLiteral("김민준"));
    EXPECT_EQ(w.fieldCustomer(), kim);
    EXPECT_EQ(QStringList({w.htFieldText(2), w.htFieldText(3), w.htFieldText(4)}),
              QStringList({"7,000", "5,000", "480"}));
    EXPECT_FALSE(w.htField(3)->isReadOnly()) << "a member may change the points used";
    EXPECT_EQ(w.customerCode(), QStringLiteral("0912-0002-0301-0003"));

    w.AutoSave();
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(caller.modes, QList<int>{2});
    EXPECT_EQ(caller.fields, QStringList({"7,000", "5,000", "480"}));
    EXPECT_EQ(notices(), QStringList{QStringLiteral("자료가 저장되었습니다.")});
    EXPECT_TRUE(w.isUnloaded());
    EXPECT_EQ(saleRow(), (QList<QByteArray>{"7000", "5000", "480", "420"}));
    // The new balance is 5,350 − 5,000 used + 480 granted = 830.
    EXPECT_DOUBLE_EQ(num("SELECT actualpoint FROM t_customer WHERE code = " + n(kim)), 830);

    // The receipt shows the stored payment and the balance after it.
    const QByteArray balanceRow = platform::cp949::encode(QStringLiteral("누적포인트:") + LPad("830", 30, " "));
    const QByteArray pointsRow = platform::cp949::encode(QStringLiteral("포인트:") + LPad("5,000", 14, " "));
    QByteArray got;
    // Polls the peer every 10 ms for up to 20 s, until the balance row has arrived. Printing runs
    // after AutoSave returns.
    for (int i = 0; i < 2000 && !(got = printer.received()).contains(balanceRow); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(got.contains(balanceRow));
    EXPECT_TRUE(got.contains(pointsRow));
    // A member's receipt carries no customer code line.
    EXPECT_FALSE(got.contains(platform::cp949::encode(QStringLiteral("고객 코드:")))) << "a member's receipt";
}

TEST_F(PaymentWindow, OnlyTheOrderScreenIsCalledBack)
{
    // The device does not exist, so the sale is saved but the receipt cannot be printed.
    mapPrinter(QStringLiteral("/nonexistent/ttyVDZ")); // the printer is off
    const struct {
        const char *name;
        const char *caller; // nullptr: no calling window
        bool calledBack;
    } cases[] = {
        {"the order screen by its name in any case", "FSSALE", true},
        {"another window", "fBCust_Admin", false},
        {"no calling window", nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case saves, so the payment columns are reset first and every case starts from an
        // unpaid order.
        ASSERT_TRUE(db.exec("UPDATE t_sale SET mcash = 0, upoint = 0, spoint = 0 WHERE code = " + n(sale)));
        boxes->shown.clear();
        launcher->started.clear();
        fSReceipt w;
        PaymentCaller caller(QString::fromLatin1(c.caller ? c.caller : "unused"), &w);
        // With the second argument false no points are applied: the saved row shows 12,000 in cash
        // and 0 points used.
        w.SetFormMode(2, false, c.caller ? &caller : nullptr, sale);
        w.AutoSave();
        // The name is compared without regard to case, so "FSSALE" is still called back. Any other
        // name, or no caller, gets no call.
        EXPECT_EQ(caller.modes.size(), c.calledBack ? 1 : 0);
        EXPECT_EQ(notices(), QStringList{QStringLiteral("자료가 저장되었습니다.")});
        EXPECT_TRUE(w.isUnloaded());
        EXPECT_EQ(saleRow(), (QList<QByteArray>{"12000", "0", "480", "720"})) << "saved though not printed";
        // The only box is the one saying the receipt was not printed. The save notice is counted
        // separately by notices().
        ASSERT_EQ(boxes->shown.size(), 1);
        EXPECT_TRUE(boxes->lastText().endsWith(kReceiptNotPrintedNote)) << boxes->lastText().toStdString();
    }
}

// The printer's port set to a path the map refuses: the one box after the
// payment says which setting to mend and why.
TEST_F(PaymentWindow, APrinterPortTheMapRefusesIsSaidInTheOneBox)
{
    mapPrinter(QStringLiteral("dev/ttyUSB0"));
    QString refused;
    // A path without a leading slash is refused. devicePath returns empty and fills in the reason
    // that the box must repeat.
    ASSERT_TRUE(platform::ports::devicePath(QStringLiteral("COM1"), &refused).isEmpty());

    fSReceipt w;
    PaymentCaller caller(QStringLiteral("fSSale"), &w);
    w.SetFormMode(2, false, &caller, sale);
    w.AutoSave();
    EXPECT_TRUE(w.isUnloaded());
    EXPECT_EQ(saleRow(), (QList<QByteArray>{"12000", "0", "480", "720"})) << "saved though not printed";
    // The box holds the refusal text and the not-printed note, separated by a blank line.
    EXPECT_EQ(boxes->texts(), QStringList{refused + "\r\n\r\n" + kReceiptNotPrintedNote});
    EXPECT_TRUE(refused.contains(QStringLiteral("포트 COM1의 장치 경로가 올바르지 않습니다: dev/ttyUSB0")))
        << refused.toStdString();
}

TEST_F(PaymentWindow, AnOrderThatCannotBeFoundIsNotSaved)
{
    fSReceipt w;
    PaymentCaller caller(QStringLiteral("fSSale"), &w);
    // No order has this code, so no customer name is loaded and the required-name check stops the
    // save.
    w.SetFormMode(2, true, &caller, 987654);
    EXPECT_EQ(w.htFieldText(1), QString());
    w.AutoSave();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("[고객명]은(는) 필수 입력 사항입니다."));
    EXPECT_TRUE(caller.modes.isEmpty());
    EXPECT_TRUE(notices().isEmpty());
    // A refused save leaves the window loaded, and the real order's row stays untouched.
    EXPECT_FALSE(w.isUnloaded());
    EXPECT_EQ(saleRow(), (QList<QByteArray>{"0", "0", "0", "0"}));
}

TEST_F(PaymentWindow, ShownItIsASmallDialogWithKeys)
{
    mapPrinter(QStringLiteral("/nonexistent/ttyVDZ"));
    ASSERT_TRUE(db.exec("UPDATE local_office SET pointunit = 1 WHERE code = " + n(branch)));
    const int park = addCustomer("박지훈", false, "12345", 720);
    addLog(park, 720, 0, 1);
    const int parkSale = addSale(park, store);
    addLine(parkSale, 10000);

    fSReceipt w;
    w.SetFormMode(2, true, nullptr, parkSale);
    // A non-member's points field is locked even though the points are still applied.
    EXPECT_TRUE(w.htField(3)->isReadOnly()) << "a non-member's points field is locked";
    EXPECT_TRUE(w.htField(1)->isReadOnly());
    EXPECT_TRUE(w.htField(4)->isReadOnly());
    EXPECT_FALSE(w.btnPrint()->isVisible());
    EXPECT_EQ(w.customerCode(), QStringLiteral("0000-0001-0000-2345"));
    EXPECT_EQ(QStringList({w.htFieldText(2), w.htFieldText(3), w.htFieldText(4)}),
              QStringList({"9,280", "720", "200"}));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 20000));

    // Escape unloads and hides the window without saving.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isUnloaded());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(db.value("SELECT mcash FROM t_sale WHERE code = " + n(parkSale)), QByteArray("0")) << "Esc saves nothing";

    fSReceipt again;
    again.SetFormMode(2, false, nullptr, parkSale);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again, 20000));
    // A member would type the points; here the typed points are recomputed
    // into the cash and the points granted on leaving the field.
    again.htField(3)->setReadOnly(false);
    again.htField(3)->setText(QStringLiteral("700"));
    // QLineEdit::setText does not emit editingFinished, so the signal is emitted here to run the
    // recomputation.
    emit again.htField(3)->editingFinished();
    // With 700 points typed, the cash becomes 10,000 − 700 = 9,300, and the points granted stay at
    // 200.
    EXPECT_EQ(QStringList({again.htFieldText(2), again.htFieldText(4)}), QStringList({"9,300", "200"}));
    // F2 in the cash field saves and unloads the window.
    QTest::keyClick(again.htField(2), Qt::Key_F2);
    EXPECT_TRUE(again.isUnloaded());
    EXPECT_EQ(db.rows("SELECT mcash, upoint, spoint FROM t_sale WHERE code = " + n(parkSale)).value(0),
              (QList<QByteArray>{"9300", "700", "200"}));
    // Park's balance becomes 720 − 700 + 200 = 220.
    EXPECT_DOUBLE_EQ(num("SELECT actualpoint FROM t_customer WHERE code = " + n(park)), 720 - 700 + 200);
}

#include "payment_window_test.moc"

TEST_F(PaymentWindow, AfterAFailedSaveTheNextOrderStartsFromEmptyFields)
{
    // The store has no points left to grant a member: Kim's save is refused
    // and the window stays loaded with his figures.
    ASSERT_TRUE(db.exec("DELETE FROM t_point"));
    fSReceipt w;
    PaymentCaller caller(QStringLiteral("fSSale"), &w);
    w.SetFormMode(2, true, &caller, sale);
    w.AutoSave();
    // The box text must match exactly, and the fields still holding Kim's figures are what the
    // cases below must not carry over.
    ASSERT_EQ(boxes->lastText(), QStringLiteral("여분의 포인트가 없어 결제처리 할수 없습니다."));
    ASSERT_FALSE(w.isUnloaded());
    ASSERT_EQ(w.htFieldText(1), QStringLiteral("김민준"));

    const int lee = addCustomer("이서연", false, "20090312000100020005");
    const struct {
        const char *name;
        int customer;
        QByteArray breakIt, mendIt; // around the read
        const char *lastBox;
    } cases[] = {
        {"the next order's customer is gone", 999, {}, {}, "[고객명]은(는) 필수 입력 사항입니다."},
        {"a read fails on the way", lee, "RENAME TABLE local_office TO local_office_gone",
         "RENAME TABLE local_office_gone TO local_office", "in procedure DispRec of Form fSReceipt"},
    };
    // The same window is reused for each next order, which checks that SetFormMode clears the
    // previous figures rather than keeping them.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int next = addSale(c.customer, store);
        addLine(next, 3000);
        boxes->shown.clear();
        if (!c.breakIt.isEmpty()) {
            // Renaming the table makes a read inside SetFormMode fail.
            ASSERT_TRUE(db.exec(c.breakIt));
        }
        w.SetFormMode(2, true, &caller, next);
        w.AutoSave();
        if (!c.mendIt.isEmpty()) {
            // The table is restored right after AutoSave and before any ASSERT could end the test
            // early, so later tests never see it missing.
            ASSERT_TRUE(db.exec(c.mendIt));
        }
        ASSERT_FALSE(boxes->shown.isEmpty());
        EXPECT_TRUE(boxes->lastText().contains(QString::fromUtf8(c.lastBox))) << boxes->lastText().toStdString();
        // The next order keeps its own customer and stays unpaid.
        EXPECT_EQ(db.rows("SELECT c_customer, mcash, upoint, spoint FROM t_sale WHERE code = " + n(next)).value(0),
                  (QList<QByteArray>{n(c.customer), "0", "0", "0"}))
            << "nothing of Kim's order reaches this one";
        // Neither Kim's refused save nor the next order may write a point log row of section 110.
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_pointlog WHERE msection = 110"), QByteArray("0"));
        EXPECT_DOUBLE_EQ(num("SELECT actualpoint FROM t_customer WHERE code = " + n(kim)), 5350);
        EXPECT_TRUE(caller.modes.isEmpty());
        // The failed load or the missing customer must not leave Kim's name in the window.
        EXPECT_NE(w.htFieldText(1), QStringLiteral("김민준"));
    }
}
