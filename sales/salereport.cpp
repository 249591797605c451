#include "sales/salereport.h"

#include "database/dbtransaction.h"
#include "database/modmysqlfunc.h"
#include "database/recordset.h"
#include "platform/cp949.h"
#include "sales/points.h"


#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numeric>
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

QString period(const ReportFilter &f, const QString &dateCol)
{
    return dateCol + QStringLiteral(" BETWEEN ") + SQLText(f.firstDay) + QStringLiteral(" AND ")
           + SQLText(f.lastDay);
}

// The sales a report counts: the period's, sale 1 left out, of the chosen
// branch and store.
QString saleConditions(const ReportFilter &filter, const QString &prefix)
{
    const QString office = prefix + QStringLiteral("c_office");
    QString where = prefix + QStringLiteral("code <> 1 AND ") + period(filter, prefix + QStringLiteral("mdate"));
    if (filter.branch)
        where += QStringLiteral(" AND ") + office + QStringLiteral(" IN (SELECT code FROM office WHERE c_loffice = ")
                 + code(*filter.branch) + QLatin1Char(')');
    if (filter.store)
        where += QStringLiteral(" AND ") + office + QStringLiteral(" = ") + code(*filter.store);
    return where;
}

} // namespace

QString SaleReportSalesSQL(const ReportFilter &filter)
{
    return QStringLiteral("SELECT code, mdate, c_office, c_customer FROM t_sale WHERE ")
           + saleConditions(filter, QString());
}

QString SaleReportLinesSQL(int firstSale, int lastSale)
{
    return QStringLiteral("SELECT c_sale, c_product, qnt, mamount FROM t_saledetail WHERE c_sale BETWEEN ")
           + code(firstSale) + QStringLiteral(" AND ") + code(lastSale);
}

QString SaleReportLinesSQL(const std::vector<std::pair<int, int>> &ranges)
{
    if (ranges.size() <= 1)
        return ranges.empty() ? SaleReportLinesSQL(1, 0) : SaleReportLinesSQL(ranges[0].first, ranges[0].second);
    // The ranges as a table the lines are joined to: one look-up in the
    // lines' index a range, then its lines in a row.
    QString sql = QStringLiteral("SELECT d.c_sale, d.c_product, d.qnt, d.mamount FROM (SELECT ")
                  + code(ranges[0].first) + QStringLiteral(" AS a, ") + code(ranges[0].second)
                  + QStringLiteral(" AS b UNION ALL VALUES ");
    sql.reserve(sql.size() + 24 * static_cast<qsizetype>(ranges.size()) + 80);
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        if (i > 1)
            sql += QLatin1Char(',');
        sql += QLatin1Char('(') + code(ranges[i].first) + QLatin1Char(',') + code(ranges[i].second) + QLatin1Char(')');
    }
    return sql + QStringLiteral(") r STRAIGHT_JOIN t_saledetail d ON d.c_sale BETWEEN r.a AND r.b");
}

std::vector<std::pair<int, int>> SaleCodeRuns(std::vector<int> codes, int maxGap)
{
    std::sort(codes.begin(), codes.end());
    std::vector<std::pair<int, int>> runs;
    for (const int c : codes) {
        if (!runs.empty() && std::int64_t(c) - runs.back().second <= maxGap)
            runs.back().second = c;
        else
            runs.emplace_back(c, c);
    }
    return runs;
}

QString SaleReportLinesSQL(const ReportFilter &filter)
{
    return QStringLiteral("SELECT d.c_sale, d.c_product, d.qnt, d.mamount FROM t_sale s "
                          "INNER JOIN t_saledetail d ON d.c_sale = s.code WHERE ")
           + saleConditions(filter, QStringLiteral("s."));
}

