#include "database/cmysql.h"
#include "common/msgbox.h"
#include "database/dberror.h"
#include "database/dbtransaction.h"
#include "database/lockretry.h"
#include "dbtestsupport.h"
#include "platform/clock.h"
#include "support/loopbackrelay.h"
#include "support/serveradmin.h"
#include "support/sessionlock.h"


#include <functional>
#include <optional>
#include <utility>


using platform::MsgIcon;

namespace {

const QString kUnreachableLines =
    QStringLiteral("\r\n\r\n인터넷이 연결되어 있는지 확인 해 주세요.\r\n\r\n인터넷이 연결되어 있다면 방화벽이나 각종 스파이웨어 차단 "
                   "프로그램이 가동중인지 확인해 주세요.\r\n관련 프로그램이 데이터베이스 접속을 방해하는 경우 일 수도 있습니다.");

// The client library reports a refused TCP connect as 2002.
constexpr int kUnreachable = 2002;

// A loopback port nobody listens on.
constexpr int kClosedPort = 1;

} // namespace

class ConnectFailureTest : public ::testing::Test {
protected:
    TestDatabase db{TestDatabase::Empty};
    platform::ScopedMessageRecorder rec;
};

TEST_F(ConnectFailureTest, EachFailureShowsItsBoxAndGivesFalse)
{
    VDZ_REQUIRE_DB(db);
    struct {
        const char *what;
        int port;
        QString password;
        QString dbName;
        int number;
    } cases[] = {
        {"closed port", kClosedPort, TestDatabase::password(), db.name(), kUnreachable},
        {"wrong password", TestDatabase::port(), QStringLiteral("wrong-pw"), db.name(), 1045},
        {"missing database", TestDatabase::port(), TestDatabase::password(), QStringLiteral("vdzt_no_such_db"), 1049},
    };
    for (const auto &c : cases) {
        rec->shown.clear();
        cMySQL conn;
        conn.setConnectTimeout(3);
        EXPECT_FALSE(conn.real_connect(TestDatabase::host(), TestDatabase::user(), c.password, c.dbName, c.port))
            << c.what;
        EXPECT_FALSE(conn.isConnected());
        ASSERT_EQ(rec->shown.size(), 1) << c.what;
        const auto &box = rec->shown.first();
        EXPECT_EQ(box.title, QStringLiteral("Vadidezu"));
        EXPECT_EQ(box.icon, MsgIcon::None);
        const QString head = QStringLiteral("Error %1 ").arg(c.number);
        EXPECT_TRUE(box.text.startsWith(head)) << box.text.toStdString();
        const QString tail = QStringLiteral("\r\n\r\n") + kNoServer + (c.number == kUnreachable ? kUnreachableLines : QString());
        EXPECT_TRUE(box.text.endsWith(tail)) << c.what << ": " << box.text.toStdString();
    }
}

TEST_F(ConnectFailureTest, NoErrMsgKeepsQuietAndStatementsOnAnUnconnectedObjectFail)
{
    cMySQL conn;
    EXPECT_FALSE(conn.real_connect(TestDatabase::host(), TestDatabase::user(), QString(), QString(), kClosedPort,
                                   QString(), 0, true));
    EXPECT_TRUE(rec->shown.isEmpty());
    // The reconnect of query() uses the same port and stays quiet too.
    EXPECT_EQ(conn.query(QStringLiteral("SELECT 1")), nullptr);
    EXPECT_EQ(conn.affected_rows(), -1);
    EXPECT_TRUE(rec->shown.isEmpty());
}

TEST_F(ConnectFailureTest, StoredSettingsAndPort)
{
    VDZ_REQUIRE_DB(db);
    cMySQL conn;
    ASSERT_TRUE(conn.real_connect(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(),
                                  TestDatabase::port()));
    EXPECT_EQ(conn.port(), TestDatabase::port());
    EXPECT_EQ(conn.db(), db.name());
    // All texts empty: the stored settings are used again.
    ASSERT_TRUE(conn.real_connect(QString(), QString(), QString(), QString(), TestDatabase::port()));
    auto rs = conn.query(QStringLiteral("SELECT DATABASE()"));
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->Fields(0), db.name());
    // Port 3306 connects on 3306 but keeps the stored port.
    conn.setConnectTimeout(2);
    // The suite's server is only on the stored port, so this connect cannot succeed.
    EXPECT_FALSE(conn.real_connect(QString(), QString(), QString(), QString(), 3306, QString(), 0, true));
    EXPECT_EQ(conn.port(), TestDatabase::port());
    // select_db keeps the unknown name and raises.
    ASSERT_TRUE(conn.real_connect(QString(), QString(), QString(), QString(), TestDatabase::port()));
    try {
        conn.select_db(QStringLiteral("vdzt_no_such_db"));
        ADD_FAILURE() << "select_db accepted an unknown database";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), 1049);
        EXPECT_EQ(e.source(), QStringLiteral("cMysql::select_db"));
    }
    EXPECT_EQ(conn.db(), QStringLiteral("vdzt_no_such_db"));
}

