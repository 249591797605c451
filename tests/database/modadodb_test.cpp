/*
 * Tests the Access-file entry points OpenMDB, OpenMDBRecordset, CloseRS and MDBEscape. The message
 * boxes they raise are captured by the fixture's ScopedMessageRecorder, so tests check each box's
 * title, icon and text. The expected order is OpenMDB to fill an MdbConnection, OpenMDBRecordset
 * to run a query into a RecordsetPtr, and CloseRS to release the recordset or connection and null
 * it. Tests that need the dbPost.mdb fixture skip when it is absent. The others use files written
 * into a temporary directory.
 */
#include "database/modadodb.h"
#include "platform/messagebox.h"
#include "support/testdb.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::MsgIcon;

namespace {

QString fixturePath()
{
    return TestDatabase::fixturesDir() + QStringLiteral("/dbPost.mdb");
}

const QString kDongQuery =
    QStringLiteral("SELECT ZIPCODE, SIDO, GUGUN, DONG, BUNJI FROM Post WHERE 1=1 AND DONG LIKE '개포1%' ORDER BY ZIPCODE;");

} // namespace

// Each test gets a fresh message recorder and a temporary directory that is removed afterwards.
class AccessFileTest : public ::testing::Test {
protected:
    platform::ScopedMessageRecorder rec;
    QTemporaryDir dir;
};

// A missing parent directory, 8192 bytes of 'x' and an empty file must each fail. Each leaves
// State 0 and shows exactly one warning whose text starts with the fixed prefix and names the
// path.
TEST_F(AccessFileTest, MissingOrBrokenFilesGiveTheConnectBox)
{
    const QString missing = dir.filePath(QStringLiteral("dbs/dbPost.mdb"));
    const QString junk = dir.filePath(QStringLiteral("junk.mdb"));
    const QString empty = dir.filePath(QStringLiteral("empty.mdb"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
        QFile e(empty);
        ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    }
    for (const QString &path : {missing, junk, empty}) {
        // Clearing first makes the size check count only this path's box.
        rec->shown.clear();
        MdbConnection conn;
        EXPECT_FALSE(OpenMDB(&conn, path, QString())) << path.toStdString();
        EXPECT_EQ(conn.State(), 0);
        ASSERT_EQ(rec->shown.size(), 1);
        EXPECT_EQ(rec->shown.first().title, QStringLiteral("오류"));
        EXPECT_EQ(rec->shown.first().icon, MsgIcon::Warning);
        EXPECT_TRUE(rec->lastText().startsWith(QStringLiteral("DB 연결 실패\r\n-2147467259 : "))) << rec->lastText().toStdString();
        EXPECT_TRUE(rec->lastText().contains(path));
    }
}

// The connection string is built even when the file does not exist. The password clause is
// appended only for a non-empty password, which is also kept for password().
TEST_F(AccessFileTest, ConnectionString)
{
    MdbConnection conn;
    OpenMDB(&conn, dir.filePath(QStringLiteral("x.mdb")), QString());
    EXPECT_EQ(conn.ConnectionString, QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + dir.filePath(QStringLiteral("x.mdb")));
    EXPECT_EQ(conn.ConnectionTimeout, 30);
    EXPECT_EQ(conn.CursorLocation, adUseClient);
    OpenMDB(&conn, QStringLiteral("/nowhere/x.mdb"), QStringLiteral("pw"));
    EXPECT_EQ(conn.ConnectionString,
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/nowhere/x.mdb;Jet OLEDB:Database Password=pw"));
    EXPECT_EQ(conn.password(), QStringLiteral("pw"));
}

// A null connection and a never-opened one give different titles. Both still allocate rs with
// State 0. Each box text ends with a carriage return and the query.
TEST_F(AccessFileTest, RecordsetBoxesByError)
{
    RecordsetPtr rs;
    EXPECT_FALSE(OpenMDBRecordset(nullptr, rs, kDongQuery));
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->State(), 0);
    EXPECT_EQ(rec->shown.last().title, QStringLiteral("MDB 오류"));
    EXPECT_EQ(rec->lastText(), QStringLiteral("Data Base MDB가 선언되지 않았습니다.\r") + kDongQuery);
    EXPECT_EQ(rec->shown.last().icon, MsgIcon::Information);

    MdbConnection closed;
    EXPECT_FALSE(OpenMDBRecordset(&closed, rs, kDongQuery));
    EXPECT_EQ(rec->shown.last().title, QStringLiteral("ERROR"));
    EXPECT_TRUE(rec->lastText().endsWith(QStringLiteral("\r") + kDongQuery));
    CloseRS(rs);
    EXPECT_EQ(rs, nullptr);
}

TEST_F(AccessFileTest, ReadsTheRealZipFile)
{
    if (!QFileInfo::exists(fixturePath()))
        GTEST_SKIP() << "no dbPost.mdb fixture";
    // A unique_ptr is used so that CloseRS(conn) can be seen to reset it to null at the end.
    auto conn = std::make_unique<MdbConnection>();
    ASSERT_TRUE(OpenMDB(conn.get(), fixturePath(), QString()));
    EXPECT_EQ(conn->State(), 1);

    // How fast: bench/database/mdb_bench.
    RecordsetPtr rs;
    ASSERT_TRUE(OpenMDBRecordset(conn.get(), rs, kDongQuery, adOpenForwardOnly, adLockReadOnly, adCmdText));
    ASSERT_GT(rs->RecordCount(), 0);
    EXPECT_EQ(rs->Fields(QStringLiteral("SIDO")), QStringLiteral("서울"));
    QString previous;
    // Checks every row's DONG prefix and that ZIPCODE is non-decreasing. previous starts empty,
    // which sorts before any string.
    for (; !rs->Eof(); rs->MoveNext()) {
        EXPECT_TRUE(rs->Fields(QStringLiteral("DONG")).startsWith(QStringLiteral("개포1")));
        EXPECT_GE(rs->Fields(0), previous);
        previous = rs->Fields(0);
    }

    // A second query on the same connection; the whole table has its rows.
    ASSERT_TRUE(OpenMDBRecordset(conn.get(), rs, QStringLiteral("SELECT * FROM Post")));
    // The unfiltered query must return the fixture's full row count.
    EXPECT_EQ(rs->RecordCount(), 43016);
    ASSERT_TRUE(OpenMDBRecordset(conn.get(), rs, QStringLiteral("SELECT ZIPCODE, SEQ FROM Post WHERE SEQ IN (3, 1) ORDER BY ZIPCODE, SEQ")));
    EXPECT_EQ(rs->RecordCount(), 2);

    // Queries the reader does not take, and an unknown table.
    EXPECT_FALSE(OpenMDBRecordset(conn.get(), rs, QStringLiteral("SELECT COUNT(*) FROM Post")));
    EXPECT_EQ(rec->shown.last().title, QStringLiteral("ERROR"));
    EXPECT_TRUE(rec->lastText().endsWith(QStringLiteral("'.\rSELECT COUNT(*) FROM Post"))) << rec->lastText().toStdString();
    EXPECT_FALSE(OpenMDBRecordset(conn.get(), rs, QStringLiteral("SELECT * FROM NoSuchTable")));
    EXPECT_EQ(rec->shown.last().title, QStringLiteral("Query"));
    EXPECT_EQ(rec->lastText(), QStringLiteral("Jet Data Base Engine의 식을 확인하세요.\rSELECT * FROM NoSuchTable"));

    CloseRS(rs);
    CloseRS(conn);
    EXPECT_EQ(conn, nullptr);
}

// After Close, the file is replaced by 4096 zero bytes. Reopening must then fail instead of
// reusing the earlier read, and a query on that connection must fail too.
TEST_F(AccessFileTest, ReopenedFileIsReadAfresh)
{
    if (!QFileInfo::exists(fixturePath()))
        GTEST_SKIP() << "no dbPost.mdb fixture";
    const QString copy = dir.filePath(QStringLiteral("dbPost.mdb"));
    ASSERT_TRUE(QFile::copy(fixturePath(), copy));
    MdbConnection conn;
    ASSERT_TRUE(OpenMDB(&conn, copy, QString()));
    RecordsetPtr rs;
    ASSERT_TRUE(OpenMDBRecordset(&conn, rs, QStringLiteral("SELECT SEQ FROM Post")));
    // The update replaces the file: close, replace, reopen.
    conn.Close();
    QFile::remove(copy);
    QFile junk(copy);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, '\0'));
    junk.close();
    EXPECT_FALSE(OpenMDB(&conn, copy, QString()));
    EXPECT_FALSE(OpenMDBRecordset(&conn, rs, QStringLiteral("SELECT SEQ FROM Post")));
}

