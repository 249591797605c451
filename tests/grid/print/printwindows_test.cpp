// The print windows offscreen: what they show, store and hand to the grid.
#include "grid/print/cfppreview.h"
#include "grid/print/frmprn_selprt.h"
#include "grid/print/frmspprint_headerfooter.h"
#include "grid/print/frmspprint_pagesetup.h"
#include "grid/print/frmspprint_preview.h"
#include "grid/print/frmspprint_printdlg.h"
#include "grid/print/gridprinter.h"
#include "grid/print/previewpane.h"
#include "grid/print/printjob.h"
#include "grid/print/spreadprint.h"

#include "platform/messagebox.h"
#include "platform/settingsstore.h"
#include "controls/spread/spreadgrid.h"
#include "common/appstate.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// This is the store's application key for an application name with the suffix "_PritSetUp", and
// the section the form's object name gives. stored and the fixture read and clear these.
const QString kApp = QStringLiteral("FennaroVadidezu_PritSetUp");
const QString kSection = QStringLiteral("fBCust_Admin");

// The "<absent>" default tells a key that was never written apart from one stored as an empty
// string.
QString stored(const QString &key)
{
    return platform::settings::get(kApp, kSection, key, QStringLiteral("<absent>"));
}

class PrintWindowsTest : public ::testing::Test {
protected:
    // Each test starts with an empty section, a fresh form named after the section that holds a
    // grid named "spList", and zoom type 8 in the global.
    void SetUp() override
    {
        platform::settings::remove(kApp, kSection);
        form = std::make_unique<QWidget>();
        form->setObjectName(kSection);
        grid = new spread::SpreadGrid(form.get());
        grid->setObjectName("spList");
        preview.SetAppName("FennaroVadidezu");
        g_iPrintZoomType = 8;
    }
    // The grid dies with the fixture's form, so the job pointer is cleared for the next test.
    void TearDown() override { g_oPrintSpread = nullptr; }

    // A list of rows x 3 columns, set up as the customer list prints it.
    void prepare(int rows, short scaling = 1)
    {
        spread::SpreadModel *m = grid->sheet();
        m->setMaxCols(3);
        m->setMaxRows(rows);
        for (int r = 1; r <= rows; ++r) {
            m->setText(1, r, "지점");
            m->setText(2, r, QStringLiteral("고객%1").arg(r));
            m->setText(3, r, QString::number(r));
        }
        preview.PrepareSpreadPreview(grid, kSection, "고객관리", "본사", "", 1, 0.3, 0.2, 0.5, 0.5, false, scaling);
    }
    // Rows that fill exactly n pages with the current settings.
    int rowsForPages(int n)
    {
        prepare(1000);
        const auto layout = printing::MakeJobLayout();
        return static_cast<int>(layout->pageRows(1).size()) * (n - 1) + 1;
    }

    cFpPreview preview;
    std::unique_ptr<QWidget> form;
    spread::SpreadGrid *grid = nullptr;
};

// The preview's toolbar is a one-row grid with a button per column, and a locked cell stands for a
// button that is off.
bool buttonDisabled(FrmSPPrint_Preview &w, int col)
{
    return w.fpSpread1->sheet()->lock(col, 1);
}

// The page counter is the text in toolbar column 14.
QString counter(FrmSPPrint_Preview &w)
{
    return w.fpSpread1->sheet()->text(14, 1);
}

} // namespace

// With one page, both Next (column 2) and Previous (column 4) are locked. Next also shows grey
// text and the preview's image 8.
TEST_F(PrintWindowsTest, PreviewOfOnePageHasBothArrowsOff)
{
    prepare(5);
    FrmSPPrint_Preview w;
    EXPECT_EQ(w.windowTitle(), "스프레드 인쇄 미리보기");
    EXPECT_TRUE(buttonDisabled(w, 2));
    EXPECT_TRUE(buttonDisabled(w, 4));
    EXPECT_EQ(w.fpSpread1->sheet()->cellFormat(2, 1).buttonTextColor, QColor(128, 128, 128));
    EXPECT_EQ(w.fpSpread1->sheet()->cellFormat(2, 1).buttonPicture.cacheKey(), w.image(8).cacheKey());
    EXPECT_EQ(counter(w), "Page 1 of 1");
    EXPECT_EQ(w.fpSpread1->sheet()->cellFormat(6, 1).buttonText, "Zoom");
}

// With stored zoom 10, two pages show at once and Next moves by two: 1, 3, 5. At page 5, Next is
// locked and does nothing.
TEST_F(PrintWindowsTest, NextAndPreviousInTheTwoPagesView)
{
    const int rows = rowsForPages(5);
    platform::settings::set(kApp, kSection, "PrintZoomType", "10");
    prepare(rows);
    FrmSPPrint_Preview w;
    ASSERT_EQ(w.fpSpreadPreview1->pageCount(), 5);
    EXPECT_EQ(w.fpSpreadPreview1->pagesShown(), 2);
    EXPECT_FALSE(buttonDisabled(w, 2));
    w.ToolbarClick(2);
    EXPECT_EQ(w.fpSpreadPreview1->currentPage(), 3);
    EXPECT_FALSE(buttonDisabled(w, 2));
    EXPECT_FALSE(buttonDisabled(w, 4));
    EXPECT_EQ(counter(w), "Page 3 of 5");
    w.ToolbarClick(2);
    EXPECT_EQ(w.fpSpreadPreview1->currentPage(), 5);
    EXPECT_TRUE(buttonDisabled(w, 2));
    w.ToolbarClick(2); // at the end nothing moves
    EXPECT_EQ(w.fpSpreadPreview1->currentPage(), 5);
    // Previous also moves by two, 5 to 3 to 1, and locks again at page 1.
    w.ToolbarClick(4);
    w.ToolbarClick(4);
    EXPECT_EQ(w.fpSpreadPreview1->currentPage(), 1);
    EXPECT_TRUE(buttonDisabled(w, 4));
    w.ToolbarClick(4);
    EXPECT_EQ(w.fpSpreadPreview1->currentPage(), 1);
}

