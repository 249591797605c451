#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Recordset;

// The point totals and sales reports without their windows: the branch and
// store lists by login, the report queries and the turning of their results
// into grid rows. Dates go into SQL escaped, codes as numbers.
namespace reports {

// What a branch or store list is filled with: FillCombo's "전체" item and
// its condition (codes only, nothing typed).
struct ComboScope {
    bool all = false;
    QString where;
};

// The login a list is made for.
struct LoginScope {
    bool admin = false; // login id "ADMIN"
    int branch = 1;     // g_iLOfficeCode
    int store = 1;      // g_iOfficeCode (1: a branch user)
};

// Point totals: the administrator gets "전체" and every branch but the
// placeholder; anyone else the own branch alone.
ComboScope PointTotalBranchScope(const LoginScope &login);
// Point totals, store list for the selected branch's value: nothing (the
// list holds "전체" alone) when that value is 1; the administrator gets the
// selected branch's stores, a branch user his own branch's whatever is
// selected, a store user his own store without "전체".
std::optional<ComboScope> PointTotalStoreScope(const LoginScope &login, int selectedBranch);
// Sales report: the administrator gets "전체" and every branch, the
// placeholder included; anyone else the own branch alone.
ComboScope SaleBranchScope(const LoginScope &login);
// Sales report, by the login alone: a user whose store is 1 gets "전체" and
// the stores of the own branch, anyone else the own store alone.
ComboScope SaleStoreScope(const LoginScope &login);

// A report's period ('yyyy-mm-dd', both days included) and its branch and
// store (none: every one).
struct ReportFilter {
    QString firstDay;
    QString lastDay;
    std::optional<int> branch;
    std::optional<int> store;
};

enum class PointGrouping { Branch, Store };

// Grid columns of the point totals report.
inline constexpr int kPointTotalCols = 16;
inline constexpr int kPointTotalShownCols = 9;

// One statement, four grouped selections joined by UNION ALL (points bought
// in the period; customers' payments, grants and branch shares in the
// period; the balance from purchases and from sales over all dates), each
// giving lname, lcode, oname, ocode, sp, up, cp, vp, np, ordered by branch
// code and store code. Every store of the filter comes back, movement or
// not; placeholder branch and store never do.
QString PointTotalSQL(const ReportFilter &filter, PointGrouping grouping);

// The rows of PointTotalSQL merged per group in one pass (adjacent rows of
// one branch, or of one branch and store), as grid rows of nine texts:
// branch, store, sp, up, sp + up, cp, vp, cp + vp, np. An empty number
// counts 0.
std::vector<QStringList> MergePointTotals(const Recordset &rs, PointGrouping grouping);

// Grid columns of the sales report.
inline constexpr int kSaleCols = 12;
inline constexpr int kSaleShownCols = 9;

// The rows of a result of the report's nine columns (date, branch, store,
// customer code and name, product name and size, quantity, amount) as grid
// rows of nine texts, the customer code in its display form.
std::vector<QStringList> SaleReportRows(const Recordset &rs);

} // namespace reports
