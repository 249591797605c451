/*
 * Tests the in-memory SQL subset (MdbQuery::parse followed by run against an MdbTableData) and the
 * LIKE matcher mdbLike. A fixed table of eight rows goes through each query, and the helper column
 * reads one field from every row of the resulting recordset, so a single list checks both
 * filtering and ordering. Statements the parser cannot handle must throw MdbError with a specific
 * number. Deep nesting must be refused with SyntaxError instead of crashing. mdbLike is checked
 * against hand-picked cases, against wildcard-heavy patterns that must still finish, and against
 * QRegularExpression over every short pattern and text.
 */
#include "database/mdberror.h"
#include "database/mdbquery.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A few rows shaped like the zip-code table; mdbtools lists SEQ last.
MdbTableData postTable()
{
    // columns, numeric and sizes are parallel by column index. Only SEQ is flagged numeric, which
    // is why SEQ compares and sorts as a number, putting 9 before 10.
    MdbTableData t;
    t.columns = {"ZIPCODE", "SIDO", "GUGUN", "DONG", "BUNJI", "SEQ"};
    t.numeric = {false, false, false, false, false, true};
    t.sizes = {255, 255, 255, 255, 255, 4};
    // Each row probes a case: 135-080 against 135080 for exact equality, O'Neil동 for a doubled
    // quote, 50%동 for a bracketed literal percent, 12번가 as the one DONG without 동, and an empty
    // GUGUN for SEQ 12. SEQ values are out of row order so that ORDER BY has a visible effect.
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
    // Cells are stored row-major, pushed one row after another, so row r, column c sits at index r
    // * 6 + c.
    for (const auto &r : rows)
        for (const char *v : r)
            t.cells.push_back(QString::fromUtf8(v));
    return t;
}

// Rewinds with MoveFirst before reading, so an already advanced recordset is still read in full. A
// result with no rows yields an empty list.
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
    // Worked case: '%동' AND (SEQ < 3 OR SEQ >= 11) keeps SEQ 1, 2, 11 and 12, because 12번가 fails
    // the LIKE. DESC then gives 12, 11, 2, 1.
    for (const auto &c : cases) {
        RecordsetPtr rs = MdbQuery::parse(c.sql).run(post);
        // Streaming the SQL names the failing case in the report.
        EXPECT_EQ(column(rs, QStringLiteral("SEQ")), c.seqs) << c.sql.toStdString();
    }
}

// The projection follows the SELECT order: GUGUN is field 1 of 3. SEQ 12's empty GUGUN reads back
// as an empty string. SELECT * exposes all six table columns.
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

// Reaching ADD_FAILURE means run returned instead of throwing. Other statements, an unterminated
// string, GROUP BY, aggregates and a second statement give SyntaxError. An unknown column in
// SELECT, WHERE or ORDER BY gives NoValueGiven. Comparing numeric SEQ to text gives TypeMismatch.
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

// The cases pin down LIKE as this code implements it. % matches any run and _ exactly one
// character. The match is case-blind and anchored at both ends, so 신개포동 fails 개포%. * is literal.
// [..] is a set with ranges and ! negation, [%] is a literal percent, and an empty text matches %.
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

