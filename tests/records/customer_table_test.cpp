/*
 * Tests CustomerTable against t_customer and the tables that refer to it, t_sale and t_pointlog.
 * The operations covered are reading, inserting with typed or drawn codes, updating, counting
 * references and removing. Three row queries are checked: ListRows feeds the customer list,
 * PickerRows feeds the picker, and SearchFields names the list's search fields. Other tests
 * confirm that the SQL log masks card numbers, that every value is stored literally, and that a
 * lock held by another session is either waited out or reported as HeldElsewhere. The fixtures
 * insert rows straight through db and read single columns back as raw bytes.
 */
#include "records/customertable.h"

#include "common/encodings.h"
#include "database/dberror.h"
#include "database/guardeddelete.h"
#include "database/lockretry.h"
#include "database/sqllog.h"
#include "records/customercode.h"

#include "customertestsupport.h"

#include <functional>

namespace {

// Text that would change the statement if it were not escaped, and LIKE
// wildcards that must match only themselves.
const QString kTricky = QStringLiteral("a'b\\c%d_e\"f");

// Sets every text field to v. Only mcode is cut, to its first 20 characters; the other fields take
// the value whole.
CustomerRecord filledRecord(const QString &v)
{
    CustomerRecord r;
    r.mcode = v.left(20);
    r.cardid = v;
    r.name = v;
    r.nickname = v;
    r.hp = v;
    r.tel1 = v;
    r.tel2 = v;
    r.tel3 = v;
    r.tel4 = v;
    r.zipcode = v;
    r.addr1 = v;
    r.addr2 = v;
    r.zipcode2 = v;
    r.addr21 = v;
    r.addr22 = v;
    r.email = v;
    r.bigo = v;
    return r;
}

} // namespace

class CustomerTableTest : public CustomerDbTest {
protected:
    // Returns the column's raw bytes, so a test sees exactly what the server stored, for example
    // CP949 for Korean names.
    QByteArray column(int code, const QByteArray &col)
    {
        return db.value("SELECT " + col + " FROM t_customer WHERE code = " + QByteArray::number(code));
    }
};

