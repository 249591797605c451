/*
 * Tests the office-record logic beneath the windows: number layout and parsing, automatic branch
 * and store codes, record round trips, the SQL behind the lists and pickers for each login role,
 * and reference counts before deletes. Pure helpers are called directly. Everything else runs
 * against a test database provided by OfficeDbTest. OfficeCodeTest starts that database with
 * placeholder rows only, while OfficeScopeTest uses the demo data. Every table-driven loop wraps
 * each case in SCOPED_TRACE, so a failure names its case.
 */
#include "database/modmysqlfunc.h"
#include "officefixture.h"

#include "organisation/branchrecord.h"
#include "organisation/officeentry.h"
#include "organisation/officelists.h"
#include "organisation/officereferences.h"
#include "organisation/storerecord.h"

#include "database/dberror.h"

#include <vector>

using namespace officetest;
using namespace organisation;

namespace {

// The box text that InsertBranch and InsertStore are expected to show when the next automatic code
// would run past its digits.
const QString kExhausted = q("해당 순번이 최대값을 넘어 자동으로 값을 구할 수가 없습니다.");

TEST(OfficeComNo, ResidentAndBusinessNumbersAreLaidOut)
{
    // Each case pairs the typed text with whether it passes the check and the text it is expected
    // to come back as; invalid input comes back unchanged.
    struct Case {
        const char *name;
        const char *typed;
        bool valid;
        const char *shown;
    };
    // A resident number gains its dash after six digits, and a business number is laid out 3-2-5
    // after its dashes are stripped; a leading blank keeps the resident text as typed, and empty
    // input counts as valid.
    const Case cases[] = {
        {"resident as 13 digits gets its dash", "8001011234560", true, "800101-1234560"},
        {"resident typed with its dash stays", "800101-1234560", true, "800101-1234560"},
        {"resident with a blank around stays as typed", " 8001011234560", true, " 8001011234560"},
        {"business as 10 digits", "2148112346", true, "214-81-12346"},
        {"business with dashes anywhere", "21-481-1234-6", true, "214-81-12346"},
        {"business already laid out", "214-81-12346", true, "214-81-12346"},
        {"wrong check digit", "2148112345", false, "2148112345"},
        {"resident with a wrong check digit", "8001011234561", false, "8001011234561"},
        {"letters", "abc", false, "abc"},
        {"empty is left alone", "", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ComNoEntry got = NormaliseComNo(q(c.typed));
        EXPECT_EQ(got.valid, c.valid);
        EXPECT_EQ(got.text, q(c.shown));
    }
}

TEST(OfficeNumbers, FieldsAndSqlNumbers)
{
    // FieldNumber drops the thousands separator, and empty text reads as 0.
    EXPECT_EQ(FieldNumber(q("1,234.5")), 1234.5);
    EXPECT_EQ(FieldNumber(q("")), 0);
    // FieldWholeNumber rounds, so 2.5 gives 3, not 2.
    EXPECT_EQ(FieldWholeNumber(q("2.5")), 3);
    EXPECT_EQ(FieldWholeNumber(q("90")), 90);
    EXPECT_EQ(SQLNumber(6), q("6"));
    EXPECT_EQ(SQLNumber(4.25), q("4.25"));
    // SQLNumber writes large whole values without an exponent (1e13 as fourteen digits) and writes
    // negative zero as plain 0.
    EXPECT_EQ(SQLNumber(1e13), q("10000000000000"));
    EXPECT_EQ(SQLNumber(-0.0), q("0"));
}

TEST(OfficeStoreCode, PrefixIsTheBranchCodesLastTwoCharacters)
{
    // The last two characters are taken; a shorter code is padded on the right with '0', so "7"
    // gives "70" and empty gives "00".
    EXPECT_EQ(StoreCodePrefix(q("000012")), q("12"));
    EXPECT_EQ(StoreCodePrefix(q("000112")), q("12"));
    EXPECT_EQ(StoreCodePrefix(q("7")), q("70"));
    EXPECT_EQ(StoreCodePrefix(q("")), q("00"));
}

// Codes drawn on a database with the schema's placeholder rows only.
class OfficeCodeTest : public OfficeDbTest {
protected:
    // SchemaOnly leaves only the placeholder rows, so every code series starts from nothing.
    OfficeCodeTest() : OfficeDbTest(TestDatabase::SchemaOnly) {}

    int addBranch(const char *mcode)
    {
        BranchRecord rec;
        rec.mcode = q(mcode);
        rec.mname = q("지사") + q(mcode);
        // false keeps the typed mcode instead of drawing one; the return is the new row's code,
        // positive on success.
        return InsertBranch(rec, false);
    }
    // Adds a store of the branch with an automatic code; the code it got.
    QString addAutoStore(int branch)
    {
        StoreRecord rec;
        rec.c_loffice = branch;
        rec.mname = q("가맹점");
        // With true, InsertStore writes the drawn code back into rec.mcode, and that is what this
        // returns.
        EXPECT_GT(InsertStore(rec, true), 0);
        return rec.mcode;
    }
};

TEST_F(OfficeCodeTest, AutomaticBranchCodes)
{
    struct Case {
        const char *name;
        std::vector<const char *> existing;
        const char *next;
    };
    // Only six-character all-digit codes count toward the series; of the four existing codes just
    // 000007 does, so the next is 000008.
    const Case cases[] = {
        {"empty table", {}, "000001"},
        {"letters, dashes and other lengths are ignored", {"000007", "A00009", "00-009", "12345"}, "000008"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes every branch except code 1, so each case sees only its own existing codes.
        ASSERT_TRUE(db.exec("DELETE FROM local_office WHERE code <> 1"));
        for (const char *code : c.existing)
            ASSERT_GT(addBranch(code), 0);
        BranchRecord rec;
        rec.mname = q("새지사");
        const int code = InsertBranch(rec, true);
        ASSERT_GT(code, 0);
        EXPECT_EQ(rec.mcode, q(c.next));
        // The drawn code is checked both in the record handed back and in the stored row.
        EXPECT_EQ(value(QString("SELECT mcode FROM local_office WHERE code = %1").arg(code)), q(c.next));
    }
}

TEST_F(OfficeCodeTest, ExhaustedSeriesStoresTheRowWithAnEmptyCode)
{
    // 999999 is the largest six-digit code, so no automatic branch code is left.
    ASSERT_GT(addBranch("999999"), 0);
    BranchRecord branch;
    branch.mname = q("넘침지사");
    const int code = InsertBranch(branch, true);
    // Running out does not stop the insert: the row is stored with an empty mcode and the
    // exhaustion box is shown.
    ASSERT_GT(code, 0) << "the insert goes on";
    EXPECT_EQ(branch.mcode, QString());
    EXPECT_EQ(value(QString("SELECT mcode FROM local_office WHERE code = %1").arg(code)), QString());
    EXPECT_EQ(boxes->lastText(), kExhausted);

    const int twelve = addBranch("000012");
    ASSERT_GT(twelve, 0);
    // 129999 fills the store series of prefix 12, so branch 000012 has no store code left, even
    // though this row belongs to branch 1.
    ASSERT_TRUE(db.exec("INSERT INTO office (mcode, c_loffice, mname) VALUES ('129999', 1, 'full')"));
    // Cleared so that lastText can only come from the store insert below.
    boxes->shown.clear();
    StoreRecord store;
    store.c_loffice = twelve;
    store.mname = q("넘침점");
    const int storeCode = InsertStore(store, true);
    ASSERT_GT(storeCode, 0);
    EXPECT_EQ(store.mcode, QString());
    EXPECT_EQ(boxes->lastText(), kExhausted);
}

TEST_F(OfficeCodeTest, StoreCodesRunPerPrefixNotPerBranch)
{
    const int b12 = addBranch("000012");
    const int b112 = addBranch("000112");
    const int b7 = addBranch("7");
    // The product is positive only if all three inserts returned positive codes.
    ASSERT_GT(b12 * b112 * b7, 0);
    struct Step {
        const char *name;
        int branch;
        const char *code;
    };
    // A store code is the branch prefix plus four digits, counted across every store sharing that
    // prefix; 000112 also ends in 12, so its first store continues at 120003.
    const Step steps[] = {
        {"first store of 000012", b12, "120001"},
        {"second store of 000012", b12, "120002"},
        {"000112 shares the series of prefix 12", b112, "120003"},
        {"a one-character branch code pads to 70", b7, "700001"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(addAutoStore(s.branch), q(s.code));
    }
}

TEST_F(OfficeCodeTest, RecordsRoundTripWithInjectionTextStoredLiterally)
{
    // Holds a quote, a backslash-escaped quote, a statement terminator, a comment marker and both
    // LIKE wildcards; every field holding it must read back unchanged.
    const QString nasty = q("O'Brien\\'; DROP TABLE x;--%_");
    BranchRecord branch;
    branch.mcode = q("B00001");
    branch.mname = q("지사'명");
    branch.ceoname = nasty;
    branch.comno = q("214-81-12346");
    branch.addr1 = q("서울 강남구");
    branch.addr2 = q("뷁 1층");
    branch.bigo = nasty;
    branch.repoint = 90;
    branch.pointunit = 12.5;
    const int bcode = InsertBranch(branch, false);
    ASSERT_GT(bcode, 0);

    BranchRecord readBack;
    ASSERT_TRUE(ReadBranch(bcode, readBack));
    EXPECT_EQ(readBack.mname, branch.mname);
    EXPECT_EQ(readBack.ceoname, nasty);
    EXPECT_EQ(readBack.bigo, nasty);
    EXPECT_EQ(readBack.addr2, q("뷁 1층"));
    EXPECT_EQ(readBack.repoint, 90);
    EXPECT_EQ(readBack.pointunit, 12.5);
    // The insert writes updatechk as a 15-character value.
    EXPECT_EQ(value(QString("SELECT LENGTH(updatechk) FROM local_office WHERE code = %1").arg(bcode)), q("15"));

    StoreRecord store;
    store.mcode = q("S00001");
    store.c_loffice = bcode;
    store.mname = nasty;
    store.opendate = q("2025-03-15");
    store.orate = 6.5;
    store.crate = 4.25;
    store.ncrate = 2;
    store.justpoint = 50000;
    store.custno = q("7001000101");
    const int scode = InsertStore(store, false);
    ASSERT_GT(scode, 0);
    StoreRecord s2;
    ASSERT_TRUE(ReadStore(scode, s2));
    EXPECT_EQ(s2.mname, nasty);
    EXPECT_EQ(s2.c_loffice, bcode);
    EXPECT_EQ(s2.opendate, q("2025-03-15"));
    EXPECT_EQ(s2.orate, 6.5);
    EXPECT_EQ(s2.crate, 4.25);
    EXPECT_EQ(s2.ncrate, 2);
    EXPECT_EQ(s2.justpoint, 50000);
    EXPECT_EQ(s2.custno, q("7001000101"));

    s2.mname = q("새이름'");
    s2.orate = 7;
    // UpdateStore returns the number of rows changed, which is 1 for an existing code.
    EXPECT_EQ(UpdateStore(scode, s2), 1);
    StoreRecord s3;
    ASSERT_TRUE(ReadStore(scode, s3));
    EXPECT_EQ(s3.mname, q("새이름'"));
    EXPECT_EQ(s3.orate, 7);
    // Two rows are still in office, so the injected text was stored as data rather than run as a
    // statement.
    EXPECT_EQ(value("SELECT COUNT(*) FROM office"), q("2")) << "the table survived";

    BranchRecord missing;
    // For a code with no row, ReadBranch reports false and UpdateBranch changes 0 rows.
    EXPECT_FALSE(ReadBranch(9999, missing));
    EXPECT_EQ(UpdateBranch(9999, branch), 0);
}

// The lists and pickers per role on the demo data.
class OfficeScopeTest : public OfficeDbTest {
protected:
    // Runs sql and collects the 1-based column col from each row; a short row yields an empty
    // string, and a failed query yields an empty list after the expectation fails.
    QStringList column(const QString &sql, int col)
    {
        const auto rows = ReadRows(sql);
        EXPECT_TRUE(rows.has_value());
        QStringList out;
        if (rows)
            for (const QStringList &r : *rows)
                out << r.value(col - 1);
        return out;
    }
    UserLoginScope scopeOf(const Role &role)
    {
        // Logging in first makes current() describe that role.
        loginAs(role);
        return UserLoginScope::current();
    }
};

TEST_F(OfficeScopeTest, StoreListScopePerRole)
{
    struct Case {
        Role role;
        QStringList stores;
    };
    // The administrator sees every store, a branch login sees its branch's stores, and a store
    // login sees only its own store.
    const Case cases[] = {
        {kAdmin, {q("강남점"), q("마포점"), q("해운대점")}},
        {kSeoul, {q("강남점"), q("마포점")}},
        {kBusan, {q("해운대점")}},
        {kGangnam, {q("강남점")}},
        {kHaeundae, {q("해운대점")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.role.name);
        EXPECT_EQ(column(StoreListSql(q("전체"), QString(), scopeOf(c.role)), 3), c.stores);
    }
    // The store list knows the administrator by user code 1 alone.
    const UserLoginScope codeOneNotAdminId{1, 1, 1, false};
    // For the same scope the store list shows all three stores, while StorePickerSql in the next
    // test shows none.
    EXPECT_EQ(column(StoreListSql(q("전체"), QString(), codeOneNotAdminId), 3).size(), 3);
}

TEST_F(OfficeScopeTest, StorePickerScopePerRoleAndCallersCondition)
{
    struct Case {
        const char *name;
        UserLoginScope scope;
        const char *where;
        QStringList stores;
    };
    // Unlike the store list, the picker does not treat user code 1 alone as the administrator; a
    // non-empty where replaces the role's scope, so a store login sees branch 3's store.
    const Case cases[] = {
        {"ADMIN sees all", scopeOf(kAdmin), "", {q("강남점"), q("마포점"), q("해운대점")}},
        {"user code 1 under another id is no administrator here", {1, 1, 1, false}, "", {}},
        {"branch user sees its branch", scopeOf(kSeoul), "", {q("강남점"), q("마포점")}},
        {"store user sees its store", scopeOf(kGangnam), "", {q("강남점")}},
        {"a caller's condition replaces the scope", scopeOf(kGangnam), "c_loffice = 3", {q("해운대점")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(column(StorePickerSql(QString(), q(c.where), c.scope), 3), c.stores);
    }
    const UserLoginScope admin = scopeOf(kAdmin);
    // Search text is matched against the branch name and against any substring of the business
    // number, dashes included.
    EXPECT_EQ(column(StorePickerSql(q("서울지사"), QString(), admin), 3), (QStringList{q("강남점"), q("마포점")}))
        << "a branch's name finds its stores";
    EXPECT_EQ(column(StorePickerSql(q("81-157"), QString(), admin), 3), QStringList{q("강남점")})
        << "any part of the business number with its dashes";
    EXPECT_EQ(column(StorePickerSql(QString(), QString(), admin), 8).contains(q("1")), false);
}

TEST_F(OfficeScopeTest, BranchPickerHasNoScopeSearchesMemoAndOrdersByCode)
{
    // The login is a store, yet both branches are listed: the branch picker applies no role scope.
    loginAs(kGangnam);
    // Rows are ordered by code: code 2 before code 3, as the checks at the end of the file and
    // below show.
    EXPECT_EQ(column(BranchPickerSql(QString()), 2), (QStringList{q("서울지사"), q("부산지사")}));
    EXPECT_EQ(column(BranchPickerSql(q("회수 없음")), 2), QStringList{q("부산지사")});
    // Searching a management code returns the branch whose column 7, its code, is 3.
    EXPECT_EQ(column(BranchPickerSql(q("000002")), 7), QStringList{q("3")});
}

TEST_F(OfficeScopeTest, ListSearchItems)
{
    // SQL-side escaping: the doubled quote stores it's, and the doubled backslash in the SQL
    // literal stores a single backslash.
    ASSERT_TRUE(db.exec("UPDATE local_office SET bigo = 'it''s 100% sure' WHERE code = 3"));
    ASSERT_TRUE(db.exec("UPDATE local_office SET bigo = 'C:\\\\data' WHERE code = 2"));
    const UserLoginScope admin = scopeOf(kAdmin);
    struct Case {
        const char *name;
        bool store;
        const char *item;
        const char *text;
        QStringList names;
    };
    // The cases trace how search text reaches the LIKE: quotes are escaped, % still acts as a
    // wildcard, a backslash is literal and cannot escape a following quote, and an item the list
    // does not know adds no condition.
    const Case cases[] = {
        {"empty text: the item changes nothing", false, "메모", "", {q("서울지사"), q("부산지사")}},
        {"branch 전체 does not search the code", false, "전체", "000001", {}},
        {"store 전체 searches the code", true, "전체", "010001", {q("강남점")}},
        {"store 관리번호", true, "관리번호", "0200", {q("해운대점")}},
        {"branch 전화번호 searches fax too", false, "전화번호", "742-5501", {q("부산지사")}},
        {"an apostrophe is searched for", false, "메모", "it's", {q("부산지사")}},
        {"% keeps its wildcard meaning", false, "메모", "it%sure", {q("부산지사")}},
        {"a backslash matches itself", false, "메모", "\\", {q("서울지사")}},
        {"a backslash before a quote is no escape", false, "메모", "t\\'s", {}},
        {"the store list searches its own columns, not the branch's", true, "전체", "서울지사", {}},
        {"an item the window lacks searches nothing", false, "가맹점명", "zzz", {q("서울지사"), q("부산지사")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString sql = c.store ? StoreListSql(q(c.item), q(c.text), admin) : BranchListSql(q(c.item), q(c.text));
        EXPECT_EQ(column(sql, c.store ? 3 : 2), c.names);
    }
    const auto rows = ReadRows(BranchListSql(q("전체"), QString()));
    ASSERT_TRUE(rows && rows->size() == 2);
    // value(7) is the 0-based index of column 8, where addr1 and addr2 are joined with one blank.
    EXPECT_EQ(rows->at(0).value(7), q("서울 강남구 역삼동 823-5 대림빌딩 7층")) << "address lines joined by a blank";
    // kBranchListCodeCol is 1-based, so 1 is subtracted for QStringList indexing; the first row is
    // code 2.
    EXPECT_EQ(rows->at(0).value(kBranchListCodeCol - 1), q("2"));
}

TEST_F(OfficeScopeTest, ReferenceCountsBeforeADelete)
{
    // A branch without stores or users but with a special zip area; a store
    // with nothing but a point purchase.
    ASSERT_TRUE(db.exec("INSERT INTO local_office (code, mcode, mname) VALUES (10, '000010', 'zip only')"));
    // The specialzip row alone must count as a reference for branch 10.
    ASSERT_TRUE(db.exec("INSERT INTO specialzip (c_loffice, zipseq) VALUES (10, 1)"));
    ASSERT_TRUE(db.exec("INSERT INTO local_office (code, mcode, mname) VALUES (11, '000011', 'free')"));
    ASSERT_TRUE(db.exec("INSERT INTO office (code, mcode, c_loffice, mname) VALUES (10, '110001', 11, 'points')"));
    // The point purchase alone must count as a reference for store 10.
    ASSERT_TRUE(db.exec("INSERT INTO t_point (mdate, mtime, c_office, spoint) VALUES ('2025-01-01', '10:00:00', 10, 1)"));
    ASSERT_TRUE(db.exec("INSERT INTO office (code, mcode, c_loffice, mname) VALUES (12, '110002', 11, 'free')"));
    struct Case {
        const char *name;
        bool store;
        int code;
        bool inUse;
    };
    const Case cases[] = {
        {"branch with stores and users", false, 2, true},
        {"branch with a special zip area", false, 10, true},
        {"branch with only a store", false, 11, true},
        {"store with users, classes, products", true, 2, true},
        {"store with a point purchase only", true, 10, true},
        {"free store", true, 12, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only whether the count is above zero matters; BranchReferences and StoreReferences give
        // the tables counted for each kind.
        EXPECT_EQ(CountReferences(c.store ? StoreReferences() : BranchReferences(), c.code) > 0, c.inUse);
    }
    EXPECT_EQ(DeleteStore(12), DeleteOutcome::Deleted);
    // A second delete of the same code finds no row and reports NotDeleted rather than Deleted.
    EXPECT_EQ(DeleteStore(12), DeleteOutcome::NotDeleted);
    // Both codes were counted as in use above, so both deletes are refused with InUse.
    EXPECT_EQ(DeleteStore(10), DeleteOutcome::InUse);
    EXPECT_EQ(DeleteBranch(10), DeleteOutcome::InUse);

    // A count that fails is never taken for "no references".
    ASSERT_TRUE(db.exec("DROP TABLE specialzip"));
    // With a referenced table gone, the count query fails and CountReferences throws DbError
    // instead of returning 0.
    EXPECT_THROW(CountReferences(BranchReferences(), 11), DbError);
}

} // namespace