QString SaleReportStoresSQL(const ReportFilter &filter)
{
    return QStringLiteral("SELECT o.code, lo.mname, o.mname, DENSE_RANK() OVER (ORDER BY lo.mname, o.mname) "
                          "FROM office o INNER JOIN local_office lo ON lo.code = o.c_loffice WHERE 1 = 1")
           + (filter.branch ? QStringLiteral(" AND lo.code = ") + code(*filter.branch) : QString())
           + (filter.store ? QStringLiteral(" AND o.code = ") + code(*filter.store) : QString());
}

QString SaleReportCustomersSQL()
{
    return QStringLiteral("SELECT code, mcode, name, DENSE_RANK() OVER (ORDER BY mcode, name) FROM t_customer");
}

QString SaleReportCustomersSQL(const ReportFilter &filter)
{
    // A scan of the customers against the buyers: reading each buyer by
    // its key instead costs more while they are a quarter of the customers.
    return SaleReportCustomersSQL() + QStringLiteral(" WHERE code IN (SELECT s.c_customer FROM t_sale s WHERE ")
           + saleConditions(filter, QStringLiteral("s.")) + QLatin1Char(')');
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
// code when the codes lie close together (they are drawn in turn) or span
// no more than a few megabytes of it, else a sorted list.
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
        constexpr std::int64_t kSmallTable = std::int64_t(1) << 21; // 8 MB
        if (span <= 4 * std::int64_t(n) + 1024 || span <= kSmallTable) {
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

// FormatSerialNo, without its byte-wise slicing for the usual code of 20
// plain digits, where bytes and characters are one.
QString serialNo(const QString &code)
{
    const bool plain =
        code.size() == 20 && std::all_of(code.begin(), code.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!plain)
        return FormatSerialNo(code);
    // Byte positions (from 1) and lengths; 0 stands for a dash.
    static constexpr int kPieces[][2] = {{3, 2}, {7, 2}, {0, 0}, {13, 4}, {0, 0}, {5, 2}, {11, 2}, {0, 0}, {17, 4}};
    QString out;
    out.reserve(19);
    for (const auto &[start, n] : kPieces) {
        if (start == 0)
            out.append(QLatin1Char('-'));
        else
            out.append(QStringView(code).mid(start - 1, n));
    }
    return out;
}

// A rank list (code, two names, rank): each code's row and rank, and the
// names of a row, decoded once into the rows' text table.
struct Ranks {
    explicit Ranks(const Recordset &rs) : index(rs), rows(rs)
    {
        const int n = rs.RecordCount();
        rank.resize(static_cast<std::size_t>(n));
        for (int r = 0; r < n; ++r)
            rank[static_cast<std::size_t>(r)] = toInt(rs.Bytes(r, 3));
        names[0].assign(static_cast<std::size_t>(n), -1);
        names[1].assign(static_cast<std::size_t>(n), -1);
    }
    // The rank of a code, 0 when there is no such record.
    int of(int code) const
    {
        const int r = index.row(code);
        return r < 0 ? 0 : rank[static_cast<std::size_t>(r)];
    }
    // The text index in out of the name in column 1 or 2 of the record of
    // a code that has a rank.
    int name(spread::RowBlock &out, int code, int column) const
    {
        const int r = index.row(code);
        int &text = names[column - 1][static_cast<std::size_t>(r)];
        if (text < 0)
            text = out.addText(rows.Value(r, column));
        return text;
    }

    CodeIndex index;
    const Recordset &rows;
    std::vector<int> rank;
    mutable std::vector<int> names[2];
};

// A sum in the form ServerDoubleText gives, kept as a number when whole.
void putSum(spread::RowBlock &out, int col, double value)
{
    if (std::abs(value) < 1e15 && value == std::trunc(value))
        out.setNumber(col, static_cast<qint64>(value));
    else
        out.setValue(col, ServerDoubleText(value));
}

} // namespace

QString ServerDoubleText(double value)
{
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    // Whole amounts, the usual case, need no digits worked out.
    if (std::abs(value) < 1e15 && value == std::trunc(value))
        return QString::number(static_cast<qint64>(value));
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

spread::RowBlock BuildSaleReport(const SaleReportParts &parts)
{
    enum { Code, Date, Office, Customer };        // sales
    enum { Sale, Product, Qnt, Amount };          // lines
    enum { Name1 = 1, Name2 = 2 };                // rank lists
    const Ranks stores(parts.stores), customers(parts.customers), products(parts.products);
    const CodeIndex sales(parts.sales);

    // The dates in their order; the period's few hundred texts.
    const int saleCount = parts.sales.RecordCount();
    std::unordered_map<std::string_view, int> dateOf;
    std::vector<int> saleDate(static_cast<std::size_t>(saleCount));
    std::vector<std::string_view> dates;
    for (int r = 0; r < saleCount; ++r) {
        const auto [it, added] = dateOf.emplace(parts.sales.Bytes(r, Date), static_cast<int>(dates.size()));
        if (added)
            dates.push_back(it->first);
        saleDate[static_cast<std::size_t>(r)] = it->second;
    }
    // Met order to date order.
    std::vector<int> order(dates.size()), rankOf(dates.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return dates[a] < dates[b]; });
    for (std::size_t i = 0; i < order.size(); ++i)
        rankOf[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
    for (int &d : saleDate)
        d = rankOf[static_cast<std::size_t>(d)];
    std::sort(dates.begin(), dates.end());

    // Every line that meets its sale, store, customer and product, keyed on
    // the ranks; its position keeps the sums in the order the lines came.
    // The codes pick the spelling a group shows.
    struct Entry {
        int date, store, customer, product, line;
        int storeCode, customerCode, productCode;
        auto key() const { return std::tie(date, store, customer, product, line); }
    };
    std::vector<Entry> entries;
    const int lineCount = parts.lines.RecordCount();
    entries.reserve(static_cast<std::size_t>(lineCount));
    for (int l = 0; l < lineCount; ++l) {
        const int s = sales.row(toInt(parts.lines.Bytes(l, Sale)));
        if (s < 0)
            continue;
        const int store = toInt(parts.sales.Bytes(s, Office));
        const int customer = toInt(parts.sales.Bytes(s, Customer));
        const int product = toInt(parts.lines.Bytes(l, Product));
        const int srk = stores.of(store), crk = customers.of(customer), prk = products.of(product);
        if (srk == 0 || crk == 0 || prk == 0)
            continue;
        entries.push_back({saleDate[static_cast<std::size_t>(s)], srk, crk, prk, l, store, customer, product});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.key() < b.key(); });

    spread::RowBlock rows(kSaleShownCols);
    rows.reserve(static_cast<int>(entries.size()), 0);
    std::vector<int> dateText(dates.size(), -1);
    std::vector<int> customerCode(customers.rank.size(), -1); // by row
    const auto sameGroup = [](const Entry &a, const Entry &b) {
        return a.date == b.date && a.store == b.store && a.customer == b.customer && a.product == b.product;
    };
    for (std::size_t i = 0; i < entries.size();) {
        const Entry &first = entries[i];
        double qnt = 0, amount = 0;
        // Names the collation takes as equal show the spelling of the group's
        // own lines: the lowest store, customer and product code among them.
        int store = first.storeCode, customer = first.customerCode, product = first.productCode;
        for (; i < entries.size() && sameGroup(first, entries[i]); ++i) {
            const Entry &e = entries[i];
            qnt += toDouble(parts.lines.Bytes(e.line, Qnt));
            amount += toDouble(parts.lines.Bytes(e.line, Amount));
            store = std::min(store, e.storeCode);
            customer = std::min(customer, e.customerCode);
            product = std::min(product, e.productCode);
        }
        int &date = dateText[static_cast<std::size_t>(first.date)];
        if (date < 0) {
            const std::string_view d = dates[static_cast<std::size_t>(first.date)];
            date = rows.addText(platform::cp949::decode(d.data(), static_cast<qsizetype>(d.size())));
        }
        int &ccode = customerCode[static_cast<std::size_t>(customers.index.row(customer))];
        if (ccode < 0)
            ccode = rows.addText(serialNo(customers.rows.Value(customers.index.row(customer), Name1)));
        rows.addRow();
        rows.setText(1, date);
        rows.setText(2, stores.name(rows, store, Name1));
        rows.setText(3, stores.name(rows, store, Name2));
        rows.setText(4, ccode);
        rows.setText(5, customers.name(rows, customer, Name2));
        rows.setText(6, products.name(rows, product, Name1));
        rows.setText(7, products.name(rows, product, Name2));
        putSum(rows, 8, qnt);
        putSum(rows, 9, amount);
    }
    return rows;
}

namespace {

// The report's reads and rows, in the snapshot open on connection 0.
std::optional<spread::RowBlock> readSaleReport(const ReportFilter &filter)
{
    const auto open = [](RecordsetPtr &rs, const QString &sql) { return OpenRecordset(rs, sql) >= 0 && rs; };
    RecordsetPtr sales;
    if (!open(sales, SaleReportSalesSQL(filter)))
        return std::nullopt;
    if (sales->RecordCount() == 0)
        return spread::RowBlock(kSaleShownCols);
    const int saleCount = sales->RecordCount();
    std::vector<int> codes(static_cast<std::size_t>(saleCount));
    for (int r = 0; r < saleCount; ++r)
        codes[static_cast<std::size_t>(r)] = toInt(sales->Bytes(r, 0));
    const auto [first, last] = std::minmax_element(codes.begin(), codes.end());
    RecordsetPtr lines, stores, customers, products;
    // Codes are drawn in turn, so a period's sales mostly lie close
    // together: their lines are read along the sale index alone, the
    // cheaper way for many sales. Sales spread over the codes in runs (a
    // day's sales among other days', a store's among other stores') are
    // read a run at a time, lines of other sales in small gaps too (the
    // grouping drops them); sales spread one by one are looked up so.
    QString linesSQL;
    if (std::int64_t(*last) - *first < 2 * std::int64_t(saleCount) + 1024) {
        linesSQL = SaleReportLinesSQL(*first, *last);
    } else {
        const std::vector<std::pair<int, int>> runs = SaleCodeRuns(std::move(codes), 4);
        // A run must hold a few sales to pay; the statement stays under a
        // megabyte, the smallest packet a server has taken by default.
        const bool byRuns = runs.size() * 4 <= std::size_t(saleCount) && runs.size() <= 40000;
        linesSQL = byRuns ? SaleReportLinesSQL(runs) : SaleReportLinesSQL(filter);
    }
    // Ranking the buyers alone means going over the sales once more; it
    // pays when they are fewer than the customers, whom the server would
    // sort otherwise (its estimate of them is enough).
    RecordsetPtr estimate;
    if (!open(estimate, QStringLiteral("SELECT TABLE_ROWS FROM information_schema.TABLES "
                                       "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 't_customer'")))
        return std::nullopt;
    const double customerCount = estimate->RecordCount() > 0 ? toDouble(estimate->Bytes(0, 0)) : 0;
    const QString customersSQL =
        sales->RecordCount() < customerCount ? SaleReportCustomersSQL(filter) : SaleReportCustomersSQL();
    if (!open(lines, linesSQL) || !open(stores, SaleReportStoresSQL(filter)) || !open(customers, customersSQL)
        || !open(products, SaleReportProductsSQL()))
        return std::nullopt;
    return BuildSaleReport({*sales, *lines, *stores, *customers, *products});
}

} // namespace

std::optional<spread::RowBlock> ReadSaleReport(const ReportFilter &filter)
{
    // One snapshot for the reads, as one statement would see; read again
    // from the start when it met a lost connection.
    std::optional<spread::RowBlock> rows;
    DbTransaction::readInSnapshot([&] {
        rows = readSaleReport(filter);
        return rows.has_value();
    });
    return rows;
}

} // namespace reports
