/*
 * Drives the data import window against a schema-only test database through its own controls, with
 * file choosers and message boxes answered by recorders whose answers are queued before each
 * click. The fixture connects, fixes the app and office codes and the clock, and points the user
 * data folder at a temporary directory, restoring it afterwards. Tests write settings or a
 * generated workbook, build and show the window, then check the grid, the field lists, stored
 * settings, the log and the customer rows. A derived fixture reconnects through a relay that can
 * drop a commit and scripts real boxes, to check how an interrupted or finished run is reported.
 */
#include "records/ui/frmtool_impdata.h"

#include "common/appstate.h"
#include "common/numberformat.h"
#include "common/ui/cmdialog.h"
#include "controls/spread/spreadgrid.h"
#include "database/lockretry.h"
#include "database/modmysqlfunc.h"
#include "grid/xlsfixture.h"
#include "platform/clock.h"
#include "platform/commondialogs.h"
#include "platform/messagebox.h"
#include "platform/settingsstore.h"
#include "platform/userpaths.h"
#include "support/commitcut.h"
#include "support/modalscript.h"
#include "support/qtext.h"
#include "support/settingsfolder.h"
#include "support/testdb.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ImportWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VDZ_REQUIRE_DB(db);
        // ASSERT_TRUE ends SetUp on a failed connection, which is why the derived fixture checks
        // HasFatalFailure before reconnecting.
        ASSERT_TRUE(DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(),
                           QString(), false, TestDatabase::port()));
        g_sAppTitle = QStringLiteral("FennaroVadidezu");
        g_sLOfficeMCode = QStringLiteral("000001");
        g_sOfficeMCode = QStringLiteral("010003");
        // Saved so TearDown can restore it; otherwise later tests would write into a temporary
        // directory that no longer exists.
        m_previousData = platform::paths::userDataFolder();
        platform::paths::setUserDataFolder(m_dir.filePath(QStringLiteral("data")));
        ResetCMDialogFolder();
    }
    void TearDown() override
    {
        // Restored before closing, in the reverse order of SetUp.
        platform::paths::setUserDataFolder(m_previousData);
        DBClose();
    }

    QString customerBook()
    {
        const QString path = m_dir.filePath(QStringLiteral("고객.xls"));
        // The first sheet has five headers, one of them the number 2024, and two data rows, the
        // second with empty phone and mail cells; the second sheet holds a single header cell.
        EXPECT_TRUE(xlsfixture::write(path, {{q("고객"), {{"성명", "핸드폰", "주소 일반", 2024, "메일"},
                                                          {"김민준", "01012345678", "서울", 1, "k@x.kr"},
                                                          {"이서연", "", "부산", 2, ""}}},
                                             {q("빈시트"), {{"x"}}}}));
        return path;
    }

    QString setting(const QString &key)
    {
        // Reads the same DataImp section the window writes, so tests can check what it remembered.
        return platform::settings::get(g_sAppTitle, QStringLiteral("DataImp"), key);
    }

    // Members are built before SetUp and destroyed after TearDown, so the recorders, settings
    // folder and fixed clock cover the window's whole life.
    TestDatabase db{TestDatabase::SchemaOnly};
    platform::ScopedMessageRecorder boxes;
    platform::ScopedDialogRecorder dialogs;
    ScopedSettingsFolder settings;
    platform::clock::ScopedFixedClock clock{QDateTime(QDate(2009, 3, 12), QTime(14, 5, 9))};
    QTemporaryDir m_dir;
    QString m_previousData;
};

TEST_F(ImportWindowTest, StoredPathOpensTheSheetAndMatchesTheFields)
{
    // Both settings are written before the window is built, so it opens the book and selects the
    // edit mode from them without any dialog.
    platform::settings::set(g_sAppTitle, QStringLiteral("DataImp"), QStringLiteral("ExcelFilePath"), customerBook());
    platform::settings::set(g_sAppTitle, QStringLiteral("DataImp"), QStringLiteral("EditMode"), QStringLiteral("1"));
    FrmTool_ImpData w;
    w.show();
    EXPECT_EQ(w.windowTitle(), q("자료 가져오기"));
    EXPECT_EQ(w.cmbEditMode()->currentIndex(), 1);
    ASSERT_EQ(w.cmbSheet()->count(), 2);
    EXPECT_EQ(w.cmbSheet()->itemText(0), q("고객"));
    EXPECT_GE(w.workbookHandle(), 0);
    EXPECT_EQ(w.lblDataCnt()->text(), QStringLiteral("2"));
    // The only box comes from the numeric header 2024.
    EXPECT_EQ(boxes->texts(), QStringList({QStringLiteral("number")})) << "the header that is a number";
    EXPECT_EQ(w.spList()->sheet()->text(1, 0), q("성명"));
    EXPECT_EQ(w.spList()->sheet()->text(1, 1), q("김민준"));
    // Fields are matched to headers by name and unmatched ones show "*"; each list holds "*" plus
    // the five headers, hence a count of 6. The loop indexes this list, so kImportFieldCount must
    // not exceed its 13 entries.
    const QStringList expected{q("*"), q("성명"), q("*"), q("핸드폰"), q("*"), q("*"), q("*"),
                               q("*"), q("*"), q("주소 일반"), q("*"), q("*"), q("*")};
    for (int i = 0; i < kImportFieldCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w.cmbColumn(i)->currentText(), expected[i]);
        EXPECT_EQ(w.cmbColumn(i)->count(), 6);
    }
    // The log file lands in the redirected data folder.
    EXPECT_TRUE(QFile::exists(QDir(platform::paths::userDataFolder()).filePath(QStringLiteral("ILOGFILE.TXT"))));

    // Another sheet replaces the grid and the lists. Its one header stands
    // over no data, so the lists offer nothing but "*".
    boxes->shown.clear();
    w.cmbSheet()->setCurrentIndex(1);
    // setCurrentIndex does not emit activated in Qt, so the signal is emitted by hand to run the
    // window's sheet handler.
    emit w.cmbSheet()->activated(1);
    EXPECT_EQ(w.lblDataCnt()->text(), QStringLiteral("0"));
    EXPECT_EQ(w.spList()->sheet()->text(1, 0), QStringLiteral("x"));
    // A single header over no rows leaves only "*" in each list.
    EXPECT_EQ(w.cmbColumn(1)->count(), 1);
}

