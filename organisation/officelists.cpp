/*
 * Builds the SELECT statements of the branch and store list windows and pickers, and reads any
 * query into rows of text. A list query looks its combo caption up in BranchSearchItems() or
 * StoreSearchItems() and appends the SearchCondition for that item's columns. The store queries
 * add the login scope as further conditions. Every query leaves out the row whose code is 1 and
 * ends with a fixed ORDER BY.
 */
#include "organisation/officelists.h"

#include "database/modmysqlfunc.h"

namespace organisation {

namespace {

// Store columns get the office. prefix because the store queries join local_office, which has
// columns of the same names.
QStringList storeColumnsOf(const QStringList &names)
{
    QStringList qualified;
    for (const QString &n : names)
        qualified << QStringLiteral("office.") + n;
    return qualified;
}

// The first item whose caption matches exactly; the pointer points into items, so it must not
// outlive that list.
const SearchItem *findItem(const QList<SearchItem> &items, const QString &sItem)
{
    for (const SearchItem &item : items)
        if (item.caption == sItem)
            return &item;
    return nullptr;
}

QString itemCondition(const QList<SearchItem> &items, const QString &sItem, const QString &sText)
{
    const SearchItem *item = findItem(items, sItem);
    // An unknown caption gives no condition, so the list shows every row the scope allows.
    return item ? SearchCondition(item->columns, sText) : QString();
}

} // namespace

QList<SearchItem> BranchSearchItems()
{
    return {
        {QStringLiteral("전체"),
         {QStringLiteral("mname"), QStringLiteral("ceoname"), QStringLiteral("comno"), QStringLiteral("tel"),
          QStringLiteral("fax"), QStringLiteral("hp"), QStringLiteral("bigo")}},
        {QStringLiteral("지사명"), {QStringLiteral("mname")}},
        {QStringLiteral("대표자명"), {QStringLiteral("ceoname")}},
        {QStringLiteral("사업자번호"), {QStringLiteral("comno")}},
        {QStringLiteral("전화번호"), {QStringLiteral("tel"), QStringLiteral("fax"), QStringLiteral("hp")}},
        {QStringLiteral("메모"), {QStringLiteral("bigo")}},
    };
}

QList<SearchItem> StoreSearchItems()
{
    return {
        {QStringLiteral("전체"),
         storeColumnsOf({QStringLiteral("mcode"), QStringLiteral("mname"), QStringLiteral("ceoname"),
                         QStringLiteral("comno"), QStringLiteral("tel"), QStringLiteral("fax"), QStringLiteral("hp"),
                         QStringLiteral("bigo")})},
        {QStringLiteral("관리번호"), storeColumnsOf({QStringLiteral("mcode")})},
        {QStringLiteral("가맹점명"), storeColumnsOf({QStringLiteral("mname")})},
        {QStringLiteral("대표자명"), storeColumnsOf({QStringLiteral("ceoname")})},
        {QStringLiteral("사업자번호"), storeColumnsOf({QStringLiteral("comno")})},
        {QStringLiteral("전화번호"), storeColumnsOf({QStringLiteral("tel"), QStringLiteral("fax"), QStringLiteral("hp")})},
        {QStringLiteral("메모"), storeColumnsOf({QStringLiteral("bigo")})},
    };
}

QStringList SearchCaptions(const QList<SearchItem> &items)
{
    QStringList captions;
    for (const SearchItem &item : items)
        captions << item.caption;
    return captions;
}

QString SearchCondition(const QStringList &columns, const QString &sText)
{
    if (sText.isEmpty() || columns.isEmpty())
        return QString();
    // One pattern serves every column: columns mname and tel with text "kim" give " AND (mname
    // LIKE '%kim%' OR tel LIKE '%kim%')".
    const QString pattern = QStringLiteral(" LIKE '%") + SQLEscapeLikeWildcards(sText) + QStringLiteral("%'");
    QStringList tests;
    for (const QString &c : columns)
        tests << c + pattern;
    return QStringLiteral(" AND (") + tests.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QString BranchListSql(const QString &sItem, const QString &sText)
{
    // The WHERE clause is always present, so the search condition can begin with AND.
    return QStringLiteral("SELECT mcode, mname, ceoname, comno, tel, fax, hp, CONCAT(addr1, ' ', addr2), bigo, code"
                          " FROM local_office WHERE code <> 1")
           + itemCondition(BranchSearchItems(), sItem, sText) + QStringLiteral(" ORDER BY mcode, mname");
}

QString StoreListSql(const QString &sItem, const QString &sText, const UserLoginScope &scope)
{
    QString sql = QStringLiteral(
        "SELECT office.mcode, local_office.mname, office.mname, office.ceoname, office.comno, office.mstate,"
        " office.item, office.tel, CONCAT(office.addr1, ' ', office.addr2), office.bigo, office.code"
        " FROM office INNER JOIN local_office ON local_office.code = office.c_loffice WHERE office.code <> 1");
    // User code 1 sees every store; any other user is held to their branch and, unless their store
    // code is 1, to that one store.
    if (scope.userCode != 1) {
        sql += QStringLiteral(" AND office.c_loffice = ") + QString::number(scope.lofficeCode);
        if (scope.officeCode != 1)
            sql += QStringLiteral(" AND office.code = ") + QString::number(scope.officeCode);
    }
    return sql + itemCondition(StoreSearchItems(), sItem, sText) + QStringLiteral(" ORDER BY office.mcode");
}

QString StorePickerSql(const QString &sTxt, const QString &sWhr, const UserLoginScope &scope)
{
    QString sql = QStringLiteral(
        "SELECT office.mcode, local_office.mname, office.mname, office.ceoname, office.comno, office.tel,"
        " office.bigo, office.code"
        " FROM office INNER JOIN local_office ON local_office.code = office.c_loffice WHERE office.code <> 1");
    sql += SearchCondition({QStringLiteral("office.mname"), QStringLiteral("office.mcode"),
                            QStringLiteral("office.ceoname"), QStringLiteral("office.comno"),
                            QStringLiteral("local_office.mname")},
                           sTxt);
    // The cases exclude each other: a caller's condition replaces the scope entirely, a
    // non-administrator whose store code is 1 sees their branch, any other non-administrator only
    // their store, and an administrator is not limited.
    if (!sWhr.isEmpty())
        sql += QStringLiteral(" AND (") + sWhr + QLatin1Char(')');
    else if (!scope.adminLogin && scope.officeCode == 1)
        sql += QStringLiteral(" AND office.c_loffice = ") + QString::number(scope.lofficeCode);
    else if (!scope.adminLogin)
        sql += QStringLiteral(" AND office.code = ") + QString::number(scope.officeCode);
    return sql + QStringLiteral(" ORDER BY office.mname");
}

// The branch picker searches code, name, representative and memo, not the phone numbers the list
// window offers.
QString BranchPickerSql(const QString &sTxt)
{
    return QStringLiteral("SELECT mcode, mname, ceoname, tel, hp, bigo, code FROM local_office WHERE code <> 1")
           + SearchCondition({QStringLiteral("mcode"), QStringLiteral("mname"), QStringLiteral("ceoname"),
                              QStringLiteral("bigo")},
                             sTxt)
           + QStringLiteral(" ORDER BY mcode");
}

std::optional<std::vector<QStringList>> ReadRows(const QString &sql)
{
    RecordsetPtr rs;
    // A failed open gives nothing rather than an empty list, so callers can tell failure from no
    // rows.
    if (OpenRecordset(rs, sql) < 0 || !rs)
        return std::nullopt;
    std::vector<QStringList> rows;
    const int count = rs->RecordCount();
    const int fields = rs->FieldCount();
    rows.reserve(static_cast<std::size_t>(count));
    // Rows are read by index up to RecordCount(), every field as text.
    for (int r = 0; r < count; ++r) {
        QStringList row;
        row.reserve(fields);
        for (int f = 0; f < fields; ++f)
            row << rs->Value(r, f);
        rows.push_back(std::move(row));
    }
    CloseRS(rs);
    return rows;
}

} // namespace organisation
