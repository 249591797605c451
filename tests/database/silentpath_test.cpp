// A path to the server that goes silent (a cable pulled, a VPN gone:
// nothing passes, nothing is closed) is asked after over another
// connection: a server still at the statement is waited for, however long
// it takes; a session idle past its answer, or a server out of reach,
// makes the path lost, as a broken one is, and its session is ended as
// soon as the program reaches the server. A program that holds the silent
// path past its claim fails (silentpath.h).
#include "database/cmysql.h"
#include "database/dbtransaction.h"
#include "database/lockretry.h"
#include "dbtestsupport.h"
#include "support/serveradmin.h"
#include "support/sessionlock.h"
#include "support/silentpath.h"


#include <chrono>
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
        const QByteArray lost = g_oMySQL[0]->session().lock;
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
        EXPECT_FALSE(sessionHolds(db, lost)) << "ended before it was asked";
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
        DbTransaction::Mode mode;
        const char *statement; // met by the break or the silence
        const char *holding;
    } cases[] = {
        {"the path broke", false, DbTransaction::Plain, "INSERT INTO t (mcode) VALUES ('new')", "INSERT INTO t"},
        {"the path went silent", true, DbTransaction::Plain, "INSERT INTO t (mcode) VALUES ('new')", "INSERT INTO t"},
        // A payment's reads before its first write, each bounded in front
        // (SET STATEMENT ... FOR SELECT ... FOR UPDATE).
        {"the path went silent at a bounded locking read", true, DbTransaction::BackOffice,
         "SELECT code FROM t WHERE code = 2 FOR UPDATE", "code = 2 FOR UPDATE"},
    };
    std::optional<QStringList> brokenBoxes;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(oneOldRow());
        ASSERT_TRUE(db.exec("INSERT INTO t (code, mcode) VALUES (2, 'two')"));
        rec->shown.clear();
        const int silences = relay.silences();
        const QByteArray lost = g_oMySQL[0]->session().lock;
        bool kept = true;
        {
            DbTransaction tx(c.mode);
            // The store's row, say: every till waits for it while it is held.
            ASSERT_EQ(ExecSQL(QStringLiteral("UPDATE t SET mcode = 'mid' WHERE code = 1")), 1);
            if (c.silent)
                relay.silence(SilentPathRelay::AtStatement, c.holding);
            else
                relay.breakAt(c.holding);
            RecordsetPtr rs;
            if (QByteArray(c.statement).startsWith("SELECT"))
                EXPECT_EQ(OpenRecordset(rs, QString::fromLatin1(c.statement)), -1);
            else
                EXPECT_EQ(ExecSQL(QString::fromLatin1(c.statement)), 0);
            kept = tx.commit();
            EXPECT_EQ(tx.lostCommit(), std::nullopt);
        }
        EXPECT_FALSE(kept);
        EXPECT_EQ(relay.silences(), silences + (c.silent ? 1 : 0));
        EXPECT_EQ(relay.gaveUp(), 0) << "the program gave up on the silent path itself";
        EXPECT_EQ(rows(), QByteArray("old:0.1,two:0")) << "nothing saved";
        EXPECT_EQ(rec->shown.size(), 1) << rec->texts().join(QStringLiteral(" | ")).toStdString();
        if (!brokenBoxes)
            brokenBoxes = rec->texts();
        else
            EXPECT_EQ(rec->texts(), *brokenBoxes);
        rec->shown.clear();
        // Over a silent path the program's look reached the server and
        // ended the session there: its rows are free before anything more
        // is sent. A broken path's session goes at the next connect.
        // (A killed session takes a moment to end.)
        if (c.silent) {
            EXPECT_TRUE(sessionEnds(db, lost));
            EXPECT_TRUE(db.exec("SELECT code FROM t WHERE code = 1 FOR UPDATE NOWAIT")) << db.error().toStdString();
        }

        // The next change of the same row goes through at once: the lost
        // session, which held it, is ended first.
        {
            DbTransaction tx;
            EXPECT_EQ(ExecSQL(QStringLiteral("UPDATE t SET mcode = 'after' WHERE code = 1")), 1);
            EXPECT_TRUE(tx.commit());
        }
        EXPECT_EQ(rows(), QByteArray("after:0.1,two:0"));
        EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
        EXPECT_TRUE(sessionEnds(db, lost));
    }
}