class QueryTest : public ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        ASSERT_TRUE(db.exec("CREATE TABLE t (code INT AUTO_INCREMENT PRIMARY KEY, mname VARCHAR(40), "
                            "memo VARCHAR(40)) DEFAULT CHARSET=euckr"));
    }
    cMySQL &conn() { return *g_oMySQL[0]; }
};

TEST_F(QueryTest, SyntaxErrorShowsOneBoxAndNoTable)
{
    EXPECT_EQ(conn().query(QStringLiteral("SELEC code FROM t")), nullptr);
    EXPECT_EQ(conn().affected_rows(), -1);
    ASSERT_EQ(rec->shown.size(), 1);
    EXPECT_TRUE(rec->lastText().startsWith(QStringLiteral("Error 1064 (You have an error in your SQL syntax")))
        << rec->lastText().toStdString();
    EXPECT_TRUE(rec->lastText().endsWith(QLatin1Char(')')));
    EXPECT_EQ(rec->shown.first().title, QStringLiteral("Vadidezu"));
}

// A table another session holds (LOCK TABLES, a table change) is waited
// for as long as a row, from the connect on and after a reconnect, not the
// server's day; a statement of its own that a lock held past that wait
// ended tells it with the lock-conflict box, not the server's text: a read
// says it read nothing, a write that it stored nothing.
TEST_F(QueryTest, ATableHeldElsewhereIsWaitedForAsLongAsARowAndToldAsALockConflict)
{
    const QString alike = QStringLiteral("SELECT @@SESSION.lock_wait_timeout = @@SESSION.innodb_lock_wait_timeout");
    EXPECT_EQ(GetSQLValue(alike), QStringLiteral("1"));
    killSession();
    EXPECT_EQ(GetSQLValue(alike), QStringLiteral("1")) << "after a reconnect too";

    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1, SESSION lock_wait_timeout = 1"));
    ASSERT_TRUE(db.exec("INSERT INTO t (code, mname) VALUES (1, 'a')"));
    TestDatabase other(db, TestDatabase::Session{});
    const struct {
        const char *name;
        QList<QByteArray> hold;
        QByteArray letGo;
        QString statement;
        QString box;
    } cases[] = {
        {"a read, the table held", {"LOCK TABLES t WRITE"}, "UNLOCK TABLES", QStringLiteral("SELECT COUNT(*) FROM t"),
         LockConflictReadText()},
        {"a locking read, the row held", {"START TRANSACTION", "SELECT code FROM t WHERE code = 1 FOR UPDATE"},
         "ROLLBACK", QStringLiteral("SELECT mname FROM t WHERE code = 1 FOR UPDATE"), LockConflictReadText()},
        {"a write, the table held", {"LOCK TABLES t WRITE"}, "UNLOCK TABLES",
         QStringLiteral("INSERT INTO t (mname) VALUES ('b')"), LockConflictText()},
        {"a write, the row held", {"START TRANSACTION", "SELECT code FROM t WHERE code = 1 FOR UPDATE"}, "ROLLBACK",
         QStringLiteral("UPDATE t SET mname = 'c' WHERE code = 1"), LockConflictText()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rec->shown.clear();
        for (const QByteArray &sql : c.hold)
            ASSERT_TRUE(other.exec(sql)) << other.error().toStdString();
        EXPECT_EQ(conn().query(c.statement), nullptr);
        EXPECT_EQ(conn().affected_rows(), -1);
        ASSERT_TRUE(other.exec(c.letGo));
        EXPECT_EQ(rec->texts(), QStringList{c.box});
    }
    EXPECT_EQ(LockConflictReadText(), QStringLiteral("다른 작업과 겹쳐 자료를 읽지 못했습니다.\r\n잠시 후 다시 하십시오."));
    EXPECT_EQ(db.value("SELECT GROUP_CONCAT(mname) FROM t"), QByteArray("a")) << "nothing written";
}

TEST_F(QueryTest, ChangesGiveNoTableAndTheirCount)
{
    ASSERT_TRUE(db.exec("INSERT INTO t (mname) VALUES ('a'), ('b'), ('c')"));
    EXPECT_EQ(conn().query(QStringLiteral("UPDATE t SET memo = 'x' WHERE code > 1")), nullptr);
    EXPECT_EQ(conn().affected_rows(), 2);
    EXPECT_EQ(conn().query(QStringLiteral("INSERT INTO t (mname) VALUES ('d')")), nullptr);
    EXPECT_EQ(conn().insert_id(), 4);
    auto rs = conn().query(QStringLiteral("SELECT * FROM t WHERE code > 10"));
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->State(), 1);
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(rs->FieldCount(), 3);
    EXPECT_EQ(conn().affected_rows(), 0);
    EXPECT_TRUE(rec->shown.isEmpty());
}

