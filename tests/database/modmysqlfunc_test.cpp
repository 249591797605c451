/*
 * Tests the MySQL helper layer against a live server. DBInit opens one connection, or a second one
 * for reads when a different read host is given, and DBClose empties those global slots again. The
 * fixtures' TearDown closes the connections and resets the version and address-opener hooks, so
 * every test starts with no connection. The helper tests work on a table created in SetUp and
 * check the rows, values and message boxes that ExecSQL, GetSQLValue, RecCount, OpenRecordset,
 * GetNextCode and IsDataInUse give, and show that the SQLEscape family keeps quotes, backslashes
 * and LIKE wildcards literal. The last tests fix the clock to check the SQL log's line format,
 * pruning, file modes and how a write failure is reported.
 */
#include "database/dberror.h"
#include "database/mdac.h"
#include "database/moddbmscomn.h"
#include "database/sqllog.h"
#include "dbtestsupport.h"
#include "platform/clock.h"
#include "platform/userpaths.h"
#include "common/appstate.h"
#include "common/encodings.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

using platform::MsgIcon;

// Each test gets an empty database and a recorder of message boxes; TearDown undoes the global
// state that DBInit and the test hooks leave behind.
class DBInitTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Closing comes first so the global connection slots are empty for the next test, even
        // when an ASSERT ended this one early.
        DBClose();
        // Drops the forced version that the download test sets, so later connects see the real
        // one.
        setMDACVersionForTest(std::nullopt);
        setAddressOpenerForTest(nullptr);
    }
    // A fresh, empty database per test; its name is what DBInit connects to.
    TestDatabase db{TestDatabase::Empty};
    // Captures each box the code shows, with its text, icon and title, and can script the answer
    // to the next one.
    platform::ScopedMessageRecorder rec;
};

// When the read host is the same string as the write host, only slot 0 is opened and g_iDBIdx
// stays 0.
TEST_F(DBInitTest, OpensOneConnectionForOneHost)
{
    VDZ_REQUIRE_DB(db);
    EXPECT_TRUE(DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(),
                       TestDatabase::host(), false, TestDatabase::port()));
    EXPECT_EQ(g_iDBIdx, 0);
    EXPECT_NE(g_oMySQL[0], nullptr);
    EXPECT_EQ(g_oMySQL[1], nullptr);
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT DATABASE()")), db.name());
    DBClose();
    EXPECT_EQ(g_oMySQL[0], nullptr);
}

// A different address for the same server makes DBInit open slot 1 and set g_iDBIdx to 1; the
// matching CONNECTION_ID shows that GetSQLValue reads through that second connection.
TEST_F(DBInitTest, SecondHostServesReads)
{
    VDZ_REQUIRE_DB(db);
    // Two names of the same server.
    EXPECT_TRUE(DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(),
                       QStringLiteral("::ffff:127.0.0.1"), false, TestDatabase::port()));
    EXPECT_EQ(g_iDBIdx, 1);
    ASSERT_NE(g_oMySQL[1], nullptr);
    const QString readThread = GetSQLValue(QStringLiteral("SELECT CONNECTION_ID()"));
    EXPECT_EQ(readThread.toInt(), g_oMySQL[1]->thread_id());
}

// A wrong password gives false after exactly one box, whose text starts with the server's error
// number.
TEST_F(DBInitTest, FailedConnectGivesFalse)
{
    VDZ_REQUIRE_DB(db);
    EXPECT_FALSE(DBInit(TestDatabase::host(), TestDatabase::user(), QStringLiteral("wrong"), db.name(), QString(),
                        false, TestDatabase::port()));
    ASSERT_EQ(rec->shown.size(), 1);
    EXPECT_TRUE(rec->lastText().startsWith(QStringLiteral("Error 1045 ")));
}

