#include "records/importcustomers.h"

#include "common/appstate.h"
#include "common/bytetext.h"
#include "common/entryrules.h"
#include "common/values.h"
#include "controls/spread/spreadmodel.h"
#include "database/cmysql.h"
#include "database/lockretry.h"
#include "database/modmysqlfunc.h"
#include "grid/export/sheetimport.h"
#include "grid/xlsfixture.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "platform/messagebox.h"
#include "records/customercode.h"
#include "records/customertable.h"
#include "support/commitcut.h"
#include "support/connecteddb.h"
#include "support/lockretrywatch.h"
#include "support/qtext.h"
#include "support/sessionlock.h"
#include "support/settingsfolder.h"
#include "support/silentpath.h"
#include "support/testdb.h"
#include "support/lockwaits.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

const QString kImpBackupQuestion = q("백업필수!!");
const QString kImpExisting = q("이미 상품이 입력되어 있습니다.");
const QString kImpProblems = q("자료검사도중 문제가 발견되었습니다.");
const QString kImpNotSaved = q("수정된 내용이 없거나, 자료저장을 실패하였습니다.");
const QString kImpDone = q("가져오기가 완료되었습니다.");
const QString kImpStopped = q("가져오기가 중단되었습니다.");

// The last box of a run that stopped: stored rows were stored, the rest from
// row `from` on were not.
QString stoppedBox(int stored, int from)
{
    return kImpStopped + QStringLiteral("\r\n") + QString::number(stored) + q("건의 자료를 저장하였고, ")
           + QString::number(from) + q("행부터의 나머지 자료는 저장하지 않았습니다.");
}

// Names "row001", ... and phones "010-1000-0001", ... under their headers;
// row `again` repeats row `of`.
xlsfixture::Rows numberedRows(int count, int again, int of)
{
    xlsfixture::Rows rows{{"성명", "핸드폰"}};
    for (int r = 1; r <= count; ++r) {
        const int same = r == again ? of : r;
        rows.push_back({QStringLiteral("row%1").arg(same, 3, 10, QLatin1Char('0')),
                        QStringLiteral("010-1000-%1").arg(same, 4, 10, QLatin1Char('0'))});
    }
    return rows;
}

// The fields by their index in the field table.
enum ImpField { Card, Name, Nick, Hp, Tel1, Tel2, Tel3, Tel4, Zip, Addr1, Addr2, Email, Memo };

TEST(ImportFieldsTest, AutoMatchTakesTheLabelWithoutColonAndBlanks)
{
    const QStringList items{q("*"), q("성명"), q("핸드폰"), q("주소 일반"), q("메일"), q("우 편번호"), q("성명")};
    const struct {
        const char *name;
        int field;
        int expected;
    } cases[] = {
        {"name", Name, 1},        {"mobile", Hp, 2},       {"blank in the header", Addr1, 3},
        {"blank in the middle", Zip, 5}, {"mail alone is not mail address", Email, 0}, {"not in the sheet", Memo, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AutoMatchPosition(ImportFields()[c.field].label, items), c.expected);
    }
    EXPECT_EQ(AutoMatchPosition(q("Name:"), {q("*"), q("name")}), 0) << "case counts";
}

TEST(ImportFieldsTest, OverlongValuesAreCutAtACharacterBoundary)
{
    const struct {
        const char *name;
        QString value;
        int max;
        QString expected;
    } cases[] = {
        {"exactly the limit", QString(30, QLatin1Char('a')), 30, QString(30, QLatin1Char('a'))},
        {"one byte over", QString(31, QLatin1Char('a')), 30, QString(30, QLatin1Char('a'))},
        {"double-byte at the end", QString(16, QChar(0xAC00)), 30, QString(15, QChar(0xAC00))},
        {"split character dropped", QLatin1Char('a') + QString(15, QChar(0xAC00)), 30,
         QLatin1Char('a') + QString(14, QChar(0xAC00))},
        {"blank before the cut trimmed", QStringLiteral("abcdef "), 6, QStringLiteral("abcdef")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CutToFieldLength(c.value, c.max), c.expected);
    }
    EXPECT_EQ(FieldLengthLogLine(q("가나다"), 4, q("성명"), 7),
              q("7행의 성명 길이가 너무 깁니다.(최대 4자) 길이만큼 자동으로 짤립니다. -> 가나다"));
}

// The import against a fresh database, over a grid loaded from a real .xls
// as the window loads it.
class CustomerImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(connectTestDatabase(db, *boxes));
        g_sAppTitle = QStringLiteral("FennaroVadidezu");
        g_sLOfficeMCode = QStringLiteral("000001");
        g_sOfficeMCode = QStringLiteral("010003");
    }
    void TearDown() override { DBClose(); }

    // Writes the rows (headers first) as an .xls, copies the first sheet
    // into the grid, takes its headers and assigns columns by auto-match.
    void load(const xlsfixture::Rows &rows)
    {
        const QString path = m_dir.filePath(QStringLiteral("customers.xls"));
        ASSERT_TRUE(xlsfixture::write(path, {{QStringLiteral("Sheet1"), rows}}));
        ExcelSheetImport reader;
        QStringList names;
        int count = 0;
        short handle = -1;
        ASSERT_TRUE(reader.getExcelSheetList(path, names, count, QString(), handle));
        ASSERT_TRUE(reader.importExcelSheet(handle, 0, sheet));
        TakeSheetHeaderRow(sheet);
        const QStringList items = ImportColumnChoices(sheet);
        for (int i = 0; i < kImportFieldCount; ++i)
            import.columns[i] = AutoMatchPosition(ImportFields()[i].label, items);
        import.dataRows = sheet.maxRows();
    }

    // A run with Yes to the backup question and the answers given after it.
    CustomerImport::Outcome run(std::initializer_list<int> answers = {})
    {
        boxes->answerNext(platform::IdYes);
        for (int a : answers)
            boxes->answerNext(a);
        return import.Run();
    }

    QStringList logLines() const { return import.log().split(QStringLiteral("\r\n")); }
    int customers() { return db.value("SELECT COUNT(*) FROM t_customer WHERE code > 1").toInt(); }
    // A column of the customer, as text.
    QString stored(const QByteArray &column, int code)
    {
        return platform::cp949::decode(
            db.value("SELECT " + column + " FROM t_customer WHERE code = " + QByteArray::number(code)));
    }
    int codeOfName(const QString &name)
    {
        return db.value("SELECT code FROM t_customer WHERE name = '" + platform::cp949::encode(name) + "'").toInt();
    }
    // The boxes of a run after its questions, whole: the backup question
    // and, when customers were stored, the one about them.
    QStringList boxesAfterQuestions(bool existing)
    {
        QStringList shown;
        for (const platform::MessageBoxRequest &b : boxes->shown)
            shown << b.text;
        EXPECT_TRUE(shown.value(0).startsWith(kImpBackupQuestion)) << shown.value(0).toStdString();
        if (existing) {
            EXPECT_TRUE(shown.value(1).startsWith(kImpExisting)) << shown.value(1).toStdString();
        }
        return shown.mid(existing ? 2 : 1);
    }
    bool asked(const QString &start)
    {
        for (const auto &b : boxes->shown)
            if (b.text.startsWith(start))
                return true;
        return false;
    }

    TestDatabase db{TestDatabase::SchemaOnly};
    platform::ScopedMessageRecorder boxes;
    ScopedSettingsFolder settings;
    platform::clock::ScopedFixedClock clock{QDateTime(QDate(2009, 3, 12), QTime(14, 5, 9))};
    QTemporaryDir m_dir;
    spread::SpreadModel sheet;
    CustomerImport import{&sheet};
};