// 11 "%_" pairs need at least 11 characters, so 10 x's fail and 11 pass. manyA needs 20 a's
// followed by b, so 19 a's plus b fail, as does 60 a's with no b.
TEST(MdbLikeTest, ManyWildcardsAnswerWithoutBlowingUp)
{
    // Each % used to try every split of the rest: these never came back.
    const QString pairs11 = QStringLiteral("%_").repeated(11);
    const QString manyA = QStringLiteral("%a").repeated(20) + QStringLiteral("%b");
    struct {
        const char *name;
        QString text, pattern;
        bool match;
    } cases[] = {
        {"11 pairs, 10 characters", QStringLiteral("x").repeated(10), pairs11, false},
        {"11 pairs, 11 characters", QStringLiteral("x").repeated(11), pairs11, true},
        {"11 pairs, 60 characters", QStringLiteral("서울").repeated(30), pairs11 + QStringLiteral("y"), false},
        {"20 a then b, only a", QStringLiteral("a").repeated(60), manyA, false},
        {"20 a then b, b at the end", QStringLiteral("a").repeated(60) + QStringLiteral("b"), manyA, true},
        {"20 a then b, too few a", QStringLiteral("a").repeated(19) + QStringLiteral("b"), manyA, false},
        {"sets between runs", QStringLiteral("abcabcabcabcabcabcX"), QStringLiteral("%[a-c]%[!a-c]"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mdbLike(c.text, c.pattern), c.match);
    }
}

TEST(MdbLikeTest, AgreesWithARegularExpressionOnSmallCases)
{
    // Every pattern of up to five of a, b, % and _ against every text of up
    // to four of a, b and A: the greedy matcher must backtrack right.
    const QString patternChars = QStringLiteral("ab%_");
    const QString textChars = QStringLiteral("abA");
    // Builds every string over the alphabet of length 0 to maxLen, one level at a time: 121 texts
    // of up to 4, and 1365 patterns of up to 5.
    auto all = [](const QString &alphabet, int maxLen) {
        QStringList out{QString()};
        QStringList level{QString()};
        for (int len = 1; len <= maxLen; ++len) {
            QStringList longer;
            for (const QString &s : level)
                for (QChar c : alphabet)
                    longer << s + c;
            out << longer;
            level = longer;
        }
        return out;
    };
    const QStringList texts = all(textChars, 4);
    for (const QString &p : all(patternChars, 5)) {
        QString re;
        // Only % and _ need translating, since a and b are literal in both syntaxes.
        for (QChar c : p)
            re += c == QLatin1Char('%') ? QStringLiteral(".*") : c == QLatin1Char('_') ? QStringLiteral(".") : QString(c);
        // anchoredPattern forces a whole-string match and CaseInsensitiveOption makes A match a,
        // mirroring LIKE.
        const QRegularExpression rx(QRegularExpression::anchoredPattern(re), QRegularExpression::CaseInsensitiveOption);
        for (const QString &t : texts)
            ASSERT_EQ(mdbLike(t, p), rx.match(t).hasMatch()) << t.toStdString() << " LIKE " << p.toStdString();
    }
}

// Inputs 100000 deep must throw SyntaxError. The 50-level cases must still answer with just SEQ 2.
// Twenty-five "NOT NOT " make 50 NOTs, which cancel. "SEQ = 99" matches no row, so only the final
// term selects.
TEST(MdbQueryTest, DeepNestingIsRefusedNotCrashed)
{
    const MdbTableData post = postTable();
    const int deep = 100000;
    const QString term = QStringLiteral("SEQ = 2");
    struct {
        const char *name;
        QString where;
        bool refused;
    } cases[] = {
        {"parentheses", QStringLiteral("(").repeated(deep) + term + QStringLiteral(")").repeated(deep), true},
        {"unclosed parentheses", QStringLiteral("(").repeated(deep), true},
        {"NOTs", QStringLiteral("NOT ").repeated(deep) + term, true},
        {"OR chain", (term + QStringLiteral(" OR ")).repeated(deep) + term, true},
        {"AND chain", (term + QStringLiteral(" AND ")).repeated(deep) + term, true},
        // Well within the limit: still answered.
        {"50 parentheses", QStringLiteral("(").repeated(50) + term + QStringLiteral(")").repeated(50), false},
        {"50 NOT NOTs", QStringLiteral("NOT NOT ").repeated(25) + term, false},
        {"50 ORs", (QStringLiteral("SEQ = 99 OR ")).repeated(50) + term, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString sql = QStringLiteral("SELECT SEQ FROM Post WHERE ") + c.where;
        try {
            RecordsetPtr rs = MdbQuery::parse(sql).run(post);
            // A refused case that answers fails here, and an answered case that throws fails the
            // EXPECT_TRUE in the catch.
            EXPECT_FALSE(c.refused);
            EXPECT_EQ(column(rs, QStringLiteral("SEQ")), QStringList{QStringLiteral("2")});
        } catch (const MdbError &e) {
            EXPECT_TRUE(c.refused);
            EXPECT_EQ(e.number, MdbError::SyntaxError);
        }
    }
}
