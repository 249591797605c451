#include "sales/points.h"

#include "common/bytetext.h"
#include "common/values.h"
#include "database/closers.h"
#include "database/dberror.h"
#include "database/dbtransaction.h"
#include "database/modmysqlfunc.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// A sum read back from the server: NULL (no rows) reads "", which is 0.
double pointsSumValue(const QString &sSQL)
{
    return GetSQLValue(sSQL).toDouble();
}

// The balance of the customer whose code the SQL expression sCust gives,
// as one SQL expression: the reads and the stored copy use the same sums.
QString custBalanceExpr(const QString &sCust, int iExceptSale)
{
    QString sales = QStringLiteral("(SELECT IFNULL(SUM(t_sale.spoint - t_sale.upoint), 0) FROM t_sale WHERE "
                                   "t_sale.c_customer = ")
                    + sCust;
    if (iExceptSale != -1)
        sales += QStringLiteral(" AND t_sale.code <> ") + QString::number(iExceptSale);
    return sales + QStringLiteral(") + (SELECT IFNULL(SUM(t_pointlog.savepoint - t_pointlog.usepoint), 0) FROM "
                                  "t_pointlog WHERE t_pointlog.c_customer = ")
           + sCust + QStringLiteral(" AND t_pointlog.msection < 100)");
}

// A balance as the server summed it, to the last bit (SQLNumber keeps ten
// decimals only).
QString exactNumber(double dValue)
{
    return std::isfinite(dValue) ? QString::number(dValue, 'g', 17) : QStringLiteral("0");
}

// ExecSQL gives 0 both for no row changed and for a refused statement.
bool writeSucceeded(int iChanged)
{
    return iChanged > 0 || (g_oMySQL[0] && g_oMySQL[0]->isConnected() && g_oMySQL[0]->err_no() == 0);
}

} // namespace

double GetCustPointBalance(int iCustCode, int iExceptSale)
{
    // A customer without a row has no balance.
    return pointsSumValue(QStringLiteral("SELECT ") + custBalanceExpr(QStringLiteral("t_customer.code"), iExceptSale)
                          + QStringLiteral(" FROM t_customer WHERE t_customer.code = ") + QString::number(iCustCode));
}

bool UpdateCustActualPoint(int iCustCode, double *pWritten)
{
    // A plain read and a number: an UPDATE that reads the sums itself locks
    // the log's index gaps on a statement-logged server (and is logged as
    // unsafe there), which two tills' mirror-row inserts then deadlock on.
    const double balance = GetCustPointBalance(iCustCode, -1);
    if (pWritten)
        *pWritten = balance;
    return writeSucceeded(ExecSQL(QStringLiteral("UPDATE t_customer SET actualpoint = ") + exactNumber(balance)
                                  + QStringLiteral(" WHERE code = ") + QString::number(iCustCode)));
}

bool UpdateCustActualPoints(const std::vector<int> &custCodes)
{
    if (custCodes.empty())
        return true;
    QStringList codes;
    codes.reserve(qsizetype(custCodes.size()));
    for (int code : custCodes)
        codes << QString::number(code);
    const QString in = QStringLiteral(" IN (") + codes.join(QLatin1Char(',')) + QLatin1Char(')');
    RecordsetPtr rs;
    if (OpenRecordset(rs, QStringLiteral("SELECT t_customer.code, ")
                              + custBalanceExpr(QStringLiteral("t_customer.code"), -1)
                              + QStringLiteral(" FROM t_customer WHERE t_customer.code") + in)
        < 0)
        return false; // its box shown
    QString cases;
    for (; rs && !rs->Eof(); rs->MoveNext())
        cases += QStringLiteral(" WHEN ") + QString::number(rs->Fields(0).toInt()) + QStringLiteral(" THEN ")
                 + exactNumber(rs->Fields(1).toDouble());
    CloseRS(rs);
    if (cases.isEmpty())
        return true; // none of them is left
    // By the key: a scan of the table (the planner's choice for a long
    // list) would lock every customer where the server keeps REPEATABLE READ.
    return writeSucceeded(ExecSQL(QStringLiteral("UPDATE t_customer FORCE INDEX (PRIMARY) SET actualpoint = CASE code")
                                  + cases
                                  + QStringLiteral(" END WHERE code") + in));
}

