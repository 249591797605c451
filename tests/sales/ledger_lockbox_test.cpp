// The point reclaim when it cannot finish: its box opens once its scopes are
// over, so while the box is up every till gets the customers and sales the
// reclaim had locked; it says what was kept. A store's scope held up by
// another till waits while the other store's goes on, and the progress
// window says that it waits meanwhile.
#include "ledger_fixture.h"

#include "common/ui/workprogress.h"
#include "sales/points.h"
#include "sales/ui/frpoint_office.h"
#include "support/lockprobe.h"
#include "support/lockretrywatch.h"
#include "support/lockwaits.h"
#include "support/modalscript.h"
#include "support/repaintwatch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

TEST_F(LedgerDbTest, AReclaimThatCannotFinishTellsWithItsRowsFree)
{
    loginAs(kSeoulStaff);
    fixServerNow("2009-06-30 10:00:00");
    const QByteArray first = QByteArray::number(addSale(kGangnam, kGuest, "2009-01-05", 0, 30, 0));
    const QByteArray second = QByteArray::number(addSale(kMapo, kOtherGuest, "2009-01-06", 0, 20, 0));
    const QByteArray guestRow = "SELECT code FROM t_customer WHERE code = 3 FOR UPDATE";
    const QByteArray otherGuestRow = "SELECT code FROM t_customer WHERE code = 4 FOR UPDATE";
    const QByteArray guestSale = "SELECT code FROM t_sale WHERE code = " + first + " FOR UPDATE";
    const QByteArray otherGuestSale = "SELECT code FROM t_sale WHERE code = " + second + " FOR UPDATE";
    const QByteArray bothSales = "SELECT code FROM t_sale WHERE code IN (" + first + ", " + second + ") FOR UPDATE";
    TestDatabase third(db, TestDatabase::Session{});
    ASSERT_TRUE(third.ok()) << third.error().toStdString();
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    fRPoint_Office w;
    w.show();
    QApplication::setActiveWindow(&w);
    WorkProgress::ScopedShowDelay atOnce(0); // as long as a reclaim that shows its window

    // One scope a store: 강남점's, then 마포점's.
    const QString notDone = QStringLiteral("포인트를 회수하지 못했습니다. 바뀐 자료는 없습니다.");
    const QString partly = QStringLiteral("포인트 회수를 끝까지 하지 못했습니다.\r\n매출 1건의 포인트는 회수했고 고객 "
                                          "1명의 포인트 잔액도 고쳤습니다. 나머지 매출은 그대로입니다.\r\n"
                                          "포인트회수를 다시 하면 나머지를 회수합니다.");
    const struct {
        const char *name;
        QByteArray heldByAnotherTill; // until the reclaim has ended
        QByteArray spoil;             // undone afterwards
        QByteArray unspoil;
        QStringList boxesAfterTheQuestion;
        QList<QByteArray> ourRows; // what the reclaim had locked
        double pointsLeft;
    } cases[] = {
        {"another till holds both guests' sales: nothing kept", bothSales, {}, {},
         {QStringLiteral("box: ") + notDone + QStringLiteral("\r\n\r\n") + LockConflictText()},
         {guestRow, otherGuestRow}, 50},
        {"another till holds the second guest: 강남점's scope kept", otherGuestRow, {}, {},
         {QStringLiteral("box: ") + partly + QStringLiteral("\r\n\r\n")
          + QStringLiteral("다른 작업과 겹쳐 멈췄습니다.")},
         {guestRow, guestSale}, 20},
        {"the balances' refresh fails", {}, "ALTER TABLE t_pointlog RENAME TO t_pointlog_gone",
         "ALTER TABLE t_pointlog_gone RENAME TO t_pointlog", {}, {otherGuestRow, otherGuestSale}, 20},
        {"another till holds the first guest's sale: 마포점's scope kept", guestSale,
         "UPDATE t_sale SET spoint = rpoint, rpoint = 0 WHERE code = " + first, {},
         {QStringLiteral("box: ") + partly + QStringLiteral("\r\n\r\n")
          + QStringLiteral("다른 작업과 겹쳐 멈췄습니다.")},
         {guestRow, otherGuestRow, otherGuestSale}, 30},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.spoil.isEmpty())
            exec(c.spoil);
        modal::ScopedRealMessageBoxes real;
        modal::Script script;
        int probes = 0;
        const modal::Step probe = modal::run([&](QWidget *) {
            for (const QByteArray &row : c.ourRows)
                EXPECT_TRUE(locksAtOnce(third, row));
            ++probes;
        });
        script.then({modal::click(QStringLiteral("예(&Y)"))})
            .then({}) // the progress window, closed by the reclaim's end
            .then({probe, modal::click(QStringLiteral("확인"))})
            .then({probe, modal::click(QStringLiteral("확인"))});
        if (!c.heldByAnotherTill.isEmpty()) {
            ASSERT_TRUE(db.exec("START TRANSACTION"));
            ASSERT_FALSE(db.rows(c.heldByAnotherTill).isEmpty());
        }
        QTest::mouseClick(w.btnRePoint(), Qt::LeftButton);
        if (!c.heldByAnotherTill.isEmpty()) {
            ASSERT_TRUE(db.exec("ROLLBACK"));
        }
        if (!c.unspoil.isEmpty())
            exec(c.unspoil);

        const QStringList opened = script.opened();
        ASSERT_GE(opened.size(), 3) << opened.join('|').toStdString();
        EXPECT_TRUE(opened[0].contains(QStringLiteral("90일"))) << "the question comes before the scope";
        EXPECT_EQ(opened[1], QStringLiteral("WorkProgress: 포인트회수"));
        if (!c.boxesAfterTheQuestion.isEmpty()) {
            EXPECT_EQ(opened.mid(2), c.boxesAfterTheQuestion);
        } else {
            // The failed statement's box, then the window's.
            ASSERT_EQ(opened.size(), 4) << opened.join('|').toStdString();
            EXPECT_TRUE(opened[2].contains(QStringLiteral("t_pointlog"))) << opened[2].toStdString();
            EXPECT_EQ(opened[3], QStringLiteral("box: ") + notDone);
        }
        EXPECT_EQ(probes, opened.size() - 2) << "every box after the progress window found the rows free";
        EXPECT_DOUBLE_EQ(num("SELECT SUM(spoint) FROM t_sale"), c.pointsLeft);
    }
}

