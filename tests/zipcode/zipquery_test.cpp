/*
 * Tests the SQL builders of zipcode on an eight-row in-memory table run through MdbQuery, and the
 * text form of picked records. seqsOf parses a built query, runs it on postTable and lists each
 * row's SEQ, or its ZIPCODE when the query does not select SEQ, so each case checks the hits and
 * their order. The pick-record cases join records into ';' and '|' text and split it back,
 * including fields that hold those separators.
 */
#include "database/mdbquery.h"
#include "zipcode/specialzipstore.h"
#include "zipcode/zipquery.h"

#include <gtest/gtest.h>

using namespace zipcode;

namespace {

// A few rows shaped like the zip-code table, among them a code stored
// without its dash and names with a quote and a wildcard.
MdbTableData postTable()
{
    MdbTableData t;
    t.columns = {"ZIPCODE", "SIDO", "GUGUN", "DONG", "BUNJI", "SEQ"};
    // Only SEQ is numeric, so its order is by value: 1, 2, 10 rather than the text order 1, 10, 2.
    t.numeric = {false, false, false, false, false, true};
    t.sizes = {255, 255, 255, 255, 255, 4};
    // Among the rows: a code stored bare, a name with a quote, a name starting with digits and a
    // name with the prefix 개포 only inside it.
    const char *rows[][6] = {
        {"135-806", "서울", "강남구", "개포1동", "649∼651", "2"},
        {"135-805", "서울", "강남구", "개포1동", "565번지", "1"},
        {"612-020", "부산", "해운대구", "우동", "", "10"},
        {"135-080", "서울", "강남구", "역삼동", "", "3"},
        {"012345", "서울", "강남구", "역삼1동", "", "4"},
        {"100-011", "서울", "중구", "O'Neil동", "", "11"},
        {"100-013", "서울", "중구", "12번가", "", "9"},
        {"100-014", "서울", "중구", "신개포동", "", "5"},
    };
    // Cells go in row by row, six per row in column order.
    for (const auto &r : rows)
        for (const char *v : r)
            t.cells.push_back(QString::fromUtf8(v));
    return t;
}

QStringList seqsOf(const QString &sql)
{
    const MdbTableData post = postTable();
    RecordsetPtr rs = MdbQuery::parse(sql).run(post);
    QStringList out;
    const int seq = rs->FieldIndex(QStringLiteral("SEQ"));
    const int zip = rs->FieldIndex(QStringLiteral("ZIPCODE"));
    for (; !rs->Eof(); rs->MoveNext())
        out << (seq >= 0 ? rs->Fields(seq) : rs->Fields(zip));
    return out;
}

} // namespace

