/*
 * Builds the SQL text for listing and picking one store's products, and runs the reads, inserts,
 * updates and guarded deletes on t_product. The list and picker queries are returned as strings
 * for the caller to run, while read, insert, update and remove run their own statements through
 * the database layer. Inserts and updates first lock the store and class rows a product refers to,
 * then hand DbTransaction a test of the written row. productColumns and valueList share one column
 * order, which both the INSERT text and the UPDATE assignments depend on.
 */
#include "records/producttable.h"

#include "database/closers.h"
#include "database/codedraw.h"
#include "database/dberror.h"
#include "database/dbtransaction.h"
#include "database/guardeddelete.h"
#include "database/modmysqlfunc.h"
#include "common/appstate.h"
#include "common/numberformat.h"
#include "common/values.h"
#include "shell/fillcombo.h"

#include <cmath>
#include <optional>

namespace {

// The typed text passes through SQLEscapeLike before it is quoted into a contains-pattern. For
// example, column "mname" and text "ab" give "mname LIKE '%ab%'".
QString productLike(const QString &column, const QString &text)
{
    return column + QStringLiteral(" LIKE '%") + SQLEscapeLike(text) + QStringLiteral("%'");
}

// The patterns are ORed inside one pair of parentheses, so an AND placed before them applies to
// the whole group. For example, columns a and b with text x give "(a LIKE '%x%' OR b LIKE '%x%')".
// Every call here passes four columns.
QString productLikeAny(const QStringList &columns, const QString &text)
{
    QStringList parts;
    for (const QString &column : columns)
        parts << productLike(column, text);
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

} // namespace

// listQuery maps positions 1 to 4 onto its column list by index. Inserting or reordering an entry
// here changes which column each name searches.
QStringList ProductTable::SearchFields()
{
    return {QStringLiteral("전체"), QStringLiteral("관리번호"), QStringLiteral("상품명"), QStringLiteral("규격"),
            QStringLiteral("메모")};
}

QString ProductTable::listQuery(const QString &searchField, const QString &text) const
{
    const QString office = QString::number(m_officeCode);
    // A product without a class points at the placeholder class, which
    // belongs to no store: the left join and the second branch keep this
    // store's unclassed products in the list.
    QString sql = QStringLiteral(
                      "SELECT t_product.mcode, t_prodclass.mname AS pcname, office.mname AS oname, t_product.mname, "
                      "t_product.norm, t_product.sprice, t_product.bigo, t_product.code "
                      "FROM t_product INNER JOIN office ON office.code = t_product.c_office "
                      "LEFT JOIN t_prodclass ON t_prodclass.code = t_product.c_prodclass "
                      "WHERE t_product.code <> 1 AND (t_prodclass.c_office = %1 "
                      "OR (t_product.c_prodclass = 1 AND t_product.c_office = %1))")
                      .arg(office);
    if (!text.isEmpty()) {
        const QStringList fields = SearchFields();
        const QStringList columns{QStringLiteral("t_product.mcode"), QStringLiteral("t_product.mname"),
                                  QStringLiteral("t_product.norm"), QStringLiteral("t_product.bigo")};
        // indexOf gives -1 for a name not in the list, and no condition is added. For example,
        // "상품명" is index 2, which selects columns.at(1), t_product.mname.
        const int which = fields.indexOf(searchField);
        if (which == 0)
            sql += QStringLiteral(" AND ") + productLikeAny(columns, text);
        else if (which > 0)
            sql += QStringLiteral(" AND ") + productLike(columns.at(which - 1), text);
    }
    // The ordering is appended after any search condition, because ORDER BY must close the
    // statement.
    return sql + QStringLiteral(" ORDER BY t_product.mcode");
}

// Unlike listQuery, the text condition is always added; an empty text gives '%%', which matches
// any row with at least one of the four columns not NULL. The store filter here is the product's
// own c_office, not its class's store.
QString ProductTable::pickerQuery(const QString &text) const
{
    return QStringLiteral("SELECT code, mcode, mname, norm, sprice, bigo FROM t_product "
                          "WHERE code <> 1 AND c_office = ")
           + QString::number(m_officeCode) + QStringLiteral(" AND ")
           + productLikeAny({QStringLiteral("mcode"), QStringLiteral("mname"), QStringLiteral("norm"),
                             QStringLiteral("bigo")},
                            text)
           + QStringLiteral(" ORDER BY mname");
}

// The code is drawn from the mcode series of t_product, with width g_iCodeLen.
QString ProductTable::NextCode()
{
    return GetNextCode(QStringLiteral("t_product"), QStringLiteral("mcode"), g_iCodeLen);
}

bool ProductTable::read(int code, ProductRecord *rec)
{
    RecordsetPtr rs;
    const int rows = OpenRecordset(rs, QStringLiteral("SELECT * FROM t_product WHERE code = ") + QString::number(code));
    // A negative count is taken as a failed read and becomes DbError, so callers can tell a
    // failure from a missing row, which returns false.
    if (rows < 0)
        throw DbError(DbError::ObjectNotSet, QStringLiteral("DispRec"),
                      QStringLiteral("Object variable or With block variable not set"));
    if (rows == 0) {
        CloseRS(rs);
        return false;
    }
    rec->code = rs->Fields(QStringLiteral("code")).toInt();
    rec->mcode = rs->Fields(QStringLiteral("mcode"));
    rec->officeCode = rs->Fields(QStringLiteral("c_office")).toInt();
    rec->classCode = rs->Fields(QStringLiteral("c_prodclass")).toInt();
    rec->mname = rs->Fields(QStringLiteral("mname"));
    rec->norm = rs->Fields(QStringLiteral("norm"));
    // sprice comes back as text and is turned into a number through LeadingNumber.
    rec->sprice = LeadingNumber(rs->Fields(QStringLiteral("sprice")));
    rec->bigo = rs->Fields(QStringLiteral("bigo"));
    CloseRS(rs);
    return true;
}

namespace {

// The columns a save writes, in the order of valueList.
const QStringList &productColumns()
{
    // This list is built once. Its order must match valueList, since SqlAssignments pairs the two
    // lists by position.
    static const QStringList columns{QStringLiteral("mcode"), QStringLiteral("c_office"), QStringLiteral("c_prodclass"),
                                     QStringLiteral("mname"), QStringLiteral("norm"),     QStringLiteral("sprice"),
                                     QStringLiteral("bigo"),  QStringLiteral("updatechk")};
    return columns;
}

// Text goes through SQLText and the price through SQLNumber; the two keys are written as plain
// numbers. The stamp goes last, into updatechk.
QStringList valueList(const ProductRecord &rec, const QString &stamp)
{
    return {SQLText(rec.mcode), QString::number(rec.officeCode),
            QString::number(rec.classCode), SQLText(rec.mname),
            SQLText(rec.norm), SQLNumber(rec.sprice),
            SQLText(rec.bigo), SQLText(stamp)};
}

} // namespace

QString ProductTable::valuesOf(const ProductRecord &rec, const QString &stamp)
{
    return valueList(rec, stamp).join(QStringLiteral(", "));
}

namespace {

// What a product refers to, store before class.
QList<ReferredRow> productReferred(const ProductRecord &rec)
{
    // Each entry carries a table, a key and the name given to ReferredRowGone when that row has
    // been deleted.
    return {{QStringLiteral("office"), rec.officeCode, QStringLiteral("가맹점")},
            {QStringLiteral("t_prodclass"), rec.classCode, QStringLiteral("상품분류")}};
}

} // namespace

bool ProductTable::insert(ProductRecord *rec, bool autoCode)
{
    const QList<ReferredRow> referred = productReferred(*rec);
    std::optional<ReferredRow> gone;
    // run receives the code to try and writes it into rec. It locks the referred rows; when one is
    // gone, it records which in gone and returns 0 without inserting.
    const auto run = [rec, &referred, &gone](const QString &code) {
        rec->mcode = code;
        gone = LockReferredRows(referred);
        if (gone)
            return 0;
        const int rows = ExecSQL(QStringLiteral("INSERT INTO t_product (mcode, c_office, c_prodclass, mname, norm, "
                                                "sprice, bigo, updatechk) VALUES (")
                                 + valuesOf(*rec, GetNowStamp()) + QLatin1Char(')'));
        // The new key is read with GetInsertID directly after the INSERT, before any other
        // statement runs in run.
        if (rows > 0) {
            rec->code = GetInsertID();
            DbTransaction::keptIfInOpenScope(KeptIfRowExists(QStringLiteral("t_product"), rec->code));
        }
        return rows;
    };
    // stored stays false when DbError is caught or when run returned 0 because a referred row was
    // gone.
    bool stored = false;
    try {
        // run locks what the product refers to inside either scope.
        stored = autoCode ? InsertWithDrawnCode(QStringLiteral("t_product"), &ProductTable::NextCode, run) > 0
                          : WriteReferring({}, [&] { return run(rec->mcode); }) > 0;
    } catch (const DbError &) {
        // The failed read has shown its box; nothing was stored.
        return false;
    }
    // gone is only checked after the write scope has returned, so ReferredRowGone is raised
    // outside it, with nothing written.
    if (gone)
        throw ReferredRowGone(gone->what);
    return stored;
}

bool ProductTable::update(const ProductRecord &rec)
{
    // The values are built once, so the same stamp goes both into the UPDATE and into the test the
    // transaction keeps.
    const QStringList values = valueList(rec, GetNowStamp());
    const QString sql = QStringLiteral("UPDATE t_product SET ") + SqlAssignments(productColumns(), values)
                        + QStringLiteral(" WHERE code = ") + QString::number(rec.code);
    // WriteReferring gets the referred rows to lock, the write itself, and the product's own row
    // with the columns it rewrites.
    return WriteReferring(productReferred(rec),
                          [&] {
                              // The kept test compares the row with exactly the values this UPDATE
                              // writes.
                              DbTransaction::keptIfInOpenScope(
                                  KeptIfRowHolds(QStringLiteral("t_product"), rec.code, productColumns(), values));
                              return ExecSQL(sql);
                          },
                          OwnRow{QStringLiteral("t_product"), rec.code, productColumns()})
           > 0;
}

namespace {

const QList<RowReference> &productReferences()
{
    // Only sale lines, through t_saledetail.c_product, count as references that block a delete.
    static const QList<RowReference> tables{{QStringLiteral("t_saledetail"), QStringLiteral("c_product")}};
    return tables;
}

} // namespace

int ProductTable::saleLineCount(int code)
{
    return CountReferences(productReferences(), code);
}

// DeleteUnlessReferenced counts productReferences again itself, so a sale line added after
// saleLineCount still stops the delete.
DeleteOutcome ProductTable::remove(int code)
{
    return DeleteUnlessReferenced(QStringLiteral("t_product"), QStringLiteral("code"), code, productReferences());
}

bool ProductTable::fillOfficeCombo(QComboBox *cmb) const
{
    // The filter limits the store combo to this store's one row.
    return FillCombo(cmb, QStringLiteral("office"), QStringLiteral("mname"), false,
              QStringLiteral("code = ") + QString::number(m_officeCode));
}

bool ProductTable::fillClassCombo(QComboBox *cmb) const
{
    return FillCombo(cmb, QStringLiteral("t_prodclass"), QStringLiteral("mname"), false, classFilter());
}

QString ProductTable::classFilter() const
{
    // "code > 1" leaves out the placeholder class 1.
    return QStringLiteral("code > 1 AND c_office = ") + QString::number(m_officeCode);
}

// For example, " 1,234.5 " is trimmed and stripped of its commas to "1234.5", which gives 1234.5.
// Text that does not parse, an empty string, or a result that is infinite or NaN gives 0.
double ProductTable::PriceValue(const QString &text)
{
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(','));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

QString ProductTable::PriceText(double value)
{
    return FormatNum(value, 2, true, true);
}