// Another program holds the sales table (LOCK TABLES ... WRITE) past the
// usual wait (1 s here) while the reclaim reads its plan: nothing changes,
// and its one box says that the reading met another's work.
TEST_F(LedgerDbTest, AReclaimWhosePlanMeetsAHeldTableSaysItCouldNotRead)
{
    loginAs(kSeoulStaff);
    fixServerNow("2009-06-30 10:00:00");
    addSale(kGangnam, kGuest, "2009-01-05", 0, 30, 0);
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1, SESSION lock_wait_timeout = 1"));
    fRPoint_Office w;
    w.show();
    QApplication::setActiveWindow(&w);
    boxes->answerNext(platform::IdYes);

    ASSERT_TRUE(db.exec("LOCK TABLES t_sale WRITE"));
    QTest::mouseClick(w.btnRePoint(), Qt::LeftButton);
    ASSERT_TRUE(db.exec("UNLOCK TABLES"));

    const QStringList texts = boxes->texts();
    ASSERT_EQ(texts.size(), 2) << texts.join(" | ").toStdString();
    EXPECT_EQ(texts[1], QStringLiteral("포인트를 회수하지 못했습니다. 바뀐 자료는 없습니다.\r\n\r\n")
                            + LockConflictReadText());
    EXPECT_DOUBLE_EQ(num("SELECT SUM(spoint) FROM t_sale WHERE c_customer = " + QByteArray::number(kGuest)), 30);
}