TEST(ZipQueryTest, LookupFindsByNameOrCodeWithinTheAreas)
{
    struct Case {
        const char *name;
        // SEQ values the search is confined to; an empty list confines nothing.
        QList<int> areas;
        QString text;
        QStringList zips; // ZIPCODE of the hits, in order
    } cases[] = {
        {"name prefix, not inside the name", {}, QStringLiteral("개포"), {"135-805", "135-806"}},
        {"code with dash", {}, QStringLiteral("135-080"), {"135-080"}},
        {"six digits find the dashed code", {}, QStringLiteral("135080"), {"135-080"}},
        {"six digits find a code stored bare", {}, QStringLiteral("012345"), {"012345"}},
        {"a bare code typed with dash is not found", {}, QStringLiteral("012-345"), {}},
        {"a short number is a code search", {}, QStringLiteral("12"), {}},
        {"a quote is text", {}, QStringLiteral("O'Neil"), {"100-011"}},
        {"confined to the areas", {10, 3}, QStringLiteral("135-806"), {}},
        {"name inside the areas", {1, 10}, QStringLiteral("개포"), {"135-805"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Prints the built SQL when the hits differ.
        EXPECT_EQ(seqsOf(LookupSql(c.areas, c.text)), c.zips) << LookupSql(c.areas, c.text).toStdString();
    }
}

TEST(ZipQueryTest, MultiPickSearchesTheChosenColumnAndTakesOnlySixDigitsForACode)
{
    struct Case {
        const char *name;
        NameColumn column;
        QString text;
        QStringList seqs;
    } cases[] = {
        {"province, by zip then SEQ", NameColumn::Sido, QStringLiteral("부산"), {"10"}},
        {"district", NameColumn::Gugun, QStringLiteral("중"), {"11", "9", "5"}},
        {"12 is a name here", NameColumn::Dong, QStringLiteral("12"), {"9"}},
        {"code whatever the column", NameColumn::Sido, QStringLiteral("135-080"), {"3"}},
        {"six digits whatever the column", NameColumn::Bunji, QStringLiteral("135080"), {"3"}},
        {"bare six digits", NameColumn::Dong, QStringLiteral("012345"), {"4"}},
        {"no text lists everything", NameColumn::Dong, QString(), {"4", "11", "9", "5", "3", "1", "2", "10"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(seqsOf(MultiPickSql(c.column, c.text)), c.seqs);
    }
}

TEST(ZipQueryTest, SpecialAreaRowsComeByZipThenSeqAndMissingSeqsVanish)
{
    // SEQ 777 has no row and drops out; the rest come by zip: 135-805, 135-806, 612-020.
    EXPECT_EQ(seqsOf(SpecialAreaRowsSql({10, 2, 1, 777})), (QStringList{"1", "2", "10"}));
}

TEST(ZipQueryTest, PickedCodesOfSixDigitsGetTheirDash)
{
    // Six digits get a dash after the third; a dashed code and text with a letter come back
    // unchanged.
    EXPECT_EQ(FormatPickedZip(QStringLiteral("012345")), QStringLiteral("012-345"));
    EXPECT_EQ(FormatPickedZip(QStringLiteral("135-080")), QStringLiteral("135-080"));
    EXPECT_EQ(FormatPickedZip(QStringLiteral("12a456")), QStringLiteral("12a456"));
}

TEST(PickRecordsTest, TheResultTextRoundTrips)
{
    const QList<ZipPickRecord> records{
        {"612-818", "부산", "해운대구", "우1동", "1∼300번지", "8452"},
        {"612-020", "부산", "해운대구", "우동", "", "8501"},
    };
    const QString text = JoinPickRecords(records);
    // Each record is six fields joined by ';' and closed by '|'; an empty BUNJI leaves ";;".
    EXPECT_EQ(text, QStringLiteral("612-818;부산;해운대구;우1동;1∼300번지;8452|612-020;부산;해운대구;우동;;8501|"));
    EXPECT_EQ(SplitPickRecords(text), records);
    EXPECT_EQ(JoinPickRecords({}), QString());
    // Empty pieces between separators give no record.
    EXPECT_TRUE(SplitPickRecords(QStringLiteral("||")).isEmpty());
}

TEST(PickRecordsTest, SeparatorsInsideFieldsLeaveEachSeqInPlace)
{
    const ZipPickRecord plain{"612-020", "부산", "해운대구", "우동", "", "8501"};
    const struct {
        const char *name;
        QList<ZipPickRecord> picked;
        QStringList seqs;
        // When false, only the zip of the first record is compared.
        bool fieldsKept; // every field back as picked
    } cases[] = {
        {"; in BUNJI", {{"612-818", "부산", "해운대구", "우1동", "1;5", "8452"}}, {"8452"}, true},
        {"| in BUNJI", {{"612-818", "부산", "해운대구", "우1동", "산|3", "8452"}}, {"8452"}, true},
        {"; then | in BUNJI", {{"612-818", "부산", "해운대구", "우1동", "1;5|7", "8452"}}, {"8452"}, true},
        {"| ending DONG, ; in BUNJI, then a plain row",
         {{"612-818", "부산", "해운대구", "우1동|", "2;3", "8452"}, plain},
         {"8452", "8501"},
         true},
        {"a plain row, then | in SIDO and BUNJI",
         {plain, {"612-818", "부|산", "해운대구", "우1동", "|", "8452"}},
         {"8501", "8452"},
         true},
        {"| then digits in BUNJI", {{"612-818", "부산", "해운대구", "우1동", "산|3;4", "8452"}, plain},
         {"8452", "8501"}, true},
        // The SEQ stays right; the extra field is read as part of BUNJI.
        {"; in DONG", {{"612-818", "부산", "해운대구", "우;1동", "1", "8452"}, plain}, {"8452", "8501"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A round trip through the text, checked first on the SEQ of each record.
        const QList<ZipPickRecord> back = SplitPickRecords(JoinPickRecords(c.picked));
        QStringList seqs;
        for (const ZipPickRecord &r : back)
            seqs << r.seq;
        EXPECT_EQ(seqs, c.seqs);
        if (c.fieldsKept)
            EXPECT_EQ(back, c.picked);
        else
            EXPECT_EQ(back.first().zip, c.picked.first().zip);
    }
    // Text the picker never writes: the pieces that are records on their own.
    EXPECT_EQ(SplitPickRecords(QStringLiteral("612-818;a;b;c;d;8452|x;y|")),
              (QList<ZipPickRecord>{{"612-818", "a", "b", "c", "d", "8452"}}));
    // Unlike the record accepted above, this piece has neither a zip nor a SEQ in their places and
    // gives no record.
    EXPECT_TRUE(SplitPickRecords(QStringLiteral("a;b;c;d;e;f|")).isEmpty());
}
