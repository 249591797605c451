#include "sales/pointledger.h"

#include "common/values.h"
#include "database/closers.h"
#include "database/dberror.h"
#include "database/dbtransaction.h"
#include "database/modmysqlfunc.h"
#include "sales/points.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <vector>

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

// The cause of a scope ended by a lock conflict: the usual text while
// nothing of the run was kept, else one that does not say so.
QString reclaimConflictText(const sales::ReclaimOutcome &soFar)
{
    return soFar.scopes == 0 ? LockConflictText() : QStringLiteral("다른 작업과 겹쳐 멈췄습니다.");
}

// One scope of the reclaim: one store's sales dated before the cutoff of
// the customers listed, within [firstSale, lastSale] when those are set
// (one customer's share of his many sales).
struct ReclaimScope {
    int office = 0;
    std::vector<int> customers; // by code
    int firstSale = 0;
    int lastSale = 0;
    QString cutoff;
    int sales = 0; // to change, as the plan counted them
    bool counted = false; // held elsewhere when the rest of their scope was kept (and counted)
};

QString codeList(const std::vector<int> &codes)
{
    QStringList list;
    list.reserve(qsizetype(codes.size()));
    for (int code : codes)
        list << QString::number(code);
    return list.join(QLatin1Char(','));
}

// The conditions of the store's sales of these customers, within
// [firstSale, lastSale] when firstSale is set, whose points the reclaim
// takes.
QString candidateSales(const QString &sCutoff, int iOffice, const std::vector<int> &customers, int firstSale = 0,
                       int lastSale = 0)
{
    QString where = QStringLiteral(" WHERE t_sale.c_office = ") + QString::number(iOffice)
                    + QStringLiteral(" AND t_sale.c_customer IN (") + codeList(customers) + QLatin1Char(')');
    if (firstSale != 0)
        where += QStringLiteral(" AND t_sale.code BETWEEN ") + QString::number(firstSale) + QStringLiteral(" AND ")
                 + QString::number(lastSale);
    return where + QStringLiteral(" AND t_sale.mdate < ") + SQLText(sCutoff) + QStringLiteral(" AND t_sale.spoint <> 0");
}

// The codes of the sales that condition keeps, in order.
bool readCandidateSales(const QString &sWhere, std::vector<int> &codes)
{
    RecordsetPtr rs;
    if (OpenRecordset(rs, QStringLiteral("SELECT t_sale.code FROM t_sale") + sWhere
                              + QStringLiteral(" ORDER BY t_sale.code"))
        < 0)
        return false;
    for (; rs && !rs->Eof(); rs->MoveNext())
        codes.push_back(rs->Fields(0).toInt());
    CloseRS(rs);
    return true;
}

// Runs one read of the plan in a scope of its own that locks nothing: the
// reads go where the writes will, and the scope ends (showing the box of a
// failed read) before anything else happens. False when the read failed.
template <typename Read>
bool planRead(Read read)
{
    DbTransaction peek(DbTransaction::Contended);
    return read();
}

// The codes of the sales the reclaim takes, by store and customer, each
// customer's in code order.
using CandidateSales = std::map<std::pair<int, int>, std::vector<int>>;

// Adds those with codes in [first, last], read along the sales' primary
// key, so the read takes as long as its range whatever the indexes.
bool readCandidateRange(const QString &sCutoff, qint64 first, qint64 last, CandidateSales &candidates)
{
    RecordsetPtr rs;
    if (OpenRecordset(rs, QStringLiteral("SELECT t_sale.code, t_sale.c_office, t_sale.c_customer FROM") + kReclaimJoin
                              + reclaimWhere(sCutoff) + QStringLiteral(" AND t_sale.code BETWEEN ")
                              + QString::number(first) + QStringLiteral(" AND ") + QString::number(last)
                              + QStringLiteral(" ORDER BY t_sale.code"))
        < 0)
        return false;
    for (; rs && !rs->Eof(); rs->MoveNext())
        candidates[{rs->Fields(1).toInt(), rs->Fields(2).toInt()}].push_back(rs->Fields(0).toInt());
    CloseRS(rs);
    return true;
}

