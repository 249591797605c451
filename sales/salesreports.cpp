#include "sales/salesreports.h"

#include "database/modmysqlfunc.h"
#include "database/recordset.h"
#include "sales/points.h"

#include "database/dbtransaction.h"
#include "platform/cp949.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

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
    if (login.admin)
        return {true, QStringLiteral("code <> 1")};
    return {false, QStringLiteral("code = ") + code(login.branch)};
}

std::optional<ComboScope> PointTotalStoreScope(const LoginScope &login, int selectedBranch)
{
    if (selectedBranch == 1)
        return std::nullopt;
    if (login.admin)
        return ComboScope{true, QStringLiteral("code <> 1 AND c_loffice = ") + code(selectedBranch)};
    if (login.store == 1)
        return ComboScope{true, QStringLiteral("code <> 1 AND c_loffice = ") + code(login.branch)};
    return ComboScope{false, QStringLiteral("code = ") + code(login.store)};
}

ComboScope SaleBranchScope(const LoginScope &login)
{
    if (login.admin)
        return {true, QString()};
    return {false, QStringLiteral("code = ") + code(login.branch)};
}

ComboScope SaleStoreScope(const LoginScope &login)
{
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
    if (count == 0)
        return rows;
    const bool byBranch = grouping == PointGrouping::Branch;
    const auto sameGroup = [&](int a, int b) {
        return rs.Value(a, LCode) == rs.Value(b, LCode) && (byBranch || rs.Value(a, OCode) == rs.Value(b, OCode));
    };
    double sums[5] = {};
    int first = 0;
    const auto write = [&] {
        const double sp = sums[0], up = sums[1], cp = sums[2], vp = sums[3], np = sums[4];
        rows.push_back({rs.Value(first, LName), rs.Value(first, OName), numberText(sp), numberText(up),
                        numberText(sp + up), numberText(cp), numberText(vp), numberText(cp + vp), numberText(np)});
    };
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

QString SaleReportSalesSQL(const ReportFilter &filter)
{
    QString sql = QStringLiteral("SELECT code, mdate, c_office, c_customer FROM t_sale WHERE code <> 1 AND ")
                  + period(filter, QStringLiteral("mdate"));
    if (filter.branch)
        sql += QStringLiteral(" AND c_office IN (SELECT code FROM office WHERE c_loffice = ") + code(*filter.branch)
               + QLatin1Char(')');
    if (filter.store)
        sql += QStringLiteral(" AND c_office = ") + code(*filter.store);
    return sql;
}

QString SaleReportLinesSQL(int firstSale, int lastSale)
{
    return QStringLiteral("SELECT c_sale, c_product, qnt, mamount FROM t_saledetail WHERE c_sale BETWEEN ")
           + code(firstSale) + QStringLiteral(" AND ") + code(lastSale);
}

QString SaleReportStoresSQL(const ReportFilter &filter)
{
    return QStringLiteral("SELECT o.code, lo.mname, o.mname, DENSE_RANK() OVER (ORDER BY lo.mname, o.mname) "
                          "FROM office o INNER JOIN local_office lo ON lo.code = o.c_loffice WHERE 1 = 1")
           + filterConditions(filter, QStringLiteral("lo.code"), QStringLiteral("o.code"));
}

QString SaleReportCustomersSQL()
{
    return QStringLiteral("SELECT code, mcode, name, DENSE_RANK() OVER (ORDER BY mcode, name) FROM t_customer");
}

QString SaleReportProductsSQL()
{
    return QStringLiteral("SELECT code, mname, norm, DENSE_RANK() OVER (ORDER BY mname, norm) FROM t_product");
}

namespace {

int toInt(std::string_view text)
{
    int v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

double toDouble(std::string_view text)
{
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// Rows of a result found by the code in their first column: a table by
// code when the codes lie close together (they are drawn in turn), else a
// sorted list.
class CodeIndex {
public:
    explicit CodeIndex(const Recordset &rs)
    {
        const int n = rs.RecordCount();
        std::vector<std::pair<int, int>> pairs;
        pairs.reserve(static_cast<std::size_t>(n));
        for (int r = 0; r < n; ++r)
            pairs.emplace_back(toInt(rs.Bytes(r, 0)), r);
        if (pairs.empty())
            return;
        const auto [lo, hi] = std::minmax_element(pairs.begin(), pairs.end());
        const std::int64_t span = std::int64_t(hi->first) - lo->first + 1;
        if (span <= 4 * std::int64_t(n) + 1024) {
            m_first = lo->first;
            m_table.assign(static_cast<std::size_t>(span), -1);
            for (const auto &[c, r] : pairs)
                m_table[static_cast<std::size_t>(c - m_first)] = r;
        } else {
            std::sort(pairs.begin(), pairs.end());
            m_sorted = std::move(pairs);
        }
    }

    // The row of a code, -1 when none has it.
    int row(int code) const
    {
        if (!m_table.empty()) {
            const std::int64_t i = std::int64_t(code) - m_first;
            return i < 0 || i >= std::int64_t(m_table.size()) ? -1 : m_table[static_cast<std::size_t>(i)];
        }
        const auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), std::make_pair(code, INT_MIN));
        return it != m_sorted.end() && it->first == code ? it->second : -1;
    }

private:
    int m_first = 0;
    std::vector<int> m_table;
    std::vector<std::pair<int, int>> m_sorted;
};

// A rank list (code, two names, rank): each code's rank, and for each rank
// the row whose names are shown, the lowest code's.
struct Ranks {
    explicit Ranks(const Recordset &rs) : index(rs), rows(rs)
    {
        const int n = rs.RecordCount();
        rank.resize(static_cast<std::size_t>(n));
        int top = 0;
        for (int r = 0; r < n; ++r)
            top = std::max(top, rank[static_cast<std::size_t>(r)] = toInt(rs.Bytes(r, 3)));
        shownRow.assign(static_cast<std::size_t>(top) + 1, -1);
        for (int r = 0; r < n; ++r) {
            int &shown = shownRow[static_cast<std::size_t>(rank[static_cast<std::size_t>(r)])];
            if (shown < 0 || toInt(rs.Bytes(r, 0)) < toInt(rs.Bytes(shown, 0)))
                shown = r;
        }
    }
    // The rank of a code, 0 when there is no such record.
    int of(int code) const
    {
        const int r = index.row(code);
        return r < 0 ? 0 : rank[static_cast<std::size_t>(r)];
    }
    QString name(int rk, int column) const { return rows.Value(shownRow[static_cast<std::size_t>(rk)], column); }

    CodeIndex index;
    const Recordset &rows;
    std::vector<int> rank;
    std::vector<int> shownRow;
};

} // namespace

QString ServerDoubleText(double value)
{
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    // The shortest digits that read back the same, and the exponent.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t e = sci.find('e');
    const bool negative = sci.front() == '-';
    std::string digits;
    for (char ch : sci.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
        if (ch != '.')
            digits += ch;
    const int exponent = toInt(sci.substr(e + 1 + (sci[e + 1] == '+' ? 1 : 0)));
    const int point = exponent + 1; // digits before the decimal point
    const int len = static_cast<int>(digits.size());
    std::string out = negative ? "-" : "";
    if (point < -14 || (point > 15 && len <= point)) {
        out += digits.substr(0, 1);
        if (len > 1)
            out += '.' + digits.substr(1);
        out += 'e' + std::to_string(exponent);
    } else if (point <= 0) {
        out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (point >= len) {
        out += digits + std::string(static_cast<std::size_t>(point - len), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(point)) + '.' + digits.substr(static_cast<std::size_t>(point));
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

std::vector<QStringList> BuildSaleReport(const SaleReportParts &parts)
{
    enum { Code, Date, Office, Customer };        // sales
    enum { Sale, Product, Qnt, Amount };          // lines
    enum { Name1 = 1, Name2 = 2 };                // rank lists
    const Ranks stores(parts.stores), customers(parts.customers), products(parts.products);
    const CodeIndex sales(parts.sales);

    // The dates in their order; the period's few hundred texts.
    const int saleCount = parts.sales.RecordCount();
    std::unordered_map<std::string_view, int> dateOf;
    for (int r = 0; r < saleCount; ++r)
        dateOf.emplace(parts.sales.Bytes(r, Date), 0);
    std::vector<std::string_view> dates;
    dates.reserve(dateOf.size());
    for (const auto &d : dateOf)
        dates.push_back(d.first);
    std::sort(dates.begin(), dates.end());
    for (std::size_t i = 0; i < dates.size(); ++i)
        dateOf[dates[i]] = static_cast<int>(i);

    // Every line that meets its sale, store, customer and product, keyed on
    // the ranks; its position keeps the sums in the order the lines came.
    struct Entry {
        int date, store, customer, product, line;
        auto key() const { return std::tie(date, store, customer, product, line); }
    };
    std::vector<Entry> entries;
    const int lineCount = parts.lines.RecordCount();
    entries.reserve(static_cast<std::size_t>(lineCount));
    for (int l = 0; l < lineCount; ++l) {
        const int s = sales.row(toInt(parts.lines.Bytes(l, Sale)));
        if (s < 0)
            continue;
        const int srk = stores.of(toInt(parts.sales.Bytes(s, Office)));
        const int crk = customers.of(toInt(parts.sales.Bytes(s, Customer)));
        const int prk = products.of(toInt(parts.lines.Bytes(l, Product)));
        if (srk == 0 || crk == 0 || prk == 0)
            continue;
        entries.push_back({dateOf[parts.sales.Bytes(s, Date)], srk, crk, prk, l});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.key() < b.key(); });

    std::vector<QStringList> rows;
    std::vector<QString> dateText(dates.size());
    std::vector<QString> customerCode(customers.shownRow.size());
    const auto sameGroup = [](const Entry &a, const Entry &b) {
        return a.date == b.date && a.store == b.store && a.customer == b.customer && a.product == b.product;
    };
    for (std::size_t i = 0; i < entries.size();) {
        const Entry &first = entries[i];
        double qnt = 0, amount = 0;
        for (; i < entries.size() && sameGroup(first, entries[i]); ++i) {
            qnt += toDouble(parts.lines.Bytes(entries[i].line, Qnt));
            amount += toDouble(parts.lines.Bytes(entries[i].line, Amount));
        }
        QString &date = dateText[static_cast<std::size_t>(first.date)];
        if (date.isNull()) {
            const std::string_view d = dates[static_cast<std::size_t>(first.date)];
            date = platform::cp949::decode(d.data(), static_cast<qsizetype>(d.size()));
        }
        QString &ccode = customerCode[static_cast<std::size_t>(first.customer)];
        if (ccode.isNull())
            ccode = FormatSerialNo(customers.name(first.customer, Name1));
        rows.push_back({date, stores.name(first.store, Name1), stores.name(first.store, Name2), ccode,
                        customers.name(first.customer, Name2), products.name(first.product, Name1),
                        products.name(first.product, Name2), ServerDoubleText(qnt), ServerDoubleText(amount)});
    }
    return rows;
}

std::optional<std::vector<QStringList>> ReadSaleReport(const ReportFilter &filter)
{
    // One snapshot for the five reads, as one statement would see; nothing
    // is written, the scope rolls back.
    DbTransaction snapshot;
    const auto open = [](RecordsetPtr &rs, const QString &sql) { return OpenRecordset(rs, sql) >= 0 && rs; };
    RecordsetPtr sales;
    if (!open(sales, SaleReportSalesSQL(filter)))
        return std::nullopt;
    if (sales->RecordCount() == 0)
        return std::vector<QStringList>{};
    int first = INT_MAX, last = INT_MIN;
    for (int r = 0; r < sales->RecordCount(); ++r) {
        const int c = toInt(sales->Bytes(r, 0));
        first = std::min(first, c);
        last = std::max(last, c);
    }
    RecordsetPtr lines, stores, customers, products;
    if (!open(lines, SaleReportLinesSQL(first, last)) || !open(stores, SaleReportStoresSQL(filter))
        || !open(customers, SaleReportCustomersSQL()) || !open(products, SaleReportProductsSQL()))
        return std::nullopt;
    return BuildSaleReport({*sales, *lines, *stores, *customers, *products});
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
            if (c != CustomerCode) {
                row << rs.Value(r, c);
                continue;
            }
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
