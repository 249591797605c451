/*
 * Builds the SQL and the grid rows for the point-total and sales report windows. The scope
 * functions turn a login into a condition, with a flag, for a window's branch and store choice
 * lists. PointTotalSQL unions four summing selects, each giving at most one row per group, ordered
 * by branch and store code. MergePointTotals relies on that order to fold each group's consecutive
 * rows into one row of nine texts. SaleReportRows copies a result's shown columns and formats the
 * customer code.
 */
#include "sales/salesreports.h"

#include "database/modmysqlfunc.h"
#include "database/recordset.h"
#include "sales/points.h"

#include <QHash>

namespace reports {

namespace {

QString code(int value)
{
    return QString::number(value);
}

// The conditions every report shares: the period on a date column and the
// chosen branch and store.
QString filterConditions(const ReportFilter &f, const QString &branchCol, const QString &storeCol)
{
    // Each chosen branch or store adds " AND column = code", so the text is empty when neither is
    // set. It is appended straight after a WHERE clause that already holds a condition.
    QString where;
    if (f.branch)
        where += QStringLiteral(" AND ") + branchCol + QStringLiteral(" = ") + code(*f.branch);
    if (f.store)
        where += QStringLiteral(" AND ") + storeCol + QStringLiteral(" = ") + code(*f.store);
    return where;
}

QString period(const ReportFilter &f, const QString &dateCol)
{
    return dateCol + QStringLiteral(" BETWEEN ") + SQLText(f.firstDay) + QStringLiteral(" AND ")
           + SQLText(f.lastDay);
}

double number(const Recordset &rs, int row, int col)
{
    // An empty sum (no movement) reads as an empty text and counts 0.
    return rs.Value(row, col).toDouble();
}

// The plain text of a number: no separators, no trailing zeros.
QString numberText(double value)
{
    return SQLNumber(value);
}

} // namespace

ComboScope PointTotalBranchScope(const LoginScope &login)
{
    // An administrator gets every branch but code 1; anyone else gets only their own branch.
    if (login.admin)
        return {true, QStringLiteral("code <> 1")};
    return {false, QStringLiteral("code = ") + code(login.branch)};
}

std::optional<ComboScope> PointTotalStoreScope(const LoginScope &login, int selectedBranch)
{
    // Branch 1 yields no store scope at all.
    if (selectedBranch == 1)
        return std::nullopt;
    if (login.admin)
        return ComboScope{true, QStringLiteral("code <> 1 AND c_loffice = ") + code(selectedBranch)};
    // A login on store 1 chooses among its own branch's stores, store 1 left out; any other login
    // sees only its own store.
    if (login.store == 1)
        return ComboScope{true, QStringLiteral("code <> 1 AND c_loffice = ") + code(login.branch)};
    return ComboScope{false, QStringLiteral("code = ") + code(login.store)};
}

ComboScope SaleBranchScope(const LoginScope &login)
{
    // The empty condition leaves an administrator's branch list unnarrowed.
    if (login.admin)
        return {true, QString()};
    return {false, QStringLiteral("code = ") + code(login.branch)};
}

ComboScope SaleStoreScope(const LoginScope &login)
{
    // A non-administrator gets the same rule as in PointTotalStoreScope, whatever branch is
    // selected.
    if (login.store == 1)
        return {true, QStringLiteral("code <> 1 AND c_loffice = ") + code(login.branch)};
    return {false, QStringLiteral("code = ") + code(login.store)};
}

QString PointTotalSQL(const ReportFilter &filter, PointGrouping grouping)
{
    const bool byBranch = grouping == PointGrouping::Branch;
    // Under "지사별" the store columns are any one store of the branch; the
    // window hides them.
    const QString keys = byBranch ? QStringLiteral("lo.mname AS lname, lo.code AS lcode, MIN(o.mname) AS oname, "
                                                   "MIN(o.code) AS ocode, ")
                                  : QStringLiteral("lo.mname AS lname, lo.code AS lcode, o.mname AS oname, "
                                                   "o.code AS ocode, ");
    const QString groupBy = byBranch ? QStringLiteral(" GROUP BY lo.mname, lo.code")
                                     : QStringLiteral(" GROUP BY lo.mname, o.mname, o.code, lo.code");
    const QString stores = QStringLiteral(" FROM office o LEFT JOIN local_office lo ON lo.code = o.c_loffice");
    // Branch 1 and store 1 are always left out, and the filter's branch and store narrow the rows
    // further.
    const QString where = QStringLiteral(" WHERE lo.code <> 1 AND o.code <> 1")
                          + filterConditions(filter, QStringLiteral("lo.code"), QStringLiteral("o.code"));

    // Each movement table is summed per store first, along the store index
    // and without a join; the stores then take their one row each. A
    // period's sums name only the stores that moved in it, as a join that
    // keeps a movement's date does.
    const auto perStore = [&](const QString &sums, const QString &table, bool inPeriod) {
        QStringList conditions;
        if (inPeriod)
            conditions << period(filter, QStringLiteral("mdate"));
        // The store filter also applies inside the per-store sums, so each movement table is
        // summed for that store alone.
        if (filter.store)
            conditions << QStringLiteral("c_office = ") + code(*filter.store);
        const QString where =
            conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        return QStringLiteral("(SELECT c_office, ") + sums + QStringLiteral(" FROM ") + table + where
               + QStringLiteral(" GROUP BY c_office) m");
    };
    const auto selection = [&](const QString &sums, const QString &join, const QString &movement) {
        return QStringLiteral("SELECT ") + keys + sums + stores + join + movement
               + QStringLiteral(" ON m.c_office = o.code") + where + groupBy;
    };
    const QString inner = QStringLiteral(" INNER JOIN ");
    const QString left = QStringLiteral(" LEFT JOIN ");
    // The first two selects sum the period's movements through an inner join, so only stores that
    // moved in the period give a row. The last two sum every movement ever as np through a left
    // join, so every store gives a row; its sum is NULL when it never moved, and number() reads
    // that as 0. ORDER BY lcode, ocode keeps each group's rows together for MergePointTotals.
    return selection(QStringLiteral("SUM(m.sp) AS sp, 0 AS up, 0 AS cp, 0 AS vp, 0 AS np"), inner,
                     perStore(QStringLiteral("SUM(spoint) AS sp"), QStringLiteral("t_point"), true))
           + QStringLiteral(" UNION ALL ")
           + selection(QStringLiteral("0 AS sp, SUM(m.up) AS up, SUM(m.cp) AS cp, SUM(m.vp) AS vp, 0 AS np"), inner,
                       perStore(QStringLiteral("SUM(upoint) AS up, SUM(spoint) AS cp, SUM(vpoint) AS vp"),
                                QStringLiteral("t_sale"), true))
           + QStringLiteral(" UNION ALL ")
           + selection(QStringLiteral("0 AS sp, 0 AS up, 0 AS cp, 0 AS vp, SUM(m.np) AS np"), left,
                       perStore(QStringLiteral("SUM(spoint) AS np"), QStringLiteral("t_point"), false))
           + QStringLiteral(" UNION ALL ")
           + selection(QStringLiteral("0 AS sp, 0 AS up, 0 AS cp, 0 AS vp, SUM(m.np) AS np"), left,
                       perStore(QStringLiteral("SUM(upoint - spoint - vpoint) AS np"), QStringLiteral("t_sale"),
                                false))
           + QStringLiteral(" ORDER BY lcode, ocode");
}

std::vector<QStringList> MergePointTotals(const Recordset &rs, PointGrouping grouping)
{
    enum { LName, LCode, OName, OCode, Sp, Up, Cp, Vp, Np };
    std::vector<QStringList> rows;
    const int count = rs.RecordCount();
    // Without rows there is no group, and the closing write() would read row 0.
    if (count == 0)
        return rows;
    const bool byBranch = grouping == PointGrouping::Branch;
    const auto sameGroup = [&](int a, int b) {
        // Under branch grouping only the branch code is compared, because ocode is a MIN over a
        // different set of stores in each select and can differ between rows of one branch.
        return rs.Value(a, LCode) == rs.Value(b, LCode) && (byBranch || rs.Value(a, OCode) == rs.Value(b, OCode));
    };
    double sums[5] = {};
    int first = 0;
    const auto write = [&] {
        // Names come from the group's first row. For example, sp 100, up 50, cp 30, vp 5 and np
        // rows of 400 and 120 give the texts 100, 50, 150, 30, 5, 35 and 520.
        const double sp = sums[0], up = sums[1], cp = sums[2], vp = sums[3], np = sums[4];
        rows.push_back({rs.Value(first, LName), rs.Value(first, OName), numberText(sp), numberText(up),
                        numberText(sp + up), numberText(cp), numberText(vp), numberText(cp + vp), numberText(np)});
    };
    // Rows arrive ordered by branch and store code, so a group ends where the next row's codes
    // differ. The write() after the loop emits the last group.
    for (int r = 0; r < count; ++r) {
        if (r > 0 && !sameGroup(first, r)) {
            write();
            first = r;
            std::fill(std::begin(sums), std::end(sums), 0.0);
        }
        for (int i = 0; i < 5; ++i)
            sums[i] += number(rs, r, Sp + i);
    }
    write();
    return rows;
}

std::vector<QStringList> SaleReportRows(const Recordset &rs)
{
    enum { CustomerCode = 3 };
    const int count = rs.RecordCount();
    std::vector<QStringList> rows;
    rows.reserve(static_cast<std::size_t>(count));
    // A customer comes back on many rows; his code is formatted once.
    QHash<QString, QString> shown;
    for (int r = 0; r < count; ++r) {
        QStringList row;
        row.reserve(kSaleShownCols);
        for (int c = 0; c < kSaleShownCols; ++c) {
            // Every shown column except column 3 is copied as it reads.
            if (c != CustomerCode) {
                row << rs.Value(r, c);
                continue;
            }
            // The raw code is the cache key, so FormatSerialNo runs once for each distinct
            // customer code.
            const QString code = rs.Value(r, c);
            auto it = shown.constFind(code);
            if (it == shown.constEnd())
                it = shown.insert(code, FormatSerialNo(code));
            row << *it;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace reports