// Activate lays the pages out again. A current page beyond the new count is clamped to the last
// page, and the counter and arrows follow.
TEST_F(PrintWindowsTest, ActivationAfterFewerPagesClampsThePageAndArrows)
{
    const int rows = rowsForPages(5);
    prepare(rows);
    FrmSPPrint_Preview w;
    for (int i = 0; i < 4; ++i)
        w.ToolbarClick(2);
    ASSERT_EQ(w.fpSpreadPreview1->currentPage(), 5);
    // Something changed over the preview leaves fewer pages (here lower rows).
    grid->sheet()->setRowHeight(-1, 6);
    w.Activate();
    const int count = w.fpSpreadPreview1->pageCount();
    ASSERT_LT(count, 5);
    EXPECT_EQ(w.fpSpreadPreview1->currentPage(), count);
    EXPECT_EQ(counter(w), QStringLiteral("Page %1 of %1").arg(count));
    EXPECT_TRUE(buttonDisabled(w, 2));
    // Previous stays on unless the clamped page is also the first.
    EXPECT_EQ(buttonDisabled(w, 4), count == 1);
}

// SpreadPreview shows the preview modally and returns only when it closes. The zero-delay timer
// therefore runs inside that loop and clicks column 16 to close it. The empty application name
// makes it show a message.
TEST_F(PrintWindowsTest, SpreadPreviewReturnsWhenThePreviewClosesAndLeavesTheGridAlone)
{
    platform::ScopedMessageRecorder boxes;
    g_sPrintAppName.clear();
    bool shown = false;
    QTimer::singleShot(0, [&] {
        FrmSPPrint_Preview *w = FrmSPPrint_Preview::instance();
        shown = w && w->isVisible();
        if (w)
            w->ToolbarClick(16);
    });
    spread::SpreadModel *m = grid->sheet();
    m->setMaxCols(3);
    m->setMaxRows(200);
    m->setColMerge(1, 1);
    preview.SpreadPreview(grid, kSection, "고객관리", "본사", "", 1, 0.3, 0.2, 0.5, 0.5, false, 1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(boxes->texts(), QStringList{"사용 프로그램이 설정되지 않았습니다."});
    EXPECT_EQ(PrintSettingsApp(), "_PritSetUp");
    // The grid's columns and merge setting are the same after the preview as before it.
    EXPECT_EQ(m->maxCols(), 3);
    EXPECT_EQ(m->colMerge(1), 1);
    EXPECT_EQ(FrmSPPrint_Preview::instance(), nullptr);
}

// On first opening every option is ticked except 7, option 4 is hidden and "all pages" is chosen,
// so the page boxes are greyed out. Loading writes nothing to the store.
TEST_F(PrintWindowsTest, PrintDialogFirstOpeningAndOptionClicks)
{
    prepare(20, 1);
    FrmSPPrint_PrintDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Print");
    for (int n = 0; n < 9; ++n)
        EXPECT_EQ(dlg.Check1[n]->isChecked(), n != 7) << n;
    EXPECT_TRUE(dlg.Check1[4]->isHidden());
    EXPECT_TRUE(dlg.Option1[0]->isChecked());
    EXPECT_FALSE(dlg.Text1[0]->isEnabled());
    EXPECT_EQ(dlg.Text1[0]->text(), "1");
    EXPECT_EQ(dlg.Text1[1]->text(), "1");
    EXPECT_EQ(stored("CheckBox_0"), "<absent>"); // loading stores nothing

    // The footer option: off empties the grid's footer, on brings back the built one.
    g_sPrintFooter = "built/p";
    dlg.Check1[8]->click();
    EXPECT_EQ(stored("CheckBox_8"), "0");
    EXPECT_TRUE(grid->sheet()->printSettings().footer.isEmpty());
    dlg.Check1[8]->click();
    EXPECT_EQ(stored("CheckBox_8"), "1");
    EXPECT_EQ(grid->sheet()->printSettings().footer, "built/p");

    // Each click stores the option at once and also changes the grid, for example CheckBox_2 and
    // the grid lines.
    dlg.Check1[2]->click();
    EXPECT_EQ(stored("CheckBox_2"), "0");
    EXPECT_FALSE(grid->sheet()->printSettings().gridLines);
    // Ticking option 7 turns smartPrint on because this grid was prepared with scaling 1.
    dlg.Check1[7]->click();
    EXPECT_EQ(grid->sheet()->printSettings().smartPrint, 1);

    // Pages: the boxes open, and a letter becomes 1 again at the key's release.
    dlg.show();
    dlg.Option1[3]->click();
    EXPECT_TRUE(dlg.Text1[0]->isEnabled());
    dlg.Text1[0]->setText("3");
    // Text that is no number returns to "1" once the key is released.
    QTest::keyClick(dlg.Text1[0], Qt::Key_A);
    EXPECT_EQ(dlg.Text1[0]->text(), "1");
    dlg.Option1[0]->click();
    EXPECT_FALSE(dlg.Text1[1]->isEnabled());
}

// With scaling 0, the stored "1" neither ticks option 7 nor enables it, and opening the dialog
// does not rewrite the store.
TEST_F(PrintWindowsTest, FitToPageIsOffAndGreyWithoutScaling)
{
    platform::settings::set(kApp, kSection, "CheckBox_7", "1");
    prepare(20, 0);
    EXPECT_EQ(grid->sheet()->printSettings().smartPrint, 0);
    FrmSPPrint_PrintDlg dlg;
    EXPECT_FALSE(dlg.Check1[7]->isChecked());
    EXPECT_FALSE(dlg.Check1[7]->isEnabled());
    EXPECT_EQ(stored("CheckBox_7"), "1");
}

// A range past the last page prints nothing and shows a message, and both windows stay. A valid
// range prints its pages, hides the preview and records printType 3.
TEST_F(PrintWindowsTest, PrintingAPageRangeToPdfClosesThePreview)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const int rows = rowsForPages(3);
    prepare(rows);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("range.pdf");
    // The printer is switched to PDF output before the dialogs print through it.
    printing::JobPrinter().setOutputFormat(QPrinter::PdfFormat);
    printing::JobPrinter().setOutputFileName(pdf);

    platform::ScopedMessageRecorder boxes;
    auto *w = new FrmSPPrint_Preview;
    w->show();
    auto &dlg = *new FrmSPPrint_PrintDlg(w);
    dlg.show();
    // A range past the last page prints nothing and says so; both windows stay.
    dlg.Option1[3]->click();
    dlg.Text1[0]->setText("9");
    dlg.Text1[1]->setText("9");
    dlg.Command2->click();
    EXPECT_EQ(boxes->texts(), QStringList{"인쇄할 페이지가 없습니다."});
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(QFile::exists(pdf));

    dlg.Text1[0]->setText("2");
    dlg.Text1[1]->setText("3");
    dlg.Command2->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(grid->sheet()->printSettings().printType, 3);
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    p.waitForFinished(30000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(text.count('\f'), 2);
    // rowsForPages(3) gives 2P + 1 rows, so (rows - 1) / 2 is P, the row count of a full page.
    // Page 2 then starts at row P + 1.
    const int perPage = (rows - 1) / 2;
    auto hasRow = [&](int r) { return text.contains(QRegularExpression(QStringLiteral("고객%1\\b").arg(r))); };
    EXPECT_TRUE(hasRow(perPage + 1));
    EXPECT_TRUE(hasRow(rows));
    EXPECT_FALSE(hasRow(perPage));
    EXPECT_FALSE(hasRow(1));
    delete w;
}

// The setup shows the grid's margins in inches with two decimals. "1." shows as "1.__", with the
// unfilled places of its mask. OK writes the margins to the grid and the shortest inch text to the
// store, and hands zoom 13 to the open preview.
TEST_F(PrintWindowsTest, PageSetupStoresMarginsOrientationAndZoom)
{
    prepare(20);
    grid->sheet()->printSettings().marginTop = 720;
    auto *w = new FrmSPPrint_Preview;
    {
        FrmSPPrint_PageSetup setup;
        EXPECT_EQ(setup.windowTitle(), "Setup");
        EXPECT_EQ(setup.pagemargin[0]->text(), "0.30");
        EXPECT_EQ(setup.pagemargin[2]->text(), "0.50");
        EXPECT_TRUE(setup.porientation[0]->isChecked());
        EXPECT_EQ(setup.Combo1->currentText(), "Page Height");
        setup.pagemargin[3]->setText("1.");
        EXPECT_EQ(setup.pagemargin[3]->displayText(), "1.__");
        setup.porientation[1]->setChecked(true);
        setup.Combo1->setCurrentIndex(13);
        setup.OkClicked();
    }
    const spread::PrintSettings &ps = grid->sheet()->printSettings();
    // The top margin was not edited, so it stays at 720 twips while the bottom becomes 1440 twips
    // (1 inch).
    EXPECT_DOUBLE_EQ(ps.marginTop, 720);
    EXPECT_DOUBLE_EQ(ps.marginBottom, 1440);
    EXPECT_EQ(ps.orientation, 2);
    EXPECT_EQ(stored("PrintMarginTop"), "0.5");
    EXPECT_EQ(stored("PrintMarginBottom"), "1");
    EXPECT_EQ(stored("PrintMarginLeft"), "0.3");
    EXPECT_EQ(stored("PrintOrientation"), "2");
    EXPECT_EQ(stored("PrintZoomType"), "13");
    EXPECT_EQ(g_iPrintZoomType, 13);
    EXPECT_EQ(w->fpSpreadPreview1->zoom().kind, PreviewZoom::MultiPage);
    // Zoom 13 is three pages across and two down, so six pages show.
    EXPECT_EQ(w->fpSpreadPreview1->pagesShown(), 6);
    delete w;

    // Cancel leaves the grid and the store as they were.
    {
        FrmSPPrint_PageSetup setup;
        setup.pagemargin[2]->setText("3.00");
        setup.Command2[1]->click();
    }
    EXPECT_DOUBLE_EQ(ps.marginTop, 720);
    EXPECT_EQ(stored("PrintMarginTop"), "0.5");

    // With fit to page the fields are grey, and OK still writes them again.
    platform::settings::remove(kApp, kSection);
    grid->sheet()->printSettings().smartPrint = 1;
    FrmSPPrint_PageSetup fit;
    EXPECT_FALSE(fit.pagemargin[0]->isEnabled());
    EXPECT_FALSE(fit.porientation[0]->isEnabled());
    fit.OkClicked();
    EXPECT_EQ(stored("PrintMarginTop"), "0.5");
    EXPECT_EQ(stored("PrintOrientation"), "2");
}

// The editor shows the grid's header in its table: the 16-point title at (3, 1) and the left text
// at (1, 3). Save (Command3) starts greyed out. Saving writes inline font codes, with three "/n"
// for the title, the empty line and the left line.
TEST_F(PrintWindowsTest, HeaderFooterEditorLoadsSavesAndResets)
{
    prepare(5);
    platform::ScopedMessageRecorder boxes;
    FrmSPPrint_HeaderFooter ed;
    spread::SpreadModel *t = ed.fpSpread1->sheet();
    EXPECT_EQ(ed.windowTitle(), "Change Header/Footer Attributes");
    EXPECT_EQ(t->text(3, 1), "고객관리");
    EXPECT_EQ(t->fontSize(3, 1), 16);
    EXPECT_EQ(t->text(1, 3), "본사");
    EXPECT_FALSE(ed.Command3->isEnabled());
    ed.SaveConfiguration();
    const QString header = grid->sheet()->printSettings().header;
    EXPECT_TRUE(header.startsWith("/fn\"굴림체\"/fz\"16\"/fb1/fi0/fu0/fk0/c고객관리/n/n/fn\"굴림체\"/fz\"10\"/fb1/fi0/fu0/fk0/l본사/n"))
        << header.toStdString();
    EXPECT_EQ(header.count("/n"), 3);

    // An edit lost by switching to the footer without saving.
    t->setText(5, 2, "잃어버릴글");
    ed.Option3[1]->click();
    EXPECT_EQ(ed.Command3->text(), "Save Footer Text");
    EXPECT_TRUE(t->text(5, 2).isEmpty());
    ed.Option3[0]->click();
    EXPECT_FALSE(grid->sheet()->printSettings().header.contains("잃어버릴글"));

    // Page numbers by the right button: the question guards existing text.
    ed.fpSpread1->setActiveCell(1, 3);
    boxes->answerNext(platform::IdNo);
    ed.TogglePageNumber();
    EXPECT_EQ(t->text(1, 3), "본사");
    EXPECT_EQ(boxes->shown.last().title, "Replace Existing Text");
    boxes->answerNext(platform::IdYes);
    ed.TogglePageNumber();
    EXPECT_EQ(t->text(1, 3), "<Page Number>");
    ed.SaveConfiguration();
    EXPECT_TRUE(grid->sheet()->printSettings().header.contains("/l/p/n"));
    ed.TogglePageNumber();
    EXPECT_TRUE(t->text(1, 3).isEmpty());
    // Column 2 holds font buttons, so toggling there leaves the cell a button.
    ed.fpSpread1->setActiveCell(2, 3); // a font-button column: nothing happens
    ed.TogglePageNumber();
    EXPECT_EQ(t->cellType(2, 3), spread::CellType::Button);

    // Reset: Yes empties the grid's header and the table at once.
    boxes->answerNext(platform::IdYes);
    ed.Command4->click();
    EXPECT_EQ(boxes->shown.last().title, "Clear Text");
    EXPECT_TRUE(grid->sheet()->printSettings().header.isEmpty());
    EXPECT_TRUE(t->text(3, 1).isEmpty());
    // Saving an empty table gives an empty header.
    ed.Command1->click();
    EXPECT_TRUE(grid->sheet()->printSettings().header.isEmpty());
}

// Reading the header while the editor is built shows one message for the font-name error, and the
// cell read before the error still shows "A".
TEST_F(PrintWindowsTest, HeaderFooterEditorReportsABrokenFontName)
{
    prepare(5);
    grid->sheet()->printSettings().header = "/lA/fn\"" + QString(150, 'x');
    platform::ScopedMessageRecorder boxes;
    FrmSPPrint_HeaderFooter ed;
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].title, "GetHeaderDetail");
    EXPECT_EQ(boxes->shown[0].text, "Error parsing FONT NAME");
    EXPECT_EQ(ed.fpSpread1->sheet()->text(1, 1), "A");
}