TEST_F(QueryTest, TextTravelsAsCp949Bytes)
{
    const QString text = QStringLiteral("가 똠햏뷁");
    ASSERT_EQ(ExecSQL(QStringLiteral("INSERT INTO t (mname) VALUES ('") + SQLEscape(text) + QStringLiteral("')")), 1);
    EXPECT_EQ(db.value("SELECT HEX(mname) FROM t"), QByteArray("B0A1208C63C16494EE"));
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT mname FROM t")), text);

    // A fresh connection after a lost one speaks the same character set.
    killSession();
    ASSERT_EQ(ExecSQL(QStringLiteral("INSERT INTO t (mname) VALUES ('뷁햏똠')")), 1);
    EXPECT_EQ(db.value("SELECT HEX(mname) FROM t WHERE code = 2"), QByteArray("94EEC1648C63"));
    killSession();
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT mname FROM t WHERE mname LIKE '뷁%'")), QStringLiteral("뷁햏똠"));
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}

TEST_F(QueryTest, LostConnectionIsRepairedOncePerStatement)
{
    ASSERT_TRUE(db.exec("INSERT INTO t (mname) VALUES ('a')"));
    const int before = conn().thread_id();
    killSession();
    auto rs = conn().query(QStringLiteral("SELECT mname FROM t"));
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->Fields(0), QStringLiteral("a"));
    EXPECT_NE(conn().thread_id(), before);
    EXPECT_TRUE(rec->shown.isEmpty());

    // A change after an idle loss: checked first, sent once.
    killSession();
    EXPECT_EQ(ExecSQL(QStringLiteral("INSERT INTO t (mname) VALUES ('b')")), 1);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t"), QByteArray("2"));
    EXPECT_TRUE(rec->shown.isEmpty());
}

TEST_F(QueryTest, ReadCutOffMidStatementRunsAgain)
{
    StatementKiller killer(lockName(), 1);
    ASSERT_TRUE(killer.ready());
    auto rs = conn().query(QStringLiteral("SELECT GET_LOCK('%1', 60) AS g, 'done' AS v").arg(db.name()));
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->Fields(QStringLiteral("v")), QStringLiteral("done"));
    EXPECT_EQ(killer.finish(), 1);
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}

TEST_F(QueryTest, WriteCutOffMidStatementIsReportedNotRepeated)
{
    {
        StatementKiller killer(lockName(), 1);
        ASSERT_TRUE(killer.ready());
        EXPECT_EQ(ExecSQL(QStringLiteral("INSERT INTO t (mname) SELECT 'once' FROM DUAL WHERE GET_LOCK('%1', 60) = 1")
                              .arg(db.name())),
                  0);
        EXPECT_EQ(killer.finish(), 1);
    }
    ASSERT_EQ(rec->shown.size(), 1);
    // Sent alone, its answer lost: kept or not is not known, said in Korean.
    EXPECT_EQ(rec->lastText(), LostConnectionUnknownText());
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t"), QByteArray("0"));
    // The next change finds the connection gone and opens a new one.
    rec->shown.clear();
    EXPECT_EQ(ExecSQL(QStringLiteral("INSERT INTO t (mname) VALUES ('next')")), 1);
    EXPECT_TRUE(rec->shown.isEmpty());
}

// A change whose caller reads back what a lost answer left (the order
// screen's line change): no box, and nothing counts as told, so no later
// box (a read's, on another connection) is held back for it.
TEST_F(QueryTest, AChangeWhoseCallerReadsBackALostAnswerTellsNothing)
{
    {
        StatementKiller killer(lockName(), 1);
        ASSERT_TRUE(killer.ready());
        EXPECT_EQ(ExecSQLAnswered(QStringLiteral("INSERT INTO t (mname) SELECT 'once' FROM DUAL WHERE GET_LOCK('%1', 60) = 1")
                                      .arg(db.name())),
                  std::nullopt);
        EXPECT_EQ(killer.finish(), 1);
    }
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
    EXPECT_FALSE(ConnectionLossTold());
    EXPECT_EQ(ExecSQLAnswered(QStringLiteral("INSERT INTO t (mname) VALUES ('next')")), std::optional<int>(1));
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}