TEST_F(CustomerImportTest, NewRowsAreInsertedWithEveryAssignedField)
{
    load({
        {"카드번호", "성명", "약칭", "핸드폰", "전화번호1", "전화번호2", "전화번호3", "전화번호4", "우편번호",
         "주소 일반", "주소상세", "메일주소", "메모", "기타"},
        {"1234-5678", " 김민준 ", "민준", "01012345678", "0212345678", "", "", "", "135-080", "서울 강남구",
         "101호", "kim@example.com", "단골", "무시"},
        {"", "이서연", "", 1098765432, "", "", "", "", "", "", "", "", ""},
    });
    for (int i = 0; i < kImportFieldCount; ++i)
        EXPECT_EQ(import.columns[i], i + 1) << i;

    EXPECT_EQ(run(), CustomerImport::Outcome::Done);
    EXPECT_FALSE(asked(kImpExisting)) << "only the placeholder row was there";
    EXPECT_FALSE(asked(kImpProblems));
    EXPECT_TRUE(logLines().contains(q("2건의 자료를 가져오기 하였습니다.")));
    EXPECT_EQ(boxes->lastText(), q("가져오기가 완료되었습니다."));

    const int kim = codeOfName(q("김민준"));
    ASSERT_GT(kim, 1);
    const QList<QPair<QByteArray, QString>> expected{
        {"cardid", q("1234-5678")}, {"nickname", q("민준")},      {"hp", q("010-1234-5678")},
        {"tel1", q("02-1234-5678")}, {"zipcode", q("135-080")},   {"addr1", q("서울 강남구")},
        {"addr2", q("101호")},      {"email", q("kim@example.com")}, {"bigo", q("단골")},
        {"mcode", q("20090312000100030001")}, {"updatechk", q("20090312 140509")}, {"zipcode2", QString()},
    };
    for (const auto &[column, value] : expected) {
        SCOPED_TRACE(column.constData());
        EXPECT_EQ(stored(column, kim), value);
    }
    const int lee = codeOfName(q("이서연"));
    EXPECT_EQ(stored("mcode", lee), q("20090312000100030002"));
    // A number cell keeps its digits; the leading zero it never had stays off.
    EXPECT_EQ(stored("hp", lee), q("109876-5432"));
    EXPECT_TRUE(sheet.cellFormat(1, 1).bold);
    EXPECT_TRUE(sheet.cellFormat(13, 2).bold);
}

TEST_F(CustomerImportTest, OverlongNameIsLoggedInBothPassesAndStoredCut)
{
    const QString longName = QLatin1Char('a') + QString(20, QChar(0xAE40)); // 41 bytes
    load({{"성명", "핸드폰"}, {longName, "010-1111-2222"}});
    EXPECT_EQ(run({platform::IdYes}), CustomerImport::Outcome::Done);
    EXPECT_TRUE(asked(kImpProblems));
    const QString line = FieldLengthLogLine(longName, 30, q("성명"), 1);
    EXPECT_EQ(logLines().count(line), 2) << import.log().toStdString();
    EXPECT_EQ(logLines().indexOf(line), 1) << "the check pass logs it right after its first line";
    EXPECT_EQ(stored("name", db.value("SELECT MAX(code) FROM t_customer").toInt()),
              QLatin1Char('a') + QString(14, QChar(0xAE40)));
}

TEST_F(CustomerImportTest, StoppedAfterTheCheckPassWritesNothing)
{
    load({{"성명"}, {QString(31, QLatin1Char('x'))}});
    EXPECT_EQ(run({platform::IdNo}), CustomerImport::Outcome::Stopped);
    EXPECT_EQ(logLines().value(2), q("작업중단!"));
    EXPECT_EQ(customers(), 0);
}