bool SaveSalePointLog(int iSaleCode)
{
    const QString sale = QString::number(iSaleCode);
    RecordsetPtr rs;
    // Whether the mirror row exists comes with the sale: a round trip less.
    if (OpenRecordset(rs, QStringLiteral("SELECT t_sale.c_customer, t_sale.mdate, t_sale.mtime, t_sale.spoint, "
                                         "t_sale.upoint, office.mname, (SELECT COUNT(*) FROM t_pointlog WHERE "
                                         "t_pointlog.c_sale = t_sale.code) AS mirrored FROM t_sale INNER JOIN office "
                                         "ON office.code = t_sale.c_office WHERE t_sale.code = ")
                              + sale)
        <= 0)
        return false; // the sale or its store is gone: no row to mirror
    const QString customer = QString::number(rs->Fields(QStringLiteral("c_customer")).toInt());
    const QString mdate = rs->Fields(QStringLiteral("mdate"));
    const QString mtime = rs->Fields(QStringLiteral("mtime"));
    const double savepoint = rs->Fields(QStringLiteral("spoint")).toDouble();
    const double usepoint = rs->Fields(QStringLiteral("upoint")).toDouble();
    const QString memo = rs->Fields(QStringLiteral("mname")) + QStringLiteral(" 적립");
    const int existing = rs->Fields(QStringLiteral("mirrored")).toInt();
    rs.reset();
    const QString stamp = GetNowStamp();

    if (existing != 0) {
        ExecSQL(QStringLiteral("UPDATE t_pointlog SET c_customer = ") + customer + QStringLiteral(", c_sale = ") + sale
                + QStringLiteral(", mdate = ") + SQLText(mdate) + QStringLiteral(", mtime = ") + SQLText(mtime)
                + QStringLiteral(", savepoint = ") + SQLNumber(savepoint) + QStringLiteral(", usepoint = ")
                + SQLNumber(usepoint) + QStringLiteral(", msection = 110, bigo = ") + SQLText(memo)
                + QStringLiteral(", updatechk = ") + SQLText(stamp) + QStringLiteral(" WHERE c_sale = ") + sale);
    } else {
        ExecSQL(QStringLiteral("INSERT INTO t_pointlog (c_customer, c_sale, mdate, mtime, savepoint, usepoint, "
                               "msection, bigo, updatechk) VALUES (")
                + customer + QStringLiteral(", ") + sale + QStringLiteral(", ") + SQLText(mdate) + QStringLiteral(", ")
                + SQLText(mtime) + QStringLiteral(", ") + SQLNumber(savepoint) + QStringLiteral(", ")
                + SQLNumber(usepoint) + QStringLiteral(", 110, ") + SQLText(memo) + QStringLiteral(", ")
                + SQLText(stamp) + QStringLiteral(")"));
    }
    return true;
}

QString FormatSerialNo(const QString &sCode)
{
    const QString p = LPad(sCode, 20, QStringLiteral("0"));
    return MidH(p, 3, 2) + MidH(p, 7, 2) + QLatin1Char('-') + MidH(p, 13, 4) + QLatin1Char('-') + MidH(p, 5, 2)
           + MidH(p, 11, 2) + QLatin1Char('-') + MidH(p, 17, 4);
}

namespace {

// Each point as a decimal of ten places (the form SQLNumber writes), so
// the kept account and the sum of the rows are one exact number.
QString decimalPoints(const QString &sColumn)
{
    return QStringLiteral("CAST(") + sColumn + QStringLiteral(" AS DECIMAL(38,10))");
}

// Whether the database may keep the stores' accounts (db/pointaccount.sql
// made its completion marker), asked once per session of the connection
// that reads: a database made before them has no marker table and its
// accounts are summed from the rows. Whether the load completed is read
// with each account, as a reload may be cut off while the program runs.
struct KeptProbe {
    const cMySQL *conn = nullptr;
    int session = -1;
    bool kept = false;
};

// The probe of the connection GetSQLValue reads through: a scope reads
// through connection 0, the screens through the second one when there is
// one. None without a connection (the read that follows shows why).
KeptProbe *readingProbe()
{
    static KeptProbe probes[2];
    const bool inScope = g_oMySQL[0] && g_oMySQL[0]->inTransaction();
    const int slot = g_iDBIdx == 1 && !inScope ? 1 : 0;
    const cMySQL *conn = g_oMySQL[slot].get();
    if (!conn || !conn->isConnected())
        return nullptr;
    KeptProbe &probe = probes[slot];
    const int session = conn->thread_id();
    if (probe.conn != conn || probe.session != session) {
        const bool kept = GetSQLValue(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                                     "TABLE_SCHEMA = DATABASE() AND TABLE_NAME IN "
                                                     "('office_point_account', 'office_point_account_state')"))
                              .toInt()
                          == 2;
        probe = KeptProbe{conn, session, kept};
    }
    return &probe;
}

constexpr long kNoSuchTable = 1146; // ER_NO_SUCH_TABLE

} // namespace

