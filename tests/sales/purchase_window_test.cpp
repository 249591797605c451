#include "sales/ui/fspoint.h"

#include "controls/date/periodfield.h"
#include "controls/spread/spreadgrid.h"
#include "grid/formini.h"
#include "grid/print/cfppreview.h"
#include "grid/print/frmspprint_preview.h"
#include "platform/desktopopener.h"
#include "purchase_fixture.h"
#include "database/cmysql.h"
#include "database/lockretry.h"
#include "database/modmysqlfunc.h"
#include "sales/points.h"
#include "shell/searchorregister.h"
#include "support/lockprobe.h"
#include "support/lockretrywatch.h"
#include "support/commitcut.h"
#include "support/silentpath.h"
#include "support/unreadablepath.h"
#include "support/connecteddb.h"
#include "support/modalscript.h"
#include "support/qtext.h"
#include "support/qtprint.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A branch or store as the stand-in pickers list it.
struct OrgRecord {
    int code;
    int branch;
    QString name;
};

struct PickerBook {
    std::vector<OrgRecord> records;
    QString lastWhere;
    int searches = 0;
    // The search reads the server first, as the real pickers do, and
    // lists nothing when that read fails.
    bool readsServer = false;
};

// The pickers of kinds 2 and 3 in miniature: columns 1 branch, 2 name,
// 3 code; a record is listed when its name contains the text and, under a
// condition "c_loffice = n", when it belongs to branch n.
class StandInPicker : public QDialog, public SearchPicker {
public:
    explicit StandInPicker(PickerBook &book) : m_book(book), m_input(new QLineEdit(this)), m_grid(new spread::SpreadGrid(this))
    {
        m_grid->sheet()->setMaxCols(3);
    }
    QWidget *window() override { return this; }
    QLineEdit *txtinput() override { return m_input; }
    spread::SpreadGrid *spList() override { return m_grid; }
    int ColName() const override { return 2; }
    int ColCode() const override { return 3; }
    void Refresh_sheet(const QString &sTxt, const QString &sWhr) override
    {
        ++m_book.searches;
        m_book.lastWhere = sWhr;
        RecordsetPtr rs;
        if (m_book.readsServer && OpenRecordset(rs, QStringLiteral("SELECT code FROM office WHERE code <> 1")) < 0) {
            m_grid->sheet()->setMaxRows(0);
            return;
        }
        const int branch = sWhr.isEmpty() ? 0 : sWhr.section(QLatin1Char('='), 1).trimmed().toInt();
        std::vector<QStringList> rows;
        for (const OrgRecord &r : m_book.records)
            if (r.name.contains(sTxt) && (branch == 0 || r.branch == branch))
                rows.push_back({QString::number(r.branch), r.name, QString::number(r.code)});
        m_grid->sheet()->setMaxRows(int(rows.size()));
        if (!rows.empty()) {
            m_grid->sheet()->setRows(1, rows);
            m_grid->setActiveCell(1, 1);
        }
    }
    // Closed without a pick.
    void ShowModal() override {}

private:
    PickerBook &m_book;
    QLineEdit *m_input;
    spread::SpreadGrid *m_grid;
};

class NoDialog : public RecordDialog {
public:
    void SetFormMode(int, QWidget *, int) override {}
    QLineEdit *htField(int) override { return nullptr; }
    void btnSave_Click() override {}
    void ShowModal() override {}
};

class PurchaseWindowTest : public PurchaseDbTest {
protected:
    void SetUp() override
    {
        PurchaseDbTest::SetUp();
        login(QStringLiteral("ADMIN"), 1, 1);
        QFile::remove(FormIniPath(QStringLiteral("fSpoint")));
        stores.records = {{kGangnam, kSeoul, q("강남점")}, {kMapo, kSeoul, q("마포점")}, {kHaeundae, kBusan, q("해운대점")}};
        branches.records = {{kSeoul, 0, q("서울지사")}, {kBusan, 0, q("부산지사")}};
        previousStores = RegisterSearchKind(2, {[this] { return std::make_unique<StandInPicker>(stores); },
                                                [] { return std::make_unique<NoDialog>(); }});
        previousBranches = RegisterSearchKind(3, {[this] { return std::make_unique<StandInPicker>(branches); },
                                                  [] { return std::make_unique<NoDialog>(); }});
    }
    void TearDown() override
    {
        w.reset();
        RegisterSearchKind(2, previousStores);
        RegisterSearchKind(3, previousBranches);
        PurchaseDbTest::TearDown();
    }

    fSpoint &open()
    {
        w = std::make_unique<fSpoint>();
        w->show();
        return *w;
    }
    // Connection 0 made again over port (a relay's), as a login makes it.
    void reconnectThrough(int port)
    {
        ASSERT_NE(port, 0);
        DBClose();
        ASSERT_TRUE(connectTestDatabase(db, *boxes, port));
    }
    // A new period and F5.
    void query(const char *first, const char *last)
    {
        ASSERT_TRUE(w->htDate()->setPeriod(q(first), q(last)));
        QTest::keyClick(w->spList(), Qt::Key_F5);
    }

    spread::SpreadModel &sheet() { return *w->spList()->sheet(); }
    int rows() { return sheet().maxRows(); }
    QString cell(int col, int row) { return sheet().text(col, row); }
    QString total() { return w->spSum()->sheet()->text(fSpoint::ColPoints, 1); }
    QStringList column(int col)
    {
        QStringList out;
        for (int r = 1; r <= rows(); ++r)
            out << cell(col, r);
        return out;
    }

