#include "database/mdberror.h"
#include "database/mdbquery.h"

#include <gtest/gtest.h>

namespace {

// A few rows shaped like the zip-code table; mdbtools lists SEQ last.
MdbTableData postTable()
{
    MdbTableData t;
    t.columns = {"ZIPCODE", "SIDO", "GUGUN", "DONG", "BUNJI", "SEQ"};
    t.numeric = {false, false, false, false, false, true};
    t.sizes = {255, 255, 255, 255, 255, 4};
    const char *rows[][6] = {
        {"135-806", "서울", "강남구", "개포1동", "649∼651", "2"},
        {"135-805", "서울", "강남구", "개포1동", "565번지", "1"},
        {"612-020", "부산", "해운대구", "우동", "", "10"},
        {"135-080", "서울", "강남구", "역삼동", "", "3"},
        {"135080", "서울", "강남구", "역삼1동", "", "4"},
        {"100-011", "서울", "중구", "O'Neil동", "", "11"},
        {"100-012", "서울", "", "50%동", "", "12"},
        {"100-013", "서울", "중구", "12번가", "", "9"},
    };
    for (const auto &r : rows)
        for (const char *v : r)
            t.cells.push_back(QString::fromUtf8(v));
    return t;
}

QStringList column(const RecordsetPtr &rs, const QString &name)
{
    QStringList out;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        out << rs->Fields(name);
    return out;
}

} // namespace

TEST(MdbQueryTest, TheZipWindowsQueries)
{
    const MdbTableData post = postTable();
    struct {
        QString sql;
        QStringList seqs;
    } cases[] = {
        {QStringLiteral("SELECT ZIPCODE, SIDO, GUGUN, DONG, BUNJI, SEQ FROM Post WHERE 1=1 AND DONG LIKE '개포%' ORDER BY ZIPCODE;"),
         {"1", "2"}},
        {QStringLiteral("SELECT ZIPCODE, SIDO, GUGUN, DONG, BUNJI, SEQ FROM Post WHERE 1=1 AND ZIPCODE = '135-080' ORDER BY ZIPCODE;"),
         {"3"}},
        {QStringLiteral("SELECT ZIPCODE, SEQ FROM Post WHERE 1=1 AND ZIPCODE = '135080' ORDER BY ZIPCODE;"), {"4"}},
        {QStringLiteral("SELECT ZIPCODE, SEQ FROM Post WHERE 1=1 AND ZIPCODE = '12' ORDER BY ZIPCODE;"), {}},
        {QStringLiteral("SELECT ZIPCODE, SEQ FROM Post WHERE 1=1 AND SEQ IN (10, 3, 1) AND DONG LIKE '역%' ORDER BY ZIPCODE;"),
         {"3"}},
        {QStringLiteral("SELECT ZIPCODE, SEQ FROM Post WHERE SEQ IN (12, 2, 10) ORDER BY ZIPCODE, SEQ;"), {"12", "2", "10"}},
        {QStringLiteral("SELECT ZIPCODE, SEQ FROM Post WHERE SIDO LIKE '부산%' ORDER BY ZIPCODE, SEQ;"), {"10"}},
        {QStringLiteral("SELECT ZIPCODE, SEQ FROM Post WHERE DONG LIKE '12%' ORDER BY ZIPCODE, SEQ;"), {"9"}},
        {QStringLiteral("SELECT ZIPCODE, SEQ FROM Post WHERE DONG LIKE 'O''Neil%' ORDER BY ZIPCODE"), {"11"}},
        {QStringLiteral("SELECT ZIPCODE, SEQ FROM Post WHERE DONG LIKE 'o''neil%'"), {"11"}}, // case-blind
        {QStringLiteral("SELECT ZIPCODE, SEQ FROM Post WHERE DONG LIKE '50[%]%'"), {"12"}},
        {QStringLiteral("SELECT ZIPCODE, SEQ FROM Post WHERE DONG LIKE '%동' AND (SEQ < 3 OR SEQ >= 11) ORDER BY SEQ DESC"),
         {"12", "11", "2", "1"}},
        {QStringLiteral("SELECT * FROM Post WHERE NOT DONG LIKE '%동%' ORDER BY [SEQ]"), {"9"}},
        {QStringLiteral("select zipcode, seq from post where seq not in (1,2,3,4,9,10,11) order by zipcode"), {"12"}},
        {QStringLiteral("SELECT ZIPCODE, SEQ FROM Post ORDER BY SEQ"),
         {"1", "2", "3", "4", "9", "10", "11", "12"}}, // numbers sort as numbers
    };
    for (const auto &c : cases) {
        RecordsetPtr rs = MdbQuery::parse(c.sql).run(post);
        EXPECT_EQ(column(rs, QStringLiteral("SEQ")), c.seqs) << c.sql.toStdString();
    }
}