// The fixture is truncated at four sizes. Either the open or the query must fail with exactly one
// box.
TEST_F(AccessFileTest, CutOffFileNeverPassesForAShortTable)
{
    if (!QFileInfo::exists(fixturePath()))
        GTEST_SKIP() << "no dbPost.mdb fixture";
    QFile whole(fixturePath());
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // A broken download or copy: the file ends early at some point.
    for (const qsizetype size : {qsizetype(8192), qsizetype(65536), qsizetype(200000), qsizetype(2000000)}) {
        const QString cut = dir.filePath(QStringLiteral("cut%1.mdb").arg(size));
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.left(size));
        f.close();
        rec->shown.clear();
        MdbConnection conn;
        RecordsetPtr rs;
        // && skips the query once OpenMDB fails, so only one box is raised.
        const bool read = OpenMDB(&conn, cut, QString()) && OpenMDBRecordset(&conn, rs, kDongQuery);
        EXPECT_FALSE(read) << size;
        ASSERT_EQ(rec->shown.size(), 1) << size;
        EXPECT_TRUE(rec->shown.first().title == QStringLiteral("오류") || rec->shown.first().title == QStringLiteral("ERROR"))
            << size << ": " << rec->shown.first().title.toStdString();
    }
}

// Single quotes are doubled and backslashes are left alone. Text after an embedded NUL is dropped,
// so a NUL followed by 'b turns "a" plus those characters into just "a".
TEST(MDBEscapeTest, DoublesQuotesOnly)
{
    EXPECT_EQ(MDBEscape(QStringLiteral("O'Neil\\동")), QStringLiteral("O''Neil\\동"));
    EXPECT_EQ(MDBEscape(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("'b")), QStringLiteral("a"));
}