TEST_F(QueryTest, ServerUnreachableWhenTheLossIsMet)
{
    // The server listens on 127.0.0.1 only: 127.0.0.2 refuses at once.
    killSession();
    conn().setHost(QStringLiteral("127.0.0.2"));
    EXPECT_EQ(conn().query(QStringLiteral("SELECT 1")), nullptr);
    ASSERT_EQ(rec->shown.size(), 1);
    // After a loss: one box in Korean that nothing was read, the library's English left out.
    EXPECT_EQ(rec->lastText(), LostConnectionNotReadText());
    EXPECT_TRUE(conn().connectionLost());
    // The next statement tries again, and a change is not sent blind.
    EXPECT_EQ(ExecSQL(QStringLiteral("INSERT INTO t (mname) VALUES ('x')")), 0);
    EXPECT_EQ(rec->shown.size(), 2);
    conn().setHost(TestDatabase::host());
    EXPECT_EQ(ExecSQL(QStringLiteral("INSERT INTO t (mname) VALUES ('y')")), 1);
    EXPECT_EQ(db.value("SELECT GROUP_CONCAT(mname) FROM t"), QByteArray("y"));
}

// A window's read that raises after the loss's box (GetSQLValue gives no
// table) shows no trapped-error box of its own: the loss is told once.
// A read that fails otherwise still shows one.
TEST_F(QueryTest, AReadRaisedAfterALostConnectionAddsNoBox)
{
    const auto readAndTrap = [] {
        try {
            GetSQLValue(QStringLiteral("SELECT COUNT(*) FROM t"));
        } catch (const DbError &e) {
            ShowTrappedError({e.number(), e.description()}, QStringLiteral("DispRec"), QStringLiteral("Form fTest"));
        }
    };
    killSession();
    conn().setHost(QStringLiteral("127.0.0.2"));
    readAndTrap();
    EXPECT_EQ(rec->texts(), QStringList{LostConnectionNotReadText()});

    rec->shown.clear();
    conn().setHost(TestDatabase::host());
    ASSERT_TRUE(db.exec("RENAME TABLE t TO t_gone"));
    readAndTrap();
    ASSERT_TRUE(db.exec("RENAME TABLE t_gone TO t"));
    ASSERT_EQ(rec->shown.size(), 2);
    EXPECT_TRUE(rec->lastText().startsWith(QStringLiteral("Error 91 ("))) << rec->lastText().toStdString();
}

TEST_F(QueryTest, JoinNamesAndDuplicateColumns)
{
    ASSERT_TRUE(db.exec("CREATE TABLE u (code INT, c_t INT)"));
    ASSERT_TRUE(db.exec("CREATE TABLE w (code INT)"));
    ASSERT_TRUE(db.exec("INSERT INTO t (code, mname) VALUES (7, NULL)"));
    ASSERT_TRUE(db.exec("INSERT INTO u VALUES (8, 7)"));
    ASSERT_TRUE(db.exec("INSERT INTO w VALUES (9)"));
    auto rs = conn().query(QStringLiteral("SELECT x.code, y.code, w.code, x.mname, COUNT(*) AS code2, "
                                          "'' AS e FROM t x JOIN u y ON y.c_t = x.code JOIN w"));
    ASSERT_NE(rs, nullptr) << rec->lastText().toStdString();
    EXPECT_EQ(rs->FieldName(0), QStringLiteral("x.code"));
    EXPECT_EQ(rs->FieldName(1), QStringLiteral("y.code"));
    EXPECT_EQ(rs->FieldName(2), QStringLiteral("code"));
    EXPECT_EQ(rs->Fields(QStringLiteral("y.code")), QStringLiteral("8"));
    EXPECT_EQ(rs->Fields(QStringLiteral("code")), QStringLiteral("9"));
    EXPECT_EQ(rs->Fields(QStringLiteral("mname")), QString()); // NULL
    EXPECT_EQ(rs->Fields(QStringLiteral("e")), QString());

    // The same column twice cannot be told apart: reported, no table.
    EXPECT_EQ(conn().query(QStringLiteral("SELECT code, code FROM t")), nullptr);
    EXPECT_EQ(conn().affected_rows(), -1);
    EXPECT_TRUE(rec->lastText().startsWith(QStringLiteral("Error 3367 (")));
}

TEST_F(QueryTest, EscapeStringUsesTheConnectionCharset)
{
    QString out;
    conn().escape_string(out, QStringLiteral("뷁'\\x"), 10);
    EXPECT_EQ(out, QStringLiteral("뷁\\'\\\\x"));
    conn().escape_string(out, QStringLiteral("ab'c"), 2);
    EXPECT_EQ(out, QStringLiteral("ab"));
}

