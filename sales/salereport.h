#pragma once

#include "controls/spread/rowblock.h"
#include "sales/salesreports.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class Recordset;

namespace reports {

// The sales report: the sale lines of the period joined to their sale,
// store, branch, customer and product (a missing one drops the line), sale
// code 1 left out, grouped and ordered by date, branch name, store name,
// customer code, customer name, product name and size, with the sums of
// quantity and amount. The server sends the sales and lines short and the
// stores, customers and products each with a rank (names the collation
// takes as equal, "abc" and "ABC ", share one); the lines are grouped here.
//
// The period's sales: code, mdate, c_office, c_customer.
QString SaleReportSalesSQL(const ReportFilter &filter);
// Lines: c_sale, c_product, qnt, mamount. Of the sales coded firstSale to
// lastSale (those of the filter among them), or of the filter's sales.
QString SaleReportLinesSQL(int firstSale, int lastSale);
QString SaleReportLinesSQL(const ReportFilter &filter);
// Lines of the sales coded within the ranges (first, last), which do not
// overlap; none when there is no range.
QString SaleReportLinesSQL(const std::vector<std::pair<int, int>> &ranges);
// Sale codes in ascending runs (first, last), a run going on over gaps of
// up to maxGap - 1 codes that are not among them.
std::vector<std::pair<int, int>> SaleCodeRuns(std::vector<int> codes, int maxGap);
// The stores of the filter with their branch: code, lname, oname, rank of
// (branch name, store name).
QString SaleReportStoresSQL(const ReportFilter &filter);
// Every customer, or those of the filter's sales: code, mcode, name, rank
// of (mcode, name). Ranks among the buyers keep their equality and order.
QString SaleReportCustomersSQL();
QString SaleReportCustomersSQL(const ReportFilter &filter);
// Every product: code, mname, norm, rank of (mname, norm).
QString SaleReportProductsSQL();

// The five results above, read in one snapshot.
struct SaleReportParts {
    const Recordset &sales;
    const Recordset &lines;
    const Recordset &stores;
    const Recordset &customers;
    const Recordset &products;
};

// The report's grid rows of nine texts (the customer code in its display
// form) from the parts, each name held once for all its rows. Dates are
// grouped and ordered by their text. Names the collation takes as equal
// show a spelling of the row's own lines: the store's (branch and store
// name), the customer's and the product's with the lowest code among them,
// never that of a record the row did not sell. Sums read as the server
// writes a double.
spread::RowBlock BuildSaleReport(const SaleReportParts &parts);

// Reads the parts in one snapshot and builds the rows; a connection lost
// at a read reads them all again, once, in a fresh snapshot
// (DbTransaction::readInSnapshot). Nothing when a statement failed (its box
// has been shown).
std::optional<spread::RowBlock> ReadSaleReport(const ReportFilter &filter);

// A double as the server writes it in a result: the shortest digits that
// read back the same, in plain notation unless the number is below 1e-15
// or an integer of more than 15 digits ending in zeros ("1e16", "1.5e-16").
QString ServerDoubleText(double value);

} // namespace reports
