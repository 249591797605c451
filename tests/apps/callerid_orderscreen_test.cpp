// A call on the shop line through to the real order screen: a unit on a pty,
// the routing in the main window, the order screen taking the number or the
// waiting queue keeping it across a change of user until F12 takes it.
#include "callerid/calls.h"
#include "callerid/install.h"
#include "common/bytetext.h"
#include "common/ui/formctrl.h"
#include "controls/spread/spreadgrid.h"
#include "common/ui/formregistry.h"
#include "grid/inputbox.h"
#include "platform/portmap.h"
#include "platform/settingsstore.h"
#include "records/install.h"
#include "sales/install.h"
#include "sales/receipt.h"
#include "sales/serialprint.h"
#include "sales/order_fixture.h"
#include "sales/receipt_peer.h"
#include "sales/ui/fssale.h"
#include "shell/ui/frmmain.h"
#include "support/lockretrywatch.h"
#include "support/ptypair.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSerialPort>
#include <QTest>

namespace {

constexpr int kWaitMs = 20000;

class CallToOrderScreenTest : public OrderDbTest {
protected:
    void SetUp() override
    {
        OrderDbTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(pty.isReady()) << pty.error().toStdString();
        m_previousData = platform::paths::userDataFolder();
        platform::paths::setUserDataFolder(m_data.path());
        g_sLOfficeMCode = QStringLiteral("000001");
        g_sOfficeMCode = QStringLiteral("010001");
        g_sLoginID = QStringLiteral("GANGNAM");
        platform::settings::set(platform::ports::kSettingsApp, platform::ports::kSettingsSection,
                                platform::ports::comPortName(m_unitPort), pty.first());
        platform::settings::set("Vadidezu", q("환경설정"), "SeeIDType", "0");
        platform::settings::set("Vadidezu", q("환경설정"), "OpenSeeIDPort1", QString::number(m_unitPort));
        platform::settings::set("Vadidezu", q("환경설정"), "OpenSeeIDPort2", "0");
        records::install();
        sales::install();
        callerid::install();
        main = new frmMain;
        main->resize(1024, 768);
        activate(main);
        main->OpenSeeID();
        ASSERT_TRUE(main->m_bCIDOpened);
        line.setPortName(pty.second());
        ASSERT_TRUE(line.open(QIODevice::ReadWrite));
    }
    void TearDown() override
    {
        SetInputBoxAnswerer({});
        line.close();
        if (main) {
            boxes->answerNext(platform::IdYes);
            main->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        if (!m_previousData.isNull())
            platform::paths::setUserDataFolder(m_previousData);
        OrderDbTest::TearDown();
    }

    static void activate(QWidget *w)
    {
        w->show();
        w->raise();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, kWaitMs));
    }
    fSSale *openOrderScreen()
    {
        EXPECT_TRUE(FormFocus(QStringLiteral("fSSale")));
        auto *w = qobject_cast<fSSale *>(FormRegistry::instance().loaded("fSSale"));
        EXPECT_TRUE(w);
        return w;
    }
    void ring(const QByteArray &number)
    {
        const QByteArray bytes = "1," + number + "\r\n";
        ASSERT_EQ(line.write(bytes), bytes.size());
        ASSERT_TRUE(line.waitForBytesWritten(kWaitMs));
    }
    static bool logged(const QString &number)
    {
        return callerid::Calls().logText().contains(number + " [");
    }

    int m_unitPort = 4; // the basic unit's COM port
    PtyPair pty;
    QSerialPort line;
    QPointer<frmMain> main;
    QTemporaryDir m_data;
    QString m_previousData;
};

