#include "sales/pointledger.h"

#include "common/values.h"
#include "database/closers.h"
#include "database/dberror.h"
#include "database/dbtransaction.h"
#include "database/modmysqlfunc.h"
#include "sales/points.h"

#include <QDate>
#include <QStringList>

#include <optional>

#include <cmath>

namespace {

// The store's rows of both tables that a date condition keeps.
QString ledgerPurchases(const QString &sOffice, const QString &sDates)
{
    return QStringLiteral(" FROM t_point WHERE c_office = ") + sOffice + QStringLiteral(" AND mdate ") + sDates;
}

QString ledgerSales(const QString &sOffice, const QString &sDates)
{
    return QStringLiteral(" FROM t_sale WHERE c_office = ") + sOffice + QStringLiteral(" AND mdate ") + sDates;
}

// Non-members' sales dated before the cutoff that still hold points; a sale
// without its customer row drops out of the join.
const QString kReclaimJoin =
    QStringLiteral(" t_sale INNER JOIN t_customer ON t_customer.code = t_sale.c_customer");

QString reclaimWhere(const QString &sCutoff)
{
    return QStringLiteral(" WHERE t_customer.hid = '' AND t_sale.mdate < ") + SQLText(sCutoff)
           + QStringLiteral(" AND t_sale.spoint <> 0");
}

} // namespace

namespace sales {

QString LedgerKindText(bool bPurchase)
{
    return bPurchase ? QStringLiteral("적립") : QStringLiteral("사용");
}

std::optional<PointLedger> ReadPointLedger(int iOfficeCode, const QString &sFirstDay, const QString &sLastDay)
{
    const QString office = QString::number(iOfficeCode);
    const QString before = QStringLiteral("< ") + SQLText(sFirstDay);
    const QString within = QStringLiteral("BETWEEN ") + SQLText(sFirstDay) + QStringLiteral(" AND ") + SQLText(sLastDay);
    PointLedger ledger;

    // The purchases and the sales each summed by the server, along the
    // store's index: years of sales come back as one number.
    RecordsetPtr rs;
    if (OpenRecordset(rs, QStringLiteral("SELECT SUM(spoint) AS pt") + ledgerPurchases(office, before)
                              + QStringLiteral(" UNION ALL SELECT SUM(upoint - (spoint + vpoint))")
                              + ledgerSales(office, before))
        < 0)
        return std::nullopt;
    for (; rs && !rs->Eof(); rs->MoveNext())
        ledger.opening += rs->Fields(0).toDouble();
    CloseRS(rs);

    // src 0 purchases, 1 sales: a purchase comes first at the same moment.
    if (OpenRecordset(rs, QStringLiteral("SELECT mdate, mtime, 0 AS src, code, spoint AS pp, 0 AS mp")
                              + ledgerPurchases(office, within)
                              + QStringLiteral(" UNION ALL SELECT mdate, mtime, 1, code, upoint, spoint + vpoint")
                              + ledgerSales(office, within) + QStringLiteral(" ORDER BY mdate, mtime, src, code"))
        < 0)
        return std::nullopt;
    if (rs)
        ledger.rows.reserve(std::size_t(rs->RecordCount()));
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        PointLedgerRow row;
        row.mdate = rs->Fields(0);
        row.mtime = rs->Fields(1);
        row.purchase = rs->Fields(2) == QLatin1String("0");
        row.added = rs->Fields(4).toDouble();
        row.taken = rs->Fields(5).toDouble();
        ledger.rows.push_back(row);
    }
    CloseRS(rs);
    RunLedgerBalances(ledger);
    return ledger;
}

void RunLedgerBalances(PointLedger &ledger)
{
    double balance = ledger.opening;
    for (PointLedgerRow &row : ledger.rows) {
        balance += row.added - row.taken;
        row.balance = balance;
    }
}

int ChosenStoreCode(const QString &sTag)
{
    if (sTag.isEmpty())
        return 0;
    const int code = int(LeadingNumber(NzNum(sTag, 1).toString()));
    return code == 1 ? 0 : code;
}

int ReadReclaimDays(int iLOfficeCode)
{
    const QString days =
        GetSQLValue(QStringLiteral("SELECT repoint FROM local_office WHERE code = ") + QString::number(iLOfficeCode));
    return int(std::nearbyint(days.toDouble()));
}

QString ReclaimCutoff(const QString &sServerNow, int iDays)
{
    const QDate today = QDate::fromString(sServerNow.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!today.isValid())
        return QString();
    return today.addDays(-iDays).toString(QStringLiteral("yyyy-MM-dd"));
}