// Each case forces the reported data access components version and scripts the answer to the
// question box. An empty, non-numeric or too-old version such as 1.5 must ask and stop the
// connect, and it opens the download address once only on Yes; 2.8 connects without asking.
TEST_F(DBInitTest, OldDataAccessComponentsAskToDownload)
{
    VDZ_REQUIRE_DB(db);
    g_sAppTitle = QStringLiteral("FennaroVadidezu");
    QStringList opened;
    // Addresses are collected instead of opened, so the test can count the Yes answers that led to
    // a download.
    setAddressOpenerForTest([&](const QString &a) { opened << a; });
    struct {
        const char *version;
        int answer;
        bool asks;
        bool opens;
    } cases[] = {
        {"", platform::IdYes, true, true},
        {"1.5", platform::IdNo, true, false},
        {"abc", platform::IdYes, true, true},
        {"2.8", platform::IdYes, false, false},
    };
    for (const auto &c : cases) {
        // Both lists are cleared per case so the checks below see only this round.
        rec->shown.clear();
        opened.clear();
        setMDACVersionForTest(QString::fromLatin1(c.version));
        // The scripted answer goes to the next box shown; with 2.8 no box appears and it is
        // unused.
        rec->answerNext(c.answer);
        const bool ok = DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(),
                               QString(), false, TestDatabase::port());
        // Closed every round so the next DBInit starts from empty slots, whether this one
        // connected or not.
        DBClose();
        // Whether the code asked is judged by the title of the first box shown.
        EXPECT_EQ(!rec->shown.isEmpty() && rec->shown.first().title == QStringLiteral("MDAC누락"), c.asks)
            << c.version;
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.version;
        if (c.asks) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(rec->shown.first().icon, MsgIcon::Question);
            // The forced version string sits between the fixed parts of the text, so the empty
            // case shows nothing after the version label.
            EXPECT_EQ(rec->shown.first().text,
                      QStringLiteral("MDAC(Microsoft Data Access Components)가 설치 되어 있지 않거나 버전이 낮습니다.(현재Ver:")
                          + QString::fromLatin1(c.version)
                          + QStringLiteral(")\r\n당사 홈페이지에서 다운로드하여 설치하세요.\r\n지금 다운로드 하시겠습니까?"));
        }
    }
    // The last case's version is still forced here, and GetMDACVersion returns it non-empty.
    EXPECT_EQ(GetMDACVersion().isEmpty(), false);
}

// Each helper test starts connected, with an empty office table whose code column counts up from 1
// and whose text columns use the euckr charset.
class HelpersTest : public ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        ASSERT_TRUE(db.exec("CREATE TABLE office (code INT AUTO_INCREMENT PRIMARY KEY, mcode VARCHAR(20), "
                            "mname VARCHAR(40), c_loffice INT) DEFAULT CHARSET=euckr"));
    }
    // Inserts one row per code, with c_loffice set to branch. The codes go into the statement
    // unescaped, so callers pass text already written as SQL literal content.
    void addCodes(std::initializer_list<const char *> codes, int branch = 1)
    {
        for (const char *c : codes)
            ASSERT_TRUE(db.exec(QByteArray("INSERT INTO office (mcode, c_loffice) VALUES ('") + c + "', "
                                + QByteArray::number(branch) + ")"));
    }
};

// ExecSQL returns the affected rows (1 per insert, 0 for an UPDATE that matches nothing) and
// GetInsertID returns the last auto-increment code; GetSQLValue gives an empty string both for no
// row and for a NULL sum.
TEST_F(HelpersTest, ReadsCountsAndWrites)
{
    EXPECT_EQ(RecCount(QStringLiteral("office")), 0);
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT mname FROM office")), QString());
    EXPECT_EQ(ExecSQL(QStringLiteral("INSERT INTO office (mname, c_loffice) VALUES ('본점', 1)")), 1);
    EXPECT_EQ(GetInsertID(), 1);
    EXPECT_EQ(ExecSQL(QStringLiteral("INSERT INTO office (mname, c_loffice) VALUES (NULL, 2)")), 1);
    EXPECT_EQ(GetInsertID(), 2);
    EXPECT_EQ(RecCount(QStringLiteral("office"), QStringLiteral("c_loffice = 2")), 1);
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT SUM(code) FROM office WHERE code > 5")), QString()); // NULL
    EXPECT_EQ(ExecSQL(QStringLiteral("UPDATE office SET mname = 'x' WHERE code = 99")), 0);

    RecordsetPtr rs;
    // OpenRecordset fills the pointer and returns the row count, here 2.
    EXPECT_EQ(OpenRecordset(rs, QStringLiteral("SELECT code, mname FROM office ORDER BY code")), 2);
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->Fields(QStringLiteral("mname")), QStringLiteral("본점"));
    CloseRS(rs);
    // No statement failed, so no box was shown.
    EXPECT_TRUE(rec->shown.isEmpty());
}

