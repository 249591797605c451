/*
 * Tests Recordset, the in-memory table that the database helpers return. Columns are added, fields
 * are appended row by row as bytes or text, and finish() makes the table readable; a cursor then
 * moves with MoveNext and MoveFirst, and Fields reads by position or by name in any letter case.
 * Field bytes are decoded as CP949 by default or as UTF-8 when asked, trimmed of spaces and cut at
 * a NUL, and NULL or empty fields read as an empty string. CloseRS, the qualifying of repeated
 * column names, libraryText and low32 are covered as well.
 */
#include "database/closers.h"
#include "database/dberror.h"
#include "database/mysqlresult.h"
#include "database/recordset.h"
#include "platform/cp949.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Two rows of code and mname: the first name is CP949 bytes with spaces around it, and the second
// row's name is NULL, passed as a null pointer.
RecordsetPtr twoByTwo()
{
    auto rs = std::make_unique<Recordset>();
    rs->addColumn(QStringLiteral("code"), 11);
    rs->addColumn(QStringLiteral("mname"), 40);
    const QByteArray hangul = platform::cp949::encode(QStringLiteral("  똠햏 가게 "));
    rs->appendField("1", 1);
    rs->appendField(hangul.constData(), static_cast<std::size_t>(hangul.size()));
    rs->appendField("2", 1);
    rs->appendField(nullptr, 0); // NULL
    rs->finish();
    return rs;
}

} // namespace

// Reading at the end throws DbError, MoveFirst rewinds the cursor, and FieldSize returns the width
// given to addColumn.
TEST(RecordsetTest, WalksRowsAndReadsByPositionOrName)
{
    RecordsetPtr rs = twoByTwo();
    EXPECT_EQ(rs->State(), 1);
    EXPECT_EQ(rs->RecordCount(), 2);
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Fields(0), QStringLiteral("1"));
    EXPECT_EQ(rs->Fields(QStringLiteral("mname")), QStringLiteral("똠햏 가게"));
    EXPECT_EQ(rs->Fields(QStringLiteral("MNAME")), QStringLiteral("똠햏 가게"));
    rs->MoveNext();
    EXPECT_EQ(rs->Fields(QStringLiteral("code")), QStringLiteral("2"));
    EXPECT_EQ(rs->Fields(1), QString());
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    EXPECT_THROW(rs->Fields(0), DbError);
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields(0), QStringLiteral("1"));
    EXPECT_EQ(rs->FieldSize(1), 40);
}

// Positions outside 0..1 throw DbError with ItemNotFound, and an unknown name throws as well.
TEST(RecordsetTest, UnknownFieldsRaise)
{
    RecordsetPtr rs = twoByTwo();
    for (int bad : {-1, 2}) {
        try {
            rs->Fields(bad);
            ADD_FAILURE() << bad;
        } catch (const DbError &e) {
            EXPECT_EQ(e.number(), DbError::ItemNotFound);
        }
    }
    EXPECT_THROW(rs->Fields(QStringLiteral("nosuch")), DbError);
}

// Only spaces are trimmed, not tabs; text stops at the first NUL, and an empty field reads as an
// empty string. Each case is one row of the single column.
TEST(RecordsetTest, FieldTextRules)
{
    struct {
        QByteArray stored;
        QString read;
    } cases[] = {
        {QByteArray("  padded  "), QStringLiteral("padded")},
        {QByteArray(" \ttab\t "), QStringLiteral("\ttab\t")},
        {QByteArray("ab\0cd", 5), QStringLiteral("ab")},
        {QByteArray(""), QString()},
        {platform::cp949::encode(QStringLiteral("뷁")), QStringLiteral("뷁")},
    };
    auto rs = std::make_unique<Recordset>();
    rs->addColumn(QStringLiteral("v"));
    for (const auto &c : cases)
        rs->appendField(c.stored.constData(), static_cast<std::size_t>(c.stored.size()));
    rs->finish();
    for (const auto &c : cases) {
        EXPECT_EQ(rs->Fields(0), c.read) << c.stored.toHex().constData();
        rs->MoveNext();
    }
}

