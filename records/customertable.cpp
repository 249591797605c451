/*
 * Builds and runs every statement on t_customer and turns each result into data for the dialogs
 * and grids: the filtered or full customer list, the picker's exact-match lookup, the read of one
 * row, insert, update, the reference count and the guarded delete. The search fields table links
 * each combo label to its columns, and listQuery uses it to build the WHERE condition. Insert and
 * update take their column list from columnsAndValues, so both write the same 18 columns. Both run
 * their statement inside a write scope and register a check with DbTransaction in that scope.
 */
#include "records/customertable.h"

#include "common/entryrules.h"
#include "common/values.h"
#include "database/codedraw.h"
#include "database/dberror.h"
#include "database/dbtransaction.h"
#include "database/guardeddelete.h"
#include "database/modmysqlfunc.h"
#include "records/customercode.h"
#include "shell/searchorregister.h"

namespace {

// "(a LIKE '%t%' OR b LIKE '%t%')" with the text matched literally.
QString containsAny(const QStringList &columns, const QString &text)
{
    // The escaped text is built into the pattern once, so every OR branch tests the same literal
    // substring; a search on 전화번호 gives five branches, one for each phone column.
    const QString pattern = QStringLiteral(" LIKE '%") + SQLEscapeLike(text) + QStringLiteral("%'");
    QStringList parts;
    for (const QString &c : columns)
        parts << QStringLiteral("c.") + c + pattern;
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// The columns each search field looks in, in the combo's order.
struct SearchField {
    // The label is both what the combo shows and the key listQuery compares the chosen field
    // against.
    const char *label;
    QStringList columns;
};

// Built once on first use; SearchFields and listQuery both read this one list, so a label here
// always matches a combo entry.
const std::vector<SearchField> &searchFields()
{
    static const std::vector<SearchField> fields = {
        {"전체", {"mcode", "cardid", "name", "nickname", "tel1", "tel2", "tel3", "tel4", "hp", "bigo"}},
        {"관리코드", {"mcode"}},
        {"카드번호", {"cardid"}},
        {"성명", {"name"}},
        {"약칭", {"nickname"}},
        {"전화번호", {"tel1", "tel2", "tel3", "tel4", "hp"}},
        {"메모", {"bigo"}},
    };
    return fields;
}

// The blank is always inserted: addr1 "Seoul" with an empty addr2 gives "Seoul ", and two empty
// lines give a single blank.
QString joinedAddress(const QString &addr1, const QString &addr2)
{
    QString out;
    out.reserve(addr1.size() + 1 + addr2.size());
    out.append(addr1).append(QLatin1Char(' ')).append(addr2);
    return out;
}

} // namespace

QStringList CustomerTable::SearchFields()
{
    QStringList out;
    for (const SearchField &f : searchFields())
        out << QString::fromUtf8(f.label);
    return out;
}

// An empty text, or a field name that no label matches, leaves condition empty and so takes the
// whole-list branch below.
QString CustomerTable::listQuery(const QString &searchField, const QString &text)
{
    QString condition;
    if (!text.isEmpty()) {
        for (const SearchField &f : searchFields()) {
            if (searchField == QString::fromUtf8(f.label)) {
                condition = QStringLiteral(" AND ") + containsAny(f.columns, text);
                break;
            }
        }
    }
    // The order fixes the indexes ListRows reads: mcode 0 through code 10, with the balance (sump)
    // appended as 11 by either branch.
    const QString columns = QStringLiteral("SELECT c.mcode, c.hid, c.cardid, c.name, c.nickname, c.tel1, c.hp, "
                                           "c.addr1, c.addr2, c.bigo, c.code, ");
    const QString order = QStringLiteral(" ORDER BY c.name, c.code");
    if (!condition.isEmpty()) {
        // A search finds few customers as a rule: each one's sales are
        // summed through the customer index, only for the rows found.
        return columns
               + QStringLiteral("(SELECT SUM(s.spoint - s.upoint) FROM t_sale s WHERE s.c_customer = c.code) AS sump "
                                "FROM t_customer c WHERE c.code <> 1")
               + condition + order;
    }
    // The whole list: every sale summed in one pass, then joined. The key
    // is an expression on purpose. Joined on the bare column the server
    // sums per customer (a temporary table filled and emptied 100,000
    // times: tens of seconds), and grouped on it, with only a one-column
    // customer index, it walks that index fetching each sale row by row.
    // This way it reads a covering index (customer, points) when there is
    // one and the table once when not, and names no index.
    return columns
           + QStringLiteral("s.sump FROM t_customer c LEFT JOIN (SELECT c_customer + 0 AS customer, "
                            "SUM(spoint - upoint) AS sump FROM t_sale GROUP BY c_customer + 0) s "
                            "ON s.customer = c.code WHERE c.code <> 1")
           + order;
}

std::optional<std::vector<QStringList>> CustomerTable::ListRows(const QString &searchField, const QString &text)
{
    std::vector<QStringList> rows;
    RecordsetPtr rs;
    // A negative count means the query failed; zero or a null recordset is an ordinary empty list.
    const int n = OpenRecordset(rs, listQuery(searchField, text));
    if (n < 0)
        return std::nullopt;
    if (!rs || n == 0)
        return rows;
    rows.reserve(static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r) {
        QStringList cells;
        cells.reserve(11);
        // The cells are not in column order: index 11 (the balance) comes before index 10 (code),
        // so the grid's last two cells are the balance, then the key.
        cells << rs->Value(r, 0) << rs->Value(r, 1) << CardIdShown(rs->Value(r, 2)) << rs->Value(r, 3)
              << rs->Value(r, 4) << rs->Value(r, 5) << rs->Value(r, 6)
              << joinedAddress(rs->Value(r, 7), rs->Value(r, 8)) << rs->Value(r, 9) << rs->Value(r, 11)
              << rs->Value(r, 10);
        rows.push_back(std::move(cells));
    }
    return rows;
}

QString CustomerTable::PickerText(const QString &text)
{
    // "01012345678" (11 characters, numeric) is passed to FormatTelNo; "1234567" (7) or "010-1234"
    // (not numeric) is compared as typed.
    if (text.size() >= 8 && text.size() <= 11 && IsNumericText(text))
        return FormatTelNo(text);
    return text;
}

QString CustomerTable::pickerQuery(const QString &text)
{
    // Escaped once and compared with cardid, the four tel columns, hp and name, so a card number,
    // a phone or an exact name each finds the customer.
    const QString v = SQLText(PickerText(text));
    return QStringLiteral("SELECT code, mcode, cardid, name, nickname, tel1, addr1, addr2 FROM t_customer "
                          "WHERE code <> 1 AND (cardid = ")
           + v + QStringLiteral(" OR tel1 = ") + v + QStringLiteral(" OR tel2 = ") + v + QStringLiteral(" OR tel3 = ")
           + v + QStringLiteral(" OR tel4 = ") + v + QStringLiteral(" OR hp = ") + v + QStringLiteral(" OR name = ") + v
           + QStringLiteral(") ORDER BY mcode, code");
}

std::vector<QStringList> CustomerTable::PickerRows(const QString &text)
{
    std::vector<QStringList> rows;
    RecordsetPtr rs;
    const int n = OpenRecordset(rs, pickerQuery(text));
    // Unlike ListRows, a failed query here gives the same empty list as no match.
    if (!rs || n <= 0)
        return rows;
    for (int r = 0; r < n; ++r) {
        // Cells: mcode, cardid as stored, name, nickname, tel1, joined address, then the key from
        // column 0.
        rows.push_back({rs->Value(r, 1), rs->Value(r, 2), rs->Value(r, 3), rs->Value(r, 4), rs->Value(r, 5),
                        joinedAddress(rs->Value(r, 6), rs->Value(r, 7)), rs->Value(r, 0)});
    }
    return rows;
}

bool CustomerTable::read(int code, CustomerRecord *rec)
{
    RecordsetPtr rs;
    // Throws rather than returning false, so callers can tell a failed read from a code that has
    // no row.
    if (OpenRecordset(rs, QStringLiteral("SELECT * FROM t_customer WHERE code = ") + QString::number(code)) < 0)
        throw DbError(DbError::ObjectNotSet, QStringLiteral("DispRec"),
                      QStringLiteral("Object variable or With block variable not set"));
    if (!rs || rs->Eof())
        return false;
    // Columns are fetched by name, so the order of t_customer's columns does not matter; fields
    // the record lacks are ignored.
    rec->code = rs->Fields(QStringLiteral("code")).toInt();
    rec->mcode = rs->Fields(QStringLiteral("mcode"));
    rec->hid = rs->Fields(QStringLiteral("hid"));
    rec->cardid = rs->Fields(QStringLiteral("cardid"));
    rec->name = rs->Fields(QStringLiteral("name"));
    rec->nickname = rs->Fields(QStringLiteral("nickname"));
    rec->hp = rs->Fields(QStringLiteral("hp"));
    rec->tel1 = rs->Fields(QStringLiteral("tel1"));
    rec->tel2 = rs->Fields(QStringLiteral("tel2"));
    rec->tel3 = rs->Fields(QStringLiteral("tel3"));
    rec->tel4 = rs->Fields(QStringLiteral("tel4"));
    rec->zipcode = rs->Fields(QStringLiteral("zipcode"));
    rec->addr1 = rs->Fields(QStringLiteral("addr1"));
    rec->addr2 = rs->Fields(QStringLiteral("addr2"));
    rec->zipcode2 = rs->Fields(QStringLiteral("zipcode2"));
    rec->addr21 = rs->Fields(QStringLiteral("addr21"));
    rec->addr22 = rs->Fields(QStringLiteral("addr22"));
    rec->email = rs->Fields(QStringLiteral("email"));
    rec->bigo = rs->Fields(QStringLiteral("bigo"));
    return true;
}

namespace {

// The columns a save writes, and their values as SQL texts.
void columnsAndValues(const CustomerRecord &rec, const QString &stamp, QStringList *columns, QStringList *values)
{
    // The pointers refer to rec and stamp, which outlive this call; updatechk carries the save's
    // stamp, so every save rewrites it.
    const std::pair<const char *, const QString *> pairs[] = {
        {"mcode", &rec.mcode},       {"cardid", &rec.cardid}, {"name", &rec.name},     {"nickname", &rec.nickname},
        {"tel1", &rec.tel1},         {"tel2", &rec.tel2},     {"tel3", &rec.tel3},     {"tel4", &rec.tel4},
        {"hp", &rec.hp},             {"zipcode", &rec.zipcode}, {"addr1", &rec.addr1}, {"addr2", &rec.addr2},
        {"zipcode2", &rec.zipcode2}, {"addr21", &rec.addr21}, {"addr22", &rec.addr22}, {"email", &rec.email},
        {"bigo", &rec.bigo},         {"updatechk", &stamp},
    };
    for (const auto &[column, value] : pairs) {
        *columns << QLatin1String(column);
        *values << SQLText(*value);
    }
}

} // namespace

QString CustomerTable::assignments(const CustomerRecord &rec, const QString &stamp)
{
    QStringList columns, values;
    columnsAndValues(rec, stamp, &columns, &values);
    return SqlAssignments(columns, values);
}

bool CustomerTable::insert(CustomerRecord *rec, bool autoCode)
{
    const QString stamp = GetNowStamp();
    int id = 0;
    // The key is read right after the statement: a commit resets it.
    auto run = [&](const CustomerRecord &r) {
        const int rows = ExecSQL(QStringLiteral("INSERT INTO t_customer SET ") + assignments(r, stamp));
        // The key is taken only when a row was added, and the open scope, if any, is given the
        // test that a row with that key exists.
        if (rows > 0) {
            id = GetInsertID();
            DbTransaction::keptIfInOpenScope(KeptIfRowExists(QStringLiteral("t_customer"), id));
        }
        return rows;
    };
    // Without autoCode, rec->mcode is stored as given, and rec->code is set only after a
    // successful insert.
    if (!autoCode) {
        // A scope of its own, so that a lock held elsewhere is waited for
        // in tries and ends in the conflict box, never the server's.
        if (WriteReferring({}, [&] { return run(*rec); }) <= 0)
            return false;
        rec->code = id;
        return true;
    }
    // Holds the code the writer was last given; it may be empty when the day's series is used up,
    // and the row is stored with it all the same.
    QString drawn;
    const int rows = InsertWithDrawnCode(QStringLiteral("t_customer"), [] { return NewCustCode(); },
                                         [&](const QString &code) {
                                             drawn = code;
                                             // The insert works on a copy, so rec keeps its old
                                             // mcode and code when nothing is stored.
                                             CustomerRecord r = *rec;
                                             r.mcode = code;
                                             return run(r);
                                         });
    if (rows <= 0)
        return false;
    rec->mcode = drawn;
    rec->code = id;
    return true;
}

bool CustomerTable::update(const CustomerRecord &rec)
{
    QStringList columns, values;
    // The column and value lists are kept, so the same texts feed both the UPDATE and the check
    // registered below.
    columnsAndValues(rec, GetNowStamp(), &columns, &values);
    const QString sql = QStringLiteral("UPDATE t_customer SET ") + SqlAssignments(columns, values)
                        + QStringLiteral(" WHERE code = ") + QString::number(rec.code);
    return WriteReferring({}, [&] {
        // Registered inside the scope before the statement runs: the check compares the row's
        // columns with the values this save wrote.
        DbTransaction::keptIfInOpenScope(KeptIfRowHolds(QStringLiteral("t_customer"), rec.code, columns, values));
        return ExecSQL(sql);
    }) > 0;
}

namespace {

// The order of this list is the order in which references are counted: sales first, then the point
// log.
const QList<RowReference> &customerReferences()
{
    static const QList<RowReference> tables{{QStringLiteral("t_sale"), QStringLiteral("c_customer")},
                                            {QStringLiteral("t_pointlog"), QStringLiteral("c_customer")}};
    return tables;
}

} // namespace

int CustomerTable::referenceCount(int code)
{
    return CountReferences(customerReferences(), code);
}

DeleteOutcome CustomerTable::remove(int code)
{
    // The same reference list as referenceCount, so the delete re-checks exactly the tables that
    // were counted.
    return DeleteUnlessReferenced(QStringLiteral("t_customer"), QStringLiteral("code"), code, customerReferences());
}
