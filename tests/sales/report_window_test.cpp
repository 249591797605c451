#include "sales/ui/frpoint_total.h"
#include "sales/ui/frsale.h"

#include "controls/date/periodfield.h"
#include "controls/spread/spreadgrid.h"
#include "controls/spread/spreadmodel.h"
#include "database/lockretry.h"
#include "database/modmysqlfunc.h"
#include "grid/formini.h"
#include "report_fixture.h"
#include "support/modalscript.h"
#include "support/unreadablepath.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

QStringList texts(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *t : items)
        out << QString::fromUtf8(t);
    return out;
}

QStringList comboItems(const QComboBox *cmb)
{
    QStringList out;
    for (int i = 0; i < cmb->count(); ++i)
        out << cmb->itemText(i);
    return out;
}

// The texts of a grid row, columns first..last.
QStringList rowTexts(spread::SpreadGrid *grid, int row, int first, int last)
{
    QStringList out;
    for (int c = first; c <= last; ++c)
        out << grid->sheet()->text(c, row);
    return out;
}

void choose(QComboBox *cmb, const QString &text)
{
    const int i = cmb->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    cmb->setCurrentIndex(i);
    emit cmb->activated(i);
}

// Where each shown column of a grid lies on the window: its left edge and
// its width, by column.
std::map<int, std::pair<int, int>> shownColumns(spread::SpreadGrid *grid, QWidget *window)
{
    std::map<int, std::pair<int, int>> out;
    for (int c = 1; c <= grid->sheet()->maxCols(); ++c)
        if (!grid->isColumnHidden(c - 1))
            out[c] = {grid->viewport()->mapTo(window, QPoint(grid->columnViewportPosition(c - 1), 0)).x(),
                      grid->columnWidth(c - 1)};
    return out;
}

void setMarch(ReportWindowBase &w)
{
    ASSERT_TRUE(w.htDate()->setPeriod(QStringLiteral("2009-03-01"), QStringLiteral("2009-03-31")));
}

} // namespace

class ReportWindowTest : public ReportDbTest {};

// --- point totals ---