double GetStorePointAccount(int iOfficeCode)
{
    const QString office = QString::number(iOfficeCode);
    const QString summed = QStringLiteral("(SELECT IFNULL(SUM(") + decimalPoints(QStringLiteral("spoint"))
                           + QStringLiteral("), 0) FROM t_point WHERE c_office = ") + office
                           + QStringLiteral(") + (SELECT IFNULL(SUM(") + decimalPoints(QStringLiteral("upoint"))
                           + QStringLiteral(" - ") + decimalPoints(QStringLiteral("spoint")) + QStringLiteral(" - ")
                           + decimalPoints(QStringLiteral("vpoint"))
                           + QStringLiteral("), 0) FROM t_sale WHERE c_office = ") + office + QStringLiteral(")");
    if (KeptProbe *probe = readingProbe(); probe && probe->kept) {
        // The marker and the account in one statement, one snapshot: the
        // rows are summed while a load is not complete, and while the
        // account table is not the one the load filled (its mark, the
        // row of store -2147483648, holds the second the server made the
        // table): one restored from a backup holds stale totals. The
        // marker says 2 only as the load wrote it: rows restored into
        // the table since take it away, a marker restored from a dump
        // says 0, and an earlier version of the load, which let restored
        // rows pass, wrote 1.
        const std::optional<QString> kept = GetSQLValueUnlessRefused(
            QStringLiteral("SELECT IF(EXISTS(SELECT 1 FROM office_point_account_state WHERE complete = 2) AND "
                           "(SELECT points FROM office_point_account WHERE c_office = -2147483648) = "
                           "(SELECT UNIX_TIMESTAMP(CREATE_TIME) FROM information_schema.TABLES WHERE "
                           "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'office_point_account'), "
                           "IFNULL((SELECT points FROM office_point_account WHERE c_office = ")
                + office + QStringLiteral("), 0), ") + summed + QStringLiteral(")"),
            kNoSuchTable);
        if (kept)
            return kept->toDouble();
        // Dropped since the session asked: summed as a database without
        // them is, and asked again at the next reading.
        *probe = KeptProbe();
    }
    return pointsSumValue(QStringLiteral("SELECT ") + summed);
}

bool LockStoreRow(int iOfficeCode)
{
    return !GetSQLValue(QStringLiteral("SELECT code FROM office WHERE code = ") + QString::number(iOfficeCode)
                        + QStringLiteral(" FOR UPDATE"))
                .isEmpty();
}

namespace {

QString lockingRead(const QString &sRead, RowWait wait)
{
    return wait == RowWait::AtOnce ? sRead + QStringLiteral(" NOWAIT") : sRead;
}

} // namespace

QString CustomerRowLock(int iCustCode)
{
    return QStringLiteral("SELECT hid FROM t_customer WHERE code = ") + QString::number(iCustCode)
           + QStringLiteral(" FOR UPDATE");
}

bool LockCustomerRow(int iCustCode, bool *member, RowWait wait)
{
    RecordsetPtr rs;
    const int rows = OpenRecordset(rs, lockingRead(CustomerRowLock(iCustCode), wait));
    if (rows < 0)
        throw DbError(DbError::ObjectNotSet, QStringLiteral("LockCustomerRow"),
                      QStringLiteral("Object variable or With block variable not set"));
    const bool found = rows > 0;
    if (member)
        *member = found && !rs->Fields(0).isEmpty();
    CloseRS(rs);
    return found;
}

namespace {

QString saleRowRead(int iSaleCode, const QString &more = QString())
{
    return QStringLiteral("SELECT c_office, c_customer, upoint, spoint, vpoint, rpoint") + more
           + QStringLiteral(" FROM t_sale WHERE code = ") + QString::number(iSaleCode);
}

// What the scopes that lock a sale change of it (the payment, the delivery
// address): their values before come with the lock, for a commit whose
// answer is lost (DbTransaction::rowReadInOpenScope).
const QStringList &saleChangedColumns()
{
    static const QStringList columns{QStringLiteral("c_customer"), QStringLiteral("mcash"),
                                     QStringLiteral("upoint"),     QStringLiteral("spoint"),
                                     QStringLiteral("vpoint"),     QStringLiteral("updatechk"),
                                     QStringLiteral("zipcode"),    QStringLiteral("addr1"),
                                     QStringLiteral("addr2")};
    return columns;
}

// The sale of saleRowRead's answer (rows of it: -1 when it failed).
LockedSale saleRowFrom(RecordsetPtr &rs, int rows)
{
    LockedSale sale;
    if (rows < 0)
        throw DbError(DbError::ObjectNotSet, QStringLiteral("LockSaleRow"),
                      QStringLiteral("Object variable or With block variable not set"));
    if (rows > 0) {
        sale.found = true;
        sale.office = rs->Value(0, 0).toInt();
        sale.customer = rs->Value(0, 1).toInt();
        sale.upoint = rs->Value(0, 2).toDouble();
        sale.spoint = rs->Value(0, 3).toDouble();
        sale.vpoint = rs->Value(0, 4).toDouble();
        sale.rpoint = rs->Value(0, 5).toDouble();
    }
    CloseRS(rs);
    return sale;
}

LockedSale readSaleRow(int iSaleCode, const QString &sLock)
{
    RecordsetPtr rs;
    const int rows = OpenRecordset(rs, saleRowRead(iSaleCode) + sLock);
    return saleRowFrom(rs, rows);
}

} // namespace

