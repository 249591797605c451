/*
 * Checks ExportToExcelFile end to end: each test fills a SpreadGrid, exports it, and reads the
 * workbook back with ReadXlsxFirstSheet to compare cells, styles and hidden rows and columns. The
 * ExcelExportTest fixture points the documents folder at a temporary directory, so exports land in
 * its ExpExcel subfolder. It also fixes the clock so file names are predictable. Message boxes and
 * file openings go to the fixture's scoped recorders, except where a test installs real boxes and
 * a modal script. A GridSnapshot taken before and after shows that an export, whether it fails or
 * not, leaves the grid as it was.
 */
#include "grid/export/modexcel_sp.h"
#include "grid/export/xlsxreader.h"

#include "platform/clock.h"
#include "platform/desktopopener.h"
#include "platform/messagebox.h"
#include "controls/spread/spreadgrid.h"
#include "platform/userpaths.h"
#include "common/appstate.h"
#include "common/msgbox.h"
#include "common/ui/workprogress.h"
#include "support/modalscript.h"
#include "support/repaintwatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

#include <gtest/gtest.h>

using spread::CellType;
using spread::SpreadGrid;

namespace {

// The whole no-data message, compared exactly against the recorded box texts, so the \r\n break is
// part of the match.
const QString kNoData = QStringLiteral("엑셀로 보낼 데이터가 없습니다.\r\n자료 검색후 엑셀로 보내세요.");
// Last box shown when an export fails, compared whole.
const QString kFailed = QStringLiteral("엑셀로 내보내기에 실패했습니다.");

// Everything of the grid an export might disturb.
struct GridSnapshot {
    // Counts read from the model; a changed row, column or header-row count after an export makes
    // two snapshots unequal.
    int maxRows = 0, maxCols = 0, headerRows = 0, dataRows = 0;
    QList<QStringList> rows;
    QStringList header;
    QList<bool> locks, hiddenCols, hiddenRows;

    // Copies each row's texts and hidden flag and each cell's lock for rows 1..maxRows, then the
    // display text of every header row, then the column hidden flags. Locks are flattened row by
    // row, so a lock that changes on any single cell changes the list.
    static GridSnapshot of(const SpreadGrid &grid)
    {
        const spread::SpreadModel &m = *grid.sheet();
        GridSnapshot s;
        s.maxRows = m.maxRows();
        s.maxCols = m.maxCols();
        s.headerRows = m.colHeaderRows();
        s.dataRows = m.dataRowCnt();
        for (int r = 1; r <= m.maxRows(); ++r) {
            s.rows.append(m.rowTexts(r));
            s.hiddenRows.append(m.rowHidden(r));
            for (int c = 1; c <= m.maxCols(); ++c)
                s.locks.append(m.lock(c, r));
        }
        // Header rows are addressed from spread::HeaderRowBase upward, one per colHeaderRows.
        for (int h = 0; h < m.colHeaderRows(); ++h)
            for (int c = 1; c <= m.maxCols(); ++c)
                s.header.append(m.headerDisplayText(c, spread::HeaderRowBase + h));
        for (int c = 1; c <= m.maxCols(); ++c)
            s.hiddenCols.append(m.colHidden(c));
        return s;
    }
    // The defaulted comparison compares every member, so one differing count, text, lock or flag
    // fails the EXPECT_EQ checks in the tests.
    bool operator==(const GridSnapshot &) const = default;
};

class ExcelExportTest : public ::testing::Test {
protected:
    // Asserting here stops the test before the documents folder is redirected; every export path
    // below is built under this temporary folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_docs.isValid());
        platform::paths::setDocumentsFolder(m_docs.path());
    }