TEST_F(ReportWindowTest, PointTotalsRowsAndTotalsRowPerLoginAndGrouping)
{
    addChain();
    const QStringList gangnam = texts({"서울지사", "강남점", "150", "10", "160", "20", "5", "25", "1138"});
    const QStringList mapo = texts({"서울지사", "마포점", "0", "0", "0", "0", "0", "0", "0"});
    const QStringList haeundae = texts({"부산지사", "해운대점", "300", "0", "300", "40", "6", "46", "254"});
    struct Case {
        const char *name;
        ReportLogin login;
        const char *grouping;
        std::vector<QStringList> rows; // columns 1..9 (column 2 of "지사별": any store of the branch)
        QStringList totals;            // columns 3..9 of the total grid
    };
    const Case cases[] = {
        {"ADMIN per store", kAdmin, "가맹점별", {gangnam, mapo, haeundae},
         texts({"450", "10", "460", "60", "11", "71", "1392"})},
        {"ADMIN per branch", kAdmin, "지사별", {gangnam, haeundae}, texts({"450", "10", "460", "60", "11", "71", "1392"})},
        {"branch user per store", kSeoul, "가맹점별", {gangnam, mapo}, texts({"150", "10", "160", "20", "5", "25", "1138"})},
        {"branch user per branch", kSeoul, "지사별", {gangnam}, texts({"150", "10", "160", "20", "5", "25", "1138"})},
        {"store user", kGangnam, "가맹점별", {gangnam}, texts({"150", "10", "160", "20", "5", "25", "1138"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        login(c.login);
        fRPoint_Total w;
        w.show();
        setMarch(w);
        choose(w.cmbField(0), QString::fromUtf8(c.grouping));
        w.btnQuery()->click();
        spread::SpreadGrid *list = w.spList();
        ASSERT_EQ(list->sheet()->maxRows(), static_cast<int>(c.rows.size()));
        for (int r = 1; r <= list->sheet()->maxRows(); ++r)
            EXPECT_EQ(rowTexts(list, r, 1, 9), c.rows[r - 1]) << "row " << r;
        EXPECT_EQ(rowTexts(w.spSum(), 1, 3, 9), c.totals);
        const bool byBranch = QString::fromUtf8(c.grouping) == QStringLiteral("지사별");
        EXPECT_EQ(list->sheet()->colHidden(2), byBranch);
        EXPECT_EQ(w.spSum()->sheet()->colHidden(2), byBranch);
        EXPECT_EQ(w.spSum()->sheet()->text(1, 1), QStringLiteral("[합 계]"));
        for (int col = 10; col <= 16; ++col)
            EXPECT_TRUE(list->sheet()->colHidden(col)) << col;
    }
}

TEST_F(ReportWindowTest, PointTotalsBranchClickRefillsTheStoresAndNarrowsTheReport)
{
    addChain();
    fRPoint_Total w;
    w.show();
    EXPECT_EQ(comboItems(w.cmbField(2)), texts({"전체"}));
    setMarch(w);
    choose(w.cmbField(0), QStringLiteral("가맹점별"));
    choose(w.cmbField(1), QStringLiteral("부산지사"));
    EXPECT_EQ(comboItems(w.cmbField(2)), texts({"전체", "해운대점"}));
    EXPECT_EQ(w.cmbField(2)->currentIndex(), 0);
    w.btnQuery()->click();
    ASSERT_EQ(w.spList()->sheet()->maxRows(), 1);
    EXPECT_EQ(w.spList()->sheet()->text(2, 1), QStringLiteral("해운대점"));
}

TEST_F(ReportWindowTest, PointTotalsSumGridFollowsAColumnResize)
{
    addChain();
    fRPoint_Total w;
    w.show();
    w.spList()->sheet()->setColWidth(3, 30);
    emit w.spList()->colWidthChange(3, 3);
    EXPECT_DOUBLE_EQ(w.spSum()->sheet()->colWidth(3), 30);
}

// --- sales report ---

class SaleWindowTest : public ReportWindowTest {
protected:
    void SetUp() override
    {
        ReportWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        addChain();
        exec("INSERT INTO t_customer (code, mcode, name) VALUES (2, '20090312000100020003', '김민준')");
        exec("INSERT INTO t_product (code, mcode, c_office, mname, norm) VALUES (2, '000001', 2, '후라이드', ''), "
             "(3, '000002', 4, '콜라', '500ml')");
        exec("DELETE FROM t_sale WHERE code > 1");
        exec("INSERT INTO t_sale (code, mdate, c_office, c_customer) VALUES (10, '2009-03-05', 2, 2), "
             "(11, '2009-03-06', 4, 2), (12, '2009-03-06', 4, 2)");
        exec("INSERT INTO t_saledetail (c_sale, c_product, qnt, mamount) VALUES (10, 2, 2, 36000), "
             "(11, 3, 1, 1000), (12, 3, 4, 4000)");
    }

    // F5 on the window, its March set, while another program holds the
    // table `held` (LOCK TABLES ... WRITE, as a bulk load does) past the
    // session's usual wait of 2 s: the read's one box after that wait, not
    // the server's text nor its day, an empty list and no "nothing found".
    // Let go of, the same key reads the report.
    void expectHeldTableEndsF5(ReportWindowBase &w, const QByteArray &held)
    {
        ResetPopupNoteState();
        launcher->started.clear();
        boxes->shown.clear();
        ASSERT_TRUE(db.exec("LOCK TABLES " + held + " WRITE")) << db.error().toStdString();
        QElapsedTimer t;
        t.start();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        const qint64 toldAfter = t.elapsed();
        ASSERT_TRUE(db.exec("UNLOCK TABLES"));
        EXPECT_EQ(boxes->texts(), QStringList{LockConflictReadText()});
        EXPECT_GE(toldAfter, 1500) << "the usual wait";
        EXPECT_LT(toldAfter, 20000) << "not the server's";
        EXPECT_EQ(w.spList()->sheet()->maxRows(), 0);
        EXPECT_TRUE(notices().isEmpty()) << "no \"nothing found\" for a read that did not happen";

        boxes->shown.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->lastText().toStdString();
        EXPECT_GT(w.spList()->sheet()->maxRows(), 0);
    }
};

TEST_F(SaleWindowTest, RowsTotalsAndTheCustomerCodeShown)
{
    fRSale w;
    w.show();
    setMarch(w);
    w.btnQuery()->click();
    spread::SpreadGrid *list = w.spList();
    ASSERT_EQ(list->sheet()->maxRows(), 2);
    EXPECT_EQ(rowTexts(list, 1, 1, 9), texts({"2009-03-05", "서울지사", "강남점", "0912-0002-0301-0003", "김민준",
                                               "후라이드", "", "2", "36000"}));
    EXPECT_EQ(rowTexts(list, 2, 1, 9), texts({"2009-03-06", "부산지사", "해운대점", "0912-0002-0301-0003", "김민준",
                                               "콜라", "500ml", "5", "5000"}));
    EXPECT_EQ(w.spSum()->sheet()->text(6, 1), QStringLiteral("[합 계]"));
    EXPECT_EQ(w.spSum()->sheet()->text(8, 1), QStringLiteral("7"));
    EXPECT_EQ(w.spSum()->sheet()->text(9, 1), QStringLiteral("41000"));
    EXPECT_EQ(comboItems(w.cmbField(0)), texts({"가맹점별", "지사별", "고객별", "상세"}));
}

TEST_F(SaleWindowTest, AdministratorOfABranchKeepsTheOwnStoresWhateverBranchIsChosen)
{
    login({"ADMIN of 서울지사", "ADMIN", 2, 1});
    fRSale w;
    w.show();
    setMarch(w);
    EXPECT_EQ(comboItems(w.cmbField(1)), texts({"전체", "본사", "서울지사", "부산지사", "대구지사"}));
    choose(w.cmbField(1), QStringLiteral("부산지사"));
    EXPECT_EQ(comboItems(w.cmbField(2)), texts({"전체", "강남점", "마포점"}));
    struct Case {
        const char *store;
        int rows;
    };
    for (const Case c : {Case{"강남점", 0}, Case{"전체", 1}}) {
        SCOPED_TRACE(c.store);
        choose(w.cmbField(2), QString::fromUtf8(c.store));
        w.btnQuery()->click();
        ASSERT_EQ(w.spList()->sheet()->maxRows(), c.rows);
        if (c.rows > 0) {
            EXPECT_EQ(w.spList()->sheet()->text(3, 1), QStringLiteral("해운대점"));
        }
    }
}

TEST_F(SaleWindowTest, StoreUserSeesTheOwnStoreOnly)
{
    login(kGangnam);
    fRSale w;
    w.show();
    setMarch(w);
    EXPECT_EQ(comboItems(w.cmbField(1)), texts({"서울지사"}));
    EXPECT_EQ(comboItems(w.cmbField(2)), texts({"강남점"}));
    w.btnQuery()->click();
    ASSERT_EQ(w.spList()->sheet()->maxRows(), 1);
    EXPECT_EQ(w.spList()->sheet()->text(3, 1), QStringLiteral("강남점"));
}

// The figures of the year that filled 1,000,000 rows: 1,000,000 pieces and
// 19,096,113,000 won, here from three sale lines (a million in the
// database would take a minute), summed by the report itself. After 조회
// and with the list at 1,000,000 rows (its row header as wide as seven
// digits), the totals row reads both figures whole under their columns,
// and the list's columns are as wide as the totals'.
TEST_F(SaleWindowTest, AYearsTotalsReadWholeUnderTheirColumns)
{
    exec("DELETE FROM t_saledetail");
    exec("DELETE FROM t_sale WHERE code > 1");
    exec("INSERT INTO t_sale (code, mdate, c_office, c_customer) VALUES (20, '2008-03-12', 2, 2), "
         "(21, '2008-09-01', 2, 2), (22, '2009-03-11', 4, 2)");
    exec("INSERT INTO t_saledetail (c_sale, c_product, qnt, mamount) VALUES (20, 2, 400000, 7000000000), "
         "(21, 2, 350000, 6500000000), (22, 3, 250000, 5596113000)");
    fRSale w;
    w.show();
    ASSERT_TRUE(w.htDate()->setPeriod(QStringLiteral("2008-03-12"), QStringLiteral("2009-03-11")));
    QTest::mouseClick(w.btnQuery(), Qt::LeftButton);
    spread::SpreadGrid *list = w.spList();
    spread::SpreadGrid *sum = w.spSum();
    ASSERT_EQ(list->sheet()->maxRows(), 3);
    list->sheet()->setMaxRows(1000000);
    QApplication::processEvents();
    EXPECT_EQ(sum->sheet()->displayText(8, 1), QStringLiteral("1,000,000"));
    EXPECT_EQ(sum->sheet()->displayText(9, 1), QStringLiteral("19,096,113,000"));
    for (int col : {8, 9}) {
        SCOPED_TRACE(col);
        EXPECT_GE(sum->columnWidth(col - 1), sum->cellTextWidth(col, 1)) << "the figure whole";
        EXPECT_EQ(list->sheet()->colWidth(col), sum->sheet()->colWidth(col));
        EXPECT_EQ(shownColumns(sum, &w)[col], shownColumns(list, &w)[col]) << "under its column";
    }
}

// The user widens a column of the list by its header's edge: the totals'
// column follows, so that the totals stay under their columns.
TEST_F(SaleWindowTest, SumGridFollowsAColumnTheUserWidens)
{
    fRSale w;
    w.show();
    setMarch(w);
    QTest::mouseClick(w.btnQuery(), Qt::LeftButton);
    QHeaderView *header = w.spList()->horizontalHeader();
    const double before = w.spSum()->sheet()->colWidth(3);
    const int edge = header->sectionViewportPosition(2) + header->sectionSize(2) - 1;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, 5));
    for (int dx = 10; dx <= 40; dx += 10)
        QTest::mouseMove(header->viewport(), QPoint(edge + dx, 5));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 40, 5));
    EXPECT_GT(w.spList()->sheet()->colWidth(3), before);
    EXPECT_DOUBLE_EQ(w.spSum()->sheet()->colWidth(3), w.spList()->sheet()->colWidth(3));
    EXPECT_EQ(w.spSum()->columnViewportPosition(3), w.spList()->columnViewportPosition(3));
}