ReclaimOutcome ReclaimNonMemberPoints(int iDays)
{
    ReclaimOutcome outcome;
    if (iDays <= 0) {
        outcome.done = true;
        return outcome;
    }
    std::optional<DbTransaction> tx;
    try {
        // Whose points go and in which stores, read before the scope and
        // without a lock; then the stores' rows and the customers' rows are
        // locked before any of their sales, as every scope that moves points
        // locks (store, customer, sale, and last the store's kept account,
        // which the server moves with each sale), so a till paying in one of
        // those stores or for one of those customers waits instead of
        // deadlocking. The scope's first plain read (the balances' refresh)
        // then comes after its locks, so at either isolation level it sees
        // every payment committed before them. The statements below keep to
        // the stores and customers locked (a sale that turns old and paid
        // meanwhile waits for the next reclaim).
        QString cutoff;
        QStringList stores, candidates;
        {
            // A scope of its own that locks nothing: the reads go where the
            // writes will, and it ends before the locks are taken.
            DbTransaction peek(DbTransaction::Contended);
            const QString now = GetSQLValue(QStringLiteral("SELECT NOW()"));
            cutoff = ReclaimCutoff(now, iDays);
            if (cutoff.isEmpty()) {
                outcome.error = QStringLiteral("서버의 날짜를 읽을 수 없습니다: ") + now;
                return outcome;
            }
            RecordsetPtr rs;
            if (OpenRecordset(rs, QStringLiteral("SELECT DISTINCT t_sale.c_office FROM") + kReclaimJoin
                                      + reclaimWhere(cutoff) + QStringLiteral(" ORDER BY t_sale.c_office"))
                < 0)
                return outcome; // the failed read has shown its box
            for (; rs && !rs->Eof(); rs->MoveNext())
                stores << QString::number(rs->Fields(0).toInt());
            CloseRS(rs);
            if (OpenRecordset(rs, QStringLiteral("SELECT DISTINCT t_sale.c_customer FROM") + kReclaimJoin
                                      + reclaimWhere(cutoff) + QStringLiteral(" ORDER BY t_sale.c_customer"))
                < 0)
                return outcome;
            for (; rs && !rs->Eof(); rs->MoveNext())
                candidates << QString::number(rs->Fields(0).toInt());
        }

        RecordsetPtr rs;
        tx.emplace(DbTransaction::Contended);
        if (!stores.isEmpty()
            && OpenRecordset(rs, QStringLiteral("SELECT code FROM office WHERE code IN (") + stores.join(QLatin1Char(','))
                                     + QStringLiteral(") ORDER BY code FOR UPDATE"))
                   < 0)
            throw DbError(DbError::ObjectNotSet, QStringLiteral("ReclaimNonMemberPoints"), QString());
        CloseRS(rs);

        std::vector<int> customers;
        int sales = 0;
        if (!candidates.isEmpty()) {
            if (OpenRecordset(rs, QStringLiteral("SELECT code FROM t_customer WHERE hid = '' AND code IN (")
                                      + candidates.join(QLatin1Char(',')) + QStringLiteral(") ORDER BY code FOR UPDATE"))
                < 0)
                throw DbError(DbError::ObjectNotSet, QStringLiteral("ReclaimNonMemberPoints"), QString());
            QStringList locked;
            for (; rs && !rs->Eof(); rs->MoveNext()) {
                customers.push_back(rs->Fields(0).toInt());
                locked << QString::number(customers.back());
            }
            CloseRS(rs);
            if (!locked.isEmpty() && !stores.isEmpty()) {
                const QString where = QStringLiteral(" WHERE t_sale.c_customer IN (") + locked.join(QLatin1Char(','))
                                      + QStringLiteral(") AND t_sale.c_office IN (") + stores.join(QLatin1Char(','))
                                      + QStringLiteral(") AND t_sale.mdate < ") + SQLText(cutoff)
                                      + QStringLiteral(" AND t_sale.spoint <> 0");
                ExecSQL(QStringLiteral("UPDATE t_sale SET t_sale.rpoint = t_sale.spoint") + where);
                sales = ExecSQL(QStringLiteral("UPDATE t_sale SET t_sale.spoint = 0") + where);
            }
        }
        if (!UpdateCustActualPoints(customers) || !tx->commit()) {
            if (tx->lockConflict())
                outcome.error = LockConflictText();
            return outcome;
        }
        outcome.done = true;
        outcome.sales = sales;
        outcome.customers = int(customers.size());
    } catch (const DbError &) {
        // The failed read has shown its box, or a lock conflict ended the
        // scope quietly; leaving it rolls back.
        if (tx && tx->lockConflict())
            outcome.error = LockConflictText();
    }
    return outcome;
}

} // namespace sales