// Deleting the form deletes the grid, and the job's pointer to it is cleared. Page setup and the
// layout then find no grid, and MakeJobLayout returns null.
TEST_F(PrintWindowsTest, GridClosedAfterItsJobLeavesNoDanglingJob)
{
    prepare(5);
    form.reset();
    EXPECT_EQ(g_oPrintSpread, nullptr);
    FrmSPPrint_PageSetup setup; // reads the job's grid: none now
    setup.OkClicked();
    EXPECT_EQ(printing::MakeJobLayout(), nullptr);
}

// The chosen printer is stored per document kind, under the kind's name with "_Printer", in the
// "Config" section of g_sAppTitle. Kind 4 has its own name. Matching is case-sensitive, so
// "Receipt" is found and not "receipt".
TEST(PrinterPerDocument, ChoiceIsKeptPerKindAndMatchedExactly)
{
    g_sAppTitle = "FennaroVadidezu";
    platform::settings::remove(g_sAppTitle, "Config", "영수증_Printer");
    const QStringList printers{"Office-Laser", "receipt", "Receipt"};
    {
        FrmPrn_selPRT w(printers, "Office-Laser");
        w.InitForm(4);
        EXPECT_EQ(w.windowTitle(), "영수증 프린터 드라이버 선택");
        EXPECT_EQ(w.List1->currentItem()->text(), "Office-Laser");
        w.List1->setCurrentRow(2);
        w.btnOK->click();
    }
    EXPECT_EQ(FrmPrn_selPRT::StoredPrinter("영수증"), "Receipt");
    {
        FrmPrn_selPRT w(printers, "Office-Laser");
        w.InitForm(4);
        EXPECT_EQ(w.List1->currentItem()->text(), "Receipt"); // not "receipt"
        // Cancel stores nothing, even after another row was chosen.
        w.List1->setCurrentRow(1);
        w.btnCancel->click();
    }
    EXPECT_EQ(FrmPrn_selPRT::StoredPrinter("영수증"), "Receipt");
    {
        // Enter in the list chooses, as OK does.
        FrmPrn_selPRT w(printers, "Office-Laser");
        w.InitForm(4);
        w.List1->setCurrentRow(1);
        QTest::keyClick(w.List1, Qt::Key_Return);
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    EXPECT_EQ(FrmPrn_selPRT::StoredPrinter("영수증"), "receipt");
    {
        // A printer no longer installed: the default stays selected and OK stores it.
        FrmPrn_selPRT w(QStringList{"Office-Laser", "Receipt"}, "Office-Laser");
        w.InitForm(4);
        EXPECT_EQ(w.List1->currentItem()->text(), "Office-Laser");
        w.btnOK->click();
    }
    EXPECT_EQ(FrmPrn_selPRT::StoredPrinter("영수증"), "Office-Laser");
    {
        FrmPrn_selPRT w(printers, "Office-Laser");
        w.InitForm(4);
        // The default-printer button stores an empty string, not the default printer's name.
        w.btnDefaultPrn->click();
    }
    EXPECT_EQ(platform::settings::get(g_sAppTitle, "Config", "영수증_Printer", "<absent>"), "");
    // Kind 10 takes the name it is given, while kind 5 gives an empty name.
    EXPECT_EQ(FrmPrn_selPRT::KindName(10, "납품서"), "납품서");
    EXPECT_EQ(FrmPrn_selPRT::KindName(5, "x"), "");
}

// Model columns count from 0 and sheet columns from 1. index(0, 1) is the Next button in sheet
// column 2, and index(0, 3) is Previous.
TEST_F(PrintWindowsTest, ToolbarButtonsAnswerMouseClicks)
{
    const int rows = rowsForPages(3);
    prepare(rows);
    FrmSPPrint_Preview w;
    w.setWindowState(Qt::WindowNoState);
    w.resize(1100, 700);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 20000));
    const QRect r = w.fpSpread1->visualRect(w.fpSpread1->model()->index(0, 1));
    QTest::mouseClick(w.fpSpread1->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.fpSpreadPreview1->currentPage() == 2; }, 20000));
    const QRect r4 = w.fpSpread1->visualRect(w.fpSpread1->model()->index(0, 3));
    QTest::mouseClick(w.fpSpread1->viewport(), Qt::LeftButton, {}, r4.center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.fpSpreadPreview1->currentPage() == 1; }, 20000));
    EXPECT_EQ(counter(w), "Page 1 of 3");
}

