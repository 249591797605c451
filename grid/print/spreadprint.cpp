/*
 * Connects the process's print job to the printer and the preview. One QPrinter is made for the
 * job on first use and kept until ResetJobPrinter; an optional setup function is run on it just
 * before each print. MakeJobLayout and PrintJobGrid lay out g_oPrintSpread's sheet as a
 * GridPrinter on the job paper. PagesToPrint turns the sheet's print type and page range into the
 * page numbers passed to the layout's print.
 */
#include "grid/print/spreadprint.h"

#include "grid/print/frmspprint_preview.h"
#include "grid/print/previewpane.h"
#include "grid/print/printjob.h"
#include "controls/spread/spreadgrid.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

void SetPreviewZoom(short iZoomType)
{
    PreviewZoom zoom;
    // An index outside the zoom list, or no open preview window, leaves everything as it was.
    if (!ZoomForIndex(iZoomType, &zoom))
        return;
    if (FrmSPPrint_Preview *preview = FrmSPPrint_Preview::instance())
        preview->fpSpreadPreview1->setZoom(zoom);
}

namespace printing {

namespace {

std::unique_ptr<QPrinter> &jobPrinterSlot()
{
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

JobPrinterSetup &jobPrinterSetup()
{
    static JobPrinterSetup setup;
    return setup;
}

} // namespace

JobPrinterSetup setJobPrinterSetup(JobPrinterSetup setup)
{
    // Returns the setup it replaces so a caller can put it back.
    JobPrinterSetup previous = std::move(jobPrinterSetup());
    jobPrinterSetup() = std::move(setup);
    return previous;
}

QPrinter &JobPrinter()
{
    auto &slot = jobPrinterSlot();
    if (!slot) {
        // Without a default printer, the printer writes a PDF with no file name yet; PrintJobGrid
        // asks for one before printing.
        slot = std::make_unique<QPrinter>(QPrinter::HighResolution);
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            slot->setOutputFormat(QPrinter::PdfFormat);
        else
            slot->setPrinterName(info.printerName());
        slot->setPageSize(PaperOfPrinter(info));
    }
    return *slot;
}

void ResetJobPrinter()
{
    jobPrinterSlot().reset();
}

QPageSize JobPaper()
{
    const QPageSize size = JobPrinter().pageLayout().pageSize();
    // An invalid paper size falls back to A4.
    return size.isValid() ? size : QPageSize(QPageSize::A4);
}

std::shared_ptr<GridPrinter> MakeJobLayout()
{
    // Null once the job's grid has been closed.
    if (!g_oPrintSpread)
        return {};
    auto layout = std::make_shared<GridPrinter>(*g_oPrintSpread->sheet(), JobPaper());
    layout->setHeadersShown(g_oPrintSpread->colHeadersShow(), g_oPrintSpread->rowHeadersShow());
    layout->layout();
    return layout;
}

std::vector<int> PagesToPrint(const GridPrinter &layout, int printType, int pageStart, int pageEnd, int currentPage)
{
    std::vector<int> pages;
    const int count = layout.pageCount();
    int first = 1, last = count;
    // Type 2 prints the current page, type 3 the range, and anything else every page. With 5
    // pages, a range of 4 to 9 gives 4 and 5.
    if (printType == 2) {
        first = last = currentPage;
    } else if (printType == 3) {
        first = std::max(1, pageStart);
        last = std::min(count, pageEnd);
    }
    // The clamp to 1..count also makes a current page past the end, such as 8 of 5, give no pages.
    for (int p = std::max(1, first); p <= std::min(count, last); ++p)
        pages.push_back(p);
    return pages;
}

PrintOutcome PrintJobGrid(int currentPage)
{
    if (!g_oPrintSpread)
        return PrintOutcome::Failed;
    const spread::PrintSettings &ps = g_oPrintSpread->sheet()->printSettings();
    QPrinter &printer = JobPrinter();
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty()) {
        // No printer installed: the set-up dialog lets the user name a file.
        QPrintDialog dialog(&printer, g_oPrintSpread->window());
        if (dialog.exec() != QDialog::Accepted || printer.outputFileName().isEmpty())
            return PrintOutcome::Cancelled;
    }
    std::shared_ptr<GridPrinter> layout;
    std::vector<int> pages;
    // Type 1 lays out only the sheet's cell range and prints all of that layout's pages.
    if (ps.printType == 1) {
        layout = std::make_shared<GridPrinter>(*g_oPrintSpread->sheet(), JobPaper());
        layout->setHeadersShown(g_oPrintSpread->colHeadersShow(), g_oPrintSpread->rowHeadersShow());
        layout->setCellRange(ps.range);
        layout->layout();
        pages = PagesToPrint(*layout, 0, 0, 0, 0);
    } else {
        layout = MakeJobLayout();
        pages = PagesToPrint(*layout, ps.printType, ps.pageStart, ps.pageEnd, currentPage);
    }
    if (pages.empty())
        return PrintOutcome::NothingToPrint;
    // Without a job name, the settings section name is used as the document name.
    printer.setDocName(ps.jobName.isEmpty() ? g_sPrintRegKey : ps.jobName);
    // The setup hook runs last, after the document name is set, so it can change anything before
    // printing.
    if (jobPrinterSetup())
        jobPrinterSetup()(printer);
    return layout->print(printer, pages) ? PrintOutcome::Printed : PrintOutcome::Failed;
}

} // namespace printing