    // Two header rows over Korean names, amounts and a hidden key column;
    // row 2 hidden. The cells are locked as a list window leaves them.
    void fillShopGrid()
    {
        spread::SpreadModel &m = *m_grid.sheet();
        m.setMaxCols(3);
        m.setColHeaderRows(2);
        m.setText(1, spread::HeaderRowBase, QStringLiteral("상품"));
        m.setText(2, spread::HeaderRowBase, QStringLiteral("금액"));
        m.setText(3, spread::HeaderRowBase, QStringLiteral("코드"));
        m.setText(1, spread::HeaderRowBase + 1, QStringLiteral("상품명"));
        m.setText(2, spread::HeaderRowBase + 1, QStringLiteral("원"));
        m.setText(3, spread::HeaderRowBase + 1, QStringLiteral("code"));
        m.setMaxRows(3);
        // Column 2 becomes a number column with no decimals and with thousands separators, which
        // the first test expects to come out as the #,##0 format.
        m.setCellType(2, spread::All, CellType::Number);
        m.setTypeNumberDecPlaces(2, spread::All, 0);
        m.setTypeNumberShowSep(2, spread::All, true);
        // Row 1 holds an apostrophe and row 3 holds leading zeros, so these rows check that texts
        // are written unchanged rather than read as numbers.
        m.setRowTexts(1, {QStringLiteral("똠양꿍 '매운맛'"), QStringLiteral("12500"), QStringLiteral("7")});
        m.setRowTexts(2, {QStringLiteral("뷁 세트"), QStringLiteral("-3000"), QStringLiteral("8")});
        m.setRowTexts(3, {QStringLiteral("00123"), QStringLiteral("1234567"), QStringLiteral("9")});
        // Column 3 and row 2 are hidden; with two header rows above it, grid row 2 lands on sheet
        // row 4.
        m.setColHidden(3, true);
        m.setRowHidden(2, true);
        m.setLock(spread::All, spread::All, true);
    }

    // Folder that ExportToExcelFile writes into under the documents folder; some tests check that
    // it does not exist when nothing was written.
    QString expFolder() const { return QDir(m_docs.path()).filePath(QStringLiteral("ExpExcel")); }

    QTemporaryDir m_docs;
    SpreadGrid m_grid;
    // Recorders for boxes and openings; tests read the shown boxes and opened files from them, and
    // answerNext sets the reply to the next box.
    platform::ScopedMessageRecorder m_boxes;
    platform::ScopedOpenRecorder m_opened;
    // Fixed time behind the file stamp: two digits each for year, month and day, an underscore,
    // then hour, minute and second, giving Exp090312_143005.
    platform::clock::ScopedFixedClock m_clock{QDateTime(QDate(2009, 3, 12), QTime(14, 30, 5))};
};