QString SaleRowLock(int iSaleCode)
{
    return QStringLiteral("SELECT code FROM t_sale WHERE code = ") + QString::number(iSaleCode)
           + QStringLiteral(" FOR UPDATE");
}

LockedSale LockSaleRow(int iSaleCode, RowWait wait, bool withAmount)
{
    // The lines summed for the row as it is read, so after its lock: a sum
    // of the sale's own code alone the server may work out beforehand. A
    // plain read: every change of a sale's lines holds the sale's row until
    // it is committed (SaleTable::changeLine), so under this lock the sum
    // is the lines as they stand, at either isolation level.
    const QString amount = withAmount ? QStringLiteral(", (SELECT COALESCE(SUM(d.mamount), 0) FROM t_saledetail d "
                                                       "WHERE d.c_sale = t_sale.code) AS lines_amount")
                                      : QString();
    RecordsetPtr rs;
    const int rows = OpenRecordset(rs, saleRowRead(iSaleCode, amount + BeforeColumns(saleChangedColumns()))
                                           + lockingRead(QStringLiteral(" FOR UPDATE"), wait));
    if (rows > 0)
        DbTransaction::rowReadInOpenScope(QStringLiteral("t_sale"), iSaleCode, saleChangedColumns(), *rs);
    const double lines = rows > 0 && withAmount ? rs->Fields(QStringLiteral("lines_amount")).toDouble() : 0;
    LockedSale sale = saleRowFrom(rs, rows);
    sale.amount = lines;
    return sale;
}

LockedSale PeekSaleOwners(int iSaleCode)
{
    return readSaleRow(iSaleCode, QString());
}

TillTryEnd RetryTillTry(const std::function<TillTry()> &tryOnce)
{
    LockRetry retry;
    for (;;) {
        const TillTry t = tryOnce();
        if (!t.heldUp)
            return TillTryEnd::Ended;
        // No scope is open: the store and everything else are free while
        // this waits.
        const bool again = t.ownRow.isEmpty() ? retry.again() : retry.waitFor(t.ownRow);
        if (!again)
            return retry.expired() ? TillTryEnd::LockConflict : TillTryEnd::WaitFailed;
    }
}

std::optional<LockedSale> TillPeekSaleOwners(int iSaleCode, bool *heldUp)
{
    *heldUp = false;
    cMySQL *c = g_oMySQL[0].get();
    if (!c)
        throw DbError(DbError::ObjectNotSet, QStringLiteral("TillPeekSaleOwners"),
                      QStringLiteral("Object variable or With block variable not set"));
    // One statement, in no scope: a scope would add three round trips to
    // every try. A plain read waits only for a table another holds, and the
    // statement itself bounds that wait. A deadlock over tables is held up
    // as much as a wait that ran out.
    RecordsetPtr rs = c->query(saleRowRead(iSaleCode), 0, BackOfficeLockWaitSeconds(), true);
    if (!rs) {
        *heldUp = c->lockConflict();
        return std::nullopt; // else the failure has shown its box
    }
    return saleRowFrom(rs, c->affected_rows());
}

double GetBranchPointUnit(int iLOfficeCode)
{
    return pointsSumValue(QStringLiteral("SELECT pointunit FROM local_office WHERE code = ")
                          + QString::number(iLOfficeCode));
}

double UsablePoints(double dBalance, double dUnit)
{
    if (!(dBalance > 0))
        return 0;
    double unit = std::nearbyint(dUnit); // half to even under the default rounding mode
    if (!(unit > 0))
        unit = 1;
    if (unit == 1)
        return dBalance;
    return unit * std::floor(dBalance / unit);
}

bool StorePointsCoverSale(bool bMember, double dAmount, double dStorePoints, double dCRate, double dORate)
{
    if (!bMember)
        return true;
    // 0.07 * 10000 is 700.0000000000001 in binary: a need equal to the
    // points in every shown digit is covered.
    const double need = (dORate + dCRate) * dAmount;
    return !(need - dStorePoints > 1e-9 * std::max(1.0, std::fabs(need)));
}