// SQLEscape writes for backslash escapes. A session that reads backslashes
// literally (a server set up with NO_BACKSLASH_ESCAPES, or a statement that
// set it) is put back before the next statement, whichever way it goes, and
// the rest of its sql_mode stays.
TEST_F(QueryTest, ASessionReadingBackslashesLiterallyIsPutBackBeforeTheNextStatement)
{
    const QString text = QStringLiteral("back\\slash's \\' OR 1=1 -- ");
    const QString insert = QStringLiteral("INSERT INTO t (mname) VALUES ('") + SQLEscape(text) + QStringLiteral("')");
    const QString count = QStringLiteral("SELECT COUNT(*) FROM t WHERE mname = '") + SQLEscape(text) + QLatin1Char('\'');
    struct Case {
        const char *name;
        std::function<void()> run;
        int rows; // of t afterwards
    } cases[] = {
        {"a read", [&] {
             auto rs = conn().query(count);
             ASSERT_NE(rs, nullptr);
             EXPECT_EQ(rs->Fields(0), QStringLiteral("1"));
         }, 1},
        {"a write", [&] { EXPECT_EQ(ExecSQL(insert), 1); }, 2},
        {"a write inside a transaction", [&] {
             conn().beginTransaction();
             EXPECT_EQ(ExecSQL(insert), 1);
             EXPECT_TRUE(conn().commitTransaction());
         }, 3},
        {"real_query", [&] { EXPECT_EQ(conn().real_query(insert, -1), nullptr); }, 4},
    };
    ASSERT_EQ(ExecSQL(insert), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        conn().query(QStringLiteral("SET SESSION sql_mode = 'PIPES_AS_CONCAT,NO_BACKSLASH_ESCAPES'"));
        ASSERT_FALSE(conn().backslashEscapes());
        c.run();
        EXPECT_TRUE(conn().backslashEscapes());
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM t"), QByteArray::number(c.rows));
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM t WHERE mname = 'back\\\\slash''s \\\\'' OR 1=1 -- '"),
                  QByteArray::number(c.rows));
        EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT @@SESSION.sql_mode")), QStringLiteral("PIPES_AS_CONCAT"));
    }
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}

TEST_F(QueryTest, ResultThatCannotBeStoredIsAFailure)
{
    // The server sends the columns, then fails on the rows: at the first,
    // or after thousands have arrived (the rows are read as they come, so
    // those must not make a table).
    ASSERT_TRUE(db.exec("INSERT INTO t (mname) VALUES ('a'), ('b')"));
    ASSERT_TRUE(db.exec("INSERT INTO t (mname) SELECT CONCAT('row ', seq) FROM seq_1_to_5000"));
    const struct {
        const char *name;
        QString sql;
    } cases[] = {
        {"first row", QStringLiteral("SELECT code, (SELECT mname FROM t LIMIT 2) AS x FROM t")},
        {"late row", QStringLiteral("SELECT code, mname, IF(code < 4900, 0, (SELECT code FROM t LIMIT 2)) AS x FROM t "
                                    "ORDER BY code")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rec->shown.clear();
        RecordsetPtr rs = std::make_unique<Recordset>();
        EXPECT_EQ(OpenRecordset(rs, c.sql), -1);
        EXPECT_EQ(rs, nullptr);
        EXPECT_EQ(conn().affected_rows(), -1);
        ASSERT_EQ(rec->shown.size(), 1);
        EXPECT_EQ(rec->lastText(), QStringLiteral("Error 1242 (Subquery returns more than 1 row)"));
        EXPECT_EQ(rec->shown.first().icon, MsgIcon::None);
        EXPECT_EQ(rec->shown.first().title, QStringLiteral("Vadidezu"));
        try {
            conn().real_query(c.sql, -1);
            ADD_FAILURE() << "real_query gave the rows before the failure as a result";
        } catch (const DbError &e) {
            EXPECT_EQ(e.number(), 1242);
        }
        // The connection is usable afterwards.
        rs = conn().query(QStringLiteral("SELECT COUNT(*) FROM t"));
        ASSERT_NE(rs, nullptr);
        EXPECT_EQ(rs->Fields(0), QStringLiteral("5002"));
    }
}

TEST_F(QueryTest, SecondLossOfOneStatementIsReported)
{
    // Cuts off every run of the statement, the repeated one included.
    StatementKiller killer(lockName(), 2);
    ASSERT_TRUE(killer.ready());
    RecordsetPtr rs = conn().query(QStringLiteral("SELECT GET_LOCK('%1', 60) AS cut_me").arg(db.name()));
    const int kills = killer.finish();

    EXPECT_EQ(rs, nullptr);
    EXPECT_EQ(kills, 2); // the first run and the one repeat, no third
    EXPECT_EQ(conn().affected_rows(), -1);
    ASSERT_EQ(rec->shown.size(), 1);
    // Nothing was read: that box, no library text.
    EXPECT_EQ(rec->lastText(), LostConnectionNotReadText());

    // The next statement starts afresh with its own reconnect.
    rec->shown.clear();
    rs = conn().query(QStringLiteral("SELECT 'again' AS v"));
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->Fields(0), QStringLiteral("again"));
    EXPECT_TRUE(rec->shown.isEmpty());
}