// OpenRecordset and ExecSQL report a failure in a box and return -1 or 0, and OpenRecordset also
// empties a pointer passed in. The three readers show their box and then throw DbError, which
// makes five boxes in all.
TEST_F(HelpersTest, FailedStatements)
{
    RecordsetPtr rs = std::make_unique<Recordset>();
    EXPECT_EQ(OpenRecordset(rs, QStringLiteral("SELECT nosuch FROM office")), -1);
    EXPECT_EQ(rs, nullptr);
    EXPECT_EQ(ExecSQL(QStringLiteral("UPDATE office SET nosuch = 1")), 0);
    EXPECT_EQ(rec->shown.size(), 2);
    EXPECT_TRUE(rec->lastText().startsWith(QStringLiteral("Error 1054 (")));
    // The readers have no table to read: the caller's handler takes over.
    EXPECT_THROW(GetSQLValue(QStringLiteral("SELECT nosuch FROM office")), DbError);
    EXPECT_THROW(RecCount(QStringLiteral("nosuch")), DbError);
    EXPECT_THROW(GetNextCode(QStringLiteral("nosuch"), QStringLiteral("mcode"), 6), DbError);
    EXPECT_EQ(rec->shown.size(), 5);
}

// GetNextCode takes the largest code of the given length that starts with the prefix and has only
// digits after it, then adds 1 and pads with zeros. For prefix S1 and length 6, S10198 and S10205
// give S10206, and S2_999 is ignored. With no prefix, A00099, 9-0001 and the 5-long 00012 are
// skipped, so 000041 gives 000042. The where clause limits the rows: branch 2 has no B codes, so
// the result is B00001. A prefix as long as or longer than the length is returned as it is.
TEST_F(HelpersTest, NextCode)
{
    struct {
        std::initializer_list<const char *> existing;
        short length;
        const char *prefix;
        const char *where;
        const char *next;
    } cases[] = {
        {{}, 6, "", "", "000001"},
        {{"000041", "A00099", "9-0001", "00012"}, 6, "", "", "000042"},
        {{"S10198", "S10205", "S2_999"}, 6, "S1", "", "S10206"},
        {{"S20999"}, 6, "S_", "", "S_0001"}, // the prefix is literal, not a pattern
        {{"B00007"}, 6, "B", "c_loffice = 2", "B00001"},
        {{"B00007"}, 6, "B", "c_loffice = 1", "B00008"},
        // A prefix holding %n is text, not a template of the statement.
        {{"A%3007", "A30099"}, 6, "A%3", "", "A%3008"},
        {{"%20041"}, 6, "%2", "", "%20042"},
        {{"%1%5"}, 6, "%1%5", "", "%1%501"},
        {{}, 6, "ABCDEF", "", "ABCDEF"},
        {{}, 6, "ABCDEFG", "", "ABCDEFG"},
    };
    for (const auto &c : cases) {
        // Rows are cleared per case so each case sees only its own codes.
        ASSERT_TRUE(db.exec("DELETE FROM office"));
        addCodes(c.existing);
        EXPECT_EQ(GetNextCode(QStringLiteral("office"), QStringLiteral("mcode"), c.length,
                              QString::fromLatin1(c.prefix), QString::fromLatin1(c.where)),
                  QString::fromLatin1(c.next))
            << c.prefix << " " << c.where;
    }
    EXPECT_TRUE(rec->shown.isEmpty());
}

// After AB12 only two digits remain and 99 is taken, so GetNextCode returns an empty string and
// shows one information box with a fixed title.
TEST_F(HelpersTest, NextCodeUsedUp)
{
    addCodes({"AB1299"});
    EXPECT_EQ(GetNextCode(QStringLiteral("office"), QStringLiteral("mcode"), 6, QStringLiteral("AB12")), QString());
    ASSERT_EQ(rec->shown.size(), 1);
    EXPECT_EQ(rec->lastText(), QStringLiteral("해당 순번이 최대값을 넘어 자동으로 값을 구할 수가 없습니다."));
    EXPECT_EQ(rec->shown.first().icon, MsgIcon::Information);
    EXPECT_EQ(rec->shown.first().title, QStringLiteral("Vadidezu"));
}