TEST_F(ExcelExportTest, WorkbookHoldsHeaderRowsTextsNumbersAndHiddenCellsAndGridIsUntouched)
{
    fillShopGrid();
    const GridSnapshot before = GridSnapshot::of(m_grid);

    // With the default arguments the export asks its question first and opens the file afterwards,
    // as the single box and the opened list below show.
    const QString path = ExportToExcelFile(&m_grid);

    ASSERT_EQ(path, QDir(expFolder()).filePath(QStringLiteral("Exp090312_143005.xlsx")));
    EXPECT_EQ(GridSnapshot::of(m_grid), before);
    ASSERT_EQ(m_boxes->shown.size(), 1); // the question only
    EXPECT_TRUE(m_boxes->lastText().startsWith(QStringLiteral("엑셀로 자료를 내보내기 하시겠습니까?\r\n\r\n")));
    EXPECT_EQ(m_opened->files, QList<QString>{path});
    // A log file is written beside the workbook, named as ExcelExportLogPath derives it.
    EXPECT_TRUE(QFileInfo::exists(QDir(expFolder()).filePath(QStringLiteral("Exp090312_143005LOG.TXT"))));

    const XlsxSheet xl = ReadXlsxFirstSheet(path);
    ASSERT_TRUE(xl.ok) << xl.error.toStdString();
    EXPECT_EQ(xl.sheetName, QStringLiteral("Sheet1"));
    // Header rows first, bold and centred.
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 2; ++r) {
            EXPECT_TRUE(xl.bold(r, c)) << r << "," << c;
            EXPECT_EQ(xl.hAlign(r, c), QStringLiteral("center")) << r << "," << c;
        }
    EXPECT_EQ(xl.text(1, 1), QStringLiteral("상품"));
    EXPECT_EQ(xl.text(2, 2), QStringLiteral("원"));
    // Data follows in screen order; texts stay texts, numbers are numbers.
    EXPECT_EQ(xl.text(3, 1), QStringLiteral("똠양꿍 '매운맛'"));
    EXPECT_EQ(xl.text(4, 1), QStringLiteral("뷁 세트"));
    ASSERT_NE(xl.cell(5, 1), nullptr);
    // A false isNumber shows that the leading zeros are kept as a text cell.
    EXPECT_FALSE(xl.cell(5, 1)->isNumber);
    EXPECT_EQ(xl.text(5, 1), QStringLiteral("00123"));
    // Column 2 reads back as numbers with the separator format and without bold, unlike the header
    // cells.
    for (auto [row, value] : {std::pair{3, 12500.0}, {4, -3000.0}, {5, 1234567.0}}) {
        const XlsxCell *cell = xl.cell(row, 2);
        ASSERT_NE(cell, nullptr) << row;
        EXPECT_TRUE(cell->isNumber) << row;
        EXPECT_EQ(cell->text.toDouble(), value) << row;
        EXPECT_EQ(xl.numFormat(row, 2), QStringLiteral("#,##0")) << row;
        EXPECT_FALSE(xl.bold(row, 2));
    }
    EXPECT_EQ(xl.text(3, 3), QStringLiteral("7"));
    // Grid row 2 is sheet row 4 after the two header rows, and the last row is 2 + 3 = 5.
    EXPECT_EQ(xl.hiddenCols, QSet<int>{3});
    EXPECT_EQ(xl.hiddenRows, QSet<int>{4});
    EXPECT_EQ(xl.lastRow(), 5);
}

TEST_F(ExcelExportTest, WithoutHeaderRowsDataStartsOnTheFirstRow)
{
    fillShopGrid();
    // With these arguments no question is asked, nothing is opened and the header rows are left
    // out.
    const QString path = ExportToExcelFile(&m_grid, QStringLiteral("목록"), true, true, false, false, false);
    const XlsxSheet xl = ReadXlsxFirstSheet(path);
    ASSERT_TRUE(xl.ok) << xl.error.toStdString();
    EXPECT_EQ(xl.sheetName, QStringLiteral("목록"));
    EXPECT_EQ(xl.text(1, 1), QStringLiteral("똠양꿍 '매운맛'"));
    // Without header rows, the hidden grid row 2 stays sheet row 2.
    EXPECT_EQ(xl.hiddenRows, QSet<int>{2});
    EXPECT_TRUE(m_boxes->shown.isEmpty());
    EXPECT_TRUE(m_opened->files.isEmpty());
}

TEST_F(ExcelExportTest, WithoutAProgramForTheWorkbookTheUserIsToldWhereItIs)
{
    fillShopGrid();
    // The recorder now reports that opening fails, so the export shows an information box that
    // names the path.
    m_opened->filesOpen = false;

    const QString path = ExportToExcelFile(&m_grid, QStringLiteral("Sheet1"), true, true);

    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(m_opened->files, QList<QString>{path});
    ASSERT_EQ(m_boxes->shown.size(), 1);
    EXPECT_TRUE(m_boxes->lastText().endsWith(QStringLiteral("\r\n\r\n") + path)) << m_boxes->lastText().toStdString();
    EXPECT_TRUE(m_boxes->lastText().contains(QStringLiteral("저장되었습니다")));
    EXPECT_EQ(m_boxes->shown[0].icon, platform::MsgIcon::Information);
}