TEST_F(CustomerImportTest, RefusalsBeforeTheRunWriteNothing)
{
    load({{"이름", "핸드폰"}, {"김", "010-1111-2222"}});
    EXPECT_EQ(import.Run(), CustomerImport::Outcome::NameNotAssigned);
    EXPECT_EQ(boxes->lastText(), q("성명은 필수입니다. 필드를 지정하세요."));
    import.columns[Name] = 1;
    boxes->answerNext(platform::IdNo);
    EXPECT_EQ(import.Run(), CustomerImport::Outcome::Declined);
    const platform::MessageBoxRequest &question = boxes->shown.last();
    EXPECT_TRUE(question.text.startsWith(kImpBackupQuestion + QStringLiteral("\r\n\r\n")));
    EXPECT_EQ(question.buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(question.defaultButton, 2);
    EXPECT_EQ(question.title, QStringLiteral("Vadidezu"));
    EXPECT_EQ(customers(), 0);
}

TEST_F(CustomerImportTest, EmptyNamesAndRowsWithoutPhonesAreAlwaysInserted)
{
    load({{"성명", "핸드폰", "메모"}, {"", "", "이름 없음"}, {"박지훈", "", "전화 없음"}});
    EXPECT_EQ(run(), CustomerImport::Outcome::Done);
    EXPECT_EQ(run({platform::IdYes}), CustomerImport::Outcome::Done);
    EXPECT_TRUE(asked(kImpExisting));
    EXPECT_EQ(customers(), 4);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_customer WHERE name = '' AND code > 1").toInt(), 2);
}

TEST_F(CustomerImportTest, KnownPhonesAreSkippedWithTheirCode)
{
    const int stored1 = [&] {
        EXPECT_TRUE(db.exec("INSERT INTO t_customer (name, tel3) VALUES ('old', '010-3333-4444')"));
        return db.value("SELECT MAX(code) FROM t_customer").toInt();
    }();
    load({{"성명", "핸드폰", "전화번호2"}, {"A", "01033334444", ""}, {"B", "", "02-555-6666"}});
    EXPECT_EQ(run({platform::IdYes}), CustomerImport::Outcome::Done);
    EXPECT_TRUE(logLines().contains(q("존재하는 상품코드 입니다. 코드:") + QString::number(stored1)));
    EXPECT_TRUE(logLines().contains(q("1건의 자료를 가져오기 하였습니다.")));
    EXPECT_FALSE(sheet.cellFormat(1, 1).bold);
    EXPECT_TRUE(sheet.cellFormat(1, 2).bold);

    // The same sheet again: every row has a phone now, nothing is written.
    boxes->shown.clear();
    EXPECT_EQ(run({platform::IdYes}), CustomerImport::Outcome::Done);
    EXPECT_TRUE(logLines().contains(q("0건의 자료를 가져오기 하였습니다.")));
    EXPECT_EQ(customers(), 2);
    EXPECT_FALSE(asked(kImpNotSaved));
}

TEST_F(CustomerImportTest, OverwriteKeepsUnassignedColumnsAndTheCode)
{
    ASSERT_TRUE(db.exec("INSERT INTO t_customer (mcode, name, hp, addr2, bigo, updatechk) VALUES "
                        "('20080101000100030001', 'old', '010-3333-4444', 'kept', 'memo', '20080101 000000')"));
    const int code = db.value("SELECT MAX(code) FROM t_customer").toInt();
    // The memo column holds no data but is not the last one: it is offered.
    load({{"성명", "메모", "전화번호4", "주소일반"}, {"새이름", "", "010-3333-4444", "부산"}});
    import.overwrite = true;
    EXPECT_EQ(run({platform::IdYes}), CustomerImport::Outcome::Done);
    EXPECT_EQ(customers(), 1);
    EXPECT_EQ(stored("name", code), q("새이름"));
    EXPECT_EQ(stored("addr1", code), q("부산"));
    EXPECT_EQ(stored("bigo", code), QString()) << "assigned, empty cell";
    EXPECT_EQ(stored("addr2", code), q("kept"));
    EXPECT_EQ(stored("hp", code), q("010-3333-4444"));
    EXPECT_EQ(stored("tel4", code), q("010-3333-4444"));
    EXPECT_EQ(stored("mcode", code), q("20080101000100030001"));
    EXPECT_EQ(stored("updatechk", code), q("20090312 140509"));

    // Nothing new to write: the statement changes no row and says so.
    boxes->shown.clear();
    EXPECT_EQ(run({platform::IdYes}), CustomerImport::Outcome::Done);
    EXPECT_TRUE(asked(kImpNotSaved));
    EXPECT_TRUE(logLines().contains(q("0건의 자료를 가져오기 하였습니다.")));
}

// Only the columns up to the last one holding data are offered: a header
// over no data at the end matches no field and so empties nothing.
TEST_F(CustomerImportTest, TrailingHeaderWithoutDataIsNotOffered)
{
    ASSERT_TRUE(db.exec("INSERT INTO t_customer (mcode, name, hp, bigo) VALUES "
                        "('20080101000100030001', 'old', '010-3333-4444', 'keep me')"));
    const int code = db.value("SELECT MAX(code) FROM t_customer").toInt();
    load({{"성명", "핸드폰", "메모"}, {"새이름", "01033334444", ""}, {"다른이", "", ""}});
    EXPECT_EQ(ImportColumnChoices(sheet), QStringList({q("*"), q("성명"), q("핸드폰")}));
    EXPECT_EQ(sheet.text(3, 0), q("메모")) << "the grid keeps the column";
    EXPECT_EQ(import.columns[Memo], 0);
    import.overwrite = true;
    EXPECT_EQ(run({platform::IdYes}), CustomerImport::Outcome::Done);
    EXPECT_EQ(stored("name", code), q("새이름"));
    EXPECT_EQ(stored("bigo", code), q("keep me"));
    EXPECT_EQ(customers(), 2);
}

TEST_F(CustomerImportTest, RangeRules)
{
    const struct {
        const char *name;
        const char *start;
        const char *end;
        CustomerImport::Outcome outcome;
        QStringList names;
    } cases[] = {
        {"whole sheet", "1", "", CustomerImport::Outcome::Done, {q("r1"), q("r2"), q("r3")}},
        {"one row", "2", "2", CustomerImport::Outcome::Done, {q("r2")}},
        {"end past the data", "3", "99", CustomerImport::Outcome::Done, {q("r3")}},
        {"first after last", "3", "2", CustomerImport::Outcome::Done, {}},
        {"start not a number", "abc", "", CustomerImport::Outcome::BadRange, {}},
        {"start zero", "0", "", CustomerImport::Outcome::BadRange, {}},
        {"end not a number", "1", "2x", CustomerImport::Outcome::BadRange, {}},
    };
    load({{"성명"}, {"r1"}, {"r2"}, {"r3"}});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.exec("DELETE FROM t_customer WHERE code > 1"));
        boxes->shown.clear();
        import.startRowText = QString::fromLatin1(c.start);
        import.endRowText = QString::fromLatin1(c.end);
        EXPECT_EQ(run(), c.outcome);
        QStringList names;
        for (const auto &row : db.rows("SELECT name FROM t_customer WHERE code > 1 ORDER BY code"))
            names << platform::cp949::decode(row.value(0));
        EXPECT_EQ(names, c.names);
        if (c.outcome == CustomerImport::Outcome::BadRange) {
            EXPECT_TRUE(boxes->lastText().startsWith(q("작업범위는 행 번호로 입력하세요.")));
        }
    }
}

TEST_F(CustomerImportTest, InjectionTextIsStoredLiterally)
{
    const QString evil = QStringLiteral("x'); DROP TABLE t_customer; -- \\' \\");
    const QString shortEvil = QStringLiteral("'\\\"--");
    xlsfixture::Rows rows{{}, {}};
    for (int i = 0; i < kImportFieldCount; ++i) {
        rows[0].push_back(ImportFields()[i].label.chopped(1));
        const bool narrow = ImportFields()[i].maxBytes < LenH(evil);
        rows[1].push_back(i >= Hp && i <= Tel4 ? evil + QString::number(i) : narrow ? shortEvil : evil);
    }
    load(rows);
    EXPECT_EQ(run({platform::IdYes}), CustomerImport::Outcome::Done);
    ASSERT_EQ(customers(), 1);
    const int code = db.value("SELECT MAX(code) FROM t_customer").toInt();
    for (int i = 0; i < kImportFieldCount; ++i) {
        SCOPED_TRACE(i);
        const QString sent = ImportFields()[i].phone ? FormatTelNo(rows[1][i].text) : rows[1][i].text;
        EXPECT_EQ(stored(ImportFields()[i].column.toLatin1(), code), CutToFieldLength(sent, ImportFields()[i].maxBytes));
    }
    // The phone values went through the duplicate test as well: a second run finds the row.
    boxes->shown.clear();
    EXPECT_EQ(run({platform::IdYes, platform::IdYes}), CustomerImport::Outcome::Done);
    EXPECT_TRUE(logLines().contains(q("존재하는 상품코드 입니다. 코드:") + QString::number(code)));
}

} // namespace

// A row the server refuses costs that row alone: the rows around it in the
// same chunk are kept, bold and counted, and only it gets the box.
TEST_F(CustomerImportTest, ARefusedRowLosesOnlyItself)
{
    ASSERT_TRUE(db.exec("CREATE TRIGGER refuse BEFORE INSERT ON t_customer FOR EACH ROW "
                        "IF NEW.bigo = 'refuse' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF"))
        << db.error().toStdString();
    load({{"성명", "메모"}, {"A", ""}, {"B", "refuse"}, {"C", ""}});
    EXPECT_EQ(run(), CustomerImport::Outcome::Done);
    EXPECT_EQ(customers(), 2);
    EXPECT_NE(codeOfName(q("A")), 0);
    EXPECT_NE(codeOfName(q("C")), 0);
    EXPECT_TRUE(sheet.cellFormat(1, 1).bold);
    EXPECT_FALSE(sheet.cellFormat(1, 2).bold);
    EXPECT_TRUE(sheet.cellFormat(1, 3).bold);
    EXPECT_TRUE(logLines().contains(q("2건의 자료를 가져오기 하였습니다.")));
    int notSaved = 0;
    for (const auto &b : boxes->shown)
        notSaved += b.text == kImpNotSaved;
    EXPECT_EQ(notSaved, 1);
}