// Each value is stored through SQLEscape, read back and matched in a WHERE clause, showing that
// quotes, backslashes, control characters and Hangul reach the column as data. The read-back is
// compared trimmed because field text is trimmed on read, which drops the trailing space of the
// fourth value.
TEST_F(HelpersTest, EscapedTextStaysAValue)
{
    const QString nasty[] = {
        QStringLiteral("O'Brien"),
        QStringLiteral("back\\slash'"),
        QStringLiteral("x' OR '1'='1"),
        QStringLiteral("\\'; DROP TABLE office; -- "),
        QStringLiteral("뷁'똠\\햏"),
        QStringLiteral("tab\tline\r\nend\x1a"),
    };
    for (const QString &v : nasty) {
        ASSERT_EQ(ExecSQL(QStringLiteral("INSERT INTO office (mname) VALUES ('") + SQLEscape(v) + QStringLiteral("')")), 1)
            << v.toStdString();
        EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT mname FROM office WHERE code = ") + QString::number(GetInsertID())),
                  v.trimmed())
            << v.toStdString();
        EXPECT_EQ(RecCount(QStringLiteral("office"), QStringLiteral("mname = '") + SQLEscape(v) + QLatin1Char('\'')), 1);
    }
    // Exactly one row per value: no value ended its statement early or added rows.
    EXPECT_EQ(RecCount(QStringLiteral("office")), 6);
    // Everything from a NUL on is dropped.
    EXPECT_EQ(SQLEscape(QStringLiteral("abc") + QChar(u'\0') + QStringLiteral("'def")), QStringLiteral("abc"));
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}

TEST_F(HelpersTest, LikeEscapingMatchesLiterally)
{
    // The codes are written as SQL text, so the stored values are c\d, e\'f and g'h, as the
    // trailing comment says. In the cases below, 50% matches only itself when fully literal but
    // also 50x as a wildcard, a lone backslash finds c\d and e\'f, and no code holds \'h.
    addCodes({"50%", "50x", "a_b", "axb", "c\\\\d", "e\\\\''f", "g''h"}); // c\d, e\'f, g'h
    struct {
        const char *name;
        QString typed;
        int hits;          // SQLEscapeLike: everything literal
        int wildcardHits;  // SQLEscapeLikeWildcards: % and _ match as typed
    } cases[] = {
        {"percent", QStringLiteral("50%"), 1, 2},
        {"underscore", QStringLiteral("a_b"), 1, 2},
        {"backslash", QStringLiteral("c\\d"), 1, 1},
        {"lone backslash", QStringLiteral("\\"), 2, 2},
        {"backslash quote", QStringLiteral("e\\'"), 1, 1},
        {"backslash quote is no escaped quote", QStringLiteral("\\'h"), 0, 0},
        {"digit", QStringLiteral("5"), 2, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecCount(QStringLiteral("office"), QStringLiteral("mcode LIKE '%") + SQLEscapeLike(c.typed)
                                                         + QStringLiteral("%'")),
                  c.hits);
        EXPECT_EQ(RecCount(QStringLiteral("office"), QStringLiteral("mcode LIKE '%")
                                                         + SQLEscapeLikeWildcards(c.typed) + QStringLiteral("%'")),
                  c.wildcardHits);
    }
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}

// With no connection open, the escaping comes from the code alone: quotes and backslashes are
// doubled and text stops at a NUL. SQLEscapeLike also puts a doubled backslash before % and _, and
// SQLEscapeLikeWildcards leaves those as they are but turns one backslash into four.
TEST(SQLEscapeOfflineTest, DoublesQuotesAndBackslashesWithoutAConnection)
{
    ASSERT_EQ(g_oMySQL[0], nullptr);
    EXPECT_EQ(SQLEscape(QStringLiteral("it's a \\ test")), QStringLiteral("it''s a \\\\ test"));
    EXPECT_EQ(SQLEscape(QStringLiteral("x") + QChar(u'\0') + QStringLiteral("y")), QStringLiteral("x"));
    EXPECT_EQ(SQLEscapeLike(QStringLiteral("5%_")), QStringLiteral("5\\\\%\\\\_"));
    EXPECT_EQ(SQLEscapeLikeWildcards(QStringLiteral("5%_\\'")), QStringLiteral("5%_\\\\\\\\''"));
}