// Field ends are kept per row in one, two or four bytes, widened when a
// longer row arrives: every field of the rows before and after must still
// read back, whether the width was known up front or not.
TEST(RecordsetTest, RowsOfEveryWidthReadBack)
{
    struct Case {
        const char *name;
        std::vector<int> rowBytes; // length of the middle field of each row
        bool sizedUpFront;
    };
    const Case cases[] = {
        {"short rows only", {0, 3, 200}, false},
        {"past 255 bytes after short rows", {5, 300, 7}, false},
        {"past 65535 bytes after short rows", {5, 300, 70000, 2}, false},
        {"straight to 65535 and beyond", {70000, 1}, false},
        {"widest row told before", {5, 300, 70000, 2}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Recordset rs(Recordset::TextEncoding::Utf8);
        rs.addColumn(QStringLiteral("a"));
        rs.addColumn(QStringLiteral("b"));
        rs.addColumn(QStringLiteral("c"));
        std::vector<QStringList> rows;
        for (std::size_t r = 0; r < c.rowBytes.size(); ++r) {
            // The middle field is rowBytes[r] copies of one ASCII letter that changes per row, so
            // its UTF-8 length equals the byte count and a field read from the wrong row shows up.
            const QString middle(c.rowBytes[r], QChar(u'a' + static_cast<char16_t>(r)));
            rows.push_back({QString::number(r), middle, QStringLiteral("끝%1").arg(r)});
        }
        // Tells the widest row before any is added, so the table never has to widen later.
        if (c.sizedUpFront)
            rs.reserveRowBytes(70100);
        for (const QStringList &row : rows)
            for (const QString &field : row)
                rs.appendFieldText(field);
        rs.finish();
        ASSERT_EQ(rs.RecordCount(), static_cast<int>(rows.size()));
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (int col = 0; col < 3; ++col)
                EXPECT_EQ(rs.Value(static_cast<int>(r), col), rows[r][col]) << "row " << r << " col " << col;
    }
}

// A finished table without rows is at its end at once and still reports its one column.
TEST(RecordsetTest, EmptyTableIsAtItsEnd)
{
    Recordset rs;
    rs.addColumn(QStringLiteral("code"));
    rs.finish();
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(rs.FieldCount(), 1);
}

// CloseRS closes and empties the pointer, does nothing on null, and only empties one that is
// already closed. A closed recordset reports State 0 and throws on Fields.
TEST(RecordsetTest, CloseRSClosesOnceAndEmptiesTheVariable)
{
    RecordsetPtr rs = twoByTwo();
    CloseRS(rs);
    EXPECT_EQ(rs, nullptr);
    CloseRS(rs); // second time: nothing

    RecordsetPtr closed = twoByTwo();
    closed->Close();
    EXPECT_EQ(closed->State(), 0);
    EXPECT_THROW(closed->Fields(0), DbError);
    CloseRS(closed); // already closed: only emptied
    EXPECT_EQ(closed, nullptr);
}

// Names shared by columns become table.name. With three sharing, the last keeps the bare name,
// while four all qualify; an empty table gives .cnt, letter case keeps names apart, and the same
// table twice gives two equal names.
TEST(ColumnNamesTest, RepeatedNamesAreQualified)
{
    struct Case {
        std::vector<ColumnLabel> in;
        std::vector<QString> out;
    };
    const Case cases[] = {
        {{{"code", "a"}, {"mname", "a"}}, {"code", "mname"}},
        {{{"code", "x"}, {"code", "y"}}, {"x.code", "y.code"}},
        {{{"code", "a"}, {"code", "b"}, {"code", "c"}}, {"a.code", "b.code", "code"}},
        {{{"code", "a"}, {"code", "b"}, {"code", "c"}, {"code", "d"}}, {"a.code", "b.code", "c.code", "d.code"}},
        {{{"cnt", "t"}, {"cnt", ""}}, {"t.cnt", ".cnt"}},
        {{{"Code", "a"}, {"code", "b"}}, {"Code", "code"}}, // letter case counts
        {{{"code", "t"}, {"code", "t"}}, {"t.code", "t.code"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qualifyColumnNames(c.in), c.out);
}

// libraryText turns null or empty into an empty string, decodes CP949, and trims the leading
// spaces and the final space while keeping the newline and the space before it. low32 keeps the
// low 32 bits as a signed value, so all ones gives -1 and 0x100000005 gives 5.
TEST(LibraryTextTest, ConvertsAndTrims)
{
    EXPECT_EQ(libraryText(nullptr), QString());
    EXPECT_EQ(libraryText(""), QString());
    const QByteArray t = "  " + platform::cp949::encode(QStringLiteral("테이블 없음")) + " \n ";
    EXPECT_EQ(libraryText(t.constData()), QStringLiteral("테이블 없음 \n"));
    EXPECT_EQ(low32(0xFFFFFFFFFFFFFFFFull), -1);
    EXPECT_EQ(low32(0x100000005ull), 5);
}
