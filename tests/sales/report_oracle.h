#pragma once

// The report statements as the reports were first written, straight from
// their description: kept as the oracle that the faster statements of
// sales/salesreports and sales/pointledger must match row for row. Also
// read by bench/sales/report_bench, which compares both on a year of sales.
// Header only: the bench is built without the tests.
#include "database/modmysqlfunc.h"
#include "sales/salesreports.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

#include <mysql.h>

namespace oracle {

namespace detail {

inline QString period(const reports::ReportFilter &f, const QString &dateCol)
{
    return dateCol + QStringLiteral(" BETWEEN ") + SQLText(f.firstDay) + QStringLiteral(" AND ")
           + SQLText(f.lastDay);
}

inline QString filterConditions(const reports::ReportFilter &f)
{
    QString where;
    if (f.branch)
        where += QStringLiteral(" AND lo.code = ") + QString::number(*f.branch);
    if (f.store)
        where += QStringLiteral(" AND o.code = ") + QString::number(*f.store);
    return where;
}

} // namespace detail

// Point totals: four grouped selections over every store with its branch
// and each movement table joined as it is, in one UNION ALL.
inline QString PointTotalSQL(const reports::ReportFilter &filter, reports::PointGrouping grouping)
{
    const bool byBranch = grouping == reports::PointGrouping::Branch;
    const QString keys = byBranch ? QStringLiteral("lo.mname AS lname, lo.code AS lcode, MIN(o.mname) AS oname, "
                                                   "MIN(o.code) AS ocode, ")
                                  : QStringLiteral("lo.mname AS lname, lo.code AS lcode, o.mname AS oname, "
                                                   "o.code AS ocode, ");
    const QString groupBy = byBranch ? QStringLiteral(" GROUP BY lo.mname, lo.code")
                                     : QStringLiteral(" GROUP BY lo.mname, o.mname, o.code, lo.code");
    const QString stores = QStringLiteral(" FROM office o LEFT JOIN local_office lo ON lo.code = o.c_loffice");
    const QString where = QStringLiteral(" WHERE lo.code <> 1 AND o.code <> 1") + detail::filterConditions(filter);
    const auto selection = [&](const QString &sums, const QString &movement, const QString &dateCondition) {
        return QStringLiteral("SELECT ") + keys + sums + stores + movement + where + dateCondition + groupBy;
    };
    const QString points = QStringLiteral(" LEFT JOIN t_point p ON p.c_office = o.code");
    const QString sales = QStringLiteral(" LEFT JOIN t_sale s ON s.c_office = o.code");
    return selection(QStringLiteral("SUM(p.spoint) AS sp, 0 AS up, 0 AS cp, 0 AS vp, 0 AS np"), points,
                     QStringLiteral(" AND ") + detail::period(filter, QStringLiteral("p.mdate")))
           + QStringLiteral(" UNION ALL ")
           + selection(QStringLiteral("0 AS sp, SUM(s.upoint) AS up, SUM(s.spoint) AS cp, SUM(s.vpoint) AS vp, 0 AS np"),
                       sales, QStringLiteral(" AND ") + detail::period(filter, QStringLiteral("s.mdate")))
           + QStringLiteral(" UNION ALL ")
           + selection(QStringLiteral("0 AS sp, 0 AS up, 0 AS cp, 0 AS vp, SUM(p.spoint) AS np"), points, QString())
           + QStringLiteral(" UNION ALL ")
           + selection(QStringLiteral("0 AS sp, 0 AS up, 0 AS cp, 0 AS vp, SUM(s.upoint - s.spoint - s.vpoint) AS np"),
                       sales, QString())
           + QStringLiteral(" ORDER BY lcode, ocode");
}

// The period's lines joined to sale, store, branch, customer and product;
// the period and the filter follow.
inline const QString kSaleLinesFrom = QStringLiteral(
    " FROM t_sale s INNER JOIN t_saledetail d ON d.c_sale = s.code "
    "INNER JOIN office o ON o.code = s.c_office "
    "INNER JOIN local_office lo ON lo.code = o.c_loffice "
    "INNER JOIN t_customer c ON c.code = s.c_customer "
    "INNER JOIN t_product p ON p.code = d.c_product "
    "WHERE s.code <> 1 AND ");

// The report's seven texts.
inline const QString kSaleReportGroups = QStringLiteral("s.mdate, lo.mname, o.mname, c.mcode, c.name, p.mname, p.norm");

// Sales report: the lines joined to sale, store, branch, customer and
// product, grouped and ordered by the seven texts.
inline QString SaleReportSQL(const reports::ReportFilter &filter)
{
    return QStringLiteral("SELECT s.mdate AS mdate, lo.mname AS lname, o.mname AS oname, c.mcode AS ccode, "
                          "c.name AS cname, p.mname AS pname, p.norm AS norm, SUM(d.qnt) AS qnt, "
                          "SUM(d.mamount) AS mamount")
           + kSaleLinesFrom
           + detail::period(filter, QStringLiteral("s.mdate")) + detail::filterConditions(filter)
           + QStringLiteral(" GROUP BY ") + kSaleReportGroups + QStringLiteral(" ORDER BY ") + kSaleReportGroups;
}

// The same groups, each showing, where the collation takes several
// spellings as one name, those of its own lines' lowest store, customer and
// product codes (the first statement shows any one the server meets).
inline QString SaleReportOwnSpellingSQL(const reports::ReportFilter &filter)
{
    return QStringLiteral("SELECT g.mdate, lo.mname, o.mname, c.mcode, c.name, p.mname, p.norm, g.qnt, g.mamount "
                          "FROM (SELECT s.mdate AS mdate, lo.mname AS k1, o.mname AS k2, c.mcode AS k3, c.name AS k4, "
                          "p.mname AS k5, p.norm AS k6, MIN(o.code) AS ocode, MIN(c.code) AS ccode, "
                          "MIN(p.code) AS pcode, SUM(d.qnt) AS qnt, SUM(d.mamount) AS mamount")
           + kSaleLinesFrom
           + detail::period(filter, QStringLiteral("s.mdate")) + detail::filterConditions(filter)
           + QStringLiteral(" GROUP BY ") + kSaleReportGroups
           + QStringLiteral(") g INNER JOIN office o ON o.code = g.ocode "
                            "INNER JOIN local_office lo ON lo.code = o.c_loffice "
                            "INNER JOIN t_customer c ON c.code = g.ccode INNER JOIN t_product p ON p.code = g.pcode "
                            "ORDER BY g.mdate, g.k1, g.k2, g.k3, g.k4, g.k5, g.k6");
}

// Store ledger, opening balance: the purchases before the first day as one
// sum, then one term per earlier sale; the window adds the rows up, an
// empty or NULL one counting 0.
inline QString LedgerOpeningSQL(int office, const QString &firstDay)
{
    const QString where = QStringLiteral(" WHERE c_office = ") + QString::number(office)
                          + QStringLiteral(" AND mdate < ") + SQLText(firstDay);
    return QStringLiteral("SELECT SUM(spoint) AS pt FROM t_point") + where
           + QStringLiteral(" UNION ALL SELECT upoint - (spoint + vpoint) FROM t_sale") + where;
}

// A result as the server sends it: every field's bytes, NULL as a field of
// its own kind, so that NULL and the empty text never compare equal.
struct RawField {
    bool null = false;
    QByteArray bytes;
    bool operator==(const RawField &) const = default;
    bool operator<(const RawField &o) const { return null != o.null ? null : bytes < o.bytes; }
};
using RawRow = std::vector<RawField>;
using RawRows = std::vector<RawRow>;

// Nothing when the statement failed.
inline std::optional<RawRows> fetchRaw(MYSQL *m, const QByteArray &sql)
{
    if (mysql_real_query(m, sql.constData(), static_cast<unsigned long>(sql.size())) != 0)
        return std::nullopt;
    MYSQL_RES *res = mysql_store_result(m);
    if (!res)
        return std::nullopt;
    RawRows rows;
    rows.reserve(mysql_num_rows(res));
    const unsigned n = mysql_num_fields(res);
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long *len = mysql_fetch_lengths(res);
        RawRow out(n);
        for (unsigned j = 0; j < n; ++j) {
            out[j].null = row[j] == nullptr;
            if (row[j])
                out[j].bytes = QByteArray(row[j], static_cast<qsizetype>(len[j]));
        }
        rows.push_back(std::move(out));
    }
    mysql_free_result(res);
    return rows;
}

} // namespace oracle