// The text is escaped before the statement knows its connection: it must
// not depend on which is open, nor on their sessions' sql_mode.
TEST_F(HelpersTest, EscapingIsTheSameWhateverTheConnection)
{
    const QString text = QStringLiteral("it's a \\ test");
    const QString escaped = QStringLiteral("it''s a \\\\ test");
    EXPECT_EQ(SQLEscape(text), escaped);
    // Turning off backslash escapes on the open session must leave SQLEscape's output unchanged;
    // the stored value still equals the original text, with one backslash.
    g_oMySQL[0]->query(QStringLiteral("SET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES'"));
    ASSERT_FALSE(g_oMySQL[0]->backslashEscapes());
    EXPECT_EQ(SQLEscape(text), escaped);
    EXPECT_EQ(ExecSQL(QStringLiteral("INSERT INTO office (mname) VALUES ('") + escaped + QStringLiteral("')")), 1);
    EXPECT_EQ(db.value("SELECT mname FROM office"), text.toLatin1());
}

// When rows match and the last flag is true, IsDataInUse shows an information box naming where the
// data is used. A quoted value is escaped, so the OR text finds nothing; a where clause narrows
// the check; with the flag false no box is added. An unquoted non-numeric value makes the read
// throw DbError.
TEST_F(HelpersTest, IsDataInUse)
{
    addCodes({"A00001", "A00002"}, 7);
    EXPECT_TRUE(IsDataInUse(QStringLiteral("office"), QStringLiteral("c_loffice"), QStringLiteral("7"), false,
                            QStringLiteral("가맹점"), true));
    ASSERT_EQ(rec->shown.size(), 1);
    EXPECT_EQ(rec->lastText(), QStringLiteral("해당 데이터가 「가맹점」에서 사용중이기 때문에 삭제할 수 없습니다."));
    EXPECT_EQ(rec->shown.first().icon, MsgIcon::Information);
    EXPECT_FALSE(IsDataInUse(QStringLiteral("office"), QStringLiteral("mcode"), QStringLiteral("A00001' OR '1'='1"),
                             true, QStringLiteral("x"), true));
    EXPECT_TRUE(IsDataInUse(QStringLiteral("office"), QStringLiteral("mcode"), QStringLiteral("A00002"), true,
                            QStringLiteral("x"), false, QStringLiteral("c_loffice = 7")));
    EXPECT_EQ(rec->shown.size(), 1);
    EXPECT_THROW(IsDataInUse(QStringLiteral("office"), QStringLiteral("c_loffice"), QStringLiteral("1 OR 1=1"), false,
                             QStringLiteral("x"), true),
                 DbError);
}