// The plan's counts read the sales with their customers, taking the
// sales' table first. Held at the customers' table a moment by one
// program, the count waits there holding the sales' table; another that
// locks both tables (customers first) gets the customers' and waits for
// the sales', which closes the circle: the server ends the count at once.
// The reclaim reads it again, holding nothing in between, for what is
// left of the usual wait: it goes on once the other lets go, and says
// once that it could not read when the other holds on past the wait.
TEST_F(LedgerDbTest, AReclaimWhosePlanIsEndedByADeadlockReadsItAgainWithinTheUsualWait)
{
    loginAs(kSeoulStaff);
    fixServerNow("2009-06-30 10:00:00");
    addSale(kGangnam, kGuest, "2009-01-05", 0, 30, 0);
    TestDatabase aMoment(db, TestDatabase::Session{});
    TestDatabase both(db, TestDatabase::Session{});
    ASSERT_TRUE(aMoment.ok() && both.ok()) << aMoment.error().toStdString() << both.error().toStdString();
    const qulonglong bothId = mysql_thread_id(both.raw());
    const QByteArray counts = "SELECT t_sale.c_office, t_sale.c_customer%";
    const struct {
        const char *name;
        int usualWait;
        bool letGo;
        QStringList boxesAfterTheQuestion;
        double pointsLeft;
    } cases[] = {
        {"held past the usual wait", 4, false,
         {QStringLiteral("포인트를 회수하지 못했습니다. 바뀐 자료는 없습니다.\r\n\r\n") + LockConflictReadText()}, 30},
        {"let go while the count is read again", 30, true, {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1, SESSION lock_wait_timeout = %1")
                    .arg(c.usualWait));
        const qulonglong ours = g_oMySQL[0]->thread_id();
        fRPoint_Office w;
        w.show();
        QApplication::setActiveWindow(&w);
        boxes->shown.clear();
        boxes->answerNext(platform::IdYes);

        ASSERT_TRUE(aMoment.exec("LOCK TABLES t_customer WRITE"));
        std::atomic<bool> reclaimed{false};
        bool deadlocked = false, readAgain = false;
        std::thread orchestra([&] {
            LockWaits watcher;
            const auto over = [&] { return reclaimed.load(); };
            if (!watcher.seenBySession(ours, counts, over))
                return;
            std::atomic<bool> locked{false};
            std::thread locking([&] { locked = both.exec("LOCK TABLES t_customer WRITE, t_sale WRITE"); });
            const bool bothWaits = watcher.seenBySession(bothId, "LOCK TABLES %", over);
            aMoment.exec("UNLOCK TABLES");
            locking.join();
            deadlocked = bothWaits && locked;
            readAgain = deadlocked && watcher.seenBySession(ours, "SET STATEMENT %" + counts, over);
            if (readAgain && c.letGo)
                both.exec("UNLOCK TABLES");
        });
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(w.btnRePoint(), Qt::LeftButton);
        const qint64 ms = t.elapsed();
        reclaimed = true;
        orchestra.join();
        aMoment.exec("UNLOCK TABLES");
        both.exec("UNLOCK TABLES");

        EXPECT_TRUE(deadlocked) << "the server ended the count";
        EXPECT_TRUE(readAgain) << "read again, waiting for what is left of the usual wait";
        const QStringList texts = boxes->texts();
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.mid(1), c.boxesAfterTheQuestion);
        if (!c.letGo) {
            EXPECT_GE(ms, c.usualWait * 1000 - 100) << "the usual wait, not given up at a deadlock";
        }
        EXPECT_DOUBLE_EQ(num("SELECT SUM(spoint) FROM t_sale WHERE c_customer = " + QByteArray::number(kGuest)),
                         c.pointsLeft);
    }
}