TEST_F(ExcelExportTest, ExportsInOneSecondGetNumberedNamesAndLogs)
{
    fillShopGrid();
    QStringList names;
    // All three calls fall in the same fixed second, so the second and third names gain _2 and _3
    // instead of replacing the first file.
    for (int i = 0; i < 3; ++i)
        names.append(QFileInfo(ExportToExcelFile(&m_grid, QStringLiteral("Sheet1"), true, true)).fileName());
    EXPECT_EQ(names, (QStringList{QStringLiteral("Exp090312_143005.xlsx"), QStringLiteral("Exp090312_143005_2.xlsx"),
                                  QStringLiteral("Exp090312_143005_3.xlsx")}));
    for (const char *log : {"Exp090312_143005LOG.TXT", "Exp090312_143005_2LOG.TXT", "Exp090312_143005_3LOG.TXT"})
        EXPECT_TRUE(QFileInfo::exists(QDir(expFolder()).filePath(QString::fromLatin1(log)))) << log;
    // The first workbook is still the first export, not overwritten.
    EXPECT_TRUE(ReadXlsxFirstSheet(QDir(expFolder()).filePath(names[0])).ok);
}

TEST_F(ExcelExportTest, NothingIsWrittenWithoutDataOrWhenTheUserSaysNo)
{
    // A grid whose rows are all empty has no data to send, even unasked.
    m_grid.sheet()->setMaxCols(2);
    // Two columns and four rows without any text count as no data.
    m_grid.sheet()->setMaxRows(4);
    EXPECT_EQ(ExportToExcelFile(&m_grid, QStringLiteral("Sheet1"), true, true), QString());
    // Only the no-data box is shown, under the application title, and the folder is never created.
    EXPECT_EQ(m_boxes->texts(), QStringList{kNoData});
    EXPECT_EQ(m_boxes->shown.last().title, kApplicationTitle);
    EXPECT_FALSE(QFileInfo::exists(expFolder()));

    fillShopGrid();
    const GridSnapshot before = GridSnapshot::of(m_grid);
    // Answering No to the question returns an empty path and leaves both the grid and the folder
    // as they were.
    m_boxes->answerNext(platform::IdNo);
    EXPECT_EQ(ExportToExcelFile(&m_grid), QString());
    EXPECT_EQ(GridSnapshot::of(m_grid), before);
    EXPECT_FALSE(QFileInfo::exists(expFolder()));
    EXPECT_TRUE(m_opened->files.isEmpty());
}

TEST_F(ExcelExportTest, AFolderThatCannotBeMadeIsReportedAsAFailure)
{
    fillShopGrid();
    // A plain file at the ExpExcel path makes creating that folder fail.
    QFile blocker(expFolder()); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const GridSnapshot before = GridSnapshot::of(m_grid);

    EXPECT_EQ(ExportToExcelFile(&m_grid, QStringLiteral("Sheet1"), true, true), QString());

    const QStringList texts = m_boxes->texts();
    // The first box is the error report naming the procedure and module, and the last is the
    // failure message.
    ASSERT_GE(texts.size(), 2);
    EXPECT_TRUE(texts.first().endsWith(QStringLiteral("in procedure ExportToExcelFile of Module modExcel")))
        << texts.first().toStdString();
    EXPECT_EQ(texts.last(), kFailed);
    EXPECT_TRUE(m_opened->files.isEmpty());
    EXPECT_EQ(GridSnapshot::of(m_grid), before);
}

// A list window of `rows` rows, shown.
SpreadGrid *showList(QWidget &list, int rows)
{
    // Window and grid are sized so that rows get painted; the grid is a child of list and is
    // destroyed with it.
    list.resize(600, 400);
    auto *grid = new SpreadGrid(&list);
    grid->resize(600, 400);
    spread::SpreadModel &m = *grid->sheet();
    m.setMaxCols(2);
    m.setText(1, spread::HeaderRowBase, QStringLiteral("번호"));
    m.setMaxRows(rows);
    std::vector<QStringList> texts;
    for (int r = 1; r <= rows; ++r)
        texts.push_back({QString::number(r), QStringLiteral("상품")});
    // Column 1 holds the row number as text, so sheet row r+1 holds r below the single header row.
    m.setRows(1, std::move(texts));
    list.show();
    QApplication::setActiveWindow(&list);
    // Waits for the window to be exposed so that paints can be counted; callers check visibility
    // themselves.
    static_cast<void>(QTest::qWaitForWindowExposed(&list));
    return grid;
}