// A duplicate test the server cannot run (here a database without tel4)
// is trapped: after the database layer's box comes the import's own,
// naming ImportExl_Product, and the row is not written. Each box shows
// once a row, as when each row stands alone, though the chunk failed first.
namespace {

// Notes, with each box, whether a transaction scope was open when it showed.
class ScopeNotingBoxes : public platform::RecordingMessageBoxService {
public:
    int show(const platform::MessageBoxRequest &request) override
    {
        inScope << (g_oMySQL[0] && g_oMySQL[0]->inTransaction());
        return RecordingMessageBoxService::show(request);
    }
    QList<bool> inScope;
};

} // namespace

TEST_F(CustomerImportTest, AFailedDuplicateTestShowsTheImportsErrorBox)
{
    load({{"성명", "핸드폰"}, {"A", "010-1111-2222"}, {"B", "010-3333-4444"}});
    ASSERT_TRUE(db.exec("ALTER TABLE t_customer CHANGE tel4 tel4_old VARCHAR(20) NOT NULL DEFAULT ''"));
    platform::ScopedRecorder<ScopeNotingBoxes, &platform::setMessageBoxes> noted;
    noted->answerNext(platform::IdYes);
    EXPECT_EQ(import.Run(), CustomerImport::Outcome::Done);
    // The server's own words after the column's name vary with its version.
    const QString unknown = QStringLiteral("Error 1054 (Unknown column 'tel4'");
    const QString trapped = QStringLiteral("Error 91 (Object variable or With block variable not set) "
                                           "in procedure ImportExl_Product of Form FrmTool_ImpData");
    QStringList shown;
    for (const platform::MessageBoxRequest &b : noted->shown) {
        shown << (b.text.startsWith(unknown) ? unknown : b.text);
        if (b.text == trapped) {
            EXPECT_EQ(b.title, QStringLiteral("Vadidezu"));
            EXPECT_EQ(b.buttons, platform::MsgButtons::Ok);
        }
    }
    // The import's own boxes wait until the chunk's scope has ended.
    for (int i = 0; i < shown.size(); ++i) {
        if (shown[i] == trapped || shown[i] == kImpNotSaved) {
            EXPECT_FALSE(noted->inScope.value(i)) << i;
        }
    }
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.takeFirst().startsWith(kImpBackupQuestion));
    EXPECT_EQ(shown, QStringList({unknown, trapped, kImpNotSaved, unknown, trapped, kImpNotSaved,
                                  q("가져오기가 완료되었습니다.")}))
        << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(customers(), 0);
    EXPECT_TRUE(logLines().contains(q("0건의 자료를 가져오기 하였습니다.")));
}

// Overwriting, the import locks the customers it changes in code order, as
// the reclaim does. The other session plays the reclaim met between its two
// customers: it holds the lower one when the import starts (sheet order
// puts the higher one first) and asks for the higher one once the import
// waits. Locked in sheet order, the two deadlocked and the reclaim lost.
TEST_F(CustomerImportTest, OverwriteLocksCustomersInCodeOrderAsTheReclaimDoes)
{
    ASSERT_TRUE(db.exec("INSERT INTO t_customer (code, mcode, name, hp) VALUES "
                        "(2, '20080101000100030001', 'low', '010-2222-2222'), "
                        "(3, '20080101000100030002', 'high', '010-3333-3333')"));
    load({{"성명", "핸드폰"}, {"new high", "010-3333-3333"}, {"new low", "010-2222-2222"}});
    import.overwrite = true;

    ASSERT_TRUE(db.exec("START TRANSACTION"));
    ASSERT_EQ(db.value("SELECT code FROM t_customer WHERE hid = '' AND code IN (2) ORDER BY code FOR UPDATE"), "2");
    const qulonglong ours = g_oMySQL[0]->thread_id();
    std::atomic<bool> waited{false};
    std::atomic<bool> reclaimGotBoth{false};
    QString reclaimError;
    std::thread reclaim([&] {
        LockWaits waits;
        QElapsedTimer t;
        t.start();
        // The import waiting for the lower customer: in its lock of both,
        // or in its overwrite of the lower one.
        while (!(waited = waits.bySession(ours, "SELECT code%FROM t\\_customer WHERE code IN (%FOR UPDATE")
                          || waits.bySession(ours, "UPDATE t\\_customer SET %WHERE code = 2"))
               && t.elapsed() < 60000)
            QThread::msleep(5);
        reclaimGotBoth = db.value("SELECT code FROM t_customer WHERE hid = '' AND code IN (3) ORDER BY code FOR UPDATE")
                         == "3";
        if (!reclaimGotBoth)
            reclaimError = db.error();
        EXPECT_TRUE(db.exec("UPDATE t_customer SET actualpoint = 0 WHERE code IN (2, 3)"));
        db.exec("COMMIT");
    });
    const CustomerImport::Outcome outcome = run({platform::IdYes});
    reclaim.join();

    EXPECT_TRUE(waited) << "the import never waited on the reclaim's customer";
    EXPECT_TRUE(reclaimGotBoth) << reclaimError.toStdString();
    EXPECT_EQ(outcome, CustomerImport::Outcome::Done);
    QStringList shown;
    for (const platform::MessageBoxRequest &b : boxes->shown)
        shown << b.text.left(b.text.indexOf(QLatin1Char('\r')));
    EXPECT_EQ(shown, QStringList({q("백업필수!!"), q("이미 상품이 입력되어 있습니다."), q("가져오기가 완료되었습니다.")}))
        << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(stored("name", 2), q("new low"));
    EXPECT_EQ(stored("name", 3), q("new high"));
    EXPECT_EQ(customers(), 2);
    EXPECT_TRUE(logLines().contains(q("2건의 자료를 가져오기 하였습니다.")));
}