// A statement the server takes long over (a slow or busy server, a cold
// cache) is never cut, however long it takes: past the back-office scope's
// own wait and its old margin here. Only once the server is done with it
// and its answer has not come is the path lost.
TEST_F(SilentPathTest, AStatementTheServerIsStillAtIsWaitedForUntilItIsDone)
{
    const struct {
        const char *name;
        bool answerLost;
    } cases[] = {
        {"a healthy path", false},
        {"its answer lost on the way", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(oneOldRow());
        rec->shown.clear();
        const int silences = relay.silences();
        bool kept = false;
        int changed = -1;
        {
            DbTransaction tx(DbTransaction::BackOffice);
            if (c.answerLost)
                relay.silence(SilentPathRelay::AfterStatement, "SLEEP(");
            changed = ExecSQL(QStringLiteral("UPDATE t SET mcode = 'slow', n = n + SLEEP(13) WHERE code = 1"));
            kept = tx.commit();
        }
        EXPECT_EQ(relay.gaveUp(), 0) << "the program gave up on the silent path itself";
        if (c.answerLost) {
            EXPECT_EQ(relay.silences(), silences + 1);
            EXPECT_EQ(changed, 0);
            EXPECT_FALSE(kept);
            EXPECT_EQ(rows(), QByteArray("old:0.1"));
            EXPECT_EQ(rec->texts(), QStringList{LostConnectionNotSavedText()});
        } else {
            EXPECT_EQ(relay.silences(), silences);
            EXPECT_EQ(changed, 1);
            EXPECT_TRUE(kept);
            EXPECT_EQ(rows(), QByteArray("slow:0.1"));
            EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
        }
    }
}

// Inside a trigger of another definer the server lists a session under
// that definer's name, out of its own account's sight: a statement that
// runs there for long is still at work, and is waited for.
TEST_F(SilentPathTest, AStatementRunningAsAnotherDefinerIsWaitedFor)
{
    ServerAdmin admin;
    ASSERT_TRUE(admin.ok()) << admin.error().constData();
    ASSERT_NO_FATAL_FAILURE(oneOldRow());
    ASSERT_TRUE(admin.run("CREATE TRIGGER `" + db.name().toUtf8()
                          + "`.t_slow BEFORE INSERT ON `" + db.name().toUtf8()
                          + "`.t FOR EACH ROW SET NEW.n = SLEEP(8)"))
        << admin.error().constData();
    rec->shown.clear();
    bool kept = false;
    {
        DbTransaction tx(DbTransaction::BackOffice);
        EXPECT_EQ(ExecSQL(QStringLiteral("INSERT INTO t (mcode) VALUES ('slow')")), 1);
        kept = tx.commit();
    }
    EXPECT_TRUE(kept);
    EXPECT_EQ(rows(), QByteArray("old:0.1,slow:0"));
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
    EXPECT_EQ(relay.silences(), 0);
}

// A cable pulled: nothing passes, the program's look at the server
// included. The scope is told lost once the look gives up; the server
// keeps the session (it never heard of the loss) until the program reaches
// it again, which ends it before anything else.
TEST_F(SilentPathTest, ASessionOutOfReachIsEndedOnceTheServerIsReachedAgain)
{
    ASSERT_NO_FATAL_FAILURE(oneOldRow());
    rec->shown.clear();
    const QByteArray lost = g_oMySQL[0]->session().lock;
    {
        DbTransaction tx;
        ASSERT_EQ(ExecSQL(QStringLiteral("UPDATE t SET mcode = 'mid' WHERE code = 1")), 1);
        relay.pullCable();
        EXPECT_EQ(ExecSQL(QStringLiteral("INSERT INTO t (mcode) VALUES ('new')")), 0);
        EXPECT_FALSE(tx.commit());
    }
    EXPECT_EQ(relay.gaveUp(), 0) << "the program gave up on the silent path itself";
    EXPECT_EQ(rec->texts(), QStringList{LostConnectionNotSavedText()});
    EXPECT_TRUE(sessionHolds(db, lost)) << "nothing reached the server";

    relay.plugCable();
    rec->shown.clear();
    const RecordsetPtr rs = g_oMySQL[0]->query(QStringLiteral("SELECT mcode FROM t WHERE code = 1"));
    ASSERT_NE(rs, nullptr) << rec->lastText().toStdString();
    EXPECT_EQ(rs->Fields(0), QStringLiteral("old"));
    EXPECT_TRUE(sessionEnds(db, lost)) << "ended at the connect";
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}

// A connect is bounded as a whole, its login and the session's first
// statements included: a path silent at any of them gives up with the
// connect box, and a connect over the path come back works. The usual
// bound at the greeting; the statements after it, under the same bound,
// show it as well with a shorter one, and wait less.
TEST_F(SilentPathTest, AConnectMetBySilenceGivesUpWithTheConnectBox)
{
    const struct {
        const char *name;
        SilentPathRelay::Moment when;
        const char *holding;
        int connectSeconds; // 0: the usual 20 s
    } cases[] = {
        {"the server's greeting", SilentPathRelay::AtGreeting, "", 0},
        {"the session's setup", SilentPathRelay::AtStatement, "session_track_system_variables", 6},
        {"the session's own lock", SilentPathRelay::AtStatement, "GET_LOCK('vdz-session-", 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rec->shown.clear();
        const int silences = relay.silences();
        cMySQL conn;
        conn.setConnectTimeout(c.connectSeconds);
        relay.silence(c.when, c.holding,
                      c.connectSeconds > 0 ? std::chrono::seconds(c.connectSeconds) : SilentPathRelay::kConnect);
        EXPECT_FALSE(conn.real_connect(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(),
                                       db.name(), relay.port()));
        EXPECT_EQ(relay.silences(), silences + 1);
        EXPECT_EQ(relay.gaveUp(), 0) << "the program gave up on the silent path itself";
        EXPECT_FALSE(conn.isConnected());
        ASSERT_EQ(rec->shown.size(), 1);
        EXPECT_TRUE(rec->lastText().contains(QStringLiteral("데이터베이스 서버에 접속할 수 없습니다.")))
            << rec->lastText().toStdString();

        rec->shown.clear();
        EXPECT_TRUE(conn.real_connect(QString(), QString(), QString(), QString(), relay.port()));
        EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
    }
}