    // Types into a cell the way a user does: enter it, type, leave.
    void type(int col, int row, const QString &text)
    {
        spread::SpreadGrid *grid = w->spList();
        grid->setEditMode(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        grid->setActiveCell(col, row);
        grid->setEditMode(true);
        auto *editor = grid->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        grid->setEditMode(false);
    }
    // The open cell editor, after entering the cell.
    QLineEdit *enter(int col, int row)
    {
        spread::SpreadGrid *grid = w->spList();
        grid->setEditMode(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        grid->setActiveCell(col, row);
        grid->setEditMode(true);
        return grid->findChild<QLineEdit *>();
    }

    PickerBook stores;
    PickerBook branches;
    SearchKindWindows previousStores;
    SearchKindWindows previousBranches;
    std::unique_ptr<fSpoint> w;
};

const QString kTodayOnly = QStringLiteral("오늘 등록한 날짜의 자료만 수정 가능합니다.");
const QString kNotSaved = QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다.");

TEST_F(PurchaseWindowTest, AdminOpensOnTodaysPurchasesWithAnEntryRowAndTheirTotal)
{
    fSpoint &frm = open();
    EXPECT_EQ(frm.windowTitle(), q("포인트 관리"));
    EXPECT_EQ(frm.htDate()->firstDay(), q("2009-03-12"));
    EXPECT_EQ(frm.cmbSearch()->currentText(), q("전체"));
    EXPECT_EQ(frm.cmbSearch()->count(), 3);
    EXPECT_EQ(column(fSpoint::ColCode), (QStringList{"3", "4", ""}));
    EXPECT_EQ(sheet().rowTexts(1).mid(0, 9), (QStringList{"2009-03-12", "11:00:00", q("서울지사"), q("마포점"), "500",
                                                          q("10x 추가"), "3", "2", "3"}));
    EXPECT_EQ(cell(fSpoint::ColDate, 3), q("2009-03-12"));
    EXPECT_EQ(frm.spList()->activeCol(), fSpoint::ColStore);
    EXPECT_EQ(frm.spList()->activeRow(), 3);
    for (int c = fSpoint::ColCode; c <= fSpoint::ColPointsSum; ++c)
        EXPECT_TRUE(sheet().colHidden(c)) << c;
    EXPECT_TRUE(sheet().isEditable(fSpoint::ColMemo, 1));
    EXPECT_TRUE(frm.btnRecDel()->isEnabled());
    EXPECT_EQ(w->spSum()->sheet()->text(fSpoint::ColStore, 1), q("[합 계]"));
    EXPECT_EQ(total(), "800");
    EXPECT_TRUE(notices().isEmpty());
}

TEST_F(PurchaseWindowTest, OtherLoginsSeeTheirBranchReadOnlyWithoutAnEntryRow)
{
    login(QStringLiteral("SEOUL"), kSeoul, 1);
    fSpoint &frm = open();
    query("2009-03-01", "2009-03-31");
    EXPECT_EQ(column(fSpoint::ColCode), (QStringList{"1", "3", "4"}));
    EXPECT_EQ(total(), "1800");
    EXPECT_FALSE(sheet().isEditable(fSpoint::ColMemo, 1));
    EXPECT_EQ(frm.spList()->operationMode(), spread::OperationMode::SingleSelect);
    EXPECT_FALSE(frm.btnRecDel()->isEnabled());

    frm.spList()->setActiveCell(1, 1);
    QTest::keyClick(frm.spList(), Qt::Key_F4);
    frm.RecDelete();
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_EQ(purchaseCount(), 5);

    // The search field narrows the branch's list further.
    frm.cmbSearch()->setCurrentIndex(2);
    frm.htField()->setText(q("추가"));
    QTest::mouseClick(frm.btnQuery(), Qt::LeftButton);
    EXPECT_EQ(column(fSpoint::ColCode), QStringList{"3"});
    EXPECT_EQ(total(), "500");
}

TEST_F(PurchaseWindowTest, AnEmptyListTotalsZeroAndSaysSoOnlyAfterLoading)
{
    struct Case {
        const char *name;
        const char *login;
        int branch;
        int rowsLeft;
    };
    const Case cases[] = {{"a branch user: no rows at all", "BUSAN", kBusan, 0},
                          {"the administrator: the entry row alone", "ADMIN", 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        launcher->started.clear();
        login(q(c.login), c.branch, 1);
        open();
        query("2009-01-01", "2009-01-31");
        EXPECT_EQ(rows(), c.rowsLeft);
        EXPECT_EQ(total(), "0");
        EXPECT_EQ(notices(), QStringList{q("검색된 결과가 없습니다.")});
    }
    // At load the same empty list says nothing.
    launcher->started.clear();
    login(QStringLiteral("BUSAN"), kBusan, 1);
    open();
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(total(), "0");
    EXPECT_TRUE(notices().isEmpty());
}

TEST_F(PurchaseWindowTest, TheEntryRowsFirstChangeStoresItAndANewEntryRowFollows)
{
    open();
    type(fSpoint::ColBranch, 3, q("서울"));
    ASSERT_EQ(cell(fSpoint::ColCode, 3), "6");
    // Only a branch chosen: the placeholder store, no points, the time now.
    EXPECT_EQ(stored(6), q("2009-03-12 14:05:09 1 0 "));
    EXPECT_EQ(cell(fSpoint::ColBranch, 3), q("서울지사"));
    EXPECT_EQ(cell(fSpoint::ColBranchCode, 3), "2");
    EXPECT_EQ(cell(fSpoint::ColTime, 3), "14:05:09");
    ASSERT_EQ(rows(), 4);
    EXPECT_EQ(cell(fSpoint::ColDate, 4), q("2009-03-12"));
    EXPECT_EQ(cell(fSpoint::ColCode, 4), "");

    // The row's branch narrows its store search.
    type(fSpoint::ColStore, 3, q("마포"));
    EXPECT_EQ(stores.lastWhere, q("c_loffice = 2"));
    EXPECT_EQ(stored(6), q("2009-03-12 14:05:09 3 0 "));

    // Without a branch any store may be found, and its branch comes along.
    type(fSpoint::ColStore, 4, q("해운대"));
    EXPECT_EQ(stores.lastWhere, QString());
    EXPECT_EQ(cell(fSpoint::ColBranch, 4), q("부산지사"));
    EXPECT_EQ(cell(fSpoint::ColBranchCode, 4), "3");
    EXPECT_EQ(stored(7), q("2009-03-12 14:05:09 4 0 "));

    // Several stores of the branch and the picker closed without a pick:
    // the placeholder store.
    type(fSpoint::ColStore, 3, q("점"));
    EXPECT_EQ(cell(fSpoint::ColStore, 3), QString());
    EXPECT_EQ(cell(fSpoint::ColStoreCode, 3), "1");
    EXPECT_EQ(stored(6), q("2009-03-12 14:05:09 1 0 "));

    type(fSpoint::ColPoints, 3, q("1,500"));
    EXPECT_EQ(stored(6), q("2009-03-12 14:05:09 1 1500 "));
    EXPECT_EQ(total(), "2300");
    EXPECT_EQ(rows(), 5);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

TEST_F(PurchaseWindowTest, OnlyRowsDatedTodayChange)
{
    open();
    // What cannot be read as a date or time is put back, nothing stored.
    type(fSpoint::ColDate, 2, q("abc"));
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_TRUE(boxes->lastText().startsWith(q("[abc]는 날짜형식이 아닙니다.")));
    type(fSpoint::ColTime, 2, q("2561"));
    EXPECT_EQ(boxes->shown.size(), 2);
    EXPECT_EQ(cell(fSpoint::ColDate, 2), q("2009-03-12"));
    EXPECT_EQ(cell(fSpoint::ColTime, 2), q("12:00:00"));
    EXPECT_EQ(stored(4), q("2009-03-12 12:00:00 2 300 a_b"));
    type(fSpoint::ColTime, 2, q("1425"));
    EXPECT_EQ(stored(4), q("2009-03-12 14:25:00 2 300 a_b"));
    boxes->shown.clear();

    query("2009-03-01", "2009-03-05");
    // The entry row carries the period's last day, so it takes nothing.
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(cell(fSpoint::ColDate, 3), q("2009-03-05"));
    type(fSpoint::ColPoints, 3, "100");
    EXPECT_EQ(boxes->lastText(), kTodayOnly);
    EXPECT_EQ(cell(fSpoint::ColPoints, 3), QString());
    EXPECT_EQ(total(), "3000");
    EXPECT_EQ(purchaseCount(), 5);

    // A branch search on an old row: the name and its hidden code go back.
    type(fSpoint::ColBranch, 1, q("부산"));
    EXPECT_EQ(boxes->shown.size(), 2);
    EXPECT_EQ(cell(fSpoint::ColBranch, 1), q("서울지사"));
    EXPECT_EQ(cell(fSpoint::ColBranchCode, 1), "2");
    EXPECT_EQ(stored(1), q("2009-03-01 09:00:00 2 1000 초기 구매"));

    // A row of today may move to another day; the rule looks at the old date.
    query("2009-03-10", "2009-03-14");
    type(fSpoint::ColDate, 1, "0310");
    EXPECT_EQ(cell(fSpoint::ColDate, 1), q("2009-03-10"));
    EXPECT_EQ(stored(3), q("2009-03-10 11:00:00 3 500 10x 추가"));
    boxes->shown.clear();
    type(fSpoint::ColMemo, 1, q("고침"));
    EXPECT_EQ(boxes->texts(), QStringList{kTodayOnly});
    EXPECT_EQ(cell(fSpoint::ColMemo, 1), q("10x 추가"));

    // Clearing the date of today's row gives it the period's last day.
    type(fSpoint::ColDate, 2, QString());
    EXPECT_EQ(cell(fSpoint::ColDate, 2), q("2009-03-14"));
    EXPECT_EQ(stored(4), q("2009-03-14 14:25:00 2 300 a_b"));

}

TEST_F(PurchaseWindowTest, EnterInAnEmptyCellFillsItWithoutStoring)
{
    open();
    struct Case {
        const char *name;
        int col;
        const char *before;
        const char *after;
    };
    const Case cases[] = {
        {"an empty time: now", fSpoint::ColTime, "", "14:05:09"},
        {"an empty date: the period's last day", fSpoint::ColDate, "", "2009-03-12"},
        {"a date left as it was: nothing", fSpoint::ColDate, "2009-03-01", "2009-03-01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sheet().setText(c.col, 3, q(c.before));
        QLineEdit *editor = enter(c.col, 3);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!w->spList()->isEditing(), 20000);
        EXPECT_EQ(cell(c.col, 3), q(c.after));
        EXPECT_EQ(cell(fSpoint::ColCode, 3), QString());
    }
    EXPECT_EQ(purchaseCount(), 5);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

TEST_F(PurchaseWindowTest, DownInTheEntryRowDatesItFromTheRowAbove)
{
    open();
    query("2009-03-10", "2009-03-14");
    ASSERT_EQ(cell(fSpoint::ColDate, 3), q("2009-03-14"));
    QLineEdit *editor = enter(fSpoint::ColMemo, 3);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(cell(fSpoint::ColDate, 3), q("2009-03-12"));
    EXPECT_EQ(w->spList()->activeCol(), fSpoint::ColStore);
    EXPECT_EQ(w->spList()->activeRow(), 3);
    EXPECT_EQ(purchaseCount(), 5);
}

TEST_F(PurchaseWindowTest, AnUpdateOfARowDeletedElsewhereSaysNothingWasSaved)
{
    open();
    type(fSpoint::ColMemo, 2, q("it's 뷁"));
    EXPECT_EQ(stored(4), q("2009-03-12 12:00:00 2 300 it's 뷁"));
    EXPECT_EQ(db.value("SELECT updatechk FROM t_point WHERE code = 4"), "20090312 140509");
    EXPECT_TRUE(boxes->shown.isEmpty());

    // The server holds nothing to show: the cell goes back to what it held
    // before the edit.
    exec("DELETE FROM t_point WHERE code = 4");
    type(fSpoint::ColMemo, 2, q("다시"));
    EXPECT_EQ(boxes->texts(), QStringList{kNotSaved});
    EXPECT_EQ(cell(fSpoint::ColMemo, 2), q("it's 뷁"));
    EXPECT_EQ(purchaseCount(), 4);
}

TEST_F(PurchaseWindowTest, DeletesAnyListedRowAfterAskingAndKeepsTheEntryRowLast)
{
    fSpoint &frm = open();
    query("2009-03-01", "2009-03-31");
    ASSERT_EQ(column(fSpoint::ColCode), (QStringList{"1", "2", "3", "4", ""}));

    frm.spList()->setActiveCell(1, 5);
    QTest::keyClick(frm.spList(), Qt::Key_F4);
    EXPECT_EQ(boxes->texts(), QStringList{q("먼저 그리드에서 삭제할 자료를 선택하세요.")});

    // No keeps it; the question is the delete's own.
    frm.spList()->setActiveCell(1, 1);
    boxes->answerNext(platform::IdNo);
    QTest::keyClick(frm.spList(), Qt::Key_F4);
    ASSERT_EQ(boxes->shown.size(), 2);
    EXPECT_EQ(boxes->lastText(), q("선택된 자료를 정말로 삭제 하시겠습니까?"));
    EXPECT_EQ(boxes->shown.last().title, q("삭제"));
    EXPECT_EQ(boxes->shown.last().defaultButton, 1);
    EXPECT_EQ(purchaseCount(), 5);
    EXPECT_EQ(frm.spList()->operationMode(), spread::OperationMode::Normal);

    // A row of another day goes too: deletes know no today rule.
    boxes->answerNext(platform::IdYes);
    frm.btnRecDel()->click();
    EXPECT_EQ(stored(1), q("(none)"));
    EXPECT_EQ(column(fSpoint::ColCode), (QStringList{"2", "3", "4", ""}));
    EXPECT_EQ(notices(), QStringList{q("자료를 삭제하였습니다.")});
    EXPECT_EQ(total(), "2800");

    // Deleted elsewhere meanwhile: the warning, and the row stays.
    exec("DELETE FROM t_point WHERE code = 3");
    frm.spList()->setActiveCell(1, 2);
    QTest::keyClick(frm.spList(), Qt::Key_F4);
    EXPECT_EQ(boxes->lastText(), q("코드[3]에 해당하는 자료를 삭제 할 수 없습니다.\r\n\r\n"
                                   "이미 삭제되었거나, 삭제할 수 없는 경우가 발생했습니다."));
    EXPECT_EQ(boxes->shown.last().icon, platform::MsgIcon::Warning);
    EXPECT_EQ(column(fSpoint::ColCode), (QStringList{"2", "3", "4", ""}));

    // The last stored row: the entry row is still the grid's last row.
    frm.spList()->setActiveCell(1, 3);
    QTest::keyClick(frm.spList(), Qt::Key_F4);
    EXPECT_EQ(column(fSpoint::ColCode), (QStringList{"2", "3", ""}));
    EXPECT_EQ(total(), "2500");
}

TEST_F(PurchaseWindowTest, ASortByAHeaderKeepsOneEntryRowAtTheEnd)
{
    open();
    query("2009-03-01", "2009-03-31");
    w->spList()->userSort(fSpoint::ColPoints);
    EXPECT_EQ(column(fSpoint::ColCode), (QStringList{"4", "3", "1", "2", ""}));
    // The new entry row takes the date of the row above it.
    EXPECT_EQ(cell(fSpoint::ColDate, 5), q("2009-03-05"));
    w->spList()->userSort(fSpoint::ColPoints);
    EXPECT_EQ(column(fSpoint::ColCode), (QStringList{"2", "1", "3", "4", ""}));
    EXPECT_EQ(total(), "3800");

    // A branch user has no entry row to lose or gain.
    login(QStringLiteral("SEOUL"), kSeoul, 1);
    open();
    query("2009-03-01", "2009-03-31");
    w->spList()->userSort(fSpoint::ColPoints);
    EXPECT_EQ(column(fSpoint::ColCode), (QStringList{"4", "3", "1"}));
}

TEST_F(PurchaseWindowTest, PrintsTheRowsWithTheTotalsRowInLandscape)
{
    struct Case {
        const char *name;
        const char *login;
        int branch;
        QStringList codesAfter;
    };
    const Case cases[] = {
        {"the administrator: the totals row in the entry row's place", "ADMIN", 1, {"1", "2", "3", "4", ""}},
        {"a branch user: the totals row after the rows", "SEOUL", kSeoul, {"1", "3", "4"}},
    };
    CreateSpreadPreview(g_sAppTitle);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        login(q(c.login), c.branch, 1);
        open();
        query("2009-03-01", "2009-03-31");
        const int listed = c.codesAfter.size() - (c.codesAfter.last().isEmpty() ? 1 : 0);
        const QString sum = total();
        QStringList printedLast;
        int printedRows = 0;
        QTimer::singleShot(0, [&] {
            if (FrmSPPrint_Preview *p = FrmSPPrint_Preview::instance()) {
                printedRows = rows();
                printedLast = sheet().rowTexts(printedRows).mid(0, 7);
                p->reject();
            }
        });
        QTest::keyClick(w->spList(), Qt::Key_F7);
        EXPECT_EQ(printedRows, listed + 1);
        EXPECT_EQ(printedLast, (QStringList{"", "", "", q("[합 계]"), sum, "", ""}));
        EXPECT_EQ(sheet().printSettings().orientation, 2);
        EXPECT_EQ(column(fSpoint::ColCode), c.codesAfter);
        EXPECT_EQ(total(), sum);
    }
    ReleaseSpreadPreview();
}

TEST_F(PurchaseWindowTest, ExportsAndKeepsItsLayout)
{
    platform::ScopedOpenRecorder opened;
    fSpoint &frm = open();
    boxes->answerNext(platform::IdYes);
    QTest::keyClick(frm.spList(), Qt::Key_F8);
    ASSERT_EQ(opened->files.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(opened->files.first()));

    frm.resize(frm.width() + 40, frm.height() + 30);
    EXPECT_EQ(frm.spSum()->y(), frm.spList()->y() + frm.spList()->height() + 2);
    frm.close();
    EXPECT_TRUE(QFileInfo::exists(FormIniPath(QStringLiteral("fSpoint"))));
}

} // namespace

// Another program holds what a change waits for: the purchase's row, the
// store's kept account (its sale written, not yet committed), or the whole
// purchase table (LOCK TABLES, met already where the change reads the
// purchase's store), past the session's usual wait (3 s here). The change
// waits that long in tries of about a second, each letting go of the
// store, so a till of the store pays meanwhile; then nothing is written,
// and its one box opens once the scope that had locked the store is over.
TEST_F(PurchaseWindowTest, APurchaseHeldElsewhereIsToldAfterTheUsualWaitWithTheStoreFree)
{
    fSpoint &frm = open();
    ASSERT_EQ(cell(fSpoint::ColCode, 2), "4");
    ASSERT_EQ(cell(fSpoint::ColCode, 3), "") << "the entry row";
    TestDatabase third(db, TestDatabase::Session{});
    ASSERT_TRUE(third.ok()) << third.error().toStdString();
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 3, SESSION lock_wait_timeout = 10"));
    const QString before = stored(4);
    const QString conflict = QStringLiteral("box: ") + LockConflictText();
    const QByteArray purchaseRow = "SELECT code FROM t_point WHERE code = 4 FOR UPDATE";
    const struct {
        const char *name;
        QByteArray held;
        std::function<void()> action;
        QStringList opened;
        int store;          // whose row the scope had locked
        QByteArray waiting; // our statement that waits, holding it
        QByteArray letGo = "ROLLBACK";
    } cases[] = {
        {"a change waits on the purchase", purchaseRow, [&] { type(fSpoint::ColMemo, 2, q("다시")); }, {conflict},
         kGangnam, "%FROM t_point WHERE code = 4 FOR UPDATE"},
        {"a delete waits on the purchase", purchaseRow,
         [&] {
             frm.spList()->setActiveCell(1, 2);
             QTest::keyClick(frm.spList(), Qt::Key_F4);
         },
         {QStringLiteral("box: 선택된 자료를 정말로 삭제 하시겠습니까?"), conflict}, kGangnam,
         "%FROM t_point WHERE code = 4 FOR UPDATE"},
        {"a new purchase waits on the store's account",
         "INSERT INTO t_sale (mdate, mtime, c_office, c_customer, upoint) VALUES ('2009-03-12', '14:00:00', 1, 1, 5)",
         [&] { type(fSpoint::ColPoints, 3, QStringLiteral("100")); }, {conflict}, 1,
         "INSERT INTO %"}, // the purchase, or the account its trigger writes
        // The cell is back to what the server holds: the same text goes again.
        {"a change meets the table held", "LOCK TABLES t_point WRITE",
         [&] { type(fSpoint::ColMemo, 2, q("다시")); }, {conflict}, kGangnam, "%FROM t_point WHERE code = 4%",
         "UNLOCK TABLES"},
        {"a delete meets the table held", "LOCK TABLES t_point WRITE",
         [&] {
             frm.spList()->setActiveCell(1, 2);
             QTest::keyClick(frm.spList(), Qt::Key_F4);
         },
         {QStringLiteral("box: 선택된 자료를 정말로 삭제 하시겠습니까?"), conflict}, kGangnam,
         "%FROM t_point WHERE code = 4%", "UNLOCK TABLES"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        modal::ScopedRealMessageBoxes real;
        modal::Script script;
        if (c.opened.size() > 1)
            script.then({modal::click(QStringLiteral("예(&Y)"))});
        const QByteArray storeRow = "SELECT code FROM office WHERE code = " + n(c.store) + " FOR UPDATE";
        bool probed = false;
        script.then({modal::run([&](QWidget *) {
                         EXPECT_TRUE(locksAtOnce(third, storeRow));
                         probed = true;
                     }),
                     modal::click(QStringLiteral("확인"))});
        ASSERT_TRUE(db.exec("START TRANSACTION"));
        ASSERT_TRUE(db.exec(c.held)) << db.error().toStdString();
        TillMeanwhile till(db, g_oMySQL[0]->thread_id(), c.waiting, storeRow);
        QElapsedTimer t;
        t.start();
        c.action();
        const qint64 took = t.elapsed();
        ASSERT_TRUE(db.exec(c.letGo));
        EXPECT_GE(took, 2500) << "waited for the holder as long as the session would";
        EXPECT_LT(took, 20000) << "the usual wait, not the server's";
        EXPECT_TRUE(till.finishes());
        EXPECT_GE(till.waitedMs(), 0) << till.error().toStdString();
        EXPECT_TRUE(till.triedAgain()) << "a till of the store had it between two tries, not at the end";
        EXPECT_EQ(script.opened(), c.opened);
        EXPECT_TRUE(probed);
        EXPECT_EQ(stored(4), before) << "nothing written";
        EXPECT_EQ(purchaseCount(), 5);
        EXPECT_EQ(cell(fSpoint::ColCode, 2), "4") << "the row stays listed";
        EXPECT_EQ(cell(fSpoint::ColCode, 3), "") << "the entry row is one still";
        EXPECT_EQ(cell(fSpoint::ColMemo, 2), q("a_b")) << "what the server holds";
        EXPECT_EQ(cell(fSpoint::ColPoints, 3), QString()) << "nothing the server did not take";
    }
}

// A purchase changed while a till's payment holds its store's row, or while
// another program holds the purchase's own row: the change waits for the
// holder in tries of about a second, under the wait cursor, and goes
// through once the holder lets go, with no box. Held at the purchase's row,
// each try holds the store's row while it waits, and a till of the store
// pays meanwhile, between two tries.
TEST_F(PurchaseWindowTest, APurchaseHeldElsewhereGoesThroughOnceTheHolderLetsGo)
{
    open();
    const struct {
        const char *name;
        QByteArray held;
        bool tillMeanwhile;
        const char *memo;
    } cases[] = {
        {"a till's payment holds the store", "SELECT code FROM office WHERE code = 2 FOR UPDATE", false, "again"},
        {"the purchase's row held; a till of the store pays meanwhile",
         "SELECT code FROM t_point WHERE code = 4 FOR UPDATE", true, "again2"},
    };
    WatchedRetryWait wait;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        wait.reset();
        ASSERT_TRUE(db.exec("START TRANSACTION"));
        ASSERT_TRUE(db.exec(c.held)) << db.error().toStdString();
        bool held = true;
        std::unique_ptr<TillMeanwhile> till;
        if (c.tillMeanwhile)
            till = std::make_unique<TillMeanwhile>(db, g_oMySQL[0]->thread_id(),
                                                   "%FROM t_point WHERE code = 4 FOR UPDATE",
                                                   "SELECT code FROM office WHERE code = 2 FOR UPDATE");
        wait.onPause = [&](int pauses) {
            if (held && pauses >= 2 && (!till || till->done())) {
                EXPECT_TRUE(db.exec("ROLLBACK"));
                held = false;
            }
        };
        QLineEdit *editor = enter(fSpoint::ColMemo, 2);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QString::fromLatin1(c.memo));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!w->spList()->isEditing(), 20000);
        if (held) {
            ASSERT_TRUE(db.exec("ROLLBACK"));
        }
        EXPECT_EQ(stored(4), QStringLiteral("2009-03-12 12:00:00 2 300 ") + QString::fromLatin1(c.memo));
        EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
        EXPECT_GE(wait.pauses, 2);
        EXPECT_TRUE(wait.waitCursorAtEachPause);
        EXPECT_EQ(wait.ends, 1);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor is back";
        if (till) {
            EXPECT_GE(till->waitedMs(), 0) << till->error().toStdString();
            EXPECT_TRUE(till->triedAgain()) << "the till had the store between two tries";
        }
    }
}

// A purchase's save or delete whose commit loses its answer: the window
// tells what the server kept, with one box when it did not keep it.
TEST_F(PurchaseWindowTest, APurchaseLostAtItsCommitIsToldAsTheServerKeptIt)
{
    CommitCutRelay relay(TestDatabase::port());
    ASSERT_NO_FATAL_FAILURE(reconnectThrough(relay.port()));
    fSpoint &frm = open();
    ASSERT_EQ(column(fSpoint::ColCode), (QStringList{"3", "4", ""}));
    const QStringList notKept{LostConnectionNotSavedText()};

    // A new one, in the entry row: its first change stores it.
    relay.cutAtNextCommit(CommitCutRelay::Dropped, "INSERT INTO t_point");
    type(fSpoint::ColPoints, 3, q("1,500"));
    EXPECT_EQ(boxes->texts(), notKept);
    EXPECT_EQ(purchaseCount(), 5);
    EXPECT_EQ(cell(fSpoint::ColCode, 3), QString());
    boxes->shown.clear();
    relay.cutAtNextCommit(CommitCutRelay::Forwarded, "INSERT INTO t_point");
    type(fSpoint::ColPoints, 3, q("1,600"));
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    ASSERT_EQ(purchaseCount(), 6);
    const QString added = QString::fromLatin1(db.value("SELECT MAX(code) FROM t_point"));
    EXPECT_EQ(cell(fSpoint::ColCode, 3), added);
    EXPECT_EQ(stored(added.toInt()), q("2009-03-12 14:05:09 1 1600 "));
    EXPECT_EQ(column(fSpoint::ColCode), (QStringList{"3", "4", added, ""})) << "a new entry row follows";

    // A change.
    relay.cutAtNextCommit(CommitCutRelay::Dropped, "UPDATE t_point");
    type(fSpoint::ColMemo, 2, q("바뀐 메모"));
    EXPECT_EQ(boxes->texts(), notKept);
    EXPECT_EQ(stored(4), q("2009-03-12 12:00:00 2 300 a_b"));
    boxes->shown.clear();
    relay.cutAtNextCommit(CommitCutRelay::Forwarded, "UPDATE t_point");
    type(fSpoint::ColMemo, 2, q("다시 바뀐 메모"));
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(stored(4), q("2009-03-12 12:00:00 2 300 다시 바뀐 메모"));

    // A delete.
    frm.spList()->setActiveCell(1, 1);
    relay.cutAtNextCommit(CommitCutRelay::Dropped, "DELETE FROM t_point");
    boxes->answerNext(platform::IdYes);
    QTest::keyClick(frm.spList(), Qt::Key_F4);
    EXPECT_EQ(boxes->texts(), (QStringList{q("선택된 자료를 정말로 삭제 하시겠습니까?"), notKept.first()}));
    EXPECT_EQ(stored(3), q("2009-03-12 11:00:00 3 500 10x 추가"));
    EXPECT_EQ(column(fSpoint::ColCode), (QStringList{"3", "4", added, ""}));
    boxes->shown.clear();
    frm.spList()->setActiveCell(1, 1);
    relay.cutAtNextCommit(CommitCutRelay::Forwarded, "DELETE FROM t_point");
    boxes->answerNext(platform::IdYes);
    QTest::keyClick(frm.spList(), Qt::Key_F4);
    EXPECT_EQ(boxes->texts(), QStringList{q("선택된 자료를 정말로 삭제 하시겠습니까?")});
    EXPECT_EQ(stored(3), q("(none)"));
    EXPECT_EQ(column(fSpoint::ColCode), (QStringList{"4", added, ""}));
    EXPECT_EQ(relay.cuts(), 6);
}

// A purchase's save whose network path goes silent (nothing passes either
// way, nothing is closed): the window is back within the wait and the
// margin, and tells what it tells after a broken path; the next change
// goes through.
TEST_F(PurchaseWindowTest, APurchaseMetBySilenceIsToldAsAfterABrokenPath)
{
    constexpr int kUsualWait = 2; // the tests stay short
    const auto shortWait = [] {
        ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = ") + QString::number(kUsualWait));
    };
    SilentPathRelay relay(TestDatabase::port());
    ASSERT_NE(relay.port(), 0);
    ASSERT_NO_FATAL_FAILURE(reconnectThrough(relay.port()));
    open();
    ASSERT_EQ(column(fSpoint::ColCode), (QStringList{"3", "4", ""}));
    // A new one: the server commits, its answer never comes back.
    shortWait();
    relay.silence(SilentPathRelay::AfterCommit);
    type(fSpoint::ColPoints, 3, q("1,600"));
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    ASSERT_EQ(purchaseCount(), 6);
    const QString added = QString::fromLatin1(db.value("SELECT MAX(code) FROM t_point"));
    EXPECT_EQ(cell(fSpoint::ColCode, 3), added);
    EXPECT_EQ(stored(added.toInt()), q("2009-03-12 14:05:09 1 1600 "));

    // A change whose statement never reaches the server: broken, then
    // silent. The cell shows what the server holds again.
    shortWait();
    relay.breakAt("UPDATE t_point");
    type(fSpoint::ColMemo, 2, q("바뀐 메모"));
    const QStringList broken = boxes->texts();
    EXPECT_FALSE(broken.isEmpty());
    EXPECT_EQ(stored(4), q("2009-03-12 12:00:00 2 300 a_b"));
    EXPECT_EQ(cell(fSpoint::ColMemo, 2), q("a_b"));
    boxes->shown.clear();
    shortWait();
    relay.silence(SilentPathRelay::AtStatement, "UPDATE t_point");
    type(fSpoint::ColMemo, 2, q("조용한 메모"));
    EXPECT_EQ(boxes->texts(), broken);
    EXPECT_EQ(stored(4), q("2009-03-12 12:00:00 2 300 a_b")) << "nothing saved";
    EXPECT_EQ(cell(fSpoint::ColMemo, 2), q("a_b"));
    boxes->shown.clear();

    // The same text again is a change again, and goes through.
    type(fSpoint::ColMemo, 2, q("조용한 메모"));
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(stored(4), q("2009-03-12 12:00:00 2 300 조용한 메모"));
    EXPECT_EQ(relay.silences(), 2);
    EXPECT_EQ(relay.gaveUp(), 0) << "the window gave up on the silent path itself";
}

// The connection breaks on a purchase's statement, before its COMMIT:
// nothing can be kept, and one box says so in Korean.
TEST_F(PurchaseWindowTest, APurchaseLostBeforeItsCommitSaysOnceThatNothingWasKept)
{
    CommitCutRelay relay(TestDatabase::port());
    ASSERT_NO_FATAL_FAILURE(reconnectThrough(relay.port()));
    open();
    ASSERT_EQ(column(fSpoint::ColCode), (QStringList{"3", "4", ""}));
    const struct {
        const char *name;
        const char *statement;
        std::function<void()> edit;
    } cases[] = {
        {"a new one", "INSERT INTO t_point", [&] { type(fSpoint::ColPoints, 3, q("1,500")); }},
        {"a change", "UPDATE t_point", [&] { type(fSpoint::ColMemo, 2, q("바뀐 메모")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes->shown.clear();
        relay.cutAtNextStatement(c.statement);
        c.edit();
        EXPECT_EQ(boxes->texts(), QStringList{LostConnectionNotSavedText()});
        EXPECT_EQ(purchaseCount(), 5);
        EXPECT_EQ(stored(4), q("2009-03-12 12:00:00 2 300 a_b"));
        EXPECT_EQ(column(fSpoint::ColCode), (QStringList{"3", "4", ""}));
    }
    EXPECT_EQ(relay.cuts(), 2);
}

namespace {

// Types text into a cell with the keys a person uses and ends the edit
// with Enter; the grid commits it a moment later, and the save's boxes
// open then.
void keyIn(spread::SpreadGrid *grid, QLineEdit *editor, const QString &text)
{
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!grid->isEditing(), 60000);
}

} // namespace

// The case and its kin: a change the server did not take, however
// it failed, leaves the cell as the server holds it (read again, or as it
// was before the edit when that read cannot be made either), so the same
// value typed again is a change and goes through.
TEST_F(PurchaseWindowTest, AChangeTheServerDidNotTakeLeavesWhatTheServerHolds)
{
    constexpr int kUsualWait = 2; // the wait for a lost commit's outcome stays short
    CommitCutRelay relay(TestDatabase::port());
    exec("UPDATE t_point SET spoint = 10000 WHERE code = 4");
    ASSERT_NO_FATAL_FAILURE(reconnectThrough(relay.port()));
    open();
    ASSERT_EQ(column(fSpoint::ColCode), (QStringList{"3", "4", ""}));
    ASSERT_EQ(cell(fSpoint::ColPoints, 2), "10000");
    const struct {
        const char *name;
        std::function<void()> arm;
        bool pathDown; // the window cannot read the row again either
        QString box;
        int row;
        const char *typed;
        const char *shown;
    } cases[] = {
        {"the commit never reached the server; read again",
         [&] { relay.cutAtNextCommit(CommitCutRelay::Dropped, "UPDATE t_point"); }, false, LostConnectionNotSavedText(),
         2, "20000", "10000"},
        {"the statement never reached the server; the path stays down",
         [&] { relay.cutAtNextStatement("UPDATE t_point"); }, true, LostConnectionNotSavedText(), 2, "20000", "10000"},
        {"whether the server kept it is not known",
         [&] { relay.cutAtNextCommit(CommitCutRelay::Dropped, "UPDATE t_point"); }, true,
         LostConnectionUnknownText(), 2, "20000", "10000"},
        {"a new one's commit never reached the server",
         [&] { relay.cutAtNextCommit(CommitCutRelay::Dropped, "INSERT INTO t_point"); }, false,
         LostConnectionNotSavedText(), 3, "700", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = ") + QString::number(kUsualWait));
        const int purchases = purchaseCount();
        {
            modal::ScopedRealMessageBoxes real;
            modal::Script script;
            script.then({modal::click(q("확인"))});
            c.arm();
            relay.refuseConnections(c.pathDown);
            keyIn(w->spList(), enter(fSpoint::ColPoints, c.row), q(c.typed));
            relay.refuseConnections(false);
            EXPECT_EQ(script.opened(), QStringList{QStringLiteral("box: ") + c.box});
            EXPECT_EQ(script.unused(), 0);
        }
        EXPECT_EQ(cell(fSpoint::ColPoints, c.row), q(c.shown));
        EXPECT_EQ(purchaseCount(), purchases);
        EXPECT_EQ(stored(4), q("2009-03-12 12:00:00 2 10000 a_b"));
        // (The session the path lost, which held the store's row, is ended
        // by the program's next connect.)

        // The same value again is sent again.
        keyIn(w->spList(), enter(fSpoint::ColPoints, c.row), q(c.typed));
        EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
        if (c.row == 2) {
            EXPECT_EQ(stored(4), q("2009-03-12 12:00:00 2 20000 a_b"));
            exec("UPDATE t_point SET spoint = 10000 WHERE code = 4");
            sheet().setText(fSpoint::ColPoints, 2, QStringLiteral("10000"));
        } else {
            EXPECT_EQ(purchaseCount(), purchases + 1);
            EXPECT_NE(cell(fSpoint::ColCode, c.row), QString());
        }
    }
}

// The purchase list read at 조회 cannot be made: no rows, no total, no
// entry row to type a purchase into and no "nothing found"; 조회 once the
// path is back lists them.
TEST_F(PurchaseWindowTest, AListThatCannotBeReadShowsNoRowsNoTotalAndNoEntryRow)
{
    UnreadablePath path(TestDatabase::port());
    ASSERT_NO_FATAL_FAILURE(reconnectThrough(path.port()));
    fSpoint &frm = open();
    ASSERT_EQ(column(fSpoint::ColCode), (QStringList{"3", "4", ""}));
    for (const UnreadablePath::How how : {UnreadablePath::Cut, UnreadablePath::Silent}) {
        SCOPED_TRACE(UnreadablePath::name(how));
        launcher->started.clear();
        {
            modal::ScopedRealMessageBoxes real;
            modal::Script script;
            script.then({modal::click(q("확인"))});
            path.at(how, "FROM t_point INNER JOIN office");
            QTest::mouseClick(frm.btnQuery(), Qt::LeftButton);
            EXPECT_EQ(script.opened(), QStringList{QStringLiteral("box: ") + LostConnectionNotReadText()});
        }
        EXPECT_EQ(rows(), 0);
        EXPECT_EQ(total(), QString());
        EXPECT_TRUE(notices().isEmpty());

        path.passAgain();
        QTest::mouseClick(frm.btnQuery(), Qt::LeftButton);
        EXPECT_EQ(column(fSpoint::ColCode), (QStringList{"3", "4", ""}));
        EXPECT_EQ(total(), "800");
        EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    }
}

// The reads a change needs before it is stored: a store chosen without a
// branch brings its branch along (read), a delete reads the purchase's
// store first, a search reads the stores. When one cannot be made the
// change goes no further: one box, the row as it was, nothing stored, no
// warning that the row could not be deleted.
TEST_F(PurchaseWindowTest, AReadAChangeNeedsThatCannotBeMadeStoresNothing)
{
    UnreadablePath path(TestDatabase::port());
    ASSERT_NO_FATAL_FAILURE(reconnectThrough(path.port()));
    fSpoint &frm = open();
    const QString notRead = QStringLiteral("box: ") + LostConnectionNotReadText();
    const QString question = QStringLiteral("box: ") + q("선택된 자료를 정말로 삭제 하시겠습니까?");
    const struct {
        const char *name;
        QByteArray statement;
        std::vector<modal::Step> before; // the windows the action opens before the box
        std::function<void()> action;
        QStringList opened;
    } cases[] = {
        {"a store's branch", "SELECT local_office.code FROM local_office INNER JOIN office", {},
         [&] { type(fSpoint::ColStore, 3, q("해운대")); }, {notRead}},
        {"a deleted purchase's store", "SELECT c_office FROM t_point WHERE code = 3",
         {modal::releaseKey(Qt::Key_F4), modal::click(q("예(&Y)"))},
         [&] {
             frm.spList()->setActiveCell(1, 1);
             modal::press(frm.spList(), Qt::Key_F4);
         },
         {question, notRead}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const UnreadablePath::How how : UnreadablePath::ways(&c == cases)) {
            SCOPED_TRACE(UnreadablePath::name(how));
            QTest::mouseClick(frm.btnQuery(), Qt::LeftButton); // connected again
            {
                modal::ScopedRealMessageBoxes real;
                modal::Script script;
                if (!c.before.empty())
                    script.then(c.before);
                script.then({modal::click(q("확인"))});
                path.at(how, c.statement);
                c.action();
                EXPECT_EQ(script.opened(), c.opened);
                EXPECT_EQ(script.unused(), 0);
            }
            EXPECT_EQ(column(fSpoint::ColCode), (QStringList{"3", "4", ""}));
            EXPECT_EQ(sheet().rowTexts(3).mid(0, 9),
                      (QStringList{"2009-03-12", "", "", "", "", "", "", "", ""}))
                << "the entry row as it was";
            EXPECT_EQ(purchaseCount(), 5);
            EXPECT_EQ(stored(3), q("2009-03-12 11:00:00 3 500 10x 추가"));
            EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
            path.passAgain();
        }
    }

    // A search whose read fails chooses nothing: the row is not stored with
    // no store. (Whatever the search asks after its failure is answered No.)
    // A read alone, as the reads above, the first of which met the silence.
    stores.readsServer = true;
    for (const UnreadablePath::How how : UnreadablePath::ways(false)) {
        SCOPED_TRACE(UnreadablePath::name(how));
        QTest::mouseClick(frm.btnQuery(), Qt::LeftButton); // connected again
        boxes->answerNext(platform::IdNo);
        path.at(how, "SELECT code FROM office WHERE code <> 1");
        type(fSpoint::ColStore, 3, q("해운대"));
        ASSERT_FALSE(boxes->shown.isEmpty());
        EXPECT_EQ(boxes->shown.first().text, LostConnectionNotReadText());
        EXPECT_EQ(purchaseCount(), 5);
        EXPECT_EQ(cell(fSpoint::ColCode, 3), QString());
        EXPECT_EQ(cell(fSpoint::ColStore, 3), QString());
        EXPECT_EQ(cell(fSpoint::ColStoreCode, 3), QString());
        boxes->shown.clear();
        path.passAgain();
    }

    // Once the path is back the same store goes in with its branch.
    type(fSpoint::ColStore, 3, q("해운대"));
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(cell(fSpoint::ColBranch, 3), q("부산지사"));
    EXPECT_EQ(stored(6), q("2009-03-12 14:05:09 4 0 "));
}