// Each button's column is at least as wide as its caption, its picture and 8 more pixels. The gap
// column 3 and the counter column 14 keep their set widths.
TEST_F(PrintWindowsTest, ToolbarButtonsShowTheirWholeCaption)
{
    prepare(5);
    FrmSPPrint_Preview w;
    spread::SpreadModel *m = w.fpSpread1->sheet();
    const QFontMetrics fm(m->font());
    struct Case {
        int col;
        const char *text;
    } cases[] = {{2, "Next"}, {4, "Previous"}, {6, "Zoom"}, {8, "Print"}, {10, "Setup"}, {16, "Close"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(m->cellFormat(c.col, 1).buttonText, c.text);
        const int picture = m->cellFormat(c.col, 1).buttonPicture.width();
        EXPECT_GE(w.fpSpread1->colWidthToPixels(m->colWidth(c.col)), fm.horizontalAdvance(c.text) + picture + 8);
    }
    // The gaps stay narrow.
    EXPECT_DOUBLE_EQ(m->colWidth(3), 0.3);
    EXPECT_DOUBLE_EQ(m->colWidth(14), 15);
}

// Tips show only for enabled buttons and the counter. On a single page, Next and Previous are off,
// and column 12 and the gap column 3 get no tip.
TEST_F(PrintWindowsTest, TextTipsShowEnabledButtonsAndTheCounter)
{
    prepare(5); // one page: Next and Previous are off
    FrmSPPrint_Preview w;
    struct Case {
        int col;
        bool show;
        QString text;
    } cases[] = {{2, false, ""}, {4, false, ""}, {6, true, "Zoom"}, {16, true, "Close"}, {14, true, "Page 1 of 1"}, {12, false, ""}, {3, false, ""}};
    for (const Case &c : cases) {
        spread::TextTipRequest request;
        request.col = c.col;
        request.row = 1;
        emit w.fpSpread1->textTipFetch(&request);
        EXPECT_EQ(request.show, c.show) << c.col;
        EXPECT_EQ(request.text, c.text) << c.col;
    }
}

// Index 14 has no view, so the preview keeps its page-height view. Index 3 gives 75 percent, and
// an unreadable value gives a 200 percent view.
TEST_F(PrintWindowsTest, ZoomOutsideTheListKeepsThePreviewsOwnView)
{
    struct Case {
        const char *stored;
        PreviewZoom::Kind kind;
        int percent;
    } cases[] = {{"14", PreviewZoom::PageHeight, 100}, {"3", PreviewZoom::Percent, 75}, {"abc", PreviewZoom::Percent, 200}};
    for (const Case &c : cases) {
        platform::settings::set(kApp, kSection, "PrintZoomType", c.stored);
        prepare(5);
        FrmSPPrint_Preview w;
        EXPECT_EQ(w.fpSpreadPreview1->zoom().kind, c.kind) << c.stored;
        EXPECT_EQ(w.fpSpreadPreview1->zoom().percent, c.percent) << c.stored;
    }
}

// Each row is 2000 high, so each of the five rows takes a page. Type 0 prints all pages whatever
// the range. Type 2 prints the current page if it exists. Type 3 clips the range to the page
// count, reads start 0 as 1 and gives nothing when start is after end.
TEST(PrintPages, PagesEachPrintTypePrints)
{
    spread::SpreadModel m;
    m.setMaxCols(1);
    m.setMaxRows(1);
    m.setRowHeight(-1, 2000); // every row a page of its own
    m.setMaxRows(5);
    printing::GridPrinter layout(m, QPageSize(QPageSize::A4));
    layout.layout();
    ASSERT_EQ(layout.pageCount(), 5);
    struct Case {
        const char *name;
        int type, start, end, current;
        std::vector<int> pages;
    } cases[] = {
        {"all", 0, 9, 9, 9, {1, 2, 3, 4, 5}},
        {"current page", 2, 1, 1, 3, {3}},
        {"current page past the end", 2, 1, 1, 7, {}},
        {"range", 3, 2, 4, 1, {2, 3, 4}},
        {"range reaching past the end", 3, 4, 9, 1, {4, 5}},
        {"range after the end", 3, 6, 9, 1, {}},
        {"first page after the last", 3, 4, 2, 1, {}},
        {"range from 0", 3, 0, 1, 1, {1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(printing::PagesToPrint(layout, c.type, c.start, c.end, c.current), c.pages) << c.name;
    // No printer named: A4.
    EXPECT_EQ(printing::PaperOfPrinter(QPrinterInfo()).id(), QPageSize::A4);
}

// The preview shows page 2, so "current page" prints rows P + 1 to 2P, where P = (rows - 1) / 2.
// The selection uses 0-based model indexes: rows 4 to 6 and columns 1 to 2 are sheet rows 5 to 7
// and columns 2 and 3.
TEST_F(PrintWindowsTest, PrintingTheCurrentPageAndTheSelectedCells)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const int rows = rowsForPages(3);
    prepare(rows);
    const int perPage = (rows - 1) / 2;
    QTemporaryDir dir;
    auto pdfText = [](const QString &pdf) {
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    auto hasRow = [](const QString &text, int r) {
        return text.contains(QRegularExpression(QStringLiteral("고객%1\\b").arg(r)));
    };
    FrmSPPrint_Preview w;
    w.ToolbarClick(2); // the preview shows page 2
    {
        const QString pdf = dir.filePath("current.pdf");
        printing::JobPrinter().setOutputFormat(QPrinter::PdfFormat);
        printing::JobPrinter().setOutputFileName(pdf);
        FrmSPPrint_PrintDlg dlg(&w);
        dlg.Option1[2]->setChecked(true);
        ASSERT_TRUE(dlg.PrintSpread());
        EXPECT_EQ(grid->sheet()->printSettings().printType, 2);
        const QString text = pdfText(pdf);
        EXPECT_EQ(text.count('\f'), 1);
        EXPECT_TRUE(hasRow(text, perPage + 1));
        EXPECT_TRUE(hasRow(text, 2 * perPage));
        EXPECT_FALSE(hasRow(text, perPage));
        EXPECT_FALSE(hasRow(text, 2 * perPage + 1));
    }
    {
        const QString pdf = dir.filePath("cells.pdf");
        printing::JobPrinter().setOutputFileName(pdf);
        // Rows 5 to 7 of columns 2 and 3.
        QAbstractItemModel *model = grid->model();
        grid->selectionModel()->select(QItemSelection(model->index(4, 1), model->index(6, 2)), QItemSelectionModel::ClearAndSelect);
        FrmSPPrint_PrintDlg dlg(&w);
        dlg.Option1[1]->setChecked(true);
        ASSERT_TRUE(dlg.PrintSpread());
        EXPECT_EQ(grid->sheet()->printSettings().printType, 1);
        const QString text = pdfText(pdf);
        EXPECT_EQ(text.count('\f'), 1);
        for (int r : {5, 6, 7})
            EXPECT_TRUE(hasRow(text, r)) << r;
        for (int r : {4, 8})
            EXPECT_FALSE(hasRow(text, r)) << r;
        EXPECT_FALSE(text.contains("지점")); // column 1 is not in the block
    }
}

// Deleting a cFpPreview closes the editor, the page setup and the preview above it, and the
// preview ends rejected.
TEST_F(PrintWindowsTest, ReleasingTheServiceUnloadsThePrintWindows)
{
    prepare(5);
    auto *service = new cFpPreview;
    auto *w = new FrmSPPrint_Preview;
    w->show();
    auto *setup = new FrmSPPrint_PageSetup(w);
    setup->show();
    auto *editor = new FrmSPPrint_HeaderFooter(setup);
    editor->show();
    delete service;
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(setup->isVisible());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Rejected);
    delete w;
}

// The whole chain as a user walks it: the preview modal over the list, the
// page setup modal over the preview and the header/footer editor over the
// page setup, each returning to the one below.
TEST_F(PrintWindowsTest, ModalChainFromPreviewToHeaderFooterEditorAndBack)
{
    // Each nested zero-delay timer is queued just before the call that opens the next modal
    // window, so it runs inside that window's loop. The watchdog rejects any window still open
    // after a minute, so a failed step cannot hang the test.
    const int rows = rowsForPages(4);
    spread::SpreadModel *m = grid->sheet();
    m->setMaxRows(rows);
    struct Seen {
        bool previewModal = false, setupOverPreview = false, editorOverSetup = false, dialogOverPreview = false;
        QString counterBefore, counterAfter;
        QString footerAfterTicks, footerEdited;
    } seen;
    // Whatever goes wrong, nothing is left waiting on a modal loop.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        for (QDialog *d : {static_cast<QDialog *>(FrmSPPrint_HeaderFooter::instance()),
                           static_cast<QDialog *>(FrmSPPrint_PageSetup::instance()),
                           static_cast<QDialog *>(FrmSPPrint_PrintDlg::instance()),
                           static_cast<QDialog *>(FrmSPPrint_Preview::instance())})
            if (d)
                d->reject();
    });
    watchdog.start(60000);

    QTimer::singleShot(0, [&] {
        FrmSPPrint_Preview *w = FrmSPPrint_Preview::instance();
        if (!w)
            return;
        seen.previewModal = w->isModal();
        seen.counterBefore = counter(*w);
        // Setup: the editor changes the footer, then the margins grow.
        QTimer::singleShot(0, [&] {
            FrmSPPrint_PageSetup *setup = FrmSPPrint_PageSetup::instance();
            if (!setup)
                return;
            seen.setupOverPreview = setup->isModal() && setup->parentWidget() == FrmSPPrint_Preview::instance();
            QTimer::singleShot(0, [&] {
                FrmSPPrint_HeaderFooter *ed = FrmSPPrint_HeaderFooter::instance();
                if (!ed)
                    return;
                seen.editorOverSetup = ed->isModal() && ed->parentWidget() == FrmSPPrint_PageSetup::instance();
                ed->Option3[1]->click();
                ed->fpSpread1->sheet()->setText(5, 1, "바뀐꼬릿말");
                ed->Command1->click();
            });
            // Command1 returns when the editor closes. The footer is read then, before the margins
            // grow and OK (Command2[0]) closes the setup.
            setup->Command1->click();
            seen.footerEdited = g_oPrintSpread ? g_oPrintSpread->sheet()->printSettings().footer : QString();
            setup->pagemargin[2]->setText("3.00");
            setup->pagemargin[3]->setText("3.00");
            setup->Command2[0]->click();
        });
        w->ToolbarClick(10);
        // The counter is read right after the setup closes, so its total already reflects the
        // larger margins.
        seen.counterAfter = counter(*w);
        // Print dialog: unticking and ticking the footer brings back the built one.
        QTimer::singleShot(0, [&] {
            FrmSPPrint_PrintDlg *dlg = FrmSPPrint_PrintDlg::instance();
            if (!dlg)
                return;
            seen.dialogOverPreview = dlg->isModal() && dlg->parentWidget() == FrmSPPrint_Preview::instance();
            dlg->Check1[8]->click();
            dlg->Check1[8]->click();
            seen.footerAfterTicks = g_oPrintSpread ? g_oPrintSpread->sheet()->printSettings().footer : QString();
            dlg->Command3->click();
        });
        // Command3 closes the print dialog without printing, and the preview stays open until
        // column 16 closes it.
        w->ToolbarClick(8);
        EXPECT_TRUE(w->isVisible()); // "닫기" leaves the preview open
        w->ToolbarClick(16);
    });
    preview.SpreadPreview(grid, kSection, "고객관리", "본사", "", 1, 0.3, 0.2, 0.5, 0.5, true, 1);
    watchdog.stop();

    EXPECT_EQ(FrmSPPrint_Preview::instance(), nullptr);
    EXPECT_TRUE(seen.previewModal);
    EXPECT_TRUE(seen.setupOverPreview);
    EXPECT_TRUE(seen.editorOverSetup);
    EXPECT_TRUE(seen.dialogOverPreview);
    EXPECT_EQ(seen.counterBefore, "Page 1 of 4");
    // Larger margins, more pages: the counter's total follows at once.
    const QRegularExpressionMatch total = QRegularExpression("^Page 1 of (\\d+)$").match(seen.counterAfter);
    ASSERT_TRUE(total.hasMatch()) << seen.counterAfter.toStdString();
    EXPECT_GT(total.captured(1).toInt(), 4);
    // The editor's column 5 is the right part, so the saved footer carries "/r" before the text.
    EXPECT_TRUE(seen.footerEdited.contains("/r바뀐꼬릿말")) << seen.footerEdited.toStdString();
    EXPECT_FALSE(seen.footerAfterTicks.contains("바뀐꼬릿말"));
    // Unticking and ticking the footer puts back g_sPrintFooter, which drops the editor's change.
    // That built footer ends with "/".
    EXPECT_EQ(seen.footerAfterTicks, g_sPrintFooter);
    EXPECT_TRUE(seen.footerAfterTicks.endsWith("/"));
    EXPECT_EQ(stored("PrintMarginTop"), "3");
    EXPECT_EQ(stored("CheckBox_8"), "1");
    EXPECT_EQ(m->maxCols(), 3);
}

