#pragma once

#include "grid/print/gridprinter.h"

#include <functional>
#include <memory>
#include <vector>

class QPrinter;

// What the print windows share besides the job state: the preview's zoom,
// the job's printer and the page layout of the job's grid.

// Sets the loaded preview window's view to a zoom-list index; an index
// outside the list leaves the view as it is.
void SetPreviewZoom(short iZoomType);

namespace printing {

// The printer of the current job: the default printer, or a PDF file on A4
// when none is installed. The printer set-up dialog changes it for the job.
QPrinter &JobPrinter();
// Starts a job with the default printer again.
void ResetJobPrinter();
QPageSize JobPaper();

// The pages of the job's grid as they print now.
std::shared_ptr<GridPrinter> MakeJobLayout();

// The pages a print type prints, from the grid's print settings; an empty
// list when the range holds no page.
std::vector<int> PagesToPrint(const GridPrinter &layout, int printType, int pageStart, int pageEnd, int currentPage);

// Runs on the job's printer just before each job prints; tests count the
// jobs and send each to a file of its own. Returns the setup it replaces.
using JobPrinterSetup = std::function<void(QPrinter &)>;
JobPrinterSetup setJobPrinterSetup(JobPrinterSetup setup);

enum class PrintOutcome { Printed, NothingToPrint, Cancelled, Failed };
// Prints the job's grid after its print type (all, selected cells, current
// page, page range) to the job's printer.
PrintOutcome PrintJobGrid(int currentPage);

} // namespace printing
