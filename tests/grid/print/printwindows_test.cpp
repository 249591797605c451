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
#include "platform/spread/spreadgrid.h"
#include "shell/common/appstate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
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

const QString kApp = QStringLiteral("FennaroVadidezu_PritSetUp");
const QString kSection = QStringLiteral("fBCust_Admin");

QString stored(const QString &key)
{
    return platform::settings::get(kApp, kSection, key, QStringLiteral("<absent>"));
}

class PrintWindowsTest : public ::testing::Test {
protected:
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

bool buttonDisabled(FrmSPPrint_Preview &w, int col)
{
    return w.fpSpread1->sheet()->lock(col, 1);
}

QString counter(FrmSPPrint_Preview &w)
{
    return w.fpSpread1->sheet()->text(14, 1);
}

} // namespace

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
    w.ToolbarClick(4);
    w.ToolbarClick(4);
    EXPECT_EQ(w.fpSpreadPreview1->currentPage(), 1);
    EXPECT_TRUE(buttonDisabled(w, 4));
    w.ToolbarClick(4);
    EXPECT_EQ(w.fpSpreadPreview1->currentPage(), 1);
}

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
    EXPECT_EQ(buttonDisabled(w, 4), count == 1);
}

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
    EXPECT_EQ(m->maxCols(), 3);
    EXPECT_EQ(m->colMerge(1), 1);
    EXPECT_EQ(FrmSPPrint_Preview::instance(), nullptr);
}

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

    dlg.Check1[2]->click();
    EXPECT_EQ(stored("CheckBox_2"), "0");
    EXPECT_FALSE(grid->sheet()->printSettings().gridLines);
    dlg.Check1[7]->click();
    EXPECT_EQ(grid->sheet()->printSettings().smartPrint, 1);

    // Pages: the boxes open, and a letter becomes 1 again at the key's release.
    dlg.show();
    dlg.Option1[3]->click();
    EXPECT_TRUE(dlg.Text1[0]->isEnabled());
    dlg.Text1[0]->setText("3");
    QTest::keyClick(dlg.Text1[0], Qt::Key_A);
    EXPECT_EQ(dlg.Text1[0]->text(), "1");
    dlg.Option1[0]->click();
    EXPECT_FALSE(dlg.Text1[1]->isEnabled());
}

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

TEST_F(PrintWindowsTest, PrintingAPageRangeToPdfClosesThePreview)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const int rows = rowsForPages(3);
    prepare(rows);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("range.pdf");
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
    const int perPage = (rows - 1) / 2;
    auto hasRow = [&](int r) { return text.contains(QRegularExpression(QStringLiteral("고객%1\\b").arg(r))); };
    EXPECT_TRUE(hasRow(perPage + 1));
    EXPECT_TRUE(hasRow(rows));
    EXPECT_FALSE(hasRow(perPage));
    EXPECT_FALSE(hasRow(1));
    delete w;
}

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

TEST_F(PrintWindowsTest, GridClosedAfterItsJobLeavesNoDanglingJob)
{
    prepare(5);
    form.reset();
    EXPECT_EQ(g_oPrintSpread, nullptr);
    FrmSPPrint_PageSetup setup; // reads the job's grid: none now
    setup.OkClicked();
    EXPECT_EQ(printing::MakeJobLayout(), nullptr);
}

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
        w.btnDefaultPrn->click();
    }
    EXPECT_EQ(platform::settings::get(g_sAppTitle, "Config", "영수증_Printer", "<absent>"), "");
    EXPECT_EQ(FrmPrn_selPRT::KindName(10, "납품서"), "납품서");
    EXPECT_EQ(FrmPrn_selPRT::KindName(5, "x"), "");
}

TEST_F(PrintWindowsTest, ToolbarButtonsAnswerMouseClicks)
{
    const int rows = rowsForPages(3);
    prepare(rows);
    FrmSPPrint_Preview w;
    w.setWindowState(Qt::WindowNoState);
    w.resize(1100, 700);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QRect r = w.fpSpread1->visualRect(w.fpSpread1->model()->index(0, 1));
    QTest::mouseClick(w.fpSpread1->viewport(), Qt::LeftButton, {}, r.center());
    QTest::qWait(100);
    EXPECT_EQ(w.fpSpreadPreview1->currentPage(), 2);
    const QRect r4 = w.fpSpread1->visualRect(w.fpSpread1->model()->index(0, 3));
    QTest::mouseClick(w.fpSpread1->viewport(), Qt::LeftButton, {}, r4.center());
    QTest::qWait(100);
    EXPECT_EQ(w.fpSpreadPreview1->currentPage(), 1);
    EXPECT_EQ(counter(w), "Page 1 of 3");
}
