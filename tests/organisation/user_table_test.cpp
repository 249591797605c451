/*
 * Tests UserTable against the demo database: which accounts each login scope lists and how search
 * fields match typed text, the cells a list row becomes, the branch and store combos each scope
 * fills, login-id checks with ADMIN reserved, passwords kept as digests, literal round trips,
 * reference counts and deletes. Results are read back through UserTable's own queries or the
 * test's connection. Tests other than the failure cases expect no message box afterwards. The
 * helpers at the top turn rows and combo items into string lists so each case compares plain
 * lists.
 */
#include "user_testsupport.h"

#include "organisation/officelists.h"
#include "organisation/usertable.h"
#include "database/dberror.h"
#include "platform/passworddigest.h"

#include <QComboBox>

namespace {

// The list's login ids and their cells, as the window would fill them.
QStringList userListIds(const UserTable &table, const QString &field = QString(), const QString &text = QString())
{
    QStringList out;
    // An empty field falls back to the first of UserTable::SearchFields(), so the scope tests can
    // pass no field and no text.
    const auto rows =
        organisation::ReadRows(table.listQuery(field.isEmpty() ? UserTable::SearchFields().first() : field, text));
    // A failed read is recorded here and then treated as no rows, so the comparison still runs and
    // reports the ids that were expected.
    EXPECT_TRUE(rows.has_value());
    for (const QStringList &row : rows.value_or(std::vector<QStringList>()))
        out << UserTable::ListCells(row).at(4);
    return out;
}

QStringList userComboItems(const QComboBox &cmb)
{
    QStringList out;
    for (int i = 0; i < cmb.count(); ++i)
        out << cmb.itemText(i) + QLatin1Char('=') + QString::number(cmb.itemData(i).toInt());
    return out;
}

UserRecord newUserRecord(const QString &loginid)
{
    UserRecord rec;
    // Every record from here carries mcode 900001; the password test gives its second record
    // another mcode before inserting it.
    rec.mcode = QStringLiteral("900001");
    rec.branch = 1;
    rec.officeCode = 3;
    rec.lofficeCode = 2;
    rec.loginid = loginid;
    rec.localName = q("새직원");
    return rec;
}

} // namespace

using UserTableTest = UserDbTest;

