// The order screen in the main window, on an X server of this program's
// own (Xvfb), while a step waits for the store's row another till holds:
// another client of the screen, as a desktop's other windows and its
// window manager do, stains the work window, covers the main window and
// uncovers it, takes it off the screen and puts it back, and reads the
// screen. Each time the main window comes back whole, work window and
// all, while the step still waits and nothing else of the program runs.
// The offscreen platform of the other tests never takes a window's
// picture away, so only here can a wait that leaves it unpainted show.
#include "order_fixture.h"

#include "common/ui/formctrl.h"
#include "common/ui/formregistry.h"
#include "common/ui/workprogress.h"
#include "database/lockretry.h"
#include "database/modmysqlfunc.h"
#include "sales/install.h"
#include "shell/ui/frmmain.h"
#include "shell/ui/lockretrywait.h"
#include "support/lockwaits.h"
#include "support/xserver.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// This program's windows live on an X server of its own.
void beforeTestApplication(int argc, char **argv)
{
    XvfbDisplay::start(argc, argv);
}

namespace {

const QByteArray kStoreRow = "SELECT code FROM office WHERE code = 2 FOR UPDATE";
const QByteArray kWaitsOnStore = "%FROM office WHERE code = 2 FOR UPDATE";
constexpr QRgb kCover = 0xffff00ff;
constexpr QRgb kStain = 0xff00ff00;
// Only ends a look that never comes true: a wait repaints every 200 ms.
constexpr qint64 kLimitMsecs = 30000;

bool anyOf(const QImage &shown, const QRect &rect, QRgb colour)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (shown.pixel(x, y) == colour)
                return true;
    return false;
}

bool allOf(const QImage &shown, QRgb colour)
{
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != colour)
                return false;
    return true;
}

// The same pixels but in `apart` (the moving bar of a progress window).
bool sameBut(const QImage &shown, const QImage &before, const QList<QRect> &apart)
{
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != before.pixel(x, y)
                && std::none_of(apart.begin(), apart.end(), [&](const QRect &r) { return r.contains(x, y); }))
                return false;
    return true;
}

// Where the main window is on the screen, and its work window in it.
struct OnScreen {
    quint32 main = 0;
    QRect mainRect; // the root's coordinates
    QRect work;     // the main window's
};

// The desktop around the program while a step waits. Each look at the
// screen is made again until it holds or the step has ended.
class Desktop {
public:
    Desktop(const OnScreen &at, int otherWindows, std::function<bool()> stepEnded)
        : m_at(at), m_otherWindows(otherWindows), m_stepEnded(std::move(stepEnded))
    {
    }

    // What went wrong, each in a line; empty when nothing did.
    QStringList coverUncoverMinimiseRestore()
    {
        if (!m_x.ok())
            return {QStringLiteral("no second client of the display")};
        // The step's own windows (a progress window) show first.
        QList<QRect> others;
        if (!until([&](const QImage &) {
                others = m_x.shownWindows(m_at.main);
                return others.size() == m_otherWindows;
            }))
            return {QStringLiteral("%1 other windows shown").arg(others.size())};
        for (QRect &r : others)
            r.translate(-m_at.mainRect.topLeft());
        QStringList wrong;
        // A stain where a window covered the work window: gone at the next
        // repaint, by which whatever the step's start changed has painted.
        const QRect stain(m_at.work.topLeft() + QPoint(20, 20), QSize(m_at.work.width() / 3, m_at.work.height() / 3));
        for (const QRect &r : std::as_const(others))
            if (r.intersects(stain))
                return {QStringLiteral("the stain under another window")};
        m_x.stain(m_at.main, stain, kStain);
        if (!until([&](const QImage &shown) { return !anyOf(shown, stain, kStain); }))
            wrong << QStringLiteral("stained, the work window was not put back");
        const QImage before = m_x.grab(m_at.mainRect);
        const auto asBefore = [&](const QImage &shown) {
            return sameBut(shown, before, others) && !anyOf(shown, shown.rect(), kCover);
        };

        m_x.cover(m_at.mainRect.adjusted(-10, -10, 10, 10), kCover);
        if (!allOf(m_x.grab(m_at.mainRect), kCover))
            return wrong << QStringLiteral("the cover did not show");
        m_x.uncover();
        if (!until(asBefore))
            wrong << QStringLiteral("covered and uncovered, the main window was not put back");

        m_x.unmap(m_at.main);
        if (sameBut(m_x.grab(m_at.mainRect), before, others))
            return wrong << QStringLiteral("off the screen, the main window still showed");
        m_x.map(m_at.main);
        if (!until(asBefore))
            wrong << QStringLiteral("taken off the screen and put back, the main window was not put back");
        if (m_stepEnded())
            wrong << QStringLiteral("the step ended before all was seen");
        return wrong;
    }

private:
    bool until(const std::function<bool(const QImage &)> &shows)
    {
        QElapsedTimer t;
        t.start();
        while (!shows(m_x.grab(m_at.mainRect))) {
            if (m_stepEnded() || t.elapsed() > kLimitMsecs)
                return false;
            QThread::msleep(20);
        }
        return !m_stepEnded();
    }

