#pragma once

#include "grid/print/hfcode.h"
#include "controls/spread/spreadtypes.h"

#include <QFont>
#include <QPageSize>
#include <QSizeF>

#include <vector>

class QImage;
class QPainter;
class QPrinter;
class QPrinterInfo;

namespace spread {
class SpreadModel;
}

namespace printing {

// The paper a printer feeds by default; A4 when there is no printer or it
// names none.
QPageSize PaperOfPrinter(const QPrinterInfo &printer);

// Lays a sheet's printed cells out on pages and paints them: the job's
// header and footer, the column headers repeated on every page, the row
// headers beside every page, margins, orientation and fit-to-page from the
// sheet's print settings. Pages go down first, then across. All lengths are
// in points (1/72 inch).
//
// Page breaking always makes progress: every page takes at least one row
// and one column, so a row taller than the page or margins that leave no
// room still give a finite number of pages (the excess is cut off).
class GridPrinter {
public:
    GridPrinter(const spread::SpreadModel &sheet, const QPageSize &paper);

    // The grid window's own header switches: headers it does not show are
    // not printed either.
    void setHeadersShown(bool colHeaders, bool rowHeaders);
    // Print type 1: only this block (-1 forms: whole rows or columns).
    void setCellRange(const spread::CellBlock &block);
    void layout();

    int pageCount() const { return static_cast<int>(m_pages.size()); }
    // Paper as printed (orientation applied), in points.
    QSizeF pageSize() const { return m_pageSize; }
    bool landscape() const { return m_landscape; }
    double scale() const { return m_scale; }
    // Sheet rows and columns printed on a page (1-based page).
    std::vector<int> pageRows(int page) const;
    std::vector<int> pageCols(int page) const;
    // The first page that prints a row; 0 for a row that is not printed.
    int pageOfRow(int row) const;
    // Where the grid part of every page starts, and the header and footer
    // heights, in points of the page.
    QRectF gridArea() const { return m_gridArea; }
    double headerHeight() const { return m_headerHeight; }
    // The printed row headers' width, unscaled: the designed one, or what
    // the largest printed row number needs; 0 when none print.
    double rowHeaderWidth() const { return m_rowHeaderW; }
    // A column's printed width, unscaled, in points.
    double columnWidth(int col) const { return colWidthPt(col); }
    double footerHeight() const { return m_footerHeight; }
    const std::vector<HfLine> &headerLines() const { return m_header; }
    const std::vector<HfLine> &footerLines() const { return m_footer; }

    // Paints one page; the painter's device decides the resolution, the
    // page's top-left corner is the device's origin.
    void paintPage(QPainter &painter, int page) const;
    // A page as a picture, pxPerPt pixels per point, on white paper.
    QImage renderPage(int page, double pxPerPt) const;
    // Prints the pages (1-based, in order) to a printer or PDF file; false
    // when the printer could not be opened.
    bool print(QPrinter &printer, const std::vector<int> &pages) const;

    // Merge groups of the printed rows of a page, for the column: a group
    // number per row; equal numbers print as one cell.
    std::vector<int> mergeGroups(int page, int col) const;

private:
    struct Band {
        int first = 0; // index into m_rows / m_cols
        int last = -1;
    };
    struct Page {
        int rowBand = 0;
        int colBand = 0;
    };

    double colWidthPt(int col) const;
    // What a row header needs to print the row's label whole.
    double rowLabelWidthPt(int row) const;
    double headerLinesHeight(const std::vector<HfLine> &lines) const;
    double hfLinesWidth(const std::vector<HfLine> &lines) const;
    QFont hfFont(const HfFont &f) const;
    void paintHf(QPainter &painter, const std::vector<HfLine> &lines, double top, int page) const;
    void paintGrid(QPainter &painter, int page) const;

    const spread::SpreadModel &m_sheet;
    QPageSize m_paper;
    bool m_colHeadersShown = true;
    bool m_rowHeadersShown = true;
    bool m_hasRange = false;
    spread::CellBlock m_range;

    QSizeF m_pageSize;
    bool m_landscape = false;
    QRectF m_content;
    QRectF m_gridArea;
    double m_headerHeight = 0;
    double m_footerHeight = 0;
    double m_scale = 1;
    bool m_printColHeaders = true;
    bool m_printRowHeaders = true;
    std::vector<HfLine> m_header;
    std::vector<HfLine> m_footer;
    std::vector<int> m_rows; // printed sheet rows
    std::vector<int> m_cols; // printed sheet columns
    std::vector<double> m_rowH;
    std::vector<double> m_colW;
    double m_rowHeaderW = 0;
    std::vector<int> m_headerRows; // sheet addresses of the column-header rows
    double m_colHeaderH = 0;
    std::vector<Band> m_rowBands;
    std::vector<Band> m_colBands;
    std::vector<Page> m_pages;
};

} // namespace printing