// A chunk that meets what another holds: a customer it overwrites (a till
// paying him), or the table itself (another program's LOCK TABLES, met by
// an insert after the chunk has logged its first row). The chunk waits in
// tries of about a second, each rolled back and started afresh, so its log
// lines are written once; held past the session's usual wait (3 s here),
// the pass ends with the one lock-conflict box, never a box per row, and
// the chunk writes nothing.
TEST_F(CustomerImportTest, OverwriteOrInsertHeldElsewhereWaitsForTheHolderOrEndsThePassWithOneBox)
{
    const QString longName = QLatin1Char('a') + QString(20, QChar(0xAE40)); // 41 bytes: a log line
    const QString line = FieldLengthLogLine(longName, 30, q("성명"), 1);
    const QString conflict = LockConflictText().section(QLatin1Char('\r'), 0, 0);
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 3"));
    TestDatabase holder(db, TestDatabase::Session{});
    const struct {
        const char *name;
        bool overwrite;
        QList<QByteArray> hold;
        QByteArray letGo;
        bool letGoAfterTwoTries;
        bool conflictBox;
        QString lowName;
        int customers;
        int lineCount; // the check pass's, and the import pass's once when written
        QString written;
    } cases[] = {
        {"a customer overwritten, let go", true,
         {"START TRANSACTION", "SELECT code FROM t_customer WHERE code = 2 FOR UPDATE"}, "ROLLBACK", true, false,
         q("new low"), 2, 2, q("2건의 자료를 가져오기 하였습니다.")},
        {"a customer overwritten, held past the usual wait", true,
         {"START TRANSACTION", "SELECT code FROM t_customer WHERE code = 2 FOR UPDATE"}, "ROLLBACK", false, true,
         q("low"), 1, 1, q("0건의 자료를 가져오기 하였습니다.")},
        {"the table held, let go", false, {"LOCK TABLES t_customer READ"}, "UNLOCK TABLES", true, false, q("low"), 2,
         2, q("1건의 자료를 가져오기 하였습니다.")},
        {"the table held past the usual wait", false, {"LOCK TABLES t_customer READ"}, "UNLOCK TABLES", false, true,
         q("low"), 1, 1, q("0건의 자료를 가져오기 하였습니다.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.exec("DELETE FROM t_customer WHERE code > 1"));
        ASSERT_TRUE(db.exec("INSERT INTO t_customer (code, mcode, name, hp) VALUES "
                            "(2, '20080101000100030001', 'low', '010-2222-2222')"));
        load({{"성명", "핸드폰"}, {longName, "010-1111-2222"}, {"new low", "010-2222-2222"}});
        import.overwrite = c.overwrite;
        boxes->shown.clear();
        for (const QByteArray &sql : c.hold)
            ASSERT_TRUE(holder.exec(sql)) << holder.error().toStdString();
        WatchedRetryWait wait;
        wait.onPause = [&](int n) {
            if (c.letGoAfterTwoTries && n == 2) {
                ASSERT_TRUE(holder.exec(c.letGo));
            }
        };
        EXPECT_EQ(run({platform::IdYes, platform::IdYes}),
                  c.conflictBox ? CustomerImport::Outcome::Interrupted : CustomerImport::Outcome::Done);
        holder.exec(c.letGo);
        QStringList shown;
        for (const platform::MessageBoxRequest &b : boxes->shown)
            shown << b.text.left(b.text.indexOf(QLatin1Char('\r')));
        QStringList expected{q("백업필수!!"), kImpProblems, kImpExisting};
        if (c.conflictBox)
            expected << conflict << kImpStopped;
        else
            expected << kImpDone;
        EXPECT_EQ(shown, expected) << shown.join(QLatin1Char('|')).toStdString();
        if (c.conflictBox) {
            EXPECT_EQ(boxes->lastText(), stoppedBox(0, 1));
        }
        EXPECT_GE(wait.pauses, 2);
        EXPECT_EQ(stored("name", 2), c.lowName);
        EXPECT_EQ(customers(), c.customers);
        EXPECT_EQ(logLines().count(line), c.lineCount) << import.log().toStdString();
        EXPECT_TRUE(logLines().contains(c.written)) << import.log().toStdString();
    }
}

namespace {

// The import as it went before it worked by chunks, each row standing
// alone: its own duplicate test (which sees the rows written before it),
// then the skip, the overwrite or the insert with a code drawn for it.
struct PerRowResult {
    QStringList found; // the "existing code" log lines
    QList<int> written;
};

PerRowResult importRowByRow(const spread::SpreadModel &sheet, const std::array<int, kImportFieldCount> &columns,
                            bool overwrite)
{
    PerRowResult out;
    for (int r = 1; r <= sheet.maxRows(); ++r) {
        std::array<QString, kImportFieldCount> v;
        QStringList phones;
        for (int i = 0; i < kImportFieldCount; ++i) {
            if (columns[i] <= 0)
                continue;
            const ImportField &f = ImportFields()[i];
            const QString text = f.phone ? FormatTelNo(sheet.text(columns[i], r)) : sheet.text(columns[i], r);
            v[i] = CutToFieldLength(text.trimmed(), f.maxBytes);
            if (f.phone && !v[i].isEmpty())
                phones << SQLText(v[i]);
        }
        int code = 0;
        if (!phones.isEmpty()) {
            QStringList any;
            for (int i = Hp; i <= Tel4; ++i)
                any << ImportFields()[i].column + QStringLiteral(" IN (") + phones.join(QStringLiteral(", ")) + ')';
            code = GetSQLValue(QStringLiteral("SELECT MIN(code) FROM t_customer WHERE ") + any.join(QStringLiteral(" OR ")))
                       .toInt();
        }
        if (code > 0 && !overwrite) {
            out.found << q("존재하는 상품코드 입니다. 코드:") + QString::number(code);
            continue;
        }
        QString sql;
        if (code > 0) {
            sql = QStringLiteral("UPDATE t_customer SET updatechk = ") + SQLText(GetNowStamp());
            for (int i = 0; i < kImportFieldCount; ++i)
                if (columns[i] > 0)
                    sql += QStringLiteral(", ") + ImportFields()[i].column + QStringLiteral(" = ") + SQLText(v[i]);
            sql += QStringLiteral(" WHERE code = ") + QString::number(code);
        } else {
            QStringList names{QStringLiteral("mcode")}, values{SQLText(NewCustCode())};
            for (int i = 0; i < kImportFieldCount; ++i) {
                names << ImportFields()[i].column;
                values << SQLText(v[i]);
            }
            sql = QStringLiteral("INSERT INTO t_customer (") + names.join(QStringLiteral(", ")) + QStringLiteral(
                      ", updatechk) VALUES (") + values.join(QStringLiteral(", ")) + QStringLiteral(", ")
                  + SQLText(GetNowStamp()) + ')';
        }
        if (ExecSQL(sql) > 0)
            out.written << r;
    }
    return out;
}

// The first line where two listings part, "" when they agree.
std::string firstDifference(const QStringList &got, const QStringList &expected)
{
    for (qsizetype i = 0; i < std::max(got.size(), expected.size()); ++i)
        if (got.value(i, QStringLiteral("(none)")) != expected.value(i, QStringLiteral("(none)")))
            return QStringLiteral("line %1: %2 / expected %3")
                .arg(i)
                .arg(got.value(i, QStringLiteral("(none)")), expected.value(i, QStringLiteral("(none)")))
                .toStdString();
    return {};
}

} // namespace

// Three chunks whose phones repeat inside a chunk, across chunks and against
// stored customers (in one of five columns, in another letter case, after a
// leading blank, two customers sharing one) give the table, the log lines
// and the bold rows the rows give standing alone.
TEST_F(CustomerImportTest, ChunksGiveEachRowsOwnOutcome)
{
    const QStringList pool{"010-1111-0001", "010-1111-0002", "ab-1",          "AB-1",          "010-1111-0003",
                           "010-1111-0004", "010-1111-0005", "010-2222-0001", "010-2222-0002", "010-2222-0003",
                           "010-2222-0004", "010-2222-0005", "010-2222-0006", "010-2222-0007"};
    auto pick = [&pool](int x) { return x % 23 < pool.size() ? pool[x % 23] : QString(); };
    xlsfixture::Rows rows{{"성명", "핸드폰", "전화번호1", "전화번호2", "메모"}};
    for (int r = 1; r <= 450; ++r)
        rows.push_back({QStringLiteral("r%1").arg(r), pick(r * 7 + 1), pick(r * 13 + 5), pick(r * 17 + 3),
                        QStringLiteral("m%1").arg(r)});
    load(rows);
    auto resetStored = [this] {
        ASSERT_TRUE(db.exec("DELETE FROM t_customer WHERE code > 1"));
        ASSERT_TRUE(db.exec("INSERT INTO t_customer (code, mcode, name, hp, tel1, tel3, tel4) VALUES "
                            "(10, 'S10', 's10', '010-1111-0001', '', '', ''), "
                            "(11, 'S11', 's11', '', '', '', '010-1111-0002'), "
                            "(12, 'S12', 's12', '', '', 'Ab-1', ''), "
                            "(13, 'S13', 's13', '', ' 010-1111-0003', '', ''), "
                            "(14, 'S14', 's14', '010-2222-0001', '010-1111-0005', '', ''), "
                            "(15, 'S15', 's15', '010-2222-0001', '', '', '')"));
        ASSERT_TRUE(db.exec("ALTER TABLE t_customer AUTO_INCREMENT = 1"));
    };
    auto table = [this] {
        QStringList out;
        for (const QList<QByteArray> &row : db.rows("SELECT * FROM t_customer ORDER BY code")) {
            QStringList fields;
            for (const QByteArray &f : row)
                fields << platform::cp949::decode(f);
            out << fields.join(QLatin1Char('|'));
        }
        return out;
    };
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "overwrite" : "skip");
        resetStored();
        for (int r = 1; r <= sheet.maxRows(); ++r)
            sheet.setFontBold(-1, r, false);
        import.overwrite = overwrite;
        import.ClearLog();
        boxes->answerNext(platform::IdYes); // customers exist already
        const int count = import.ImportExl_Product(false);
        const QStringList chunked = table();
        QStringList chunkedFound;
        for (const QString &line : logLines())
            if (line.startsWith(q("존재하는 상품코드")))
                chunkedFound << line;
        QList<int> bold;
        for (int r = 1; r <= sheet.maxRows(); ++r)
            if (sheet.cellFormat(1, r).bold)
                bold << r;

        resetStored();
        const PerRowResult alone = importRowByRow(sheet, import.columns, overwrite);
        EXPECT_EQ(firstDifference(chunked, table()), "");
        EXPECT_EQ(firstDifference(chunkedFound, alone.found), "");
        EXPECT_EQ(bold, alone.written);
        EXPECT_EQ(count, alone.written.size());
        // The sheet does what it is meant to: rows meet stored customers and
        // customers that rows before them wrote.
        if (!overwrite) {
            bool storedFound = false, ownFound = false;
            for (const QString &line : alone.found) {
                const int code = line.section(QLatin1Char(':'), -1).toInt();
                storedFound = storedFound || code <= 15;
                ownFound = ownFound || code > 15;
            }
            EXPECT_TRUE(storedFound && ownFound);
        } else {
            EXPECT_GT(db.value("SELECT COUNT(*) FROM t_customer WHERE code BETWEEN 10 AND 15 AND name LIKE 'r%'").toInt(),
                      0);
            EXPECT_LT(db.value("SELECT COUNT(*) FROM t_customer WHERE code > 15").toInt(), alone.written.size());
        }
    }
}