// The scopes, store by store and within a store by customer code, each of
// at most slicing.sales sales to change as counted now. The sales are read
// a range of slicing.planCodes sale codes at a time, each read in a scope
// of its own, slicing.duringPlan told between them.
bool planReclaim(const QString &sCutoff, const sales::ReclaimSlicing &slicing, std::vector<ReclaimScope> &scopes)
{
    const int maxSales = std::max(1, slicing.sales);
    const qint64 rangeCodes = std::max(1, slicing.planCodes);
    qint64 first = 0;
    qint64 last = -1; // no sale: no range
    if (!planRead([&] {
            RecordsetPtr rs;
            if (OpenRecordset(rs, QStringLiteral("SELECT MIN(code), MAX(code) FROM t_sale")) < 0)
                return false;
            if (rs && !rs->Eof() && !rs->Fields(0).isEmpty()) {
                first = rs->Fields(0).toLongLong();
                last = rs->Fields(1).toLongLong();
            }
            CloseRS(rs);
            return true;
        }))
        return false;
    const int ranges = int((last - first + rangeCodes) / rangeCodes);
    CandidateSales candidates;
    for (int range = 0; range <= ranges; ++range) {
        if (range > 0) {
            const qint64 from = first + qint64(range - 1) * rangeCodes;
            if (!planRead([&] {
                    return readCandidateRange(sCutoff, from, std::min(last, from + rangeCodes - 1), candidates);
                }))
                return false;
        }
        if (slicing.duringPlan)
            slicing.duringPlan(range, ranges);
    }

    ReclaimScope open;
    auto close = [&] {
        if (!open.customers.empty())
            scopes.push_back(open);
        open.customers.clear();
        open.sales = 0;
    };
    for (const auto &[storeAndCustomer, codes] : candidates) {
        const auto [office, customer] = storeAndCustomer;
        const int sales = int(codes.size());
        if (office != open.office || open.sales + sales > maxSales)
            close();
        open.office = office;
        open.cutoff = sCutoff;
        if (sales <= maxSales) {
            open.customers.push_back(customer);
            open.sales += sales;
            continue;
        }
        // One customer with more than a scope's worth (the walk-in
        // customer of a busy store, say): ranges of his sales, each up to
        // the next range's first sale, the last up to his last sale now.
        for (std::size_t i = 0; i < codes.size(); i += std::size_t(maxSales)) {
            const std::size_t next = i + std::size_t(maxSales);
            ReclaimScope range{office, {customer}, codes[i], next < codes.size() ? codes[next] - 1 : codes.back(),
                               sCutoff, int(std::min(next, codes.size()) - i)};
            scopes.push_back(range);
        }
    }
    close();
    return true;
}

enum class ScopeEnd {
    Kept,
    HeldElsewhere, // a lock wait timed out or a deadlock was broken: nothing kept, no box
    Failed,        // a failed statement or read has shown its box
};

// One scope of the reclaim, kept whole or not at all. Its guests another
// program holds are passed over, not waited for, and listed in held: the
// scope is kept without them (Kept), or, when they were all it had left,
// keeps nothing (HeldElsewhere); either way they wait for a later pass.
ScopeEnd reclaimScope(const ReclaimScope &scope, sales::ReclaimOutcome &outcome, std::set<int> &refreshed,
                      std::vector<int> &held)
{
    held.clear();
    std::optional<DbTransaction> tx;
    try {
        // Locked as every scope that moves points locks: the store, the
        // customers by code, then their sales (and the server's trigger
        // takes the store's account last). The scope's first plain read
        // comes after the locks, so at either isolation level it sees every
        // payment committed before them. A customer who became a member
        // meanwhile drops out; a sale that turned old and paid meanwhile
        // waits for the next reclaim. Each wait is bounded, and a customer
        // another holds is skipped at once: the store's tills never wait
        // behind our lock of the store while we wait for him.
        tx.emplace(DbTransaction::BackOffice);
        LockStoreRow(scope.office); // a store gone keeps its sales' points going as before
        RecordsetPtr rs;
        // Along the key: a scan of a chain's many customers would lock
        // them all where the server keeps REPEATABLE READ. One another
        // holds is skipped, not waited for.
        if (OpenRecordset(rs, QStringLiteral("SELECT code FROM t_customer FORCE INDEX (PRIMARY) WHERE hid = '' AND "
                                             "code IN (")
                                  + codeList(scope.customers)
                                  + QStringLiteral(") ORDER BY code FOR UPDATE SKIP LOCKED"))
            < 0)
            throw DbError(DbError::ObjectNotSet, QStringLiteral("ReclaimNonMemberPoints"), QString());
        std::vector<int> customers;
        for (; rs && !rs->Eof(); rs->MoveNext())
            customers.push_back(rs->Fields(0).toInt());
        CloseRS(rs);
        // One not locked is held elsewhere, gone or a member now: a guest
        // as committed is held, and waits.
        std::vector<int> missing;
        std::set_difference(scope.customers.begin(), scope.customers.end(), customers.begin(), customers.end(),
                            std::back_inserter(missing));
        if (!missing.empty()) {
            if (OpenRecordset(rs, QStringLiteral("SELECT code FROM t_customer WHERE hid = '' AND code IN (")
                                      + codeList(missing) + QStringLiteral(") ORDER BY code"))
                < 0)
                throw DbError(DbError::ObjectNotSet, QStringLiteral("ReclaimNonMemberPoints"), QString());
            for (; rs && !rs->Eof(); rs->MoveNext())
                held.push_back(rs->Fields(0).toInt());
            CloseRS(rs);
        }
        if (customers.empty() && !held.empty()) {
            tx->rollback();
            return ScopeEnd::HeldElsewhere;
        }
        int changed = 0;
        if (!customers.empty()) {
            // The sales read first, then changed by their keys: a statement
            // along the store's or the customers' index would lock more
            // than these sales on a server that keeps REPEATABLE READ, and
            // a chain's own database may name its indexes otherwise. The
            // customers are locked, so no sale of theirs comes or goes
            // meanwhile; the statement still checks every condition again.
            const QString where =
                candidateSales(scope.cutoff, scope.office, customers, scope.firstSale, scope.lastSale);
            std::vector<int> sales;
            if (!readCandidateSales(where, sales))
                throw DbError(DbError::ObjectNotSet, QStringLiteral("ReclaimNonMemberPoints"), QString());
            // rpoint takes spoint before spoint becomes 0 (SET goes left to
            // right), so one statement does both and moves each account once.
            if (!sales.empty())
                changed = ExecSQL(QStringLiteral("UPDATE t_sale FORCE INDEX (PRIMARY) SET t_sale.rpoint = t_sale.spoint, "
                                                 "t_sale.spoint = 0")
                                  + where + QStringLiteral(" AND t_sale.code IN (") + codeList(sales)
                                  + QLatin1Char(')'));
        }
        if (!UpdateCustActualPoints(customers) || !tx->commit()) {
            held.clear();
            return tx->lockConflict() ? ScopeEnd::HeldElsewhere : ScopeEnd::Failed;
        }
        outcome.sales += changed;
        refreshed.insert(customers.begin(), customers.end());
        outcome.customers = int(refreshed.size());
        return ScopeEnd::Kept;
    } catch (const DbError &) {
        // The failed read has shown its box, or a lock conflict ended the
        // scope quietly; rolled back, so that the rows are free at once.
        held.clear();
        if (tx) {
            tx->rollback();
            if (tx->lockConflict())
                return ScopeEnd::HeldElsewhere;
        }
    }
    return ScopeEnd::Failed;
}

