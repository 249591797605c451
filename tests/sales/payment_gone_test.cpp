// A workstation that disappears in the middle of a payment, its store's
// row held: frozen, its cable pulled, its path gone silent. The store's
// other tills pay all the same, within their own wait: the server ends a
// session left idle inside a transaction before that wait is over, and the
// program that met a silent path ends its old session itself as soon as
// it reaches the server.
#include "payment_fixture.h"
#include "till_process.h"

#include "database/lockretry.h"
#include "sales/payment.h"
#include "support/connecteddb.h"
#include "support/sessionlock.h"
#include "support/silentpath.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>

#include <algorithm>
#include <csignal>

#include <unistd.h>

namespace {

class PaymentGone : public PaymentDbTestWithPoints {
protected:
    void SetUp() override
    {
        PaymentDbTestWithPoints::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(relay.port(), 0);
        kim = addCustomer("김민준", true, "20090312000100020003");
        lee = addCustomer("이서연", true, "20090312000100020005");
        openOrders();
    }
    // An order of Kim's (1,000) and one of Lee's (2,000), unpaid.
    void openOrders()
    {
        kims = addSale(kim, store);
        addLine(kims, 1000);
        lees = addSale(lee, store);
        addLine(lees, 2000);
    }

    // This workstation's connection goes through the relay.
    void connectThroughTheRelay()
    {
        DBClose();
        ASSERT_TRUE(connectTestDatabase(db, *boxes, relay.port(), QStringLiteral("::ffff:127.0.0.1")));
    }

    // This workstation pays Kim's order in cash.
    PaymentSaveResult payKim()
    {
        PaymentSaveResult r;
        payment::SaveReceipt(kims, kim, PaymentFigures{1000, 0, 40, 60}, &r);
        return r;
    }

    bool storeRowFree() { return db.exec("SELECT code FROM office WHERE code = " + n(store) + " FOR UPDATE NOWAIT"); }
    QList<QByteArray> paid(int sale) { return db.rows("SELECT mcash, spoint FROM t_sale WHERE code = " + n(sale)).value(0); }

    SilentPathRelay relay{TestDatabase::port()};
    int kim = 0, lee = 0, kims = 0, lees = 0;
};

// The process's state as /proc tells it ('T': stopped, 'Z': ended, not yet
// reaped); 0 when it is gone.
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(')') + 2;
    return state > 1 && state < line.size() ? line.at(state) : 0;
}

// Whether the process is stopped (SIGSTOP).
bool stopped(qint64 pid)
{
    return processState(pid) == 'T';
}

} // namespace

// A till frozen in the middle of a payment (the process stopped), its
// store's row held: this till's payment waits for it and goes through
// within its usual wait, once the server has ended the frozen session.
TEST_F(PaymentGone, AFrozenTillLetsGoOfItsStoreWithinTheOtherTillsWait)
{
    TillProcess frozen(db.name(), {QStringLiteral("hold"), QString::number(store)});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return frozen.printedSoFar().contains(QLatin1String("holding")) && stopped(frozen.pid()); }, 60000))
        << frozen.printedSoFar().toStdString();
    const QString printed = frozen.printedSoFar();
    const QByteArray session = printed.mid(printed.indexOf(QLatin1String("holding ")) + 8).trimmed().toLatin1();
    ASSERT_TRUE(sessionHolds(db, session)) << printed.toStdString();
    ASSERT_FALSE(storeRowFree()) << "the frozen till holds the store";

    const PaymentSaveResult r = payKim();
    EXPECT_EQ(r.status, PaymentSaveResult::Stored) << boxes->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(paid(kims), (QList<QByteArray>{"1000", "40"}));
    EXPECT_TRUE(sessionEnds(db, session)) << "the server ended the frozen session";
    ::kill(pid_t(frozen.pid()), SIGKILL);
}

// Ctrl-C on a run (SIGINT to its group) ends the test that froze a till;
// the till, stopped, acts on no SIGINT, and ends with the test all the
// same, its session with it.
TEST_F(PaymentGone, AFrozenTillEndsWithTheTestThatStartedItWhenTheirGroupIsInterrupted)
{
    // A group as a terminal's job: a shell standing in for the test script
    // (it takes the SIGINT and lives on, so no one stopped in the group is
    // woken with a SIGHUP as in a group left orphaned) runs one standing in
    // for the test program, which starts the till as TillProcess does,
    // says its pid and waits.
    QTemporaryFile printed;
    ASSERT_TRUE(printed.open());
    QProcess test;
    test.setProcessEnvironment(TillProcess::environment(db.name()));
    test.setStandardOutputFile(printed.fileName());
    test.setChildProcessModifier([] { ::setpgid(0, 0); });
    test.start(QStringLiteral("bash"),
               {QStringLiteral("-c"), QStringLiteral("trap : INT; bash -c \"$@\"; read -r _"), QStringLiteral("script"),
                QStringLiteral("VDZ_TILL_PARENT=$$ \"$0\" hold \"$1\" & echo \"till $!\"; wait"),
                QStringLiteral(VDZ_SALES_TILL), QString::number(store)});
    ASSERT_TRUE(test.waitForStarted());
    static const QRegularExpression tillPid(QStringLiteral("^till (\\d+)$"), QRegularExpression::MultilineOption);
    QString out;
    qint64 till = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QFile f(printed.fileName());
            out = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
            till = tillPid.match(out).captured(1).toLongLong();
            return till > 0 && out.contains(QLatin1String("holding")) && stopped(till);
        },
        60000))
        << out.toStdString();
    const QByteArray session = out.mid(out.indexOf(QLatin1String("holding ")) + 8).section(u'\n', 0, 0).toLatin1();
    ASSERT_TRUE(sessionHolds(db, session)) << out.toStdString();

    ASSERT_EQ(::kill(pid_t(-test.processId()), SIGINT), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return processState(till) == 0 || processState(till) == 'Z'; }, 60000))
        << "the frozen till outlived its test, state " << processState(till);
    EXPECT_TRUE(sessionEnds(db, session)) << "its session with it";
    if (stopped(till))
        ::kill(pid_t(till), SIGKILL);
    test.closeWriteChannel();
    EXPECT_TRUE(test.waitForFinished(60000));
}

