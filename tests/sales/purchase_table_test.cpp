/*
 * Exercises PointPurchaseTable against the fixture's five seeded purchases: listing by period,
 * login branch and search field, reading one row back, insert, update and delete round trips,
 * turning grid cell text into stored values, and finding a store's branch. The last two tests use
 * the fixture connection `db` to lock a store's office row with FOR UPDATE while the table's calls
 * run. In one, a second thread watches until the change is seen waiting and then commits. In the
 * other, the lock is kept so that each change times out as a lock conflict. Most tests also
 * require that no message box was recorded.
 */
#include "sales/pointpurchase.h"

#include "database/dbtransaction.h"
#include "purchase_fixture.h"
#include "sales/points.h"
#include "support/lockwaits.h"
#include "support/qtext.h"


#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Adds only the key extraction that the listing tests compare against.
class PurchaseTableTest : public PurchaseDbTest {
protected:
    // The keys (column 7) of the listed rows, in order.
    static QStringList keys(const std::optional<std::vector<QStringList>> &rows)
    {
        // A list that could not be read (nullopt) becomes one marker entry, so a failed read never
        // equals an expected empty list.
        if (!rows)
            return {QStringLiteral("(not read)")};
        QStringList out;
        // QStringList::value returns an empty string for a row shorter than seven columns instead
        // of asserting.
        for (const QStringList &row : *rows)
            out << row.value(6);
        return out;
    }
};