TEST_F(ImportWindowTest, ChosenFileIsRememberedAndImportedByTheButton)
{
    FrmTool_ImpData w;
    w.show();
    EXPECT_EQ(w.cmbSheet()->count(), 0);
    // The chooser is answered from this queue, so the answer must be in place before the click.
    dialogs->fileAnswers.push_back(customerBook());
    w.btnGetXLSFile()->click();
    ASSERT_EQ(dialogs->fileRequests.size(), 1);
    EXPECT_EQ(dialogs->fileRequests[0].title, q("엑셀파일 선택"));
    EXPECT_EQ(dialogs->fileRequests[0].filter, QStringLiteral("ExcelFiles (*.xls *.xlsx)"));
    // The path is stored as soon as it is chosen, before any import.
    EXPECT_EQ(setting(QStringLiteral("ExcelFilePath")), customerBook());
    w.cmbEditMode()->setCurrentIndex(1);
    EXPECT_EQ(setting(QStringLiteral("EditMode")), QStringLiteral("1"));

    // Answers the confirmation that comes before the import; without it no rows are written.
    boxes->answerNext(platform::IdYes);
    w.btnImport()->click();
    EXPECT_EQ(boxes->lastText(), q("가져오기가 완료되었습니다."));
    EXPECT_TRUE(w.txtLog()->toPlainText().contains(q("2건의 자료를 가져오기 하였습니다.")));
    // code > 1 skips the row the schema already holds, which the refusal test counts as 1.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_customer WHERE code > 1").toInt(), 2);
    EXPECT_TRUE(w.spList()->sheet()->cellFormat(1, 2).bold);
}

TEST_F(ImportWindowTest, FilesThatCannotBeReadSayWhy)
{
    FrmTool_ImpData w;
    w.show();
    QFile text(m_dir.filePath(QStringLiteral("list.xls")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("name,phone\r\n");
    text.close();
    // A directory with a workbook name gives a path that exists but cannot be opened as a file.
    QDir(m_dir.path()).mkdir(QStringLiteral("folder.xls"));
    const struct {
        const char *name;
        QString path;
        QString box;
    } cases[] = {
        {"not a workbook", text.fileName(),
         q("엑셀파일이 아니거나, 지원되지 않는 버전입니다.\r\n만약 엑셀파일이 맞다면, 엑셀에서 [다른이름으로 저장]을 통하여\r\n"
           "[Microsoft Excel 3.0 워크시트] 이하 버전으로 만들어 주세요.\r\n4.0 이상은 지원되지 않습니다.")},
        {"cannot be opened", m_dir.filePath(QStringLiteral("folder.xls")),
         q("파일을 열수 없습니다. 열려있는 엑셀파일을 닫아 주세요.")},
        {"missing", m_dir.filePath(QStringLiteral("none.xls")), QString()},
    };
    // One window serves every case, so each must leave the handle at -1 after its failure; the
    // missing file shows no box at all, so lastText is empty.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so lastText reports only this case's box.
        boxes->shown.clear();
        dialogs->fileAnswers.push_back(c.path);
        w.btnGetXLSFile()->click();
        EXPECT_EQ(boxes->lastText(), c.box);
        EXPECT_EQ(w.workbookHandle(), -1);
    }
}

TEST_F(ImportWindowTest, ImportWithoutANameFieldIsRefused)
{
    FrmTool_ImpData w;
    w.show();
    // With no file loaded no field maps to the name, so the import is refused before anything is
    // written.
    w.btnImport()->click();
    EXPECT_EQ(boxes->texts(), QStringList({q("성명은 필수입니다. 필드를 지정하세요.")}));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_customer").toInt(), 1);
}

} // namespace