TEST_F(PrintWindowsTest, HeaderFooterEditorFontsEditingAndTheRightButton)
{
    prepare(5);
    platform::ScopedMessageRecorder boxes;
    FrmSPPrint_HeaderFooter ed;
    ed.show();
    spread::SpreadModel *t = ed.fpSpread1->sheet();
    // The 16-point title's line is high enough for it.
    EXPECT_GE(ed.fpSpread1->rowHeightToPixels(t->rowHeight(1)), QFontMetrics(t->cellFont(3, 1)).height());
    EXPECT_LT(t->rowHeight(2), t->rowHeight(1));

    // A cell entering editing enables the save button.
    ASSERT_FALSE(ed.Command3->isEnabled());
    // Entering edit mode in a cell enables save before any text changes.
    ed.fpSpread1->setActiveCell(5, 2);
    ed.fpSpread1->setEditMode(true);
    EXPECT_TRUE(ed.Command3->isEnabled());
    ed.fpSpread1->setEditMode(false);

    // A font taken from the font button reaches the saved text.
    QFont font("Arial", 12);
    font.setBold(true);
    font.setItalic(true);
    font.setUnderline(true);
    // Every part of the QFont reaches the saved code: 12 points, bold, italic and underline, with
    // /fk0.
    ed.SetCellFont(5, 2, font);
    t->setText(5, 2, "오른쪽");
    ed.Command3->click();
    EXPECT_FALSE(ed.Command3->isEnabled());
    EXPECT_TRUE(grid->sheet()->printSettings().header.contains("/fz\"12\"/fb1/fi1/fu1/fk0/r오른쪽/n"))
        << grid->sheet()->printSettings().header.toStdString();

    // The right button acts on the active cell wherever the pointer is.
    ed.fpSpread1->setActiveCell(5, 4);
    const QRect over = ed.fpSpread1->visualRect(ed.fpSpread1->model()->index(0, 0));
    QTest::mouseClick(ed.fpSpread1->viewport(), Qt::RightButton, {}, over.center());
    EXPECT_EQ(t->text(5, 4), "<Page Number>");
    EXPECT_EQ(t->cellFormat(5, 4).foreColor, QColor(128, 128, 128));
    EXPECT_EQ(t->text(1, 1), "");
    EXPECT_TRUE(boxes->shown.isEmpty()); // an empty cell takes the number without asking
    QTest::mouseClick(ed.fpSpread1->viewport(), Qt::RightButton, {}, over.center());
    EXPECT_EQ(t->text(5, 4), "");
}