    XClient m_x;
    OnScreen m_at;
    int m_otherWindows;
    std::function<bool()> m_stepEnded;
};

class OnScreenWait : public OrderScreenDbTest {
protected:
    void SetUp() override
    {
        const XvfbDisplay &display = XvfbDisplay::instance();
        if (display.missing())
            GTEST_SKIP() << display.error().toStdString();
        ASSERT_TRUE(display.running()) << display.error().toStdString();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        OrderScreenDbTest::SetUp();
        if (HasFatalFailure())
            return;
        useRealPaymentWindow();
        addPurchase(100000);
        sale = addSale(kMember);
        addLine(sale, kPepperoni, 10000);
        // A step meets the row for as long as the screen is looked at.
        ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 300"));
        LockRetryWait::install();
        sales::install();
        main = std::make_unique<frmMain>();
        main->setAttribute(Qt::WA_DeleteOnClose, false);
        main->setGeometry(0, 0, 1400, 1000);
        main->show();
        ASSERT_TRUE(FormFocus(QStringLiteral("fSSale")));
        order = qobject_cast<fSSale *>(FormRegistry::instance().loaded(QStringLiteral("fSSale")));
        ASSERT_TRUE(order);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        ASSERT_EQ(order->openSale(), sale);
        QCoreApplication::processEvents();
        at.main = quint32(main->winId());
        at.mainRect = QRect(main->mapToGlobal(QPoint()), main->size());
        at.work = QRect(order->mapTo(main.get(), QPoint()), order->size()) & main->rect();
    }
    void TearDown() override
    {
        SetLockRetryView(nullptr);
        main.reset();
        OrderScreenDbTest::TearDown();
    }

    std::unique_ptr<frmMain> main;
    fSSale *order = nullptr;
    OnScreen at;
    int sale = 0;
};

} // namespace

TEST_F(OnScreenWait, TheWorkWindowIsPutBackWhileAStepWaitsAndNothingElseRuns)
{
    const struct {
        const char *name;
        int otherWindows; // shown by the step
        std::function<void()> step;
    } cases[] = {
        {"a statement's answer", 0,
         [] {
             const RecordsetPtr rs = g_oMySQL[0]->query(QString::fromLatin1(kStoreRow));
             ASSERT_TRUE(rs && !rs->Eof());
             EXPECT_EQ(rs->Fields(0), QStringLiteral("2"));
         }},
        {"long work's progress window over the tries and pauses", 1,
         [this] {
             WorkProgress progress(main.get(), q("포인트회수"), q("다른 작업이 쓰고 있는 자료를 기다리는 중입니다."));
             LockRetry retry;
             EXPECT_TRUE(retry.waitFor(QString::fromLatin1(kStoreRow)));
         }},
        {"a payment's tries and pauses", 0,
         [this] {
             QTest::mouseClick(order->btnReceipt(0), Qt::LeftButton);
             EXPECT_EQ(db.value("SELECT mcash FROM t_sale WHERE code = " + n(sale)), QByteArray("10000"));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase holder(db, TestDatabase::Session{});
        ASSERT_TRUE(holder.exec("START TRANSACTION"));
        ASSERT_FALSE(holder.rows(kStoreRow).isEmpty());
        const qulonglong ours = g_oMySQL[0]->thread_id();
        std::atomic<bool> ended{false};
        std::atomic<bool> queuedRan{false};
        bool queuedRanMeanwhile = true;
        QStringList wrong;
        QObject context;
        std::thread desktop([&] {
            LockWaits waits;
            if (!waits.seenBySession(ours, kWaitsOnStore, [&] { return ended.load(); })) {
                wrong << QStringLiteral("the step never waited for the row ") + waits.error();
            } else {
                // As a timer or a caller's number would come meanwhile.
                QMetaObject::invokeMethod(&context, [&] { queuedRan = true; }, Qt::QueuedConnection);
                wrong = Desktop(at, c.otherWindows, [&] { return ended.load(); }).coverUncoverMinimiseRestore();
                queuedRanMeanwhile = queuedRan;
            }
            holder.exec("ROLLBACK");
        });
        c.step();
        ended = true;
        desktop.join();
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
        EXPECT_FALSE(queuedRanMeanwhile) << "nothing else ran while it waited";
        EXPECT_TRUE(QTest::qWaitFor([&] { return queuedRan.load(); })) << "the queued call, once the step was over";
        EXPECT_FALSE(boxes->texts().contains(LockConflictText()));
    }
}