// On a server whose usual wait is short from its start (2 s) the frozen
// till's session is ended 10 s after its last statement (the least the
// program sets): this till's payment meanwhile waits its 2 s and is told
// that another's work held it; confirmed again once the server has ended
// the frozen session, it goes through.
class ShortWaitPaymentGone : public PaymentGone {
protected:
    void SetUp() override
    {
        if (!TestDatabase::shortWaitServer())
            GTEST_SKIP() << "for the short-wait server (VDZ_TEST_SERVER=shortwait)";
        PaymentGone::SetUp();
    }
};

TEST_F(ShortWaitPaymentGone, AFrozenTillLetsGoOfItsStoreWithinTheWaitAndTheServersFloor)
{
    // The frozen session's end: the floor of 10 s, and a slack for a busy
    // machine (the server looks for idle sessions now and then).
    constexpr qint64 kEndedWithinMsecs = 25000;
    QElapsedTimer sinceHeld;
    TillProcess frozen(db.name(), {QStringLiteral("hold"), QString::number(store)});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!sinceHeld.isValid() && frozen.printedSoFar().contains(QLatin1String("holding")))
                sinceHeld.start();
            return sinceHeld.isValid() && stopped(frozen.pid());
        },
        60000))
        << frozen.printedSoFar().toStdString();
    const QString printed = frozen.printedSoFar();
    const QByteArray session = printed.mid(printed.indexOf(QLatin1String("holding ")) + 8).trimmed().toLatin1();
    ASSERT_TRUE(sessionHolds(db, session)) << printed.toStdString();
    ASSERT_FALSE(storeRowFree()) << "the frozen till holds the store";

    QElapsedTimer t;
    t.start();
    const PaymentSaveResult held = payKim();
    const qint64 toldAfter = t.elapsed();
    EXPECT_EQ(held.status, PaymentSaveResult::Refused);
    EXPECT_EQ(boxes->texts(), QStringList{LockConflictText()});
    EXPECT_LT(toldAfter, 20000) << "not the server's default";
    EXPECT_EQ(paid(kims), (QList<QByteArray>{"0", "0"}));

    const qint64 left = std::max<qint64>(1, kEndedWithinMsecs - sinceHeld.elapsed());
    EXPECT_TRUE(sessionEnds(db, session, int((left + 999) / 1000))) << "the server ended the frozen session";
    boxes->shown.clear();
    const PaymentSaveResult again = payKim();
    EXPECT_EQ(again.status, PaymentSaveResult::Stored) << boxes->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(paid(kims), (QList<QByteArray>{"1000", "40"}));
    ::kill(pid_t(frozen.pid()), SIGKILL);
}

// This workstation's path goes silent, or its cable is pulled, while its
// payment holds the store's row (at the store's account read: store,
// customer and sale locked, nothing written). It is told once that nothing
// was saved; another till of the store then pays: at once where the
// program's look reached the server and ended the session, within its
// wait where nothing could reach the server and the server ended it.
TEST_F(PaymentGone, ATillWhosePathWentSilentKeepsNoOtherTillFromPaying)
{
    const struct {
        const char *name;
        bool cablePulled;
    } cases[] = {
        {"its path silent, the server's side open", false},
        {"its cable pulled", true},
    };
    ASSERT_NO_FATAL_FAILURE(connectThroughTheRelay());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Connected again after the case before.
        ASSERT_NE(g_oMySQL[0]->query(QStringLiteral("SELECT 1")), nullptr) << boxes->lastText().toStdString();
        boxes->shown.clear();
        const QByteArray session = g_oMySQL[0]->session().lock;
        ASSERT_TRUE(sessionHolds(db, session));
        if (c.cablePulled)
            relay.pullCableAt("FROM office_point_account_state");
        else
            relay.silence(SilentPathRelay::AtStatement, "FROM office_point_account_state");
        const PaymentSaveResult mine = payKim();
        EXPECT_EQ(mine.status, PaymentSaveResult::NotStored);
        EXPECT_EQ(boxes->texts(), QStringList{LostConnectionNotSavedText()});
        EXPECT_EQ(relay.gaveUp(), 0) << "the program gave up on the silent path itself";
        if (c.cablePulled)
            EXPECT_TRUE(sessionHolds(db, session)) << "nothing reached the server";
        else
            EXPECT_TRUE(sessionEnds(db, session)) << "ended by the program's look";

        TillProcess other(db.name(), {QStringLiteral("pay"), QString::number(lees)});
        EXPECT_EQ(other.saved(), QStringLiteral("stored")) << other.lines().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(other.boxes().isEmpty()) << other.lines().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(sessionEnds(db, session));
        EXPECT_EQ(paid(kims), (QList<QByteArray>{"0", "0"}));
        EXPECT_EQ(paid(lees), (QList<QByteArray>{"2000", "80"}));

        // The cable back, and new orders for the next case.
        relay.plugCable();
        openOrders();
    }
}