TEST_F(CallToOrderScreenTest, ActiveOrderScreenTakesTheCallAndAQueuedCallSurvivesAChangeOfUser)
{
    fSSale *order = openOrderScreen();
    ASSERT_TRUE(order);
    ASSERT_EQ(main->mdiArea()->activeSubWindow()->widget(), order);

    ring("0101112222");
    ASSERT_TRUE(QTest::qWaitFor([] { return logged("0101112222"); }, kWaitMs));
    EXPECT_EQ(order->orderPhone(), "010-111-2222");
    EXPECT_NE(order->chosenCustomer(), 0);
    EXPECT_TRUE(callerid::Calls().queue().isEmpty());

    // Minimised, the order screen cannot take the next call: it waits.
    main->mdiArea()->activeSubWindow()->showMinimized();
    ring("0103334444");
    ASSERT_TRUE(QTest::qWaitFor([] { return !callerid::Calls().queue().isEmpty(); }, kWaitMs));
    EXPECT_TRUE(callerid::Calls().queue().first().startsWith("0103334444 ["));
    EXPECT_EQ(order->orderPhone(), "010-111-2222");

    // The change of user unloads every window; the caller still waits.
    main->StatusBar1_PanelClick(4);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(FormRegistry::instance().loaded("fSSale"));
    order = openOrderScreen();
    ASSERT_TRUE(order);
    SetInputBoxAnswerer([](const InputBoxRequest &) { return QString(); });
    QTest::keyClick(order->spList(), Qt::Key_F12);
    EXPECT_EQ(order->orderPhone(), "010-333-4444");
    EXPECT_TRUE(callerid::Calls().queue().isEmpty());
    EXPECT_EQ(boxes->texts(), QStringList());
}

// The caller-ID unit and the receipt printer both on COM1, as a fresh
// installation has them: the unit opens it first, the call comes in, the
// payment is stored, and the one box after it says that the printer's port
// is in use and where the unit's port is set.
class CallerIdOnThePrintersPortTest : public CallToOrderScreenTest {
protected:
    CallerIdOnThePrintersPortTest() { m_unitPort = 1; }
};

TEST_F(CallerIdOnThePrintersPortTest, TheReceiptSaysThePrintersPortIsInUse)
{
    addPurchase(100000);
    fSSale *order = openOrderScreen();
    ASSERT_TRUE(order);
    ring("0101112222");
    ASSERT_TRUE(QTest::qWaitFor([] { return logged("0101112222"); }, kWaitMs));
    ASSERT_NE(order->chosenCustomer(), 0);
    QTest::mouseClick(order->btnProd(0), Qt::LeftButton);
    const int sale = order->openSale();
    ASSERT_GT(sale, 1);

    QTest::mouseClick(order->btnReceipt(0), Qt::LeftButton);
    EXPECT_EQ(db.rows("SELECT mcash FROM t_sale WHERE code = " + n(sale)), (QList<QList<QByteArray>>{{"18000"}}))
        << "stored though not printed";
    const QString inUse =
        QStringLiteral("발신번호 장치나 다른 프로그램이 프린터 포트(COM1, ") + pty.first()
        + QStringLiteral(")를 사용하고 있어 프린트를 초기화하는데 실패하였습니다.\r\n발신번호 장치의 포트는 "
                         "보조관리 → 발신번호 환경설정 → 사용 COM포트 설정에서 다른 포트나 \"사용안함\"으로 "
                         "바꿀 수 있습니다.");
    EXPECT_EQ(boxes->texts(), QStringList{inUse + QStringLiteral("\r\n\r\n") + kReceiptNotPrintedNote});
    EXPECT_TRUE(main->m_bCIDOpened) << "the unit keeps its port";
}

// A call that comes in while a payment waits for its store's row, which
// another session holds past several of the payment's tries: nothing of the
// call runs meanwhile (no search or registration on the payment's
// connection, no new order under the payment), and once the payment has
// ended the call reaches the order screen as if it came then.
class CallDuringAHeldPaymentTest : public CallToOrderScreenTest {
protected:
    void SetUp() override
    {
        CallToOrderScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_printerPty.isReady()) << m_printerPty.error().toStdString();
        platform::settings::set(platform::ports::kSettingsApp, platform::ports::kSettingsSection,
                                QStringLiteral("COM1"), m_printerPty.first());
    }
    QByteArray customers() { return db.value("SELECT COUNT(*) FROM t_customer"); }

    PtyPair m_printerPty;
};