// Before a later pass tries a scope again: its customers, waited for a
// back-office wait at most while nothing else is held (not the store), so
// that one let go meanwhile is taken. False when the wait failed otherwise
// than on a lock (its box shown).
bool awaitCustomers(const std::vector<int> &customers)
{
    DbTransaction wait(DbTransaction::BackOffice);
    try {
        RecordsetPtr rs;
        OpenRecordset(rs, QStringLiteral("SELECT code FROM t_customer FORCE INDEX (PRIMARY) WHERE code IN (")
                              + codeList(customers) + QStringLiteral(") ORDER BY code FOR UPDATE"));
        CloseRS(rs);
    } catch (const DbError &) {
    }
    const bool ok = wait.ok();
    wait.rollback();
    return ok || wait.lockConflict();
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

ReclaimOutcome ReclaimNonMemberPoints(int iDays, const ReclaimSlicing &slicing)
{
    ReclaimOutcome outcome;
    if (iDays <= 0) {
        outcome.done = true;
        return outcome;
    }
    // Whose points go, store by store, read first and without a lock; the
    // scopes then take them a slice at a time, so that a store's tills
    // wait for one slice at most instead of the whole chain's run.
    std::vector<ReclaimScope> scopes;
    QString now;
    try {
        if (!planRead([&now] {
                now = GetSQLValue(QStringLiteral("SELECT NOW()"));
                return true;
            }))
            return outcome;
        const QString cutoff = ReclaimCutoff(now, iDays);
        if (cutoff.isEmpty()) {
            outcome.error = QStringLiteral("서버의 날짜를 읽을 수 없습니다: ") + now;
            return outcome;
        }
        if (!planReclaim(cutoff, slicing, scopes))
            return outcome; // the failed read has shown its box
    } catch (const DbError &) {
        return outcome;
    }
    outcome.plannedScopes = int(scopes.size());
    for (const ReclaimScope &scope : scopes)
        outcome.plannedSales += scope.sales;
    if (slicing.afterPlan)
        slicing.afterPlan(outcome);

    // A scope another program holds up goes to the back of the run, and so
    // do the guests of a scope another holds: the rest goes on meanwhile,
    // and by the next pass they may be free. A scope kept without its held
    // guests counts once; what of it is kept later is not one more.
    std::set<int> refreshed;
    std::vector<ReclaimScope> deferred;
    for (int pass = 0; pass <= sales::kReclaimRetryPasses && !scopes.empty(); ++pass) {
        for (ReclaimScope &scope : scopes) {
            if (pass > 0 && !awaitCustomers(scope.customers))
                return outcome;
            std::vector<int> held;
            const ScopeEnd end = reclaimScope(scope, outcome, refreshed, held);
            if (end == ScopeEnd::Failed)
                return outcome;
            if (end == ScopeEnd::Kept) {
                if (!scope.counted)
                    ++outcome.scopes;
                if (slicing.afterScope)
                    slicing.afterScope(outcome);
                if (held.empty())
                    continue;
                scope.counted = true;
            }
            if (!held.empty())
                scope.customers = std::move(held);
            deferred.push_back(std::move(scope));
        }
        scopes = std::move(deferred);
        deferred.clear();
    }
    if (!scopes.empty()) {
        outcome.error = reclaimConflictText(outcome);
        return outcome;
    }
    outcome.done = true;
    return outcome;
}

} // namespace sales