TEST(MdbQueryTest, ResultColumnsAndValues)
{
    const MdbTableData post = postTable();
    RecordsetPtr rs = MdbQuery::parse(QStringLiteral("SELECT ZIPCODE, GUGUN, BUNJI FROM Post WHERE SEQ = 12")).run(post);
    ASSERT_EQ(rs->FieldCount(), 3);
    EXPECT_EQ(rs->FieldName(1), QStringLiteral("GUGUN"));
    EXPECT_EQ(rs->Fields(0), QStringLiteral("100-012"));
    EXPECT_EQ(rs->Fields(QStringLiteral("GUGUN")), QString());
    rs = MdbQuery::parse(QStringLiteral("SELECT * FROM Post WHERE SEQ = 2")).run(post);
    EXPECT_EQ(rs->FieldCount(), 6);
    EXPECT_EQ(rs->Fields(QStringLiteral("BUNJI")), QStringLiteral("649∼651"));
}

TEST(MdbQueryTest, RefusesWhatItCannotRead)
{
    const MdbTableData post = postTable();
    struct {
        const char *sql;
        long number;
    } cases[] = {
        {"DELETE FROM Post", MdbError::SyntaxError},
        {"SELECT ZIPCODE FROM Post WHERE DONG LIKE '개포", MdbError::SyntaxError},
        {"SELECT ZIPCODE FROM Post WHERE DONG LIKE '개포%' GROUP BY ZIPCODE", MdbError::SyntaxError},
        {"SELECT COUNT(*) FROM Post", MdbError::SyntaxError},
        {"SELECT ZIPCODE FROM Post; DROP TABLE Post", MdbError::SyntaxError},
        {"SELECT NOSUCH FROM Post", MdbError::NoValueGiven},
        {"SELECT ZIPCODE FROM Post WHERE NOSUCH = '1'", MdbError::NoValueGiven},
        {"SELECT ZIPCODE FROM Post ORDER BY NOSUCH", MdbError::NoValueGiven},
        {"SELECT ZIPCODE FROM Post WHERE SEQ = 'x'", MdbError::TypeMismatch},
    };
    for (const auto &c : cases) {
        try {
            MdbQuery::parse(QString::fromUtf8(c.sql)).run(post);
            ADD_FAILURE() << c.sql;
        } catch (const MdbError &e) {
            EXPECT_EQ(e.number, c.number) << c.sql;
        }
    }
}

TEST(MdbLikeTest, Patterns)
{
    struct {
        const char *text, *pattern;
        bool match;
    } cases[] = {
        {"개포1동", "개포%", true}, {"신개포동", "개포%", false}, {"abc", "a_c", true}, {"ac", "a_c", false},
        {"ABC", "abc", true},       {"a*c", "a*c", true},         {"abc", "a*c", false}, {"a%", "a[%]", true},
        {"ab", "a[%]", false},      {"b", "[a-c]", true},         {"d", "[!a-c]", true}, {"", "%", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mdbLike(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.match)
            << c.text << " LIKE " << c.pattern;
}