// Expected keys follow List's order by date, then time: 1 (03-01), 2 (03-05), 3 (03-12 11:00), 4
// (03-12 12:00). Purchase 5 (02-28) falls outside the period. Branch 2 owns stores 2 and 3, so a
// branch user of branch 2 gets 1, 3 and 4.
TEST_F(PurchaseTableTest, ListsByPeriodLoginAndSearchFieldTakingWildcardsLiterally)
{
    struct Case {
        const char *name;
        const char *first;
        const char *last;
        bool allBranches;
        int branch;
        const char *field;
        const char *text;
        QStringList keys;
    };
    // "10%" must match only "10% 추가" and not "10x 추가", and "_" only "a_b", so both characters are
    // searched as literal text rather than as LIKE wildcards.
    const Case cases[] = {
        {"admin: every store of the period, by date and time", "2009-03-01", "2009-03-12", true, 1, "전체", "",
         {"1", "2", "3", "4"}},
        {"both days of the period count", "2009-03-05", "2009-03-12", true, 1, "전체", "", {"2", "3", "4"}},
        {"a day alone", "2009-02-28", "2009-02-28", true, 1, "전체", "", {"5"}},
        {"branch user: the branch's stores only", "2009-03-01", "2009-03-12", false, 2, "전체", "", {"1", "3", "4"}},
        {"the other branch", "2009-03-01", "2009-03-12", false, 3, "전체", "", {"2"}},
        {"전체 finds the store name", "2009-03-01", "2009-03-12", true, 1, "전체", "마포", {"3"}},
        {"전체 finds the memo", "2009-03-01", "2009-03-12", true, 1, "전체", "추가", {"2", "3"}},
        {"가맹점명 ignores the memo", "2009-03-01", "2009-03-12", true, 1, "가맹점명", "추가", {}},
        {"가맹점명", "2009-03-01", "2009-03-12", true, 1, "가맹점명", "강남", {"1", "4"}},
        {"메모 ignores the store name", "2009-03-01", "2009-03-12", true, 1, "메모", "강남", {}},
        {"a percent sign is a percent sign", "2009-03-01", "2009-03-12", true, 1, "메모", "10%", {"2"}},
        {"an underscore is an underscore", "2009-03-01", "2009-03-12", true, 1, "전체", "_", {"4"}},
        {"a quote is text", "2009-03-01", "2009-03-12", true, 1, "메모", "'", {}},
        {"search and branch together", "2009-03-01", "2009-03-12", false, 2, "메모", "추가", {"3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PointPurchaseFilter f;
        f.firstDay = q(c.first);
        f.lastDay = q(c.last);
        f.allBranches = c.allBranches;
        f.branchCode = c.branch;
        f.searchField = q(c.field);
        f.text = q(c.text);
        EXPECT_EQ(keys(PointPurchaseTable::List(f)), c.keys);
    }
    // Checked once after all cases: no case may open a box, the quote case included.
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

// The list's row and one purchase read alone (as the grid shows a row
// again after a save the server did not take) are the same row.
TEST_F(PurchaseTableTest, ARowCarriesItsBranchAndStoreInTheGridsOrder)
{
    PointPurchaseFilter f;
    f.firstDay = f.lastDay = q("2009-03-05");
    f.allBranches = true;
    f.searchField = q("전체");
    const auto rows = PointPurchaseTable::List(f);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 1u);
    // The last three columns are the purchase's code, its branch code and its store code. Purchase
    // 2 is at store 4, which belongs to branch 3.
    const QStringList expected{"2009-03-05", "10:00:00", q("부산지사"), q("해운대점"), "2000", q("10% 추가"), "2", "3", "4"};
    EXPECT_EQ(rows->front(), expected);
    EXPECT_EQ(PointPurchaseTable::Stored(2), std::optional<QStringList>(expected));
    // A code with no row gives nullopt, not an empty list.
    EXPECT_EQ(PointPurchaseTable::Stored(99), std::nullopt);
}

TEST_F(PurchaseTableTest, InsertsUpdatesAndDeletesKeepingTextExactly)
{
    PointPurchase p;
    p.mdate = q("2009-03-12");
    p.mtime = q("14:05:09");
    p.officeCode = kMapo;
    p.spoint = 1234.5;
    p.bigo = q("it's \\ 뷁 100%");
    // The new code is 6, the next after the five seeded codes.
    const int code = PointPurchaseTable::Insert(p);
    ASSERT_EQ(code, 6);
    // The quote, backslash, Hangul syllable and percent sign must come back unchanged through the
    // cp949 decode in stored().
    EXPECT_EQ(stored(code), q("2009-03-12 14:05:09 3 1234.5 it's \\ 뷁 100%"));
    // updatechk takes the fixture's fixed clock, 2009-03-12 14:05:09, in this compact form.
    EXPECT_EQ(db.value("SELECT updatechk FROM t_point WHERE code = 6"), "20090312 140509");

    p.officeCode = kGangnam;
    p.spoint = 0;
    p.bigo = q("고침");
    // Zero points and a change of store are both written.
    EXPECT_TRUE(PointPurchaseTable::Update(code, p));
    EXPECT_EQ(stored(code), q("2009-03-12 14:05:09 2 0 고침"));
    // A row deleted elsewhere changes nothing.
    EXPECT_FALSE(PointPurchaseTable::Update(99, p));

    EXPECT_TRUE(PointPurchaseTable::Remove(code));
    EXPECT_EQ(stored(code), q("(none)"));
    // Removing an already removed code returns false.
    EXPECT_FALSE(PointPurchaseTable::Remove(code));
    EXPECT_EQ(purchaseCount(), 5);
}

// Empty, zero and negative store codes all become 1, the placeholder store. Points parse as a
// double, and empty text gives 0.
TEST_F(PurchaseTableTest, CellsBecomeStoredValues)
{
    struct Case {
        const char *name;
        const char *store;
        const char *points;
        int officeCode;
        double spoint;
    };
    const Case cases[] = {
        {"a chosen store", "4", "1500", 4, 1500},
        {"no store: the placeholder", "", "", 1, 0},
        {"a cancelled search's code 0", "0", "12.5", 1, 12.5},
        {"a negative code", "-3", "-200", 1, -200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PointPurchase p = PointPurchaseTable::FromCells(q("2009-03-12"), q("10:00:00"), q(c.store), q(c.points),
                                                              q("메모"));
        EXPECT_EQ(p.officeCode, c.officeCode);
        EXPECT_DOUBLE_EQ(p.spoint, c.spoint);
        EXPECT_EQ(p.bigo, q("메모"));
    }
}

TEST_F(PurchaseTableTest, AStoresBranchIsReadFromTheStore)
{
    const StoreBranch busan = PointPurchaseTable::BranchOfStore(kHaeundae);
    EXPECT_EQ(busan.code, kBusan);
    EXPECT_EQ(busan.name, q("부산지사"));
    // Store code 1 has no office row in the fixture, yet its branch comes back as code 1, named
    // 본사.
    const StoreBranch none = PointPurchaseTable::BranchOfStore(1);
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.name, q("본사"));
}

// A change of a purchase moves its store's account, which a payment decides
// on under the store's row lock: while another till holds that row the
// change waits (our session is seen on the store's locking read), and it
// completes once the other till lets go.
TEST_F(PurchaseTableTest, EachChangeWaitsForTheStoresItMoves)
{
    // `moved` takes purchase 4 from store 2 to store 4. `lowered` keeps store 2 and drops the
    // points from 300 to 100. Both keep purchase 4's date and time.
    PointPurchase moved = PointPurchaseTable::FromCells("2009-03-12", "12:00:00", "4", "300", "a_b");
    PointPurchase lowered = PointPurchaseTable::FromCells("2009-03-12", "12:00:00", "2", "100", "a_b");
    const struct {
        const char *name;
        int heldStore;
        std::function<int()> change; // the purchase changed; 0 when none was
        QString after;
    } cases[] = {
        {"a new purchase", kGangnam, [&] { return PointPurchaseTable::Insert(lowered); }, q("2009-03-12 12:00:00 2 100 a_b")},
        {"lowered", kGangnam, [&] { return PointPurchaseTable::Update(4, lowered) ? 4 : 0; },
         q("2009-03-12 12:00:00 2 100 a_b")},
        {"moved: the store it leaves", kGangnam, [&] { return PointPurchaseTable::Update(4, moved) ? 4 : 0; },
         q("2009-03-12 12:00:00 4 300 a_b")},
        {"moved: the store it goes to", kHaeundae, [&] { return PointPurchaseTable::Update(4, moved) ? 4 : 0; },
         q("2009-03-12 12:00:00 4 300 a_b")},
        {"deleted", kGangnam, [&] { return PointPurchaseTable::Remove(4) ? 4 : 0; }, q("(none)")},
    };
    // The thread id of connection 0, the session the table's calls run on. The watcher matches
    // waiting statements against this id.
    const qulonglong ours = g_oMySQL[0]->thread_id();
    // The other till lets go once it sees the change waiting, which a busy
    // machine may take over the back-office second to do.
    struct LongerWait {
        // Raises the back-office lock wait to 30 s for the loop and lowers it to 1 s again on
        // scope exit, even after a failed ASSERT.
        LongerWait() { SetBackOfficeLockWaitSeconds(30); }
        ~LongerWait() { SetBackOfficeLockWaitSeconds(1); }
    } longerWait;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the seeded rows, since the previous case may have added, moved or
        // deleted purchase 4.
        exec("DELETE FROM t_point WHERE code > 5");
        exec("REPLACE INTO t_point (code, mdate, mtime, c_office, spoint, bigo) VALUES (4, '2009-03-12', '12:00:00', 2, 300, 'a_b')");
        const QByteArray storeRow = "SELECT code FROM office WHERE code = " + QByteArray::number(c.heldStore) + " FOR UPDATE";
        // The fixture connection plays the other till: its open transaction holds the store's row
        // until the thread commits.
        ASSERT_TRUE(db.exec("START TRANSACTION"));
        ASSERT_FALSE(db.rows(storeRow).isEmpty());
        std::atomic<bool> sawUsWait{false};
        std::atomic<bool> letGo{false};
        std::atomic<bool> ended{false}; // ours: no use watching for it any longer
        // The watcher returns once our session's locking read of that store row is seen waiting,
        // or once `ended` is set. Either way it then commits, releasing the row.
        std::thread otherTill([&] {
            LockWaits waits;
            sawUsWait = waits.seenBySession(ours, "%FROM office WHERE code = " + QByteArray::number(c.heldStore)
                                                      + " FOR UPDATE",
                                            [&] { return ended.load(); });
            letGo = true;
            db.exec("COMMIT");
        });
        const int changed = c.change();
        // Read as soon as the blocking change returns. It is true only if the release came before
        // the change completed.
        const bool afterLetGo = letGo;
        // Stops the watcher when the change never waited, so join() cannot hang.
        ended = true;
        otherTill.join();
        EXPECT_TRUE(sawUsWait) << "the change never waited on the store's row";
        EXPECT_TRUE(afterLetGo) << "the change ended while the other till held the store";
        ASSERT_GT(changed, 0);
        EXPECT_EQ(stored(changed), c.after);
        EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    }
}

// Held past our wait, the change writes nothing and shows no box of its
// own: the caller says it once.
TEST_F(PurchaseTableTest, AStoreHeldTooLongIsALockConflictAndNothingIsWritten)
{
    // A one-second lock wait makes each change give up quickly while store 2 stays held.
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    const PointPurchase p = PointPurchaseTable::FromCells("2009-03-12", "13:00:00", "2", "100", "x");
    const struct {
        const char *name;
        std::function<bool(bool *)> change;
    } cases[] = {
        {"insert", [&](bool *conflict) { return PointPurchaseTable::Insert(p, conflict) > 0; }},
        {"update", [&](bool *conflict) { return PointPurchaseTable::Update(4, p, conflict); }},
        {"remove", [&](bool *conflict) { return PointPurchaseTable::Remove(4, conflict); }},
    };
    const QString before = stored(4);
    ASSERT_TRUE(db.exec("START TRANSACTION"));
    // Store 2 stays locked across all three cases and is released only by the final ROLLBACK. p
    // uses store 2, and purchase 4 belongs to store 2.
    ASSERT_FALSE(db.rows("SELECT code FROM office WHERE code = 2 FOR UPDATE").isEmpty());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bool conflict = false;
        // Each change returns failure and sets the conflict flag. The count and purchase 4 stay as
        // they were, and no box is shown.
        EXPECT_FALSE(c.change(&conflict));
        EXPECT_TRUE(conflict);
        EXPECT_EQ(purchaseCount(), 5);
        EXPECT_EQ(stored(4), before);
        EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    }
    ASSERT_TRUE(db.exec("ROLLBACK"));
}

} // namespace