namespace {

// The window's run through a relay to the server, with the desktop's own
// boxes, each opened and closed by a click.
class ImportWindowBoxesTest : public ImportWindowTest {
protected:
    void SetUp() override
    {
        ImportWindowTest::SetUp();
        // Avoids reconnecting after the base SetUp already failed.
        if (HasFatalFailure())
            return;
        // The base fixture connected directly; the run must go through the relay so a commit can
        // be cut.
        DBClose();
        ASSERT_TRUE(DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(),
                           QString(), false, relay.port()));
    }

    // The relay forwards to the real server port and is built before SetUp uses its own port.
    CommitCutRelay relay{TestDatabase::port()};
};

} // namespace

// The run's last box says how it ended: stopped by a lost connection, how
// many rows were stored and that the rest were not, never that it is done;
// done, how many customers the day's used-up numbers left without one,
// after one box for them.
TEST_F(ImportWindowBoxesTest, TheLastBoxSaysHowTheRunEnded)
{
    const QString backup = q("백업필수!!");
    const QString existing = q("이미 상품이 입력되어 있습니다.");
    const struct {
        const char *name;
        int rows;
        const char *stored;  // a customer there before the run, by its mcode; none: nullptr
        bool cut;            // the second chunk's commit never reaches the server
        QStringList opened;  // after the backup question (and the one about stored customers)
        int customers;
    } cases[] = {
        {"the connection lost at the second chunk's commit", 300, nullptr, true,
         {LostConnectionNotSavedText(),
          q("가져오기가 중단되었습니다.\r\n200건의 자료를 저장하였고, 201행부터의 나머지 자료는 저장하지 않았습니다.")},
         200},
        {"the day's numbers run out", 3, "20090312000100039998", false,
         {q("해당 순번이 최대값을 넘어 자동으로 값을 구할 수가 없습니다."),
          q("가져오기가 완료되었습니다.\r\n2건의 고객은 관리코드 순번이 다하여 관리코드 없이 저장되었습니다.")},
         4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cases share the database, so rows imported by an earlier case are removed first.
        ASSERT_TRUE(db.exec("DELETE FROM t_customer WHERE code > 1"));
        if (c.stored) {
            // A customer already present makes the window ask the extra question about stored
            // customers.
            ASSERT_TRUE(db.exec(QByteArray("INSERT INTO t_customer (mcode, name) VALUES ('") + c.stored + "', 'old')"));
        }
        xlsfixture::Rows rows{{"성명", "핸드폰"}};
        // Rows count from 1 and phones are padded to four digits, e.g. row 7 gives 010-1000-0007.
        for (int r = 1; r <= c.rows; ++r)
            rows.push_back({QStringLiteral("row%1").arg(r), QStringLiteral("010-1000-%1").arg(r, 4, 10, QLatin1Char('0'))});
        const QString path = m_dir.filePath(QStringLiteral("rows.xls"));
        ASSERT_TRUE(xlsfixture::write(path, {{QStringLiteral("Sheet1"), rows}}));
        platform::settings::set(g_sAppTitle, QStringLiteral("DataImp"), QStringLiteral("ExcelFilePath"), path);
        FrmTool_ImpData w;
        w.show();
        // Checks the window counted every generated row, e.g. 300 formatted as the window shows
        // it.
        ASSERT_EQ(w.lblDataCnt()->text(), FormatNum(c.rows, 0, true, true));

        modal::ScopedRealMessageBoxes real;
        modal::Script script;
        // Clicks are scripted in the order the boxes open: Yes to the backup question, Yes to the
        // stored-customer question if any, then OK for each box the case expects.
        script.then({modal::click(q("예(&Y)"))});
        if (c.stored)
            script.then({modal::click(q("예(&Y)"))});
        for (int i = 0; i < c.opened.size(); ++i)
            script.then({modal::click(q("확인"))});
        if (c.cut)
            relay.cutAtNextCommit(CommitCutRelay::Dropped, "row201");
        // Sent as a real mouse click so the scripted boxes open and close as in use.
        QTest::mouseClick(w.btnImport(), Qt::LeftButton);

        QStringList opened = script.opened();
        ASSERT_GE(opened.size(), c.stored ? 2 : 1);
        // The questions are taken off the front so only the closing boxes remain for comparison.
        EXPECT_TRUE(opened.takeFirst().startsWith(QStringLiteral("box: ") + backup));
        if (c.stored) {
            EXPECT_TRUE(opened.takeFirst().startsWith(QStringLiteral("box: ") + existing));
        }
        QStringList expected;
        for (const QString &text : c.opened)
            expected << QStringLiteral("box: ") + text;
        EXPECT_EQ(opened, expected) << opened.join(QLatin1Char('|')).toStdString();
        // Zero means every scripted click met a box; a box that never opened would leave one
        // unused.
        EXPECT_EQ(script.unused(), 0);
        // In the second case 3 imported rows plus the seeded one give 4.
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_customer WHERE code > 1").toInt(), c.customers);
        EXPECT_TRUE(w.isEnabled()) << "the window takes input again";
    }
}