TEST_F(QueryTest, ComputedColumnRepeatingANameHasNoTable)
{
    ASSERT_TRUE(db.exec("INSERT INTO t (mname) VALUES ('a')"));
    auto rs = conn().query(QStringLiteral("SELECT code, 10 + code AS code FROM t"));
    ASSERT_NE(rs, nullptr) << rec->lastText().toStdString();
    EXPECT_EQ(rs->FieldName(0), QStringLiteral("t.code"));
    EXPECT_EQ(rs->FieldName(1), QStringLiteral(".code"));
    EXPECT_EQ(rs->Fields(QStringLiteral(".code")), QStringLiteral("11"));
}

namespace {

// With `greeting`, the server's first packet of each connection (its
// handshake) reaches the client with greeting.first replaced by
// greeting.second, of the same length.
LoopbackRelay::Options rewritingGreeting(std::pair<QByteArray, QByteArray> greeting)
{
    return {.filter = [greeting](LoopbackRelay::Side from, int index, QByteArray &bytes) {
        if (from != LoopbackRelay::Server || index != 0)
            return true;
        const qsizetype n = bytes.size();
        bytes.replace(greeting.first, greeting.second);
        return bytes.size() == n;
    }};
}

} // namespace

namespace {

// The server's uptime in its answers reaches the client as after a step of
// the server machine's clock (all zeros or all nines, at least 5 s from
// the real one), while `stepped` is set.
LoopbackRelay::Options serverClockStepped(const std::atomic<bool> &stepped)
{
    return {.filter = [&stepped](LoopbackRelay::Side from, int, QByteArray &bytes) {
        const QByteArray name = "\x06Uptime";
        const qsizetype at = bytes.indexOf(name);
        if (from != LoopbackRelay::Server || !stepped || at < 0 || at + name.size() + 1 >= bytes.size())
            return true;
        const qsizetype first = at + name.size() + 1;
        const qsizetype digits = qsizetype(static_cast<unsigned char>(bytes.at(first - 1)));
        const char other = bytes.at(first) >= '5' ? '0' : '9';
        bytes.replace(first, digits, QByteArray(digits, other));
        return true;
    }};
}

// The first connection's greeting gives the client `id` for its session,
// as after a server restart that gave the lost session's id to another
// session: the client's own session then carries another's id.
LoopbackRelay::Options firstSessionIdIs(std::atomic<quint32> &id)
{
    return {.filter = [&id](LoopbackRelay::Side from, int index, QByteArray &bytes) {
        // 3 bytes of length, the sequence, the protocol, the server's
        // version up to its zero byte, then the id (4 bytes, low first).
        if (from != LoopbackRelay::Server || index != 0)
            return true;
        const qsizetype versionEnd = bytes.indexOf('\0', 5);
        const quint32 given = id.exchange(0);
        if (given == 0 || versionEnd < 0 || versionEnd + 5 > bytes.size())
            return true;
        for (int i = 0; i < 4; ++i)
            bytes[versionEnd + 1 + i] = char((given >> (8 * i)) & 0xff);
        return true;
    }};
}

} // namespace