TEST_F(CallDuringAHeldPaymentTest, TheCallerReachesTheScreenOnceThePaymentHasEnded)
{
    addPurchase(100000);
    ReceiptPrinterPeer printer(m_printerPty);
    ASSERT_TRUE(printer.isReady());
    fSSale *order = openOrderScreen();
    ASSERT_TRUE(order);
    const QByteArray storeRow = "SELECT code FROM office WHERE code = 2 FOR UPDATE";
    // A line of every receipt: one per payment made.
    const QByteArray receiptLine = PrnLineBytes(3, QStringLiteral("현  금:") + LPad("18,000", 14, " "), true, false);
    struct Case {
        const char *name;
        QByteArray number;
        QString phone;   // the order phone the call gives
        int customer;    // the caller found; 0: registered for the call
        QString field;   // the customer field afterwards
    };
    const Case cases[] = {
        {"a known caller", "0101234567", QStringLiteral("010-123-4567"), kGuest, q("박지훈")},
        {"an unknown caller", "0109998888", QStringLiteral("010-999-8888"), 0, q("일반고객")},
    };
    int receipts = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The first order: 김민준's 후라이드, typed in as the cashier does.
        order->htField(0)->setText(q("김민준"));
        QTest::keyClick(order->htField(0), Qt::Key_Return);
        ASSERT_EQ(order->chosenCustomer(), kMember);
        QTest::mouseClick(order->btnProd(0), Qt::LeftButton);
        const int sale = order->openSale();
        ASSERT_GT(sale, 1);
        const QByteArray customersBefore = customers();

        TestDatabase holder(db, TestDatabase::Session{});
        ASSERT_TRUE(holder.exec("START TRANSACTION")) << holder.error().toStdString();
        ASSERT_FALSE(holder.rows(storeRow).isEmpty());
        // The call rings at the payment's first pause between tries; the
        // holder lets go at its third pause after that. Each later pause
        // notes what of the call it finds handled.
        WatchedRetryWait wait;
        int rungAt = 0;
        int letGoAt = 0;
        QStringList handledMeanwhile;
        wait.onPause = [&](int pause) {
            if (rungAt == 0) {
                ring(c.number);
                rungAt = pause;
                return;
            }
            if (logged(QString::fromLatin1(c.number)))
                handledMeanwhile << QStringLiteral("the call routed at pause %1").arg(pause);
            if (customers() != customersBefore)
                handledMeanwhile << QStringLiteral("a customer registered at pause %1").arg(pause);
            if (order->openSale() != sale || order->orderPhone() == c.phone)
                handledMeanwhile << QStringLiteral("a new order at pause %1").arg(pause);
            if (pause == rungAt + 3 && letGoAt == 0 && holder.exec("ROLLBACK"))
                letGoAt = pause;
        };
        QTest::mouseClick(order->btnReceipt(0), Qt::LeftButton);
        wait.onPause = nullptr;
        ASSERT_GT(letGoAt, 0) << "the payment ended before the holder let go, after " << wait.pauses << " pauses";
        EXPECT_TRUE(handledMeanwhile.isEmpty()) << handledMeanwhile.join(QStringLiteral("; ")).toStdString();

        // The first order paid, once.
        EXPECT_EQ(db.rows("SELECT c_customer, mcash, spoint FROM t_sale WHERE code = " + n(sale)),
                  (QList<QList<QByteArray>>{{n(kMember), "18000", "900"}}));
        ++receipts;
        EXPECT_TRUE(QTest::qWaitFor([&] { return printer.received().count(receiptLine) >= receipts; }, kWaitMs));
        EXPECT_EQ(printer.received().count(receiptLine), receipts) << "one receipt a payment";
        EXPECT_EQ(boxes->texts(), QStringList());

        // Then the call, as if it came now: the order screen is the active
        // window again and takes it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return order->orderPhone() == c.phone; }, kWaitMs))
            << "the caller never reached the screen; log: " << callerid::Calls().logText().toStdString();
        const int caller = c.customer != 0 ? c.customer : lastCode("t_customer");
        EXPECT_EQ(order->chosenCustomer(), caller);
        EXPECT_EQ(order->cardCustomer(), caller);
        EXPECT_EQ(order->htField(0)->text(), c.field);
        EXPECT_EQ(order->openSale(), 0);
        EXPECT_EQ(customers().toInt(), customersBefore.toInt() + (c.customer != 0 ? 0 : 1));
        EXPECT_EQ(callerid::Calls().logText().count(QString::fromLatin1(c.number) + " ["), 1) << "logged once";
        EXPECT_TRUE(callerid::Calls().queue().isEmpty()) << "taken, nothing left waiting";
        EXPECT_EQ(boxes->texts(), QStringList());
    }
}

} // namespace