// A year of sales, then F5 on shorter periods (fewer rows: the list's row
// header narrows with its row numbers) and on the year again (it widens);
// then the user widens a column and goes to the last one, the list scrolling
// sideways. Each time every total's column lies exactly under its list
// column on the screen.
TEST_F(SaleWindowTest, TotalsStayUnderTheirColumnsThroughEveryQuery)
{
    exec("DELETE FROM t_saledetail");
    exec("DELETE FROM t_sale WHERE code > 1");
    // 33 customers buying on each day of 2008: 12,078 rows for the year.
    exec("INSERT INTO t_customer (code, mcode, name) SELECT 100 + n, LPAD(100 + n, 20, '0'), CONCAT('고객', n) "
         "FROM (WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n < 32) SELECT n FROM s) c");
    exec("INSERT INTO t_sale (code, mdate, c_office, c_customer) "
         "SELECT 100 + d.n * 33 + c.n, DATE_FORMAT('2008-01-01' + INTERVAL d.n DAY, '%Y-%m-%d'), 2, 100 + c.n "
         "FROM (WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n < 365) SELECT n FROM s) d, "
         "(WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n < 32) SELECT n FROM s) c");
    exec("INSERT INTO t_saledetail (c_sale, c_product, qnt, mamount) SELECT code, 2, 1, 18000 FROM t_sale "
         "WHERE code >= 100");
    fRSale w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 20000));
    spread::SpreadGrid *list = w.spList();
    spread::SpreadGrid *sum = w.spSum();
    auto underTheirColumns = [&] {
        QApplication::processEvents();
        EXPECT_EQ(shownColumns(sum, &w), shownColumns(list, &w));
    };
    const struct {
        const char *name;
        const char *first, *last;
        int rows;
    } queries[] = {
        {"the year", "2008-01-01", "2008-12-31", 12078},
        {"a month: fewer rows", "2008-03-01", "2008-03-31", 1023},
        {"a day: fewer still", "2008-03-05", "2008-03-05", 33},
        {"the year again: more rows", "2008-01-01", "2008-12-31", 12078},
    };
    for (const auto &q : queries) {
        SCOPED_TRACE(q.name);
        ASSERT_TRUE(w.htDate()->setPeriod(QString::fromLatin1(q.first), QString::fromLatin1(q.last)));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_F5);
        ASSERT_EQ(list->sheet()->maxRows(), q.rows);
        underTheirColumns();
    }

    // The user drags the edge of the customer code's column, wider than the
    // window and narrower again, and goes to the last column and back.
    QHeaderView *header = list->horizontalHeader();
    for (int dx : {400, -60}) {
        SCOPED_TRACE(dx);
        const int edge = header->sectionViewportPosition(3) + header->sectionSize(3) - 1;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, 5));
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(header->viewport(), QPoint(edge + dx * step / 4, 5));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + dx, 5));
        underTheirColumns();
    }
    list->setFocus();
    QTest::keyClick(list, Qt::Key_End);
    ASSERT_GT(list->horizontalScrollBar()->value(), 0) << "the list scrolled sideways";
    underTheirColumns();
    QTest::keyClick(list, Qt::Key_Home);
    ASSERT_EQ(list->horizontalScrollBar()->value(), 0);
    underTheirColumns();
}

