// A path to the server that goes silent (a cable pulled, a VPN gone:
// nothing passes, nothing is closed) holds a till no longer than its lock
// wait and the margin, then counts as lost, as a broken one does.
#include "database/cmysql.h"
#include "database/dbtransaction.h"
#include "dbtestsupport.h"
#include "support/silentpath.h"


#include <optional>

namespace {

// The session's usual wait here: the tests stay short.
constexpr int kUsualWait = 2;

} // namespace

class SilentPathTest : public ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(relay.port(), 0);
        ASSERT_TRUE(db.exec("CREATE TABLE t (code INT AUTO_INCREMENT PRIMARY KEY, mcode VARCHAR(10) NOT NULL "
                            "DEFAULT '', n DOUBLE NOT NULL DEFAULT 0) ENGINE=InnoDB DEFAULT CHARSET=euckr"));
        DBClose();
        ASSERT_TRUE(connectTestDatabase(db, *rec, relay.port()));
    }
    QByteArray rows() { return db.value("SELECT GROUP_CONCAT(mcode, ':', n ORDER BY code) FROM t"); }
    // Row 1 alone, and a short usual wait on the session as it is now.
    void oneOldRow()
    {
        ASSERT_TRUE(db.exec("DELETE FROM t"));
        ASSERT_TRUE(db.exec("INSERT INTO t (code, mcode, n) VALUES (1, 'old', 0.1)"));
        ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = ") + QString::number(kUsualWait));
        ASSERT_EQ(g_oMySQL[0]->usualWaitSeconds(), kUsualWait);
    }
    SilentPathRelay relay{TestDatabase::port()};
};

// The commit's answer never comes, or the commit never reaches the server:
// the scope is told, as after a broken path, what the server kept, and
// the next statement goes through.
TEST_F(SilentPathTest, ACommitMetBySilenceIsToldAsTheServerKeptIt)
{
    const struct {
        const char *name;
        SilentPathRelay::Moment when;
        bool kept;
        const char *after;
    } cases[] = {
        {"the server committed, its answer never came", SilentPathRelay::AfterCommit, true, "new:2"},
        {"the commit never reached the server", SilentPathRelay::AtCommit, false, "old:0.1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(oneOldRow());
        rec->shown.clear();
        const qulonglong lost = static_cast<qulonglong>(g_oMySQL[0]->thread_id());
        const int silences = relay.silences();
        bool kept = false;
        std::optional<LostCommit> told;
        {
            DbTransaction tx;
            const QStringList columns{QStringLiteral("mcode"), QStringLiteral("n")};
            // Locked first, as the scopes that change a row do: what it
            // held before tells a commit that never arrived.
            RecordsetPtr rs;
            ASSERT_EQ(OpenRecordset(rs, QStringLiteral("SELECT code") + BeforeColumns(columns)
                                            + QStringLiteral(" FROM t WHERE code = 1 FOR UPDATE")),
                      1);
            DbTransaction::rowReadInOpenScope(QStringLiteral("t"), 1, columns, *rs);
            const QStringList values{SQLText(QStringLiteral("new")), SQLNumber(2)};
            ASSERT_EQ(ExecSQL(QStringLiteral("UPDATE t SET ") + SqlAssignments(columns, values)
                              + QStringLiteral(" WHERE code = 1")),
                      1);
            tx.keptIf(KeptIfRowHolds(QStringLiteral("t"), 1, columns, values));
            relay.silence(c.when);
            kept = tx.commit();
            told = tx.lostCommit();
        }
        EXPECT_EQ(relay.silences(), silences + 1);
        EXPECT_EQ(relay.gaveUp(), 0) << "the program gave up on the silent path itself";
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(told, c.kept ? std::optional<LostCommit>() : std::optional<LostCommit>(LostCommit::NotKept));
        EXPECT_EQ(rows(), QByteArray(c.after));
        EXPECT_FALSE(sessionAlive(db, lost)) << "ended before it was asked";
        EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();

        // The till goes on: the next change goes through on a new session.
        {
            DbTransaction tx;
            EXPECT_EQ(ExecSQL(QStringLiteral("UPDATE t SET mcode = 'next' WHERE code = 1")), 1);
            EXPECT_TRUE(tx.commit());
        }
        EXPECT_TRUE(rows().startsWith("next:")) << rows().constData();
        EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
    }
}

// A statement of a scope met by silence fails the scope as a broken path
// does (the same boxes), nothing of it is kept, and the rows its lost
// session still holds on the server are let go of at the next statement.
TEST_F(SilentPathTest, AStatementMetBySilenceFailsItsScopeAsABrokenPathDoes)
{
    const struct {
        const char *name;
        bool silent;
    } cases[] = {
        {"the path broke", false},
        {"the path went silent", true},
    };
    std::optional<QStringList> brokenBoxes;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(oneOldRow());
        rec->shown.clear();
        const int silences = relay.silences();
        int inserted = 0;
        bool kept = true;
        {
            DbTransaction tx;
            // The store's row, say: every till waits for it while it is held.
            ASSERT_EQ(ExecSQL(QStringLiteral("UPDATE t SET mcode = 'mid' WHERE code = 1")), 1);
            if (c.silent)
                relay.silence(SilentPathRelay::AtStatement, "INSERT INTO t");
            else
                relay.breakAt("INSERT INTO t");
            inserted = ExecSQL(QStringLiteral("INSERT INTO t (mcode) VALUES ('new')"));
            kept = tx.commit();
            EXPECT_EQ(tx.lostCommit(), std::nullopt);
        }
        EXPECT_EQ(inserted, 0);
        EXPECT_FALSE(kept);
        EXPECT_EQ(relay.silences(), silences + (c.silent ? 1 : 0));
        EXPECT_EQ(relay.gaveUp(), 0) << "the program gave up on the silent path itself";
        EXPECT_EQ(rows(), QByteArray("old:0.1")) << "nothing saved";
        EXPECT_EQ(rec->shown.size(), 1) << rec->texts().join(QStringLiteral(" | ")).toStdString();
        if (!brokenBoxes)
            brokenBoxes = rec->texts();
        else
            EXPECT_EQ(rec->texts(), *brokenBoxes);
        rec->shown.clear();

        // The next change of the same row goes through at once: the lost
        // session, which held it, is ended first.
        {
            DbTransaction tx;
            EXPECT_EQ(ExecSQL(QStringLiteral("UPDATE t SET mcode = 'after' WHERE code = 1")), 1);
            EXPECT_TRUE(tx.commit());
        }
        EXPECT_EQ(rows(), QByteArray("after:0.1"));
        EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
    }
}

// A server whose greeting never comes: the connect gives up after its own
// bound with the connect box, and a connect over the path come back works.
TEST_F(SilentPathTest, AConnectMetBySilenceGivesUpWithTheConnectBox)
{
    rec->shown.clear();
    cMySQL conn;
    relay.silence(SilentPathRelay::AtGreeting);
    EXPECT_FALSE(conn.real_connect(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(),
                                   relay.port()));
    EXPECT_EQ(relay.silences(), 1);
    EXPECT_EQ(relay.gaveUp(), 0) << "the program gave up on the silent path itself";
    EXPECT_FALSE(conn.isConnected());
    ASSERT_EQ(rec->shown.size(), 1);
    EXPECT_TRUE(rec->lastText().contains(QStringLiteral("데이터베이스 서버에 접속할 수 없습니다.")))
        << rec->lastText().toStdString();

    rec->shown.clear();
    EXPECT_TRUE(conn.real_connect(QString(), QString(), QString(), QString(), relay.port()));
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}