// A sale held past the usual wait (1 s here) beside another guest's in the
// same scope: the other's is taken, and the box counts only the customer
// whose balance the run changed, not the held sale's.
TEST_F(LedgerDbTest, AReclaimStoppedByAHeldSaleCountsOnlyTheCustomersItChanged)
{
    loginAs(kSeoulStaff);
    fixServerNow("2009-06-30 10:00:00");
    const int held = addSale(kGangnam, kGuest, "2009-01-05", 0, 30, 0);
    addSale(kGangnam, kOtherGuest, "2009-01-06", 0, 20, 0);
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    fRPoint_Office w;
    w.show();
    QApplication::setActiveWindow(&w);
    boxes->answerNext(platform::IdYes);

    ASSERT_TRUE(db.exec("START TRANSACTION"));
    ASSERT_FALSE(db.rows("SELECT code FROM t_sale WHERE code = " + n(held) + " FOR UPDATE").isEmpty());
    QTest::mouseClick(w.btnRePoint(), Qt::LeftButton);
    ASSERT_TRUE(db.exec("ROLLBACK"));

    const QStringList texts = boxes->texts();
    ASSERT_EQ(texts.size(), 2) << texts.join(" | ").toStdString();
    EXPECT_EQ(texts[1], q("포인트 회수를 끝까지 하지 못했습니다.\r\n매출 1건의 포인트는 회수했고 고객 1명의 "
                          "포인트 잔액도 고쳤습니다. 나머지 매출은 그대로입니다.\r\n"
                          "포인트회수를 다시 하면 나머지를 회수합니다.\r\n\r\n다른 작업과 겹쳐 멈췄습니다."));
    EXPECT_DOUBLE_EQ(num("SELECT spoint FROM t_sale WHERE code = " + n(held)), 30);
    EXPECT_DOUBLE_EQ(num("SELECT SUM(spoint) FROM t_sale"), 30);
}

TEST_F(LedgerDbTest, AStoppedReclaimTellsHowFarItGotInGroupedNumbers)
{
    loginAs(kSeoulStaff);
    fixServerNow("2009-06-30 10:00:00");
    // A thousand guests' old sales of 강남점 fill the first scope; the
    // next store, 마포점, is held by another till until the reclaim gives
    // up on it.
    exec("INSERT INTO t_customer (mcode, hid, name, actualpoint) SELECT CONCAT('G', seq), '', '" + k("손님")
         + "', 0 FROM seq_1_to_1000");
    exec("INSERT INTO t_sale (mdate, mtime, c_office, c_customer, upoint, spoint, vpoint, rpoint) SELECT "
         "'2009-03-05', '12:00:00', 2, code, 0, 10, 0, 0 FROM t_customer WHERE mcode LIKE 'G%'");
    addSale(kMapo, kGuest, "2009-03-05", 0, 10, 0);
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    ASSERT_TRUE(db.exec("START TRANSACTION"));
    ASSERT_FALSE(db.rows("SELECT code FROM office WHERE code = " + n(kMapo) + " FOR UPDATE").isEmpty());
    fRPoint_Office w;
    w.show();
    QApplication::setActiveWindow(&w);
    boxes->answerNext(platform::IdYes);

    QTest::mouseClick(w.btnRePoint(), Qt::LeftButton);
    ASSERT_TRUE(db.exec("ROLLBACK"));

    const QStringList texts = boxes->texts();
    ASSERT_EQ(texts.size(), 2) << texts.join(" | ").toStdString();
    EXPECT_EQ(texts[1], q("포인트 회수를 끝까지 하지 못했습니다.\r\n매출 1,000건의 포인트는 회수했고 고객 1,000명의 "
                          "포인트 잔액도 고쳤습니다. 나머지 매출은 그대로입니다.\r\n"
                          "포인트회수를 다시 하면 나머지를 회수합니다.\r\n\r\n다른 작업과 겹쳐 멈췄습니다."));
    EXPECT_DOUBLE_EQ(num("SELECT COUNT(*) FROM t_sale WHERE rpoint <> 0"), 1000);
}