// A chunk whose commit loses its answer: counted as the server kept it.
// Not kept, the pass ends there with one box, as when a lock held
// elsewhere ends it.
TEST_F(CustomerImportTest, AChunkWhoseCommitLostItsAnswerIsToldAsTheServerKeptIt)
{
    CommitCutRelay relay(TestDatabase::port());
    DBClose();
    ASSERT_TRUE(connectTestDatabase(db, *boxes, relay.port()));
    const struct {
        const char *name;
        bool overwrite;
        CommitCutRelay::Commit how;
        bool kept;
    } cases[] = {
        {"new customers, the server kept them", false, CommitCutRelay::Forwarded, true},
        {"new customers, the commit never reached the server", false, CommitCutRelay::Dropped, false},
        {"overwritten, the server kept it", true, CommitCutRelay::Forwarded, true},
        {"overwritten, the commit never reached the server", true, CommitCutRelay::Dropped, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.exec("DELETE FROM t_customer WHERE code > 1"));
        if (c.overwrite) {
            ASSERT_TRUE(db.exec("INSERT INTO t_customer (code, mcode, name, hp) VALUES "
                                "(2, '20080101000100030001', 'low', '010-2222-2222')"));
        }
        load({{"성명", "핸드폰"}, {"new a", "010-1111-1111"}, {"new low", "010-2222-2222"}});
        import.overwrite = c.overwrite;
        boxes->shown.clear();
        const int cuts = relay.cuts();
        relay.cutAtNextCommit(c.how, "t_customer");
        EXPECT_EQ(run({platform::IdYes}), c.kept ? CustomerImport::Outcome::Done : CustomerImport::Outcome::Interrupted);
        EXPECT_EQ(relay.cuts(), cuts + 1);
        // Each box by its first line.
        QStringList expected{q("백업필수!!")};
        if (c.overwrite)
            expected << kImpExisting;
        if (!c.kept)
            expected << LostConnectionNotSavedText().section(QLatin1Char('\r'), 0, 0);
        expected << (c.kept ? kImpDone : kImpStopped);
        QStringList shown;
        for (const platform::MessageBoxRequest &b : boxes->shown)
            shown << b.text.section(QLatin1Char('\r'), 0, 0);
        EXPECT_EQ(shown, expected) << shown.join(QLatin1Char('|')).toStdString();
        if (!c.kept) {
            EXPECT_EQ(boxes->lastText(), stoppedBox(0, 1));
        }
        EXPECT_EQ(customers(), c.kept ? 2 : (c.overwrite ? 1 : 0));
        EXPECT_EQ(codeOfName(q("new a")) > 0, c.kept);
        if (c.overwrite) {
            EXPECT_EQ(stored("name", 2), c.kept ? q("new low") : q("low"));
        }
        EXPECT_TRUE(logLines().contains(c.kept ? q("2건의 자료를 가져오기 하였습니다.")
                                               : q("0건의 자료를 가져오기 하였습니다.")))
            << import.log().toStdString();
    }
}

// The second chunk's commit cut before it reaches the server, its last row
// overwriting a customer the first chunk added with the same values in the
// same second: that customer holds what the chunk would have written
// either way, so the chunk is judged by the customers only it adds, and
// the pass ends with the lost-connection box and the first chunk alone kept.
TEST_F(CustomerImportTest, AChunkWhoseCommitNeverArrivedIsNotTakenForKeptByARowWrittenAlike)
{
    CommitCutRelay relay(TestDatabase::port());
    DBClose();
    ASSERT_TRUE(connectTestDatabase(db, *boxes, relay.port()));
    load(numberedRows(260, 260, 200));
    import.overwrite = true;
    boxes->shown.clear();
    // Row 201 opens the second chunk.
    relay.cutAtNextCommit(CommitCutRelay::Dropped, "row201");
    EXPECT_EQ(run({platform::IdYes, platform::IdYes}), CustomerImport::Outcome::Interrupted);
    EXPECT_EQ(relay.cuts(), 1);
    QStringList shown;
    for (const platform::MessageBoxRequest &b : boxes->shown)
        shown << b.text;
    EXPECT_TRUE(shown.contains(LostConnectionNotSavedText())) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(shown.contains(q("수정된 내용이 없거나, 자료저장을 실패하였습니다.")))
        << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(customers(), 200);
    EXPECT_EQ(codeOfName(QStringLiteral("row201")), 0);
    EXPECT_TRUE(logLines().contains(q("200건의 자료를 가져오기 하였습니다."))) << import.log().toStdString();
    EXPECT_EQ(boxes->lastText(), stoppedBox(200, 201));
}