TEST_F(UserTableTest, EachLoginSeesItsOwnAccounts)
{
    // With the same codes, the administrator's row is listed only when the scope's last member is
    // true, as the first two cases show; an all-zero scope lists nothing.
    const struct {
        const char *name;
        UserLoginScope scope;
        QStringList ids;
    } cases[] = {
        {"ADMIN login sees the administrator too", {1, 1, 1, true},
         {"ADMIN", "SEOUL", "BUSAN", "GANGNAM", "MAPO", "HAEUNDAE"}},
        {"administrator under another id does not", {1, 1, 1, false},
         {"SEOUL", "BUSAN", "GANGNAM", "MAPO", "HAEUNDAE"}},
        {"branch login: its branch", {2, 2, 1, false}, {"SEOUL", "GANGNAM", "MAPO"}},
        {"other branch login", {3, 3, 1, false}, {"BUSAN", "HAEUNDAE"}},
        {"store login: its store", {4, 2, 2, false}, {"GANGNAM"}},
        {"store scope wins over the user code", {1, 3, 4, false}, {"HAEUNDAE"}},
        {"no login state: nothing", {0, 0, 0, false}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(userListIds(UserTable(c.scope)), c.ids);
    }
    // Boxes are checked once after all cases, so a box raised by any case fails the test.
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

TEST_F(UserTableTest, SearchFieldsAndTypedText)
{
    // OBRIEN's memo holds an apostrophe and a percent sign for the memo cases; the administrator
    // scope lists it, as the empty-text case shows.
    ASSERT_TRUE(db.exec("INSERT INTO local_user (code, mcode, branch, c_office, c_loffice, loginid, bigo) "
                        "VALUES (7, '000006', 0, 1, 2, 'OBRIEN', 'O''Brien 50%')"));
    const UserTable table({1, 1, 1, false});
    const struct {
        const char *name;
        const char *field;
        const char *text;
        QStringList ids;
    } cases[] = {
        {"all fields, id in other case", "전체", "seoul", {"SEOUL"}},
        {"all fields, memo", "전체", "과장", {"SEOUL"}},
        {"management code", "관리번호", "000003", {"GANGNAM"}},
        {"id", "ID", "MA", {"MAPO"}},
        {"name", "성명", "최", {"GANGNAM"}},
        {"telephone looks in hp too", "전화번호", "2300", {"GANGNAM"}},
        {"memo", "메모", "대리", {"BUSAN"}},
        {"name field does not look at ids", "성명", "SEOUL", {}},
        {"empty text: the field changes nothing", "ID", "", {"SEOUL", "BUSAN", "GANGNAM", "MAPO", "HAEUNDAE", "OBRIEN"}},
        {"apostrophe is text", "메모", "O'Brien", {"OBRIEN"}},
        {"underscore stays a wildcard", "ID", "M_PO", {"MAPO"}},
        {"injection finds nothing", "전체", "' OR '1'='1", {}},
    };
    // The cases show that ids match in any case, that 전화번호 also looks in hp, that an apostrophe
    // matches literally while an underscore still matches any one character, and that empty text
    // leaves the field unused.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(userListIds(table, q(c.field), q(c.text)), c.ids);
    }
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

TEST_F(UserTableTest, ListCellsAndMissingRows)
{
    // Kind 2 has no name; a branch or store row that is gone hides the account.
    ASSERT_TRUE(db.exec("INSERT INTO local_user (code, mcode, branch, c_office, c_loffice, loginid) VALUES "
                        "(7, '000007', 2, 1, 2, 'ODDKIND'), (8, '000008', 1, 99, 2, 'NOSTORE'), "
                        "(9, '000009', 0, 1, 99, 'NOBRANCH')"));
    const UserTable table({1, 1, 1, true});
    // ODDKIND has kind 2, NOSTORE a store 99 and NOBRANCH a branch office 99, none of which exist.
    const auto rows = organisation::ReadRows(table.listQuery(q("전체"), QString()));
    ASSERT_TRUE(rows.has_value());
    QHash<QString, QStringList> byId;
    for (const QStringList &row : *rows) {
        const QStringList cells = UserTable::ListCells(row);
        ASSERT_EQ(cells.size(), 10);
        byId.insert(cells.at(4), cells);
    }
    // The ten cells in order, as GANGNAM shows: management code, kind, branch name, store name,
    // login id, name, two telephone numbers, an empty cell and the user code.
    EXPECT_EQ(byId.value("GANGNAM"), (QStringList{"000003", q("가맹점사용자"), q("서울지사"), q("강남점"), "GANGNAM",
                                                  q("최지은"), "010-2300-3300", "02-562-7788", "", "4"}));
    // A branch user's store cell reads 지사직원.
    EXPECT_EQ(byId.value("SEOUL").mid(1, 3), (QStringList{q("지사사용자"), q("서울지사"), q("지사직원")}));
    EXPECT_EQ(byId.value("ODDKIND").at(1), "");
    EXPECT_FALSE(byId.contains("NOSTORE"));
    EXPECT_FALSE(byId.contains("NOBRANCH"));
    // Six demo accounts, ADMIN included by the true flag, plus ODDKIND make 7; the two rows with a
    // missing branch or store are hidden.
    EXPECT_EQ(byId.size(), 7);
}

TEST_F(UserTableTest, BranchAndStoreListsOfEachLogin)
{
    // A branch's store list starts with 지사직원 carrying 0, then its stores with their codes.
    const QStringList seoulStores{q("지사직원=0"), q("강남점=2"), q("마포점=3")};
    const struct {
        const char *name;
        UserLoginScope scope;
        QStringList branches;
        int branch;
        QStringList stores;
    } cases[] = {
        {"administrator: every branch, the chosen branch's stores", {1, 1, 1, true},
         {q("서울지사=2"), q("부산지사=3")}, 3, {q("지사직원=0"), q("해운대점=4")}},
        {"administrator, Seoul chosen", {1, 1, 1, true}, {q("서울지사=2"), q("부산지사=3")}, 2, seoulStores},
        {"branch login: its branch and its stores", {2, 2, 1, false}, {q("서울지사=2")}, 2, seoulStores},
        {"store login: its own store only", {4, 2, 2, false}, {q("서울지사=2")}, 2, {q("강남점=2")}},
        {"no branch chosen: no stores", {2, 2, 1, false}, {q("서울지사=2")}, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const UserTable table(c.scope);
        QComboBox branches;
        QComboBox stores;
        // The stale item shows that fillStoreCombo empties the combo first, even when branch 0
        // yields no stores.
        stores.addItem(QStringLiteral("stale"), 77);
        table.fillBranchCombo(&branches);
        table.fillStoreCombo(&stores, c.branch);
        EXPECT_EQ(userComboItems(branches), c.branches);
        EXPECT_EQ(userComboItems(stores), c.stores);
        // Both combos are left with nothing selected.
        EXPECT_EQ(branches.currentIndex(), -1);
        EXPECT_EQ(stores.currentIndex(), -1);
    }
}

TEST_F(UserTableTest, LoginIdIsUniqueAndAdminIsReserved)
{
    using C = UserTable::IdCheck;
    const struct {
        const char *name;
        const char *id;
        // The code of the account being edited, 0 for a new one; that account's own id is never
        // counted as taken.
        int except;
        C expected;
    } cases[] = {
        {"new account, id taken", "SEOUL", 0, C::Taken},
        {"new account, taken in other case", "seoul", 0, C::Taken},
        {"new account, free id", "NEWBIE", 0, C::Free},
        {"edit keeps its own id", "SEOUL", 2, C::Free},
        {"edit to another account's id", "MAPO", 2, C::Taken},
        {"new ADMIN", "ADMIN", 0, C::Taken},
        {"new admin in lower case", "admin", 0, C::Taken},
        {"new admin with a trailing blank", "Admin ", 0, C::Taken},
        {"another account renamed to ADMIN", "Admin", 2, C::Taken},
        {"administrator keeps ADMIN", "ADMIN", 1, C::Free},
        {"administrator changes its case", "admin", 1, C::Free},
        {"injection text is an id like any other", "' OR '1'='1", 0, C::Free},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // ADMIN is reserved in any case and with a trailing blank, and is free only to the
        // administrator (code 1); injection text is checked like any other id.
        EXPECT_EQ(UserTable::checkLoginId(QString::fromUtf8(c.id), c.except), c.expected);
    }
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    // The taken-id text puts the id in brackets ahead of the fixed wording.
    EXPECT_EQ(UserTable::TakenIdMessage("SEOUL"), q("[SEOUL]는(은) 이미 사용중인 ID입니다."));
}

TEST_F(UserTableTest, AdminStaysReservedAfterTheAdministratorRenamedItself)
{
    ASSERT_TRUE(db.exec("UPDATE local_user SET loginid = 'BOSS' WHERE code = 1"));
    using C = UserTable::IdCheck;
    // After the rename, ADMIN is still refused to others and BOSS is now taken.
    EXPECT_EQ(UserTable::checkLoginId("admin", 0), C::Taken);
    EXPECT_EQ(UserTable::checkLoginId("ADMIN", 2), C::Taken);
    EXPECT_EQ(UserTable::checkLoginId("ADMIN", 1), C::Free);
    EXPECT_EQ(UserTable::checkLoginId("BOSS", 0), C::Taken);

    // An account that already holds the id (an older database) keeps it.
    ASSERT_TRUE(db.exec("INSERT INTO local_user (code, mcode, loginid) VALUES (7, '000007', 'Admin')"));
    // Once code 7 holds 'Admin', ADMIN is free only for code 7 and taken even for the
    // administrator.
    EXPECT_EQ(UserTable::checkLoginId("ADMIN", 7), C::Free);
    EXPECT_EQ(UserTable::checkLoginId("ADMIN", 1), C::Taken);
}

TEST_F(UserTableTest, CheckThatCannotCountRefuses)
{
    // With the connection closed the count cannot run, and the check answers Failed rather than
    // Free or Taken.
    DBClose();
    EXPECT_EQ(UserTable::checkLoginId("NEWBIE", 0), UserTable::IdCheck::Failed);
}

TEST_F(UserTableTest, PasswordsAreStoredOnlyAsDigests)
{
    UserRecord empty = newUserRecord("EMPTYPW");
    ASSERT_TRUE(UserTable::insert(&empty, QString(), false));
    const QByteArray emptyStored = storedPassword("EMPTYPW");
    // Even an empty password is stored as a digest, and logging in with an empty password still
    // finds the account.
    EXPECT_TRUE(platform::password::isDigest(QString::fromLatin1(emptyStored)));
    EXPECT_TRUE(IsEmptyPassword("EMPTYPW"));
    EXPECT_EQ(CheckAccount("EMPTYPW", QString(), LoginIdMatch::BothUpper), empty.code);

    UserRecord typed = newUserRecord("TYPEDPW");
    typed.mcode = QStringLiteral("900002");
    ASSERT_TRUE(UserTable::insert(&typed, QStringLiteral("s3cret"), false));
    const QByteArray typedStored = storedPassword("TYPEDPW");
    // The typed password must not appear in what is stored.
    EXPECT_FALSE(typedStored.contains("s3cret"));
    EXPECT_EQ(CheckAccount("TYPEDPW", QStringLiteral("s3cret"), LoginIdMatch::BothUpper), typed.code);

    // An edit without a password keeps the stored digest as it is.
    typed.localName = q("이름바뀜");
    typed.mcode = QStringLiteral("XXXXXX");
    // update keeps the stored mcode even though the record now carries another.
    ASSERT_TRUE(UserTable::update(typed, QString()));
    EXPECT_EQ(storedPassword("TYPEDPW"), typedStored);
    EXPECT_EQ(db.value("SELECT mcode FROM local_user WHERE loginid = 'TYPEDPW'"), "900002");

    // A typed one replaces it.
    ASSERT_TRUE(UserTable::update(typed, QStringLiteral("n3w")));
    EXPECT_NE(storedPassword("TYPEDPW"), typedStored);
    EXPECT_EQ(CheckAccount("TYPEDPW", QStringLiteral("n3w"), LoginIdMatch::BothUpper), typed.code);
    // After the change the old password no longer logs in, so CheckAccount returns 0.
    EXPECT_EQ(CheckAccount("TYPEDPW", QStringLiteral("s3cret"), LoginIdMatch::BothUpper), 0);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

TEST_F(UserTableTest, RecordRoundTripKeepsTextLiterally)
{
    UserRecord rec = newUserRecord("O'NEIL");
    rec.localName = QStringLiteral("'); DROP TABLE local_user; --");
    rec.tel = QStringLiteral("02\\123");
    rec.hp = QStringLiteral("010-1'1");
    rec.bigo = q("메모 \"인용\" 100% _x_ \\' 똠햏뷁");
    ASSERT_TRUE(UserTable::insert(&rec, QStringLiteral("pw"), true));
    // With the last argument true, the record's 900001 is replaced by the next automatic code,
    // 000006 here.
    EXPECT_EQ(rec.mcode, "000006");

    UserRecord back;
    ASSERT_TRUE(UserTable::read(rec.code, &back));
    EXPECT_EQ(back.code, rec.code);
    EXPECT_EQ(back.mcode, "000006");
    EXPECT_EQ(back.branch, 1);
    EXPECT_EQ(back.officeCode, 3);
    EXPECT_EQ(back.lofficeCode, 2);
    EXPECT_EQ(back.loginid, "O'NEIL");
    EXPECT_EQ(back.localName, rec.localName);
    EXPECT_EQ(back.tel, rec.tel);
    EXPECT_EQ(back.hp, rec.hp);
    EXPECT_EQ(back.bigo, rec.bigo);
    EXPECT_EQ(db.value("SELECT updatechk FROM local_user WHERE code = " + QByteArray::number(rec.code)),
              "20240520 093015");
    // Six demo accounts plus this one: the injection text in the name dropped nothing.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM local_user"), "7");
    // Reading a code with no row fails.
    EXPECT_FALSE(UserTable::read(999, &back));
}

TEST_F(UserTableTest, DuplicateIdAtTheServerStoresNothing)
{
    // Another workstation took the id between the check and the insert.
    UserRecord rec = newUserRecord("mapo");
    // MAPO exists, so the server refuses the lower-case id; insert returns false, shows a box and
    // stores nothing.
    EXPECT_FALSE(UserTable::insert(&rec, QString(), false));
    EXPECT_FALSE(boxes->shown.isEmpty());
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM local_user"), "6");
}

TEST(UserTableRules, StoreToSave)
{
    const struct {
        const char *name;
        bool chosen;
        int itemData;
        int stored;
        int expected;
    } cases[] = {
        {"a store chosen", true, 3, 2, 3},
        {"branch staff chosen", true, 0, 2, 1},
        {"new, nothing chosen", false, 0, 0, 1},
        {"edit, stored store not offered", false, 0, 4, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A chosen item's data is saved, except 0 (branch staff), which saves 1; with nothing
        // chosen a new account gets 1 and an edit keeps its stored store.
        EXPECT_EQ(UserTable::OfficeToSave(c.chosen, c.itemData, c.stored), c.expected);
    }
}

TEST_F(UserTableTest, ReferencesCountedInTheTablesThatExist)
{
    ASSERT_TRUE(db.exec("INSERT INTO tbl_repair (c_client) VALUES (4), (4), (5)"));
    ASSERT_TRUE(db.exec("INSERT INTO tbl_as (c_client) VALUES (4), (6)"));
    // User 4 has two tbl_repair rows and one tbl_as row, so 3; user 2 has none.
    EXPECT_EQ(UserTable::referenceCount(4), 3);
    EXPECT_EQ(UserTable::referenceCount(2), 0);

    // A database without tbl_as: it counts none, and no box shows.
    ASSERT_TRUE(db.exec("DROP TABLE tbl_as"));
    // With tbl_as gone only tbl_repair counts, 2 for user 4; with both gone the count is 0 and no
    // box is shown.
    EXPECT_EQ(UserTable::referenceCount(4), 2);
    EXPECT_EQ(UserTable::referenceCount(6), 0);
    ASSERT_TRUE(db.exec("DROP TABLE tbl_repair"));
    EXPECT_EQ(UserTable::referenceCount(4), 0);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

TEST_F(UserTableTest, CountThatFailsRaises)
{
    ASSERT_TRUE(db.exec("ALTER TABLE tbl_as DROP COLUMN c_client"));
    // A table that exists but cannot be counted raises DbError and shows a box, unlike a missing
    // table.
    EXPECT_THROW(UserTable::referenceCount(4), DbError);
    EXPECT_FALSE(boxes->shown.isEmpty());
}

TEST_F(UserTableTest, RemoveDeletesOneRow)
{
    EXPECT_EQ(UserTable::remove(5), DeleteOutcome::Deleted);
    // A second remove of the same code finds no row and reports NotDeleted.
    EXPECT_EQ(UserTable::remove(5), DeleteOutcome::NotDeleted);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM local_user WHERE code = 5"), "0");
}