// While the reclaim waits for what another program holds (an old sale of
// 강남점 here), its progress window says so and repaints: it shows on its
// own once the run has lasted long enough, though the wait tells it
// nothing more and handles no event, and it paints again and again while
// the wait lasts; a call queued meanwhile (from another thread, as a
// caller's number or a timer would come) runs only once the wait is over.
// Once the holder lets go, the line goes back to the count and the run
// ends done.
TEST_F(LedgerDbTest, WhileTheReclaimWaitsItsProgressWindowSaysSoAndRepaints)
{
    loginAs(kSeoulStaff);
    fixServerNow("2009-06-30 10:00:00");
    const int held = addSale(kGangnam, kGuest, "2009-01-05", 0, 30, 0);
    addSale(kMapo, kOtherGuest, "2009-01-06", 0, 20, 0);
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 50"));
    TestDatabase holder(db, TestDatabase::Session{});
    ASSERT_TRUE(holder.exec("START TRANSACTION"));
    ASSERT_FALSE(holder.rows("SELECT code FROM t_sale WHERE code = " + n(held) + " FOR UPDATE").isEmpty());
    fRPoint_Office w;
    w.show();
    QApplication::setActiveWindow(&w);
    WatchedRetryWait programsWait; // the windows repaint between the wait's slices
    const QString waiting = q("다른 작업이 쓰고 있는 자료를 기다리는 중입니다.\n매출 1 / 2건");
    const QString counting = q("포인트를 회수하고 있습니다.\n매출 1 / 2건");
    std::vector<QString> painted; // the window's line at each paint of its line or bar
    bool barFullWhileWaiting = false;
    PaintCounter paints([&](const QWidget *widget) {
        if (widget->window()->objectName() != QLatin1String("WorkProgress"))
            return false;
        const auto *line = widget->window()->findChild<QLabel *>();
        const auto *bar = widget->window()->findChild<QProgressBar *>();
        if (!line || (widget != line && widget != bar))
            return false;
        painted.push_back(line->text());
        if (line->text() != waiting)
            return false;
        // The bar only shows that it works: full, it would read as done.
        barFullWhileWaiting = barFullWhileWaiting || !bar || bar->maximum() != 0;
        return true;
    });
    // Once the window has painted twice, a call is queued; the holder lets
    // go once it has painted three times more (its line once it says so,
    // its moving bar at every repaint): sightings, not time. (Its first
    // paint may come from the events run as the line is set, just before
    // the wait; a call queued then may run there.)
    int paintedWhileHeld = 0;
    std::atomic<bool> queuedRan{false};
    bool queuedRanWhileHeld = true;
    std::thread letGo([&] {
        if (paints.waitFor(2)) {
            QMetaObject::invokeMethod(&w, [&queuedRan] { queuedRan = true; }, Qt::QueuedConnection);
            paints.waitFor(5);
        }
        paintedWhileHeld = paints.count();
        queuedRanWhileHeld = queuedRan;
        holder.exec("ROLLBACK");
    });
    boxes->answerNext(platform::IdYes);
    QTest::mouseClick(w.btnRePoint(), Qt::LeftButton);
    letGo.join();

    EXPECT_GE(paintedWhileHeld, 5) << "said and repainted while it waited";
    EXPECT_FALSE(queuedRanWhileHeld) << "nothing else ran while it waited";
    EXPECT_TRUE(QTest::qWaitFor([&] { return queuedRan.load(); })) << "the queued call, once the wait was over";
    EXPECT_FALSE(barFullWhileWaiting) << "a bar that moves, not the count's";
    const auto first = std::find(painted.begin(), painted.end(), waiting);
    const auto last = std::find(painted.rbegin(), painted.rend(), waiting).base();
    ASSERT_NE(first, painted.end());
    EXPECT_TRUE(std::all_of(first, last, [&](const QString &line) { return line == waiting; }))
        << "nothing else meanwhile";
    ASSERT_NE(last, painted.end());
    EXPECT_EQ(*last, counting) << "back to the count once the wait is over";
    EXPECT_EQ(boxes->texts().size(), 1) << boxes->texts().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(num("SELECT SUM(spoint) FROM t_sale"), 0) << "done";
    EXPECT_FALSE(QApplication::activeModalWidget()) << "the progress window is gone";
}