// A chunk whose commit lost its answer, the server then out of reach for
// the session's usual wait: whether the server kept it is not known, so the
// last box names the chunk's rows as not known, the rows after it (when the
// range has any) as not stored, and says what to look at before importing
// again, whatever the server did keep.
TEST_F(CustomerImportTest, AChunkWhoseOutcomeIsNotKnownIsNamedInTheLastBox)
{
    CommitCutRelay relay(TestDatabase::port());
    DBClose();
    ASSERT_TRUE(connectTestDatabase(db, *boxes, relay.port()));
    load(numberedRows(450, 0, 0));
    const QString chunkNotKnown = q("가져오기가 중단되었습니다.\r\n"
                                    "200건의 자료를 저장하였고, 201행부터 400행까지의 자료는 저장되었는지 "
                                    "확인하지 못했으며, 401행부터의 나머지 자료는 저장하지 않았습니다.\r\n"
                                    "다시 가져오기 전에 고객관리에서 201행부터 400행까지의 고객을 전화번호나 "
                                    "성명으로 조회하여 저장되었는지 확인하십시오.");
    const struct {
        const char *name;
        QString endRow;
        CommitCutRelay::Commit how;
        int kept; // customers the server holds afterwards
        QString lastBox;
    } cases[] = {
        {"rows after it, the commit never reached the server", QString(), CommitCutRelay::Dropped, 200,
         chunkNotKnown},
        {"rows after it, the server kept it", QString(), CommitCutRelay::Forwarded, 400, chunkNotKnown},
        {"the range's last row, a chunk of its own", QStringLiteral("201"), CommitCutRelay::Forwarded, 201,
         q("가져오기가 중단되었습니다.\r\n200건의 자료를 저장하였고, 201행의 자료는 저장되었는지 확인하지 "
           "못했습니다.\r\n다시 가져오기 전에 고객관리에서 201행의 고객을 전화번호나 성명으로 조회하여 "
           "저장되었는지 확인하십시오.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.exec("DELETE FROM t_customer WHERE code > 1"));
        for (int r = 1; r <= sheet.maxRows(); ++r)
            sheet.setFontBold(-1, r, false);
        import.endRowText = c.endRow;
        // The usual wait the server is tried for after the loss.
        ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 2"));
        const auto lost = static_cast<qulonglong>(g_oMySQL[0]->thread_id());
        const QByteArray lostLock = g_oMySQL[0]->session().lock;
        boxes->shown.clear();
        const int cuts = relay.cuts();
        // The second chunk's commit, after its statements, which name row 201.
        relay.cutAtNextCommit(c.how, "row201");
        relay.refuseConnections(true);
        EXPECT_EQ(run(), CustomerImport::Outcome::Interrupted);
        relay.refuseConnections(false);
        EXPECT_EQ(relay.cuts(), cuts + 1);
        EXPECT_GT(relay.refused(), 0);
        const QStringList shown = boxesAfterQuestions(false);
        EXPECT_EQ(shown, QStringList({LostConnectionUnknownText(), c.lastBox}))
            << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(logLines().contains(q("200건의 자료를 가져오기 하였습니다."))) << import.log().toStdString();
        EXPECT_TRUE(sheet.cellFormat(1, 200).bold);
        EXPECT_FALSE(sheet.cellFormat(1, 201).bold);
        // The lost session goes, with what it held; the server keeps what it
        // committed.
        db.exec("KILL " + QByteArray::number(lost));
        ASSERT_TRUE(sessionEnds(db, lostLock));
        EXPECT_EQ(customers(), c.kept);
    }
}

// A chunk whose commit reached the server, its path then broken for good:
// the server keeps the run's session, which the program cannot reach to
// end, yet the code lock went with the chunk's commit, and another till
// registers a customer at once.
TEST_F(CustomerImportTest, AChunkWhoseCommitAnswerIsLostKeepsNoOtherTillFromRegistering)
{
    CommitCutRelay relay(TestDatabase::port());
    DBClose();
    ASSERT_TRUE(connectTestDatabase(db, *boxes, relay.port()));
    // The usual wait the server is tried for after the loss.
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 2"));
    const QByteArray lost = g_oMySQL[0]->session().lock;
    load({{"성명", "핸드폰"}, {"new a", "010-1111-1111"}, {"new b", "010-2222-2222"}});
    relay.cutAtNextCommit(CommitCutRelay::Forwarded, "t_customer");
    relay.refuseConnections(true);
    EXPECT_EQ(run(), CustomerImport::Outcome::Interrupted);
    EXPECT_EQ(relay.cuts(), 1);
    EXPECT_GT(relay.refused(), 0);
    EXPECT_EQ(customers(), 2);
    EXPECT_TRUE(sessionHolds(db, lost)) << "the server keeps the run's session";

    // Another till, over its own path.
    DBClose();
    ASSERT_TRUE(connectTestDatabase(db, *boxes));
    CustomerRecord other;
    other.name = other.nickname = QStringLiteral("other");
    EXPECT_TRUE(CustomerTable::insert(&other, true));
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(customers(), 3);
}

// The connection breaks on a chunk's first statement, before its commit:
// one box says nothing of the chunk was kept, and the pass ends there, as
// at a commit the server did not keep, with no box of its own for the row.
TEST_F(CustomerImportTest, AChunkWhoseConnectionBreaksBeforeItsCommitEndsThePassWithOneBox)
{
    CommitCutRelay relay(TestDatabase::port());
    DBClose();
    ASSERT_TRUE(connectTestDatabase(db, *boxes, relay.port()));
    ASSERT_TRUE(db.exec("DELETE FROM t_customer WHERE code > 1"));
    load({{"성명", "핸드폰"}, {"new a", "010-1111-1111"}, {"new b", "010-2222-2222"}});
    boxes->shown.clear();
    relay.cutAtNextStatement("INSERT INTO t_customer");
    EXPECT_EQ(run({platform::IdYes}), CustomerImport::Outcome::Interrupted);
    EXPECT_EQ(relay.cuts(), 1);
    QStringList shown;
    for (const platform::MessageBoxRequest &b : boxes->shown)
        shown << b.text;
    const QStringList expected{boxes->shown.value(0).text, LostConnectionNotSavedText(), stoppedBox(0, 1)};
    EXPECT_TRUE(expected[0].startsWith(kImpBackupQuestion));
    EXPECT_EQ(shown, expected) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(customers(), 0);
}

// The first row of the second chunk repeats the last of the first, and
// overwriting writes it as it was: the check of that customer tells
// nothing either way, and the chunk's new customers decide, at once. Cut
// before the server, the chunk is not kept and the run stops with the
// first chunk stored; cut after it, the chunk is kept and the run is done
// (the repeated row, changing nothing, has its own box and is not counted).
TEST_F(CustomerImportTest, AChunkWhoseFirstRowRepeatsTheLastChunksIsJudgedByItsNewCustomers)
{
    CommitCutRelay relay(TestDatabase::port());
    DBClose();
    ASSERT_TRUE(connectTestDatabase(db, *boxes, relay.port()));
    load(numberedRows(260, 201, 200));
    import.overwrite = true;
    const struct {
        const char *name;
        CommitCutRelay::Commit how;
        CustomerImport::Outcome outcome;
        int customers;
        QString logCount;
        QStringList shown; // after the backup question
    } cases[] = {
        {"cut before the server", CommitCutRelay::Dropped, CustomerImport::Outcome::Interrupted, 200,
         q("200건의 자료를 가져오기 하였습니다."), {LostConnectionNotSavedText(), stoppedBox(200, 201)}},
        {"cut after the server kept it", CommitCutRelay::Forwarded, CustomerImport::Outcome::Done, 259,
         q("259건의 자료를 가져오기 하였습니다."), {kImpNotSaved, kImpDone}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.exec("DELETE FROM t_customer WHERE code > 1"));
        for (int r = 1; r <= sheet.maxRows(); ++r)
            sheet.setFontBold(-1, r, false);
        boxes->shown.clear();
        const int cuts = relay.cuts();
        // The second chunk's commit: after its statements, which name row 202.
        relay.cutAtNextCommit(c.how, "row202");
        EXPECT_EQ(run(), c.outcome);
        EXPECT_EQ(relay.cuts(), cuts + 1);
        const QStringList shown = boxesAfterQuestions(false);
        EXPECT_EQ(shown, c.shown) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(customers(), c.customers);
        EXPECT_EQ(codeOfName(QStringLiteral("row202")) > 0, c.outcome == CustomerImport::Outcome::Done);
        EXPECT_TRUE(logLines().contains(c.logCount)) << import.log().toStdString();
        EXPECT_EQ(sheet.cellFormat(1, 202).bold, c.outcome == CustomerImport::Outcome::Done);
    }
}

// The duplicate tests are reads whose empty answer would add a customer:
// one the connection lost (cut, or silent until given up) is no answer.
// The layer's one box tells it, the chunk is not kept, nothing is added as
// new, and the run's last box says it stopped. The reads: the chunk's one
// match of its phones, a row's own ask (its phone written by a row before
// it in the chunk), and, overwriting, the lock of the customers it changes.
TEST_F(CustomerImportTest, AChunkWhoseDuplicateTestIsLostStopsTheRunAndAddsNothing)
{
    const QByteArray match = "SELECT code, CONCAT('|', hp";
    const QByteArray ownAsk = "SELECT MIN(code) FROM t_customer WHERE";
    const QByteArray lock = "QUOTE(updatechk)";
    const struct {
        const char *name;
        QByteArray statement;
        bool silent;
        bool overwrite;
        QString lossBox;
    } cases[] = {
        {"the chunk's match, cut", match, false, false, LostConnectionNotSavedText()},
        {"a row's own ask, cut", ownAsk, false, false, LostConnectionNotSavedText()},
        {"the lock of the customers overwritten, cut", lock, false, true, LostConnectionNotSavedText()},
        {"the chunk's match, silent", match, true, false, LostConnectionNotSavedText()},
        {"a row's own ask, silent", ownAsk, true, false, LostConnectionNotSavedText()},
    };
    load({{"성명", "핸드폰"}, {"new a", "010-1111-1111"}, {"again a", "010-1111-1111"}, {"known", "010-2222-2222"}});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.exec("DELETE FROM t_customer WHERE code > 1"));
        ASSERT_TRUE(db.exec("INSERT INTO t_customer (code, mcode, name, hp) VALUES "
                            "(2, '20080101000100030001', 'stored', '010-2222-2222')"));
        qulonglong lost = 0;
        QByteArray lostLock;
        {
            SilentPathRelay relay(TestDatabase::port());
            DBClose();
            ASSERT_TRUE(connectTestDatabase(db, *boxes, relay.port()));
            lost = static_cast<qulonglong>(g_oMySQL[0]->thread_id());
            lostLock = g_oMySQL[0]->session().lock;
            import.overwrite = c.overwrite;
            boxes->shown.clear();
            if (c.silent)
                relay.silence(SilentPathRelay::AtStatement, c.statement);
            else
                relay.breakAt(c.statement);
            EXPECT_EQ(run({platform::IdYes}), CustomerImport::Outcome::Interrupted);
            EXPECT_EQ(relay.silences(), c.silent ? 1 : 0);
            EXPECT_EQ(relay.gaveUp(), 0) << "the program gave up on the silent path itself";
            DBClose();
        }
        // The server may still hold the lost session: it goes, with what
        // it held, before the next case.
        db.exec("KILL " + QByteArray::number(lost));
        ASSERT_TRUE(sessionEnds(db, lostLock));
        const QStringList shown = boxesAfterQuestions(true);
        EXPECT_EQ(shown, QStringList({c.lossBox, stoppedBox(0, 1)})) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(customers(), 1);
        EXPECT_EQ(stored("name", 2), QStringLiteral("stored"));
        EXPECT_TRUE(logLines().contains(q("0건의 자료를 가져오기 하였습니다."))) << import.log().toStdString();
        ASSERT_TRUE(connectTestDatabase(db, *boxes));
    }
}