// --- what both windows share ---

struct WindowKind {
    const char *name;
    std::function<std::unique_ptr<ReportWindowBase>()> make;
};

const WindowKind kWindows[] = {
    {"fRPoint_Total", [] { return std::make_unique<fRPoint_Total>(); }},
    {"fRSale", [] { return std::make_unique<fRSale>(); }},
};

TEST_F(ReportWindowTest, NoNoticeAtLoadButOnF5WhenNothingIsFound)
{
    for (const WindowKind &kind : kWindows) {
        SCOPED_TRACE(kind.name);
        ResetPopupNoteState();
        launcher->started.clear();
        std::unique_ptr<ReportWindowBase> w = kind.make();
        w->show();
        ASSERT_TRUE(w->isLoaded());
        EXPECT_EQ(w->spList()->sheet()->maxRows(), 0);
        EXPECT_TRUE(notices().isEmpty());
        QTest::keyClick(w->spList(), Qt::Key_F5);
        EXPECT_EQ(notices(), texts({"검색된 결과가 없습니다."}));
        // F8 reaches the export, which has nothing to write.
        boxes->shown.clear();
        QTest::keyClick(w->spList(), Qt::Key_F8);
        EXPECT_TRUE(boxes->lastText().startsWith(QStringLiteral("엑셀로 보낼 데이터가 없습니다."))) << boxes->lastText().toStdString();
    }
}

