// A call on the shop line through to the real order screen: a unit on a pty,
// the routing in the main window, the order screen taking the number or the
// waiting queue keeping it across a change of user until F12 takes it.
#include "callerid/calls.h"
#include "callerid/install.h"
#include "common/ui/formctrl.h"
#include "controls/spread/spreadgrid.h"
#include "common/ui/formregistry.h"
#include "grid/inputbox.h"
#include "platform/portmap.h"
#include "platform/settingsstore.h"
#include "records/install.h"
#include "sales/install.h"
#include "sales/receipt.h"
#include "sales/order_fixture.h"
#include "sales/ui/fssale.h"
#include "shell/ui/frmmain.h"
#include "support/ptypair.h"

#include <QApplication>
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

} // namespace