// The day's numbers run out (the last serial is 9999): every customer
// after it is stored all the same, without a management code; the layer's
// box says so once a run, not once a row, and the last box counts them.
// Used up before the run, or by the first chunk's own rows, whose next
// chunk then draws none.
TEST_F(CustomerImportTest, TheDaysNumbersRunningOutAreToldOnceAndCounted)
{
    const QString prefix = QStringLiteral("2009031200010003");
    const QString usedUp = q("해당 순번이 최대값을 넘어 자동으로 값을 구할 수가 없습니다.");
    xlsfixture::Rows rows{{"성명"}};
    for (int r = 1; r <= 250; ++r)
        rows.push_back({QStringLiteral("r%1").arg(r)});
    load(rows);
    const struct {
        const char *name;
        const char *last; // the greatest serial stored before the run
        int numbered;     // customers of the run given a code
    } cases[] = {
        {"used up before the run", "9999", 0},
        {"used up by the first chunk", "9995", 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.exec("DELETE FROM t_customer WHERE code > 1"));
        ASSERT_TRUE(db.exec("INSERT INTO t_customer (mcode, name) VALUES ('" + prefix.toLatin1() + c.last
                            + "', 'stored')"));
        boxes->shown.clear();
        EXPECT_EQ(run({platform::IdYes}), CustomerImport::Outcome::Done);
        const QStringList shown = boxesAfterQuestions(true);
        const int without = 250 - c.numbered;
        EXPECT_EQ(shown, QStringList({usedUp, kImpDone + QStringLiteral("\r\n") + QString::number(without)
                                                  + q("건의 고객은 관리코드 순번이 다하여 관리코드 없이 저장되었습니다.")}))
            << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(customers(), 251);
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_customer WHERE code > 1 AND mcode = ''").toInt(), without);
        EXPECT_EQ(db.value("SELECT MAX(mcode) FROM t_customer"), (prefix + QStringLiteral("9999")).toLatin1());
        EXPECT_TRUE(logLines().contains(q("250건의 자료를 가져오기 하였습니다."))) << import.log().toStdString();
    }
}