TEST_F(CustomerTableTest, InsertStoresEveryColumnLiterallyAndLeavesHidAndPoints)
{
    CustomerRecord rec = filledRecord(kTricky);
    // false keeps the typed mcode instead of drawing one.
    ASSERT_TRUE(CustomerTable::insert(&rec, false));
    EXPECT_GT(rec.code, 1);
    const QByteArray tricky = kTricky.toUtf8();
    for (const char *col : {"mcode", "cardid", "name", "nickname", "hp", "tel1", "tel2", "tel3", "tel4", "zipcode",
                            "addr1", "addr2", "zipcode2", "addr21", "addr22", "email", "bigo"}) {
        SCOPED_TRACE(col);
        EXPECT_EQ(column(rec.code, col), tricky);
    }
    // An insert never writes hid or actualpoint, so they keep the schema's values, empty and 0.
    // updatechk takes its value from the fixed clock.
    EXPECT_EQ(column(rec.code, "hid"), QByteArray());
    EXPECT_EQ(column(rec.code, "actualpoint"), QByteArray("0"));
    EXPECT_EQ(column(rec.code, "updatechk"), QByteArray("20090312 140509"));

    CustomerRecord back;
    ASSERT_TRUE(CustomerTable::read(rec.code, &back));
    EXPECT_EQ(back.code, rec.code);
    EXPECT_EQ(back.addr22, kTricky);
    EXPECT_EQ(back.bigo, kTricky);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

TEST_F(CustomerTableTest, InsertWithAutomaticCodeDrawsDistinctCodes)
{
    CustomerRecord a = filledRecord(q("김민준")), b = filledRecord(q("이서연"));
    // Both records are given a typed mcode, which the drawn code must replace.
    a.mcode = b.mcode = QStringLiteral("typed");
    ASSERT_TRUE(CustomerTable::insert(&a, true));
    ASSERT_TRUE(CustomerTable::insert(&b, true));
    EXPECT_EQ(a.mcode, QStringLiteral("20090312000100030001"));
    // Each insert draws the next serial, so the second code is the first one plus one.
    EXPECT_EQ(b.mcode, QStringLiteral("20090312000100030002"));
    EXPECT_EQ(column(a.code, "mcode"), a.mcode.toUtf8());
    EXPECT_EQ(column(b.code, "mcode"), b.mcode.toUtf8());
    // The name is stored in CP949, not UTF-8.
    EXPECT_EQ(column(a.code, "name"), QByteArray("\xB1\xE8\xB9\xCE\xC1\xD8")); // 김민준 in CP949
}

TEST_F(CustomerTableTest, UsedUpSeriesStoresTheRowWithAnEmptyCode)
{
    // An existing code whose serial is already 9999 leaves the series no further value to draw.
    addCustomer("mcode", "'20090312000100039999'");
    CustomerRecord rec = filledRecord(QStringLiteral("x"));
    // The insert still succeeds. The row is stored with an empty mcode, and the overflow box is
    // the only sign of the problem.
    ASSERT_TRUE(CustomerTable::insert(&rec, true));
    EXPECT_EQ(rec.mcode, QString());
    EXPECT_EQ(column(rec.code, "mcode"), QByteArray());
    EXPECT_EQ(boxes->lastText(), q("해당 순번이 최대값을 넘어 자동으로 값을 구할 수가 없습니다."));
}

TEST_F(CustomerTableTest, UpdateRewritesTheRowButNotHidOrPoints)
{
    const int code = addCustomer("mcode, hid, name, actualpoint", "'M1', 'H9', 'old', 55");
    CustomerRecord rec = filledRecord(kTricky);
    rec.code = code;
    rec.mcode = QStringLiteral("M1");
    // Update rewrites the record's columns but leaves hid 'H9' and actualpoint 55 untouched.
    ASSERT_TRUE(CustomerTable::update(rec));
    EXPECT_EQ(column(code, "name"), kTricky.toUtf8());
    EXPECT_EQ(column(code, "hid"), QByteArray("H9"));
    EXPECT_EQ(column(code, "actualpoint"), QByteArray("55"));

    rec.code = 999;
    // No row has code 999, so update reports false rather than succeeding silently, and read
    // reports false too.
    EXPECT_FALSE(CustomerTable::update(rec));
    CustomerRecord none;
    EXPECT_FALSE(CustomerTable::read(999, &none));
}

TEST_F(CustomerTableTest, ReferencesCountSalesAndPointLogRows)
{
    const int sold = addCustomer("name", "'a'");
    const int logged = addCustomer("name", "'b'");
    const int free = addCustomer("name", "'c'");
    ASSERT_TRUE(db.exec("INSERT INTO t_sale (c_customer) VALUES (" + QByteArray::number(sold) + "), ("
                        + QByteArray::number(sold) + ")"));
    ASSERT_TRUE(db.exec("INSERT INTO t_pointlog (c_customer) VALUES (" + QByteArray::number(logged) + ")"));
    // The count adds rows from t_sale and t_pointlog: two sales for sold, one log row for logged,
    // none for free.
    EXPECT_EQ(CustomerTable::referenceCount(sold), 2);
    EXPECT_EQ(CustomerTable::referenceCount(logged), 1);
    EXPECT_EQ(CustomerTable::referenceCount(free), 0);
    // remove refuses a customer with any reference. A second removal of a row that is already gone
    // reports NotDeleted, not Deleted.
    EXPECT_EQ(CustomerTable::remove(sold), DeleteOutcome::InUse);
    EXPECT_EQ(CustomerTable::remove(logged), DeleteOutcome::InUse);
    EXPECT_EQ(CustomerTable::remove(free), DeleteOutcome::Deleted);
    EXPECT_EQ(CustomerTable::remove(free), DeleteOutcome::NotDeleted);

    ASSERT_TRUE(db.exec("DROP TABLE t_pointlog"));
    // Once t_pointlog is gone, referenceCount throws DbError; it never returns a count that leaves
    // out the missing table.
    EXPECT_THROW(CustomerTable::referenceCount(logged), DbError);
}

// Card numbers go into the SQL log masked; the table gets them whole.
TEST_F(CustomerTableTest, TheSqlLogHoldsTheCardMasked)
{
    g_bSQLLog = true;
    // Cleared first, so the file holds only this test's insert and update.
    QFile::remove(sqllog::filePath(QDate(2009, 3, 12)));
    CustomerRecord rec = filledRecord(QStringLiteral("x"));
    rec.cardid = QStringLiteral("4518902367145283");
    ASSERT_TRUE(CustomerTable::insert(&rec, false));
    rec.cardid = QStringLiteral("1234567812345678");
    ASSERT_TRUE(CustomerTable::update(rec));
    g_bSQLLog = false;
    // The table keeps the card number the update wrote, in full.
    EXPECT_EQ(column(rec.code, "cardid"), QByteArray("1234567812345678"));

    QFile log(sqllog::filePath(QDate(2009, 3, 12)));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QStringList lines;
    for (const QByteArray &line : log.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            lines << HexUniToStr(QString::fromLatin1(line.trimmed()));
    ASSERT_EQ(lines.size(), 2);
    // Six leading and four trailing digits stay readable and the six between them are starred:
    // 4518902367145283 becomes 451890******5283.
    EXPECT_TRUE(lines[0].contains(QStringLiteral("cardid = '451890******5283'"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("cardid = '123456******5678'"))) << lines[1].toStdString();
    for (const QString &line : lines) {
        EXPECT_FALSE(line.contains(QStringLiteral("4518902367145283")));
        EXPECT_FALSE(line.contains(QStringLiteral("1234567812345678")));
        // Only the card is masked; the other fields of the same statement are logged as they are.
        EXPECT_TRUE(line.contains(QStringLiteral("name = 'x'")));
    }
}

// Three customers besides the placeholder, each with its own words so that a search shows which
// column it hit. Kim's balance works out as 100 − 30 = 70 from t_sale, and lee's as 10 − 10 = 0.
// Park has no sales, so its balance cell is empty.
class CustomerListTest : public CustomerDbTest {
protected:
    void SetUp() override
    {
        CustomerDbTest::SetUp();
        // Every column a search may hit holds a word of its own.
        kim = addCustomer("mcode, hid, cardid, name, nickname, tel1, tel2, tel3, tel4, hp, addr1, addr2, bigo",
                          "'M-KIM', 'H1', '1234567812345678', 'kim', 'kimmy', 'T1', 'T2', 'T3only', 'T4', "
                          "'HPKIM', 'Seoul', '12-3', 'memo-kim'");
        lee = addCustomer("mcode, name, nickname, cardid, bigo", "'M-LEE', 'lee', 'leo', 'AB-12', '50%_off'");
        park = addCustomer("mcode, name, nickname", "'M-PARK', 'park', 'pk'");
        // The 500 that the point log gives kim must not appear in the list, which shows 70.
        ASSERT_TRUE(db.exec("INSERT INTO t_sale (c_customer, spoint, upoint) VALUES (" + QByteArray::number(kim)
                            + ", 100, 0), (" + QByteArray::number(kim) + ", 0, 30), (" + QByteArray::number(lee)
                            + ", 10, 10)"));
        // Point-log rows are in the stored balance, never in the list's.
        ASSERT_TRUE(db.exec("INSERT INTO t_pointlog (c_customer, savepoint) VALUES (" + QByteArray::number(kim)
                            + ", 500)"));
    }
    // Turns each row into its name, column 3. A nullopt from ListRows counts as no rows.
    QStringList names(const QString &field, const QString &text)
    {
        QStringList out;
        for (const QStringList &row : CustomerTable::ListRows(field, text).value_or(std::vector<QStringList>()))
            out << row.value(3);
        return out;
    }
    int kim = 0, lee = 0, park = 0;
};

TEST_F(CustomerListTest, RowsCarryShownCardJoinedAddressAndSalesBalance)
{
    // With the all-fields search and empty text, every customer is listed, in the order kim, lee,
    // park.
    const std::vector<QStringList> rows = CustomerTable::ListRows(q("전체"), QString()).value_or(std::vector<QStringList>());
    ASSERT_EQ(rows.size(), 3u); // the placeholder is left out
    // Row layout: mcode, hid, card grouped in fours, name, nickname, tel1, hp, addr1 and addr2
    // joined by a space, memo, balance, code.
    const QStringList expectKim = {"M-KIM", "H1", "1234-5678-1234-5678", "kim", "kimmy", "T1",
                                   "HPKIM", "Seoul 12-3", "memo-kim", "70", QString::number(kim)};
    EXPECT_EQ(rows[0], expectKim);
    EXPECT_EQ(rows[1][2], QStringLiteral("AB-12"));
    EXPECT_EQ(rows[1][9], QStringLiteral("0"));
    EXPECT_EQ(rows[2][9], QString()); // no sales: empty
    // Park has neither address, so the joined column is the single separating space.
    EXPECT_EQ(rows[2][7], QStringLiteral(" "));
}

// The chain's own database was made by no part of this program: its sales
// table may carry the customer index under any name, or none at all.
TEST_F(CustomerListTest, ListsOnDatabasesWhoseSaleIndexesHaveOtherNames)
{
    const struct {
        const char *name;
        QByteArray indexes; // added after every secondary index of t_sale is dropped
    } cases[] = {
        {"customer index of another name", "ADD INDEX ix_sale_cust (c_customer)"},
        {"covering index of another name", "ADD INDEX ix_sale_points (c_customer, spoint, upoint)"},
        {"no customer index at all", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArrayList changes;
        // The index names are read again in each case, so every case first drops whatever the case
        // before it added.
        for (const auto &row : db.rows("SELECT DISTINCT index_name FROM information_schema.statistics WHERE "
                                       "table_schema = DATABASE() AND table_name = 't_sale' AND index_name <> 'PRIMARY'"))
            changes << "DROP INDEX " + row.value(0);
        if (!c.indexes.isEmpty())
            changes << c.indexes;
        if (!changes.isEmpty()) {
            // All the drops and the single add go through one ALTER, which is skipped when there
            // is nothing to change.
            ASSERT_TRUE(db.exec("ALTER TABLE t_sale " + changes.join(", "))) << db.error().toStdString();
        }
        // Cleared so that any error box ListRows shows in this case is caught below.
        boxes->shown.clear();
        const std::vector<QStringList> all = CustomerTable::ListRows(q("전체"), QString()).value_or(std::vector<QStringList>());
        ASSERT_EQ(all.size(), 3u);
        EXPECT_EQ(all[0][9], QStringLiteral("70"));
        EXPECT_EQ(all[1][9], QStringLiteral("0"));
        EXPECT_EQ(all[2][9], QString());
        const std::vector<QStringList> found =
            CustomerTable::ListRows(q("성명"), QStringLiteral("kim")).value_or(std::vector<QStringList>());
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0][9], QStringLiteral("70"));
        // The balances and the name search must come out the same whichever index t_sale has, or
        // with no such index, and without any error box.
        EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    }
}

TEST_F(CustomerListTest, EachSearchFieldLooksInItsColumns)
{
    struct Case {
        const char *name;
        const char *field;
        QString text;
        QStringList found;
    } cases[] = {
        {"all: empty text lists everyone by name", "전체", "", {"kim", "lee", "park"}},
        {"all: tel3", "전체", "T3only", {"kim"}},
        {"all: memo", "전체", "memo", {"kim"}},
        {"all: short name", "전체", "leo", {"lee"}},
        {"code", "관리코드", "M-P", {"park"}},
        {"code does not look at short names", "관리코드", "kimmy", {}},
        {"card as stored", "카드번호", "5678", {"kim"}},
        {"card not in its shown form", "카드번호", "1234-5678", {}},
        {"name", "성명", "ar", {"park"}},
        {"short name", "약칭", "kimm", {"kim"}},
        {"phone finds tel3", "전화번호", "T3only", {"kim"}},
        {"phone finds hp", "전화번호", "HPK", {"kim"}},
        {"phone does not look at the memo", "전화번호", "memo", {}},
        {"memo", "메모", "off", {"lee"}},
        {"percent is literal", "메모", "%_", {"lee"}},
        {"underscore is literal", "전체", "M_KIM", {}},
        {"percent alone matches only a percent", "성명", "%", {}},
        {"unknown field: no condition", "주소", "zzz", {"kim", "lee", "park"}},
        {"quote and backslash", "전체", "'\\", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names(q(c.field), c.text), c.found);
    }
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    // The seven fields, in the order a caller offers them.
    EXPECT_EQ(CustomerTable::SearchFields(),
              QStringList({q("전체"), q("관리코드"), q("카드번호"), q("성명"), q("약칭"), q("전화번호"), q("메모")}));
}

// PickerRows compares the name exactly. Typed digits are laid out as a phone number first: 11
// digits match 010-1234-5678, 9 match 02-123-4567, and 10 match 031-555-1234. Twelve digits are
// not laid out, and a 16-digit card is compared as typed.
TEST_F(CustomerTableTest, PickerMatchesExactlyAndNormalisesPhoneDigits)
{
    const int a = addCustomer("mcode, cardid, name, tel1, hp, addr1, addr2",
                              "'B', '1234567812345678', 'kim', '02-123-4567', '010-1234-5678', 'Seoul', 'x'");
    const int b = addCustomer("mcode, name, tel4", "'A', 'kim', '031-555-1234'");
    // tel2 here is stored without dashes, so no laid-out phone text can match it, and 'kim' does
    // not match 'kimchi' either.
    addCustomer("mcode, name, tel2", "'C', 'kimchi', '0212345678'");
    struct Case {
        const char *name;
        QString text;
        QStringList codes; // the mcode column, in order
    } cases[] = {
        {"name, several ordered by mcode", "kim", {"A", "B"}},
        {"name is exact, not contained", "ki", {}},
        {"mobile typed as 11 digits", "01012345678", {"B"}},
        {"phone typed as 9 digits", "021234567", {"B"}},
        {"tel4 typed as 10 digits", "0315551234", {"A"}},
        {"16-digit card compared as typed", "1234567812345678", {"B"}},
        {"12 digits are not laid out", "021234567800", {}},
        {"quote is text", "kim' OR '1'='1", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList codes;
        for (const QStringList &row : CustomerTable::PickerRows(c.text))
            codes << row.value(0);
        EXPECT_EQ(codes, c.codes);
    }
    const std::vector<QStringList> rows = CustomerTable::PickerRows(QStringLiteral("01012345678"));
    ASSERT_EQ(rows.size(), 1u);
    // Unlike ListRows, the card appears here as stored, ungrouped. The two addresses are joined by
    // a space and the code comes last.
    EXPECT_EQ(rows[0], QStringList({"B", "1234567812345678", "kim", "", "02-123-4567", "Seoul x", QString::number(a)}));
    Q_UNUSED(b);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

// Empty text finds a customer with an empty field, here Y's cardid. X has every field filled and
// the placeholder is left out, so Y is the only row.
TEST_F(CustomerTableTest, PickerWithEmptyTextFindsEmptyFieldsButNotThePlaceholder)
{
    addCustomer("mcode, name, cardid, tel1, tel2, tel3, tel4, hp", "'X', 'full', 'c', 't1', 't2', 't3', 't4', 'h'");
    addCustomer("mcode, name, cardid, tel1, tel2, tel3, tel4, hp", "'Y', 'nocard', '', 't1', 't2', 't3', 't4', 'h'");
    const std::vector<QStringList> rows = CustomerTable::PickerRows(QString());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], QStringLiteral("Y"));
}

namespace {

// Counts the pauses between tries and lets the holder go at the chosen one.
class HolderLetsGoAt : public LockRetryView {
public:
    // pauses counts up from 1, so at = 0 never fires and the holder keeps its lock.
    void pause(int) override
    {
        if (++pauses == at && letGo)
            letGo();
    }
    void ended() override {}

    int pauses = 0;
    int at = 0;
    std::function<void()> letGo;
};

} // namespace

// An edit or a typed code's insert that meets what another workstation
// holds waits for it in tries and goes through once it lets go; held past
// the session's usual wait, nothing is stored and the caller gets the one
// conflict box to show, never the server's own.
TEST_F(CustomerTableTest, AnEditOrInsertHeldElsewhereWaitsForTheHolderOrEndsInTheConflictBox)
{
    // The edit cases hold the row with FOR UPDATE, and the insert cases lock the whole table for
    // writing. The holder lets go at the second pause, well inside a 50 s wait. With no release
    // and a 2 s wait, the call throws HeldElsewhere, stores nothing and shows no box.
    const int code = addCustomer("mcode, name", "'A1', 'before'");
    const struct {
        const char *name;
        bool edit;
        QByteArray hold;
        QByteArray letGo;
        int usualWait;
        bool kept;
    } cases[] = {
        {"an edit, its row let go", true, "SELECT code FROM t_customer WHERE code = %1 FOR UPDATE", "ROLLBACK", 50, true},
        {"an insert, the table let go", false, "LOCK TABLES t_customer WRITE", "UNLOCK TABLES", 50, true},
        {"an edit, held past the usual wait", true, "SELECT code FROM t_customer WHERE code = %1 FOR UPDATE", "", 2,
         false},
        {"an insert, held past the usual wait", false, "LOCK TABLES t_customer WRITE", "", 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes->shown.clear();
        // A second session on the same database stands in for the other workstation.
        TestDatabase holder(db, TestDatabase::Session{});
        ASSERT_TRUE(holder.exec("START TRANSACTION"));
        ASSERT_TRUE(holder.exec(QByteArray(c.hold).replace("%1", QByteArray::number(code))));
        HolderLetsGoAt view;
        view.at = c.letGo.isEmpty() ? 0 : 2;
        view.letGo = [&] { ASSERT_TRUE(holder.exec(c.letGo)); };
        SetLockRetryView(&view);
        // The wait the retries go by is the session's own lock timeout on connection 0.
        ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(c.usualWait));
        CustomerRecord rec;
        rec.code = code;
        rec.mcode = QStringLiteral("A2");
        rec.name = QStringLiteral("after");
        bool stored = false;
        bool conflict = false;
        try {
            stored = c.edit ? CustomerTable::update(rec) : CustomerTable::insert(&rec, false);
        } catch (const HeldElsewhere &e) {
            // Counts as a conflict only when the exception carries the conflict text the caller is
            // meant to show.
            conflict = e.text() == LockConflictText();
        }
        SetLockRetryView(nullptr);
        // Both releases run whichever hold was used, so the cleanup statements below never wait on
        // the holder.
        holder.exec("UNLOCK TABLES");
        holder.exec("ROLLBACK");
        EXPECT_EQ(stored, c.kept);
        EXPECT_EQ(conflict, !c.kept);
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_customer WHERE name = 'after'"), c.kept ? "1" : "0");
        EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
        // Removes what the case inserted, keeping the placeholder and the edited row, then
        // restores that row so the next case starts from the same state.
        ASSERT_TRUE(db.exec("DELETE FROM t_customer WHERE code <> 1 AND code <> " + QByteArray::number(code)));
        ASSERT_TRUE(db.exec("UPDATE t_customer SET mcode = 'A1', name = 'before' WHERE code = " + QByteArray::number(code)));
    }
}