// Leaving the box fills its empty places with zeros: "1." shows "1.00" and "." shows "0.00".
// boxInches reads the same value.
TEST_F(PrintWindowsTest, LeavingAMarginBoxFillsItsBlanksWithNaughts)
{
    prepare(5);
    FrmSPPrint_PageSetup setup;
    struct Case {
        const char *typed;
        const char *shown;
        double inches;
    } cases[] = {{"1.", "1.00", 1.0}, {"2.5", "2.50", 2.5}, {".", "0.00", 0.0}, {"0.75", "0.75", 0.75}};
    for (const Case &c : cases) {
        setup.pagemargin[1]->setText(c.typed);
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(setup.pagemargin[1], &out);
        EXPECT_EQ(setup.pagemargin[1]->text(), c.shown) << c.typed;
        EXPECT_DOUBLE_EQ(FrmSPPrint_PageSetup::boxInches(setup.pagemargin[1]), c.inches) << c.typed;
    }
}

TEST(PrinterPerDocument, DoubleClickChoosesAndCaptionsFollowTheKind)
{
    g_sAppTitle = "FennaroVadidezu";
    platform::settings::remove(g_sAppTitle, "Config", "DM_Printer");
    const QStringList printers{"Office-Laser", "Label"};
    {
        FrmPrn_selPRT w(printers, "Office-Laser");
        w.InitForm(2);
        EXPECT_EQ(w.windowTitle(), "DM 프린터 드라이버 선택");
        EXPECT_EQ(w.btnOK->text(), "선택 &O");
        EXPECT_EQ(w.btnCancel->text(), "닫기 &C");
        EXPECT_EQ(w.btnDefaultPrn->text(), "기본프린터 선택");
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 20000));
        const QRect item = w.List1->visualItemRect(w.List1->item(1));
        // The item must have a visible rectangle for the clicks to land on it.
        ASSERT_FALSE(item.isEmpty());
        // A double click as the system delivers it: a click, then the second press.
        QTest::mouseClick(w.List1->viewport(), Qt::LeftButton, {}, item.center());
        QTest::mouseDClick(w.List1->viewport(), Qt::LeftButton, {}, item.center());
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    // Kind 2's choice is stored under its own name and leaves the other kinds' choices as they
    // are.
    EXPECT_EQ(FrmPrn_selPRT::StoredPrinter("DM"), "Label");
    struct Case {
        int kind;
        const char *name;
    } kinds[] = {{0, "세금계산서"}, {1, "거래명세표"}, {2, "DM"}, {3, "A4일반"}, {4, "영수증"}, {9, ""}, {-1, ""}};
    for (const Case &c : kinds)
        EXPECT_EQ(FrmPrn_selPRT::KindName(c.kind, "기타"), QString::fromUtf8(c.name)) << c.kind;
}

// Zoom 12 shows four pages. The zoom button switches to one page, where Next moves by a single
// page. Switching back restores the 2-by-2 view.
TEST_F(PrintWindowsTest, ZoomButtonSwitchesBetweenThePagesAndOnePage)
{
    const int rows = rowsForPages(5);
    platform::settings::set(kApp, kSection, "PrintZoomType", "12"); // "Four Pages"
    prepare(rows);
    FrmSPPrint_Preview w;
    ASSERT_EQ(w.fpSpreadPreview1->pagesShown(), 4);
    w.ToolbarClick(6);
    EXPECT_TRUE(w.fpSpreadPreview1->zoomedIn());
    EXPECT_EQ(w.fpSpreadPreview1->pagesShown(), 1);
    w.ToolbarClick(2);
    EXPECT_EQ(w.fpSpreadPreview1->currentPage(), 2);
    w.ToolbarClick(6);
    EXPECT_FALSE(w.fpSpreadPreview1->zoomedIn());
    EXPECT_EQ(w.fpSpreadPreview1->pagesShown(), 4);
    EXPECT_EQ(w.fpSpreadPreview1->zoom().across, 2);
    EXPECT_EQ(w.fpSpreadPreview1->zoom().down, 2);
}