// With the clock fixed and logging turned on by DBInit's sixth argument, each ExecSQL statement,
// failed ones included, goes to that day's file. Each line is the hex form of yyMMddhhmmss, a tab
// and the statement with a semicolon, ended by CR LF. On DBClose only the previous day's and
// today's SQLLog files remain; older dated files and the odd-named one are removed.
TEST_F(HelpersTest, SqlLogKeepsTodayAndYesterday)
{
    const QDateTime moment(QDate(2026, 3, 5), QTime(14, 7, 9));
    platform::clock::ScopedFixedClock fixed(moment);
    const QDir data(platform::paths::userDataFolder());
    for (const char *old : {"SQLLog_260302.dat", "SQLLog_260303.dat", "SQLLog_260304.dat", "SQLLog_x.dat"}) {
        QFile f(data.filePath(QString::fromLatin1(old)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Closed first so the reconnect with logging on starts from empty slots.
    DBClose();
    ASSERT_TRUE(DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(), QString(),
                       true, TestDatabase::port()));
    const QString sql = QStringLiteral("INSERT INTO office (mname) VALUES ('한')");
    EXPECT_EQ(ExecSQL(sql), 1);
    EXPECT_EQ(ExecSQL(QStringLiteral("UPDATE nosuch SET a = 1")), 0); // logged as well

    QFile log(sqllog::filePath(moment.date()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3); // two lines and the empty rest
    EXPECT_TRUE(lines[0].endsWith('\r'));
    // Each line is hex text that HexUniToStr turns back into the timestamp and the statement.
    EXPECT_EQ(HexUniToStr(QString::fromLatin1(lines[0].chopped(1))),
              QStringLiteral("260305140709\t") + sql + QLatin1Char(';'));

    DBClose();
    QStringList left = data.entryList({QStringLiteral("SQLLog_*")}, QDir::Files, QDir::Name);
    EXPECT_EQ(left, QStringList({QStringLiteral("SQLLog_260304.dat"), QStringLiteral("SQLLog_260305.dat")}));
    // Logging was turned on by DBInit; it is turned off so later tests do not write to the log.
    g_bSQLLog = false;
}

// The statements hold card and phone numbers.
TEST_F(HelpersTest, TheSqlLogAndItsFolderAreTheOwnersOnly)
{
    // For a new file under umask 0, and for an existing file and folder opened up to 0644/0755
    // under umask 022, one logged statement must leave the log at 0600 and the data folder at
    // 0700.
    const QDateTime moment(QDate(2026, 3, 5), QTime(14, 7, 9));
    platform::clock::ScopedFixedClock fixed(moment);
    const QString data = platform::paths::userDataFolder();
    const QString log = sqllog::filePath(moment.date());
    const auto modeOf = [](const QString &path) {
        struct stat st {};
        // 07777 + 1 lies outside every permission value, so a missing path never matches an
        // expected mode.
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 07777 + 1;
    };
    struct Case {
        const char *name;
        mode_t umask;
        mode_t oldMode; // of folder and file; 0: a new file
    } cases[] = {
        {"a new file without a umask", 0, 0},
        {"an old file and folder open to all", 022, 0755},
    };
    g_bSQLLog = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removed so the first case creates the log afresh.
        QFile::remove(log);
        if (c.oldMode) {
            QFile old(log);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.close();
            ASSERT_EQ(::chmod(QFile::encodeName(log).constData(), c.oldMode & 0666), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), c.oldMode), 0);
        }
        // The umask is changed only around the logged statement and then restored, so it affects
        // only the log's creation.
        const mode_t previous = ::umask(c.umask);
        EXPECT_EQ(ExecSQL(QStringLiteral("INSERT INTO office (mname) VALUES ('4512-3456-7890-1234')")), 1);
        ::umask(previous);
        EXPECT_EQ(modeOf(log), 0600u);
        EXPECT_EQ(modeOf(data), 0700u);
    }
    g_bSQLLog = false;
    QFile::remove(log);
    EXPECT_TRUE(rec->shown.isEmpty()) << rec->lastText().toStdString();
}

// With the data folder below a plain file the log cannot be opened, yet ExecSQL runs the statement
// once, returns 1 without throwing, and shows one error-75 box that names ExecSQL and its module.
TEST_F(HelpersTest, UnwritableLogIsReportedWithoutFailingTheWrite)
{
    // A data folder below a plain file can never be made.
    const QString blocker = QDir(platform::paths::userDataFolder()).filePath(QStringLiteral("blocker"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString previous = platform::paths::userDataFolder();
    platform::paths::setUserDataFolder(blocker + QStringLiteral("/data"));
    g_bSQLLog = true;
    int rows = -1;
    EXPECT_NO_THROW(rows = ExecSQL(QStringLiteral("INSERT INTO office (mname) VALUES ('logged')")));
    g_bSQLLog = false;
    // Restored before the ASSERT below can end the test early.
    platform::paths::setUserDataFolder(previous);
    // The row was written once and the caller was told it was.
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(RecCount(QStringLiteral("office"), QStringLiteral("mname = 'logged'")), 1);
    ASSERT_EQ(rec->shown.size(), 1);
    EXPECT_TRUE(rec->lastText().startsWith(QStringLiteral("Error 75 (Path/File access error: ")))
        << rec->lastText().toStdString();
    EXPECT_TRUE(rec->lastText().endsWith(QStringLiteral(") in procedure ExecSQL of Module modMySQL_Func")))
        << rec->lastText().toStdString();
}