TEST_F(ReportWindowTest, LayoutIsStoredOnlyAfterAMoveOrResize)
{
    for (const WindowKind &kind : kWindows) {
        SCOPED_TRACE(kind.name);
        const QString file = FormIniPath(QString::fromLatin1(kind.name));
        {
            std::unique_ptr<ReportWindowBase> w = kind.make();
            w->show();
            w->close();
        }
        EXPECT_FALSE(QFile::exists(file));
        {
            std::unique_ptr<ReportWindowBase> w = kind.make();
            w->show();
            w->resize(w->width() + 40, w->height());
            w->close();
        }
        EXPECT_TRUE(QFile::exists(file));
    }
}

// Another program holds a table a report reads (LOCK TABLES ... WRITE, as a
// bulk load does) past the usual wait (2 s here): F5 ends after that wait
// with the read's one box, never the server's text, whether the read runs
// alone or in the sales report's snapshot (its first read or a later one).
TEST_F(SaleWindowTest, ATableHeldElsewhereEndsF5WithTheReadsOneBox)
{
    const struct {
        const WindowKind &kind;
        const char *name;
        QByteArray held;
    } cases[] = {
        {kWindows[1], "the sales report, its sales held", "t_sale"},
        {kWindows[1], "the sales report, its products held (its snapshot's last read)", "t_product"},
        {kWindows[0], "the point totals, its sales held (a read of its own)", "t_sale"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ReportWindowBase> w = c.kind.make();
        w->show();
        QApplication::setActiveWindow(w.get());
        w->spList()->setFocus();
        ASSERT_TRUE(w->isLoaded());
        setMarch(*w);
        ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 2, SESSION lock_wait_timeout = 2"));
        expectHeldTableEndsF5(*w, c.held);
    }
}

// On a server whose usual wait is short from its start (2 s), nothing set
// after connecting: the sales report's read of a table another program
// holds ends after that wait with the read's one box, as above.
class ShortWaitSaleWindow : public SaleWindowTest {
protected:
    void SetUp() override
    {
        if (!TestDatabase::shortWaitServer())
            GTEST_SKIP() << "for the short-wait server (VDZ_TEST_SERVER=shortwait)";
        SaleWindowTest::SetUp();
    }
};

TEST_F(ShortWaitSaleWindow, ATableHeldElsewhereEndsF5AfterTheServersWait)
{
    fRSale w;
    w.show();
    QApplication::setActiveWindow(&w);
    w.spList()->setFocus();
    ASSERT_TRUE(w.isLoaded());
    setMarch(w);
    expectHeldTableEndsF5(w, "t_sale");
}

namespace {

// The figures of a report's totals row, its label left out.
QStringList totalsShown(ReportWindowBase &w)
{
    QStringList out;
    spread::SpreadModel *sum = w.spSum()->sheet();
    for (int c = 1; c <= sum->maxCols(); ++c)
        if (sum->text(c, 1) != QStringLiteral("[합 계]"))
            out << sum->text(c, 1);
    return out;
}

// The report as the last run left it, or as a box finds it.
struct ReportShown {
    int rows = -1;
    bool drawn = false;
    bool totalsEmpty = false;
    bool operator==(const ReportShown &) const = default;
};
void PrintTo(const ReportShown &r, std::ostream *os)
{
    *os << "{rows " << r.rows << (r.drawn ? ", drawn" : ", not drawn") << (r.totalsEmpty ? ", no totals}" : ", totals}");
}
ReportShown reportShown(ReportWindowBase &w)
{
    const QStringList totals = totalsShown(w);
    return {w.spList()->sheet()->maxRows(), w.spList()->updatesEnabled(),
            std::all_of(totals.begin(), totals.end(), [](const QString &t) { return t.isEmpty(); })};
}

// Every row of a report's list, as shown.
std::vector<QStringList> rowsShown(ReportWindowBase &w)
{
    std::vector<QStringList> rows;
    for (int r = 1; r <= w.spList()->sheet()->maxRows(); ++r)
        rows.push_back(rowTexts(w.spList(), r, 1, 9));
    return rows;
}

// A statement the path is lost at. The sales report reads in one snapshot:
// its start, or a read inside it; the point totals read alone.
struct LostRead {
    const WindowKind &kind;
    const char *name;
    QByteArray read;
};

const LostRead kLostReads[] = {
    {kWindows[1], "the sales report, the start of its snapshot", "START TRANSACTION"},
    {kWindows[1], "the sales report, its first read", "SELECT code, mdate, c_office, c_customer FROM t_sale WHERE"},
    {kWindows[1], "the sales report, its last read", "DENSE_RANK() OVER (ORDER BY mname, norm) FROM t_product"},
    {kWindows[0], "the point totals, its read", "lo.mname AS lname, lo.code AS lcode"},
};

} // namespace

// F5 over a path that breaks or goes silent at one of a report's reads.
// With the path back, the report is read again from its start on a new
// connection, once, as a lone read is: the rows of a healthy run, no box.
// With it still down, one box says nothing was read, over an empty list
// drawn so and an empty totals row (never the last run's rows), and no
// "nothing found" follows.
class ReportLostTest : public SaleWindowTest {
protected:
    void expectF5(UnreadablePath::How how, bool pathBack)
    {
        UnreadablePath path(TestDatabase::port());
        DBClose();
        ASSERT_TRUE(connectTestDatabase(db, *boxes, path.port()));
        for (const LostRead &c : kLostReads) {
            SCOPED_TRACE(c.name);
            std::unique_ptr<ReportWindowBase> w = c.kind.make();
            w->show();
            setMarch(*w);
            QTest::keyClick(w->spList(), Qt::Key_F5);
            const std::vector<QStringList> healthy = rowsShown(*w);
            const QStringList healthyTotals = totalsShown(*w);
            ASSERT_FALSE(healthy.empty()) << "the last run's rows";
            ResetPopupNoteState();
            launcher->started.clear();
            boxes->shown.clear();
            const int metBefore = path.cuts() + path.silences();
            ReportShown underTheBox;
            {
                modal::ScopedRealMessageBoxes real;
                modal::Script script;
                script.then({modal::run([&](QWidget *) { underTheBox = reportShown(*w); }),
                             modal::click(QStringLiteral("확인"))});
                path.at(how, c.read);
                if (pathBack)
                    path.passAgain();
                modal::press(w->spList(), Qt::Key_F5);
                if (pathBack) {
                    EXPECT_TRUE(script.opened().isEmpty()) << script.opened().join(u'|').toStdString();
                } else {
                    EXPECT_EQ(script.opened(), QStringList{QStringLiteral("box: ") + LostConnectionNotReadText()});
                    EXPECT_EQ(underTheBox, (ReportShown{0, true, true}));
                }
            }
            EXPECT_EQ(path.cuts() + path.silences() - metBefore, 1) << "the path met at that read";
            if (pathBack) {
                EXPECT_EQ(rowsShown(*w), healthy);
                EXPECT_EQ(totalsShown(*w), healthyTotals);
            } else {
                EXPECT_EQ(reportShown(*w), (ReportShown{0, true, true}));
            }
            EXPECT_TRUE(notices().isEmpty()) << "no \"nothing found\"";
            path.passAgain();
        }
    }
};

TEST_F(ReportLostTest, OnABrokenPathBackTheReportIsReadAgain)
{
    expectF5(UnreadablePath::Cut, true);
}

TEST_F(ReportLostTest, OnABrokenPathStillDownOneBoxAndNoRows)
{
    expectF5(UnreadablePath::Cut, false);
}

TEST_F(ReportLostTest, OnASilentPathBackTheReportIsReadAgain)
{
    expectF5(UnreadablePath::Silent, true);
}

TEST_F(ReportLostTest, OnASilentPathStillDownOneBoxAndNoRows)
{
    expectF5(UnreadablePath::Silent, false);
}

// The start of the sales report's snapshot lost twice: silent, then, on
// the new connection, broken. Nothing was to be saved: one box says that
// nothing was read.
TEST_F(ReportLostTest, ItsStartLostTwiceIsToldAsAReadNotMade)
{
    CommitCutRelay cut(TestDatabase::port());
    SilentPathRelay silent(cut.port());
    DBClose();
    ASSERT_TRUE(connectTestDatabase(db, *boxes, silent.port()));
    fRSale w;
    w.show();
    setMarch(w);
    QTest::keyClick(w.spList(), Qt::Key_F5);
    ASSERT_GT(w.spList()->sheet()->maxRows(), 0) << "the last run's rows";
    boxes->shown.clear();
    silent.silence(SilentPathRelay::AtStatement, "START TRANSACTION");
    cut.cutAtNextStatement("START TRANSACTION");
    QTest::keyClick(w.spList(), Qt::Key_F5);
    EXPECT_EQ(silent.silences(), 1);
    EXPECT_EQ(cut.cuts(), 1);
    EXPECT_EQ(boxes->texts(), QStringList{LostConnectionNotReadText()});
    EXPECT_EQ(reportShown(w), (ReportShown{0, true, true}));
}