// A connection lost while the server still holds its session (and its
// locks): the reconnect ends that session, known by its id and by the lock
// only it holds, whatever the clocks of either machine say. A session of
// another that carries the lost id (a restart gave it out again) is left
// alone.
TEST_F(ConnectFailureTest, AReconnectEndsTheLostSessionTheServerStillListsAsItsOwn)
{
    VDZ_REQUIRE_DB(db);
    struct {
        const char *name;
        bool programClockSet;  // an hour on, between the connect and the reconnect
        bool machineSlept;     // the program's machine slept an hour meanwhile
        bool serverClockStepped;
        bool idNowAnothers;
    } cases[] = {
        {"the session still there", false, false, false, false},
        {"the program's clock set meanwhile", true, false, false, false},
        {"the program's machine slept meanwhile", false, true, false, false},
        {"the server's clock stepped meanwhile", false, false, true, false},
        {"its id now another's session", false, false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> stepped{false};
        std::atomic<quint32> givenId{0};
        LoopbackRelay stepRelay(TestDatabase::port(), serverClockStepped(stepped));
        LoopbackRelay idRelay(TestDatabase::port(), firstSessionIdIs(givenId));
        LoopbackRelay &relay = c.idNowAnothers ? idRelay : stepRelay;
        ASSERT_NE(relay.port(), 0);
        // Another workstation's session, of the same account.
        cMySQL other;
        ASSERT_TRUE(other.real_connect(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(),
                                       db.name(), TestDatabase::port()));
        if (c.idNowAnothers)
            givenId = quint32(other.thread_id());
        cMySQL conn;
        ASSERT_TRUE(conn.real_connect(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(),
                                      relay.port()))
            << rec->lastText().toStdString();
        const QByteArray ownLock = conn.session().lock;
        const QByteArray own = db.value("SELECT IS_USED_LOCK('" + ownLock + "')");
        ASSERT_FALSE(own.isEmpty());
        ASSERT_TRUE(relay.cutProgramEnds());
        ASSERT_TRUE(sessionHolds(db, ownLock));

        stepped = c.serverClockStepped;
        std::optional<platform::clock::ScopedFixedClock> jumped;
        if (c.programClockSet)
            jumped.emplace(QDateTime::currentDateTime().addSecs(3600));
        std::optional<platform::clock::ScopedMachineSleep> slept;
        if (c.machineSlept)
            slept.emplace(qint64(3600) * 1000);
        // The relay's port was the one given: the reconnect goes through it again.
        auto rs = conn.query(QStringLiteral("SELECT 'back' AS v"));
        ASSERT_NE(rs, nullptr) << rec->lastText().toStdString();
        EXPECT_EQ(rs->Fields(0), QStringLiteral("back"));
        EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();

        if (c.idNowAnothers) {
            // The end is sent and answered before the statement runs: it
            // would show by now.
            EXPECT_TRUE(sessionHolds(db, other.session().lock)) << "another's session ended";
            db.exec("KILL " + own);
        } else {
            // Ended, not left to time out.
            EXPECT_TRUE(sessionEnds(db, ownLock));
            EXPECT_TRUE(sessionHolds(db, other.session().lock));
        }
    }
}

// A commit whose answer was lost, and the server restarted meanwhile (its
// session gone) and gave the lost session's id to another session of the
// same account: the outcome is judged at once, as that session is not the
// lost one, and that session is left alone.
TEST_F(ConnectFailureTest, ALostCommitIsJudgedAtOnceWhenItsIdIsNowAnothers)
{
    VDZ_REQUIRE_DB(db);
    ASSERT_TRUE(db.exec("CREATE TABLE t (code INT AUTO_INCREMENT PRIMARY KEY, v INT) ENGINE=InnoDB"));
    cMySQL other;
    ASSERT_TRUE(other.real_connect(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(),
                                   TestDatabase::port()));
    std::atomic<quint32> givenId{quint32(other.thread_id())};
    std::atomic<int> commitLink{0};
    LoopbackRelay *self = nullptr;
    LoopbackRelay::Options options = firstSessionIdIs(givenId);
    const LoopbackRelay::Filter rewrite = options.filter;
    // The commit reaches the server, which commits; its answer is cut.
    options.filter = [rewrite, &commitLink, &self](LoopbackRelay::Side from, int index, QByteArray &bytes) {
        if (from == LoopbackRelay::Program && isCommitPacket(bytes))
            commitLink = self->currentLink();
        else if (from == LoopbackRelay::Server && commitLink == self->currentLink())
            return false;
        return rewrite(from, index, bytes);
    };
    options.keepServerOnCut = true;
    LoopbackRelay relay(TestDatabase::port(), options);
    self = &relay;
    ASSERT_NE(relay.port(), 0);
    cMySQL conn;
    ASSERT_TRUE(conn.real_connect(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(),
                                  relay.port()))
        << rec->lastText().toStdString();
    ASSERT_EQ(conn.session().id, other.session().id) << "the session's id as the greeting gave it";
    const QByteArray own = db.value("SELECT IS_USED_LOCK('" + conn.session().lock + "')");
    ASSERT_FALSE(own.isEmpty());

    conn.beginTransaction();
    EXPECT_EQ(conn.query(QStringLiteral("INSERT INTO t (v) VALUES (7)")), nullptr);
    const int row = conn.insert_id();
    conn.keptIf(KeptIfRowExists(QStringLiteral("t"), row));
    EXPECT_FALSE(conn.commitTransaction());
    ASSERT_TRUE(conn.commitAnswerLost());
    // The restart: the lost session is gone.
    ASSERT_TRUE(db.exec("KILL " + own));
    ASSERT_TRUE(sessionEnds(db, conn.session().lock));
    EXPECT_EQ(conn.settleLostCommit(), LostCommit::Kept);
    EXPECT_TRUE(sessionHolds(db, other.session().lock)) << "another's session ended";
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}

// A server that tracks every session variable for its clients ('*', a
// setting of its own) is connected to as any other: the session waits for
// a table as long as for a row, and the usual wait is known from the
// server's reports.
TEST_F(ConnectFailureTest, AServerTrackingEveryVariableConnectsAsAnyOther)
{
    VDZ_REQUIRE_DB(db);
    ServerAdmin admin;
    ASSERT_TRUE(admin.ok()) << "the test server's administrator cannot get in";
    QByteArray tracked;
    ASSERT_TRUE(admin.run("SELECT @@GLOBAL.session_track_system_variables", &tracked));
    cMySQL conn;
    {
        // Only for this connect: the suite's other sessions keep the server's own.
        ASSERT_TRUE(admin.run("SET GLOBAL session_track_system_variables = '*'"));
        const bool connected = conn.real_connect(TestDatabase::host(), TestDatabase::user(),
                                                 TestDatabase::password(), db.name(), TestDatabase::port());
        ASSERT_TRUE(admin.run("SET GLOBAL session_track_system_variables = '" + tracked + "'"));
        ASSERT_TRUE(connected) << rec->lastText().toStdString();
    }
    auto rs = conn.query(QStringLiteral("SELECT @@SESSION.session_track_system_variables, "
                                        "@@SESSION.lock_wait_timeout, @@SESSION.innodb_lock_wait_timeout"));
    ASSERT_NE(rs, nullptr) << rec->lastText().toStdString();
    EXPECT_EQ(rs->Fields(0), QStringLiteral("*"));
    EXPECT_EQ(rs->Fields(1), rs->Fields(2)) << "a table waited for as long as a row";
    EXPECT_EQ(QString::number(conn.usualWaitSeconds()), rs->Fields(2));
    EXPECT_EQ(conn.query(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 7")), nullptr);
    EXPECT_EQ(conn.usualWaitSeconds(), 7);
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}

// The program needs MariaDB 10.6 (FOR UPDATE SKIP LOCKED, NOWAIT, SET
// STATEMENT). An older server, or a MySQL one (whose versions run 5 to 9),
// is refused at the connect with one box that names the version needed,
// before any statement could fail on its syntax.
TEST(ServerVersionTest, OnlyMariaDb106OrLaterIsTaken)
{
    const struct {
        const char *name;
        unsigned long version;
        bool taken;
    } cases[] = {
        {"MariaDB 10.5", 100523, false},  {"MariaDB 10.6.0", 100600, true}, {"MariaDB 10.11", 101119, true},
        {"MariaDB 11.4", 110402, true},   {"MySQL 8.0", 80036, false},      {"no version read", 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(serverVersionSupported(c.version), c.taken);
    }
    EXPECT_EQ(ServerTooOldText(QStringLiteral("10.5.23-MariaDB")),
              QStringLiteral("데이터베이스 서버의 버전이 낮아 사용할 수 없습니다.\r\n\r\n필요한 서버: MariaDB 10.6 이상"
                             "\r\n접속한 서버: 10.5.23-MariaDB"));
}

TEST_F(ConnectFailureTest, AnOlderServerIsRefusedAtTheConnectWithOneBox)
{
    VDZ_REQUIRE_DB(db);
    // The test server, as its handshake would name it were it 10.0 of the same line.
    const QByteArray version = db.value("SELECT VERSION()");
    const QByteArray majorMinor = version.left(version.indexOf('.', version.indexOf('.') + 1));
    ASSERT_EQ(majorMinor.indexOf('.'), 2) << version.constData();
    const QByteArray older = "10." + QByteArray(majorMinor.size() - 3, '0');
    LoopbackRelay relay(TestDatabase::port(), rewritingGreeting({version, older + version.mid(majorMinor.size())}));
    ASSERT_NE(relay.port(), 0);
    cMySQL conn;
    EXPECT_FALSE(conn.real_connect(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(),
                                   relay.port()));
    EXPECT_FALSE(conn.isConnected());
    EXPECT_EQ(rec->texts(), QStringList{ServerTooOldText(QString::fromLatin1(older + version.mid(majorMinor.size())))});
    EXPECT_EQ(conn.requestsSent(), 0) << "no statement sent";

    // Quiet when asked to be, and the real version is taken.
    rec->shown.clear();
    EXPECT_FALSE(conn.real_connect(QString(), QString(), QString(), QString(), relay.port(), QString(), 0, true));
    EXPECT_TRUE(rec->shown.isEmpty());
    EXPECT_TRUE(conn.real_connect(QString(), QString(), QString(), QString(), TestDatabase::port()));
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}

TEST_F(QueryTest, ServerEndsAnIdleSessionAndTheNextReadReconnects)
{
    ASSERT_TRUE(db.exec("INSERT INTO t (mname) VALUES ('a')"));
    EXPECT_EQ(conn().query(QStringLiteral("SET SESSION wait_timeout = 1")), nullptr);
    const int before = conn().thread_id();
    ASSERT_TRUE(sessionEnds(db, conn().session().lock, 30));
    auto rs = conn().query(QStringLiteral("SELECT mname FROM t"));
    ASSERT_NE(rs, nullptr) << rec->lastText().toStdString();
    EXPECT_EQ(rs->Fields(0), QStringLiteral("a"));
    EXPECT_NE(conn().thread_id(), before);
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}