TEST_F(ExcelExportTest, ALongListShowsHowFarTheExportIsOverTheRepaintedList)
{
    // A list window of 4,500 rows, its question answered in a real box;
    // the export as long as one that shows its window.
    WorkProgress::ScopedShowDelay atOnce(0);
    QWidget list;
    SpreadGrid *grid = showList(list, 4500);
    ASSERT_TRUE(list.isVisible());

    // Real boxes replace the recorder here, so the modal script can press the question's yes
    // button.
    modal::ScopedRealMessageBoxes realBoxes;
    // Counts paints of the list, used to check that it repainted after the box closed and before
    // writing began.
    RepaintWatch watch(&list);
    struct Seen {
        int value, total;
        QString line;
        bool operator==(const Seen &) const = default;
    };
    QList<Seen> seen;
    int paintsBeforeWriting = -1;
    bool writtenBeforeShown = true;
    QWidget *progressParent = nullptr;
    // The script acts on each modal window in turn: it clicks yes in the question box, then in the
    // progress window records the paint count, whether the workbook already exists and the
    // window's parent, and hooks the bar.
    modal::Script script;
    script.then({modal::click(QStringLiteral("예(&Y)"))})
        .then({modal::run([&](QWidget *progress) {
            paintsBeforeWriting = watch.paintsSinceBox();
            writtenBeforeShown = QFileInfo::exists(QDir(expFolder()).filePath(QStringLiteral("Exp090312_143005.xlsx")));
            progressParent = progress->parentWidget();
            auto *bar = progress->findChild<QProgressBar *>();
            auto *line = progress->findChild<QLabel *>();
            ASSERT_TRUE(bar && line);
            // Each value change records the bar's maximum and the label text as they are at that
            // moment.
            QObject::connect(bar, &QProgressBar::valueChanged, progress,
                             [&seen, bar, line](int value) { seen.append({value, bar->maximum(), line->text()}); });
        })});

    const QString path = ExportToExcelFile(grid);

    const QStringList opened = script.opened();
    ASSERT_EQ(opened.size(), 2) << opened.join(" | ").toStdString();
    EXPECT_TRUE(opened[0].startsWith(QStringLiteral("box: 엑셀로 자료를 내보내기 하시겠습니까?"))) << opened[0].toStdString();
    EXPECT_EQ(opened[1], QStringLiteral("WorkProgress: 엑셀로 내보내기"));
    EXPECT_EQ(watch.boxesClosed(), 1);
    EXPECT_GT(paintsBeforeWriting, 0) << "the list under the answered box repainted before the writing";
    EXPECT_FALSE(writtenBeforeShown);
    EXPECT_EQ(progressParent, &list);
    const QString writing = QStringLiteral("엑셀 파일에 자료를 쓰고 있습니다.\n");
    // For 4,500 rows the updates come at 0, 2,000, 4,000 and 4,500, so the count line refreshes
    // every 2,000 rows and at the end. The last entry, with a maximum of 0, is the busy bar shown
    // while the file is saved.
    const QList<Seen> expected{
        {0, 4500, writing + QStringLiteral("0 / 4,500행")},
        {2000, 4500, writing + QStringLiteral("2,000 / 4,500행")},
        {4000, 4500, writing + QStringLiteral("4,000 / 4,500행")},
        {4500, 4500, writing + QStringLiteral("4,500 / 4,500행")},
        {0, 0, QStringLiteral("엑셀 파일을 저장하고 있습니다.\n잠시 기다려 주십시오.")},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].line.toStdString());
        EXPECT_EQ(seen[i], expected[i]);
    }
    // After the export no modal progress window remains and no override cursor is left set.
    EXPECT_FALSE(QApplication::activeModalWidget()) << "the progress window is gone";
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    const XlsxSheet xl = ReadXlsxFirstSheet(path);
    ASSERT_TRUE(xl.ok) << xl.error.toStdString();
    // Row 4501 holds the last data row, which sits one below the header.
    EXPECT_EQ(xl.text(4501, 1), QStringLiteral("4500"));
}

