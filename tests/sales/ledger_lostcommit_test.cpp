// A scope of the point reclaim whose commit loses its answer: the run
// counts it as the server kept it, and what it says it kept is what the
// rows hold.
#include "ledger_fixture.h"

#include "database/lockretry.h"
#include "sales/pointledger.h"
#include "sales/ui/frpoint_office.h"
#include "support/commitcut.h"
#include "support/connecteddb.h"

#include <QPushButton>
#include <QTest>

namespace {

// Three old sales of non-members, each a scope of its own: 박지훈's in
// 강남점, 최수아's in 강남점, 박지훈's in 마포점; every stored balance right.
class ReclaimLostCommit : public LedgerDbTest {
protected:
    void SetUp() override
    {
        LedgerDbTest::SetUp();
        if (HasFatalFailure())
            return;
        first = addSale(kGangnam, kGuest, "2009-01-05", 0, 30, 0);
        second = addSale(kGangnam, kOtherGuest, "2009-01-06", 0, 40, 0);
        third = addSale(kMapo, kGuest, "2009-02-01", 0, 50, 0);
        exec("UPDATE t_customer c SET actualpoint = (SELECT IFNULL(SUM(s.spoint - s.upoint), 0) FROM t_sale s WHERE "
             "s.c_customer = c.code)");
        DBClose();
        ASSERT_TRUE(connectTestDatabase(db, *boxes, relay.port(), QStringLiteral("::ffff:127.0.0.1")));
        fixServerNow("2009-06-30 10:00:00");
        boxes->shown.clear();
    }
    void TearDown() override
    {
        relay.refuseConnections(false);
        LedgerDbTest::TearDown();
    }

    // The second scope's commit: the statement that takes 최수아's sale.
    void cutTheSecondScope(CommitCutRelay::Commit how)
    {
        relay.cutAtNextCommit(how, "t_sale.code IN (" + QByteArray::number(second) + ")");
    }
    // Which of the three sales hold no points any more.
    QList<bool> reclaimed()
    {
        QList<bool> taken;
        for (int sale : {first, second, third})
            taken << (db.value("SELECT spoint = 0 AND rpoint > 0 FROM t_sale WHERE code = " + n(sale)) == "1");
        return taken;
    }

    sales::ReclaimSlicing oneSaleAScope() const
    {
        sales::ReclaimSlicing slicing;
        slicing.sales = 1;
        return slicing;
    }

    int first = 0, second = 0, third = 0;
    CommitCutRelay relay{TestDatabase::port()};
};

} // namespace

TEST_F(ReclaimLostCommit, AScopeIsCountedAsTheServerKeptIt)
{
    const struct {
        const char *name;
        CommitCutRelay::Commit how;
        bool refuse; // the server not reached again
        bool done;
        int sales, scopes;
        QList<bool> taken;
        QString error;
    } cases[] = {
        {"the server kept it", CommitCutRelay::Forwarded, false, true, 3, 3, {true, true, true}, QString()},
        {"the commit never reached the server", CommitCutRelay::Dropped, false, false, 1, 1, {true, false, false},
         QStringLiteral("데이터베이스 서버와의 연결이 끊어져 멈췄습니다.")},
        {"the server not reached again", CommitCutRelay::Dropped, true, false, 1, 1, {true, false, false},
         QStringLiteral("데이터베이스 서버와의 연결이 끊어져 멈췄습니다. 마지막 부분이 저장되었는지 확인하지 못했습니다.")},
    };
    exec("CREATE TABLE sale_start SELECT * FROM t_sale");
    exec("CREATE TABLE customer_start SELECT code, actualpoint FROM t_customer");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec("UPDATE t_sale s INNER JOIN sale_start b ON b.code = s.code SET s.spoint = b.spoint, s.rpoint = b.rpoint");
        exec("UPDATE t_customer c INNER JOIN customer_start b ON b.code = c.code SET c.actualpoint = b.actualpoint");
        ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 2"));
        const int cuts = relay.cuts();
        cutTheSecondScope(c.how);
        relay.refuseConnections(c.refuse);
        const sales::ReclaimOutcome outcome = sales::ReclaimNonMemberPoints(90, oneSaleAScope());
        relay.refuseConnections(false);
        EXPECT_EQ(relay.cuts(), cuts + 1);
        EXPECT_EQ(outcome.done, c.done);
        EXPECT_EQ(outcome.sales, c.sales);
        EXPECT_EQ(outcome.scopes, c.scopes);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.unsure, c.refuse);
        EXPECT_EQ(reclaimed(), c.taken);
        expectConsistent("3, 4");
        EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
        if (!c.done) {
            // Ran again, it takes the rest.
            fixServerNow("2009-06-30 10:00:00");
            const sales::ReclaimOutcome again = sales::ReclaimNonMemberPoints(90, oneSaleAScope());
            EXPECT_TRUE(again.done);
            EXPECT_EQ(again.sales, 2);
            EXPECT_EQ(reclaimed(), (QList<bool>{true, true, true}));
            expectConsistent("3, 4");
        }
    }
}

// Through the window, the server not reached again after a scope whose
// answer was lost: one box that says what the run kept and that the last
// part is not known, and nothing of the rest.
TEST_F(ReclaimLostCommit, TheWindowSaysWhatWasKeptAndThatTheLastPartIsNotKnown)
{
    loginAs(kSeoulStaff);
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 2"));
    // One scope a store: 강남점's is the first, 마포점's the second.
    relay.cutAtNextCommit(CommitCutRelay::Dropped, "t_sale.code IN (" + QByteArray::number(third) + ")");
    relay.refuseConnections(true);
    fRPoint_Office w;
    w.show();
    boxes->answerNext(platform::IdYes);
    QTest::mouseClick(w.btnRePoint(), Qt::LeftButton);
    relay.refuseConnections(false);
    const QStringList texts = boxes->texts();
    ASSERT_EQ(texts.size(), 2) << texts.join(" | ").toStdString();
    EXPECT_EQ(texts[1], QStringLiteral("포인트 회수를 끝까지 하지 못했습니다.\r\n매출 2건의 포인트는 회수했고 고객 2명의 포인트 "
                                       "잔액도 고쳤습니다.\r\n\r\n데이터베이스 서버와의 연결이 끊어져 멈췄습니다. 마지막 "
                                       "부분이 저장되었는지 확인하지 못했습니다."));
    EXPECT_EQ(reclaimed(), (QList<bool>{true, true, false}));
}

// The connection breaks on the second scope's statement, before its
// commit: the run stops there, keeping the first scope, and says so once,
// in its outcome, with no box of the library's or of its own.
TEST_F(ReclaimLostCommit, AScopeLostBeforeItsCommitStopsTheRunAndSaysSoOnce)
{
    relay.cutAtNextStatement("t_sale.code IN (" + QByteArray::number(second) + ")");
    const sales::ReclaimOutcome outcome = sales::ReclaimNonMemberPoints(90, oneSaleAScope());
    EXPECT_EQ(relay.cuts(), 1);
    EXPECT_FALSE(outcome.done);
    EXPECT_EQ(outcome.sales, 1);
    EXPECT_EQ(outcome.scopes, 1);
    EXPECT_EQ(outcome.error, QStringLiteral("데이터베이스 서버와의 연결이 끊어져 멈췄습니다."));
    EXPECT_FALSE(outcome.unsure);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(reclaimed(), (QList<bool>{true, false, false}));
    expectConsistent("3, 4");
}