TEST_F(ExcelExportTest, WhileTheFileIsPackedTheBarKeepsMovingOverTheRepaintedList)
{
    // The packing tells nothing until it is done; it runs beside the
    // window thread, which meanwhile repaints the busy bar again and again
    // and the list underneath. The packing waits here until they have.
    WorkProgress::ScopedShowDelay atOnce(0);
    QWidget list;
    SpreadGrid *grid = showList(list, 100);
    const QString path = QDir(expFolder()).filePath(QStringLiteral("Exp090312_143005.xlsx"));
    // Counts paints of a progress bar inside the window named WorkProgress, apart from paints of
    // the list.
    PaintCounter bars([](const QWidget *w) {
        return qobject_cast<const QProgressBar *>(w) && w->window()->objectName() == QStringLiteral("WorkProgress");
    });
    PaintCounter underneath([&list](const QWidget *w) { return w == &list; });
    std::thread::id packedOn;
    bool packedBefore = true;
    bool packedThen = false;
    bool repainted = false;
    // The hook receives the packing step and runs it itself, so the test can see which thread
    // packs and check that the file appears only after pack().
    WorkProgress::ScopedAsideHook hook([&](const std::function<void()> &pack) {
        packedOn = std::this_thread::get_id();
        packedBefore = QFileInfo::exists(path);
        const int barsBefore = bars.count();
        const int listBefore = underneath.count();
        // invokeMethod with a functor posts the update to the list's thread, so the list has to
        // repaint while packing waits on this thread.
        QMetaObject::invokeMethod(&list, [&list] { list.update(); });
        pack();
        packedThen = QFileInfo::exists(path);
        // Waits for five more bar paints and one more list paint, which shows that the window
        // thread keeps painting while packing runs.
        repainted = bars.waitFor(barsBefore + 5) && underneath.waitFor(listBefore + 1);
    });

    ASSERT_EQ(ExportToExcelFile(grid, QStringLiteral("Sheet1"), true, true), path);

    EXPECT_NE(packedOn, std::this_thread::get_id()) << "packed beside the window thread";
    EXPECT_FALSE(packedBefore);
    EXPECT_TRUE(packedThen);
    EXPECT_TRUE(repainted) << "bar " << bars.count() << " times, list " << underneath.count();
    EXPECT_FALSE(QApplication::activeModalWidget());
    const XlsxSheet xl = ReadXlsxFirstSheet(path);
    ASSERT_TRUE(xl.ok) << xl.error.toStdString();
    EXPECT_EQ(xl.text(101, 1), QStringLiteral("100"));
}

TEST_F(ExcelExportTest, AShortExportShowsNoProgressWindow)
{
    // Three rows are written long before the progress window is due.
    WorkProgress::ScopedShowDelay notYet(10 * 60 * 1000);
    fillShopGrid();
    // A script with no steps only records the windows that open, and here it must see none.
    modal::Script script;

    const QString path = ExportToExcelFile(&m_grid, QStringLiteral("Sheet1"), true, true);

    EXPECT_EQ(script.opened(), QStringList()) << "no window flashed";
    EXPECT_TRUE(ReadXlsxFirstSheet(path).ok);
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

TEST(ExcelExportNames, LogNameHasNoPointBeforeLog)
{
    // The log name drops .xlsx and appends LOG.TXT directly, also after a _2 suffix.
    EXPECT_EQ(ExcelExportLogPath(QStringLiteral("/d/ExpExcel/Exp090312_143005.xlsx")),
              QStringLiteral("/d/ExpExcel/Exp090312_143005LOG.TXT"));
    EXPECT_EQ(ExcelExportLogPath(QStringLiteral("/d/ExpExcel/Exp090312_143005_2.xlsx")),
              QStringLiteral("/d/ExpExcel/Exp090312_143005_2LOG.TXT"));
}

} // namespace
