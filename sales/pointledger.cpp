#include "sales/pointledger.h"

#include "common/values.h"
#include "database/closers.h"
#include "database/dberror.h"
#include "database/dbtransaction.h"
#include "database/guardeddelete.h"
#include "database/lockretry.h"
#include "database/modmysqlfunc.h"
#include "sales/points.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <tuple>
#include <list>
#include <map>
#include <memory>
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

// Likewise for a scope whose commit lost its answer, the server not
// keeping it or not reached again.
QString reclaimLostText(const sales::ReclaimOutcome &soFar, LostCommit lost)
{
    if (soFar.scopes == 0)
        return LostCommitText(lost);
    return lost == LostCommit::NotKept
               ? QStringLiteral("데이터베이스 서버와의 연결이 끊어져 멈췄습니다.")
               : QStringLiteral("데이터베이스 서버와의 연결이 끊어져 멈췄습니다. 마지막 부분이 저장되었는지 "
                                "확인하지 못했습니다.");
}

// One scope of the reclaim: one store's sales dated before the cutoff of
// the customers listed, within the sale codes [firstSale, lastSale] when
// ranged (one customer's share of his many sales), and only the sales
// listed when some are (those another held when the rest was kept).
struct ReclaimScope {
    int office = 0;
    std::vector<int> customers; // by code
    bool ranged = false;
    qint64 firstSale = 0;
    qint64 lastSale = 0;
    QString cutoff;
    int sales = 0; // to change, as the plan counted them
    bool counted = false; // held elsewhere when the rest of their scope was kept (and counted)
    std::vector<int> onlySales; // by code; none: all of them
};

QString codeList(const std::vector<int> &codes)
{
    QStringList list;
    list.reserve(qsizetype(codes.size()));
    for (int code : codes)
        list << QString::number(code);
    return list.join(QLatin1Char(','));
}

// The conditions of the scope's sales of these customers whose points the
// reclaim takes.
QString candidateSales(const ReclaimScope &scope, const std::vector<int> &customers)
{
    QString where = QStringLiteral(" WHERE t_sale.c_office = ") + QString::number(scope.office)
                    + QStringLiteral(" AND t_sale.c_customer IN (") + codeList(customers) + QLatin1Char(')');
    if (scope.ranged)
        where += QStringLiteral(" AND t_sale.code BETWEEN ") + QString::number(scope.firstSale)
                 + QStringLiteral(" AND ") + QString::number(scope.lastSale);
    if (!scope.onlySales.empty())
        where += QStringLiteral(" AND t_sale.code IN (") + codeList(scope.onlySales) + QLatin1Char(')');
    return where + QStringLiteral(" AND t_sale.mdate < ") + SQLText(scope.cutoff)
           + QStringLiteral(" AND t_sale.spoint <> 0");
}

// A sale and its customer.
struct SaleOf {
    int code;
    int customer;
};

// The sales that condition keeps, by code.
bool readCandidateSales(const QString &sWhere, std::vector<SaleOf> &sales)
{
    RecordsetPtr rs;
    if (OpenRecordset(rs, QStringLiteral("SELECT t_sale.code, t_sale.c_customer FROM t_sale") + sWhere
                              + QStringLiteral(" ORDER BY t_sale.code"))
        < 0)
        return false;
    for (; rs && !rs->Eof(); rs->MoveNext())
        sales.push_back({rs->Fields(0).toInt(), rs->Fields(1).toInt()});
    CloseRS(rs);
    return true;
}

// A read of the plan that a table held elsewhere ended (past the usual
// wait): no box of its own, the run's box says it once.
struct PlanReadHeld {};

// Runs one read of the plan in a scope of its own that locks nothing: the
// reads go where the writes will, and the scope ends (showing the box of a
// failed read) before anything else happens. A table held elsewhere is
// waited for as the server waits; a deadlock the server broke over tables
// ends the scope and the read is made again in a new one, within that
// wait (read keeps nothing of a read that failed). False when the read
// failed; PlanReadHeld raised when a lock held elsewhere ended it past the
// usual wait.
template <typename Read>
bool planRead(Read read)
{
    bool done = false;
    const bool ended = RetriedWhileHeld([&] {
        DbTransaction peek(DbTransaction::Contended);
        done = false;
        try {
            done = read();
        } catch (const DbError &) {
            if (!peek.lockConflict())
                throw;
        }
        return !done && peek.lockConflict();
    });
    if (!ended)
        throw PlanReadHeld{};
    return done;
}

// One customer's sales in one store that the reclaim takes, as counted,
// among the sale codes of one block (code DIV the scope's size): a block
// holds no more of his sales than one scope takes.
struct Share {
    int office;
    int customer;
    qint64 block;
    int sales;
};

bool byStoreCustomerAndBlock(const Share &a, const Share &b)
{
    return std::tie(a.office, a.customer, a.block) < std::tie(b.office, b.customer, b.block);
}

// The shares of the sales whose codes lie in [first, last], counted by the
// server along the sales' primary key (so the read takes as long as its
// range whatever the indexes), added to those read before.
bool readShares(const QString &sCutoff, qint64 first, qint64 last, int blockCodes, std::vector<Share> &shares)
{
    RecordsetPtr rs;
    if (OpenRecordset(rs, QStringLiteral("SELECT t_sale.c_office, t_sale.c_customer, t_sale.code DIV ")
                              + QString::number(blockCodes) + QStringLiteral(" AS block, COUNT(*) FROM") + kReclaimJoin
                              + reclaimWhere(sCutoff) + QStringLiteral(" AND t_sale.code BETWEEN ")
                              + QString::number(first) + QStringLiteral(" AND ") + QString::number(last)
                              + QStringLiteral(" GROUP BY t_sale.c_office, t_sale.c_customer, block"
                                               " ORDER BY t_sale.c_office, t_sale.c_customer, block"))
        < 0)
        return false;
    const auto before = std::ptrdiff_t(shares.size());
    for (; rs && !rs->Eof(); rs->MoveNext())
        shares.push_back({rs->Fields(0).toInt(), rs->Fields(1).toInt(), rs->Fields(2).toLongLong(),
                          rs->Fields(3).toInt()});
    CloseRS(rs);
    // One share per customer, store and block, in order, whatever range
    // its sales came from.
    std::inplace_merge(shares.begin(), shares.begin() + before, shares.end(), byStoreCustomerAndBlock);
    std::size_t kept = 0;
    for (std::size_t i = 1; i < shares.size(); ++i) {
        if (!byStoreCustomerAndBlock(shares[kept], shares[i]))
            shares[kept].sales += shares[i].sales;
        else
            shares[++kept] = shares[i];
    }
    if (!shares.empty())
        shares.resize(kept + 1);
    return true;
}

// The scopes, store by store and within a store by customer code, each of
// at most slicing.sales sales to change as counted now. The sales are
// counted a range of slicing.planCodes sale codes at a time, each read in
// a scope of its own, slicing.duringPlan told between them.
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
    std::vector<Share> shares;
    for (int range = 0; range <= ranges; ++range) {
        if (range > 0) {
            const qint64 from = first + qint64(range - 1) * rangeCodes;
            if (!planRead([&] {
                    return readShares(sCutoff, from, std::min(last, from + rangeCodes - 1), maxSales, shares);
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
    for (auto share = shares.begin(); share != shares.end();) {
        const int office = share->office;
        const int customer = share->customer;
        auto hisEnd = share;
        int sales = 0;
        for (; hisEnd != shares.end() && hisEnd->office == office && hisEnd->customer == customer; ++hisEnd)
            sales += hisEnd->sales;
        if (office != open.office || open.sales + sales > maxSales)
            close();
        open.office = office;
        open.cutoff = sCutoff;
        if (sales <= maxSales) {
            open.customers.push_back(customer);
            open.sales += sales;
            share = hisEnd;
            continue;
        }
        // One customer with more than a scope's worth (the walk-in
        // customer of a busy store, say): ranges of whole blocks of sale
        // codes, each up to the next range's first block, the last up to
        // the end of his last block.
        while (share != hisEnd) {
            ReclaimScope range{office, {customer}, true, share->block * maxSales, 0, sCutoff, 0, false, {}};
            for (; share != hisEnd && range.sales + share->sales <= maxSales; ++share)
                range.sales += share->sales;
            range.lastSale = (share != hisEnd ? share->block : std::prev(share)->block + 1) * maxSales - 1;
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

// How a try of a scope ended, and what of it another program held: its
// store's row (nothing of it tried), or guests and sales passed over at
// once. Those are left for later whether the rest was kept or not.
struct ScopeTry {
    ScopeEnd end = ScopeEnd::Failed;
    bool storeHeld = false;
    std::vector<int> guests;   // by code
    std::vector<SaleOf> sales; // by code
};

[[noreturn]] void readFailed()
{
    throw DbError(DbError::ObjectNotSet, QStringLiteral("ReclaimNonMemberPoints"), QString());
}

// One try of a scope, kept whole or not at all. Its guests and sales that
// another program holds are passed over, not waited for: the scope is
// kept without them (Kept), or, when they were all it had left, keeps
// nothing (HeldElsewhere); either way they are waited for later.
ScopeTry reclaimScope(const ReclaimScope &scope, sales::ReclaimOutcome &outcome, std::set<int> &refreshed)
{
    ScopeTry t;
    // A connection lost before the commit keeps nothing of the scope: told
    // once, with what the run kept before, as a commit the server did not
    // keep.
    ConnectionLossHush hush;
    const auto toldLost = [&] {
        if (hush.heard() && outcome.error.isEmpty())
            outcome.error = reclaimLostText(outcome, LostCommit::NotKept);
    };
    std::optional<DbTransaction> tx;
    bool atStore = true;
    try {
        // Locked as every scope that moves points locks: the store, the
        // customers by code, then their sales (and the server's trigger
        // takes the store's account last). The scope's first plain read
        // comes after the store's and the customers' locks, so at either
        // isolation level it sees every payment committed before them (a
        // payment takes both). A customer who became a member
        // meanwhile drops out; a sale that turned old and paid meanwhile
        // waits for the next reclaim. The store's row is waited for a
        // back-office second at most, holding nothing yet; a customer or a
        // sale another holds is skipped at once: the store's tills never
        // wait behind our lock of the store while we wait for him.
        tx.emplace(DbTransaction::BackOffice);
        LockStoreRow(scope.office); // a store gone keeps its sales' points going as before
        atStore = false;
        RecordsetPtr rs;
        // Along the key: a scan of a chain's many customers would lock
        // them all where the server keeps REPEATABLE READ.
        if (OpenRecordset(rs, QStringLiteral("SELECT code FROM t_customer FORCE INDEX (PRIMARY) WHERE hid = '' AND "
                                             "code IN (")
                                  + codeList(scope.customers)
                                  + QStringLiteral(") ORDER BY code FOR UPDATE SKIP LOCKED"))
            < 0)
            readFailed();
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
                readFailed();
            for (; rs && !rs->Eof(); rs->MoveNext())
                t.guests.push_back(rs->Fields(0).toInt());
            CloseRS(rs);
        }
        int changed = 0;
        std::vector<int> locked;
        std::set<int> takenFrom; // customers with a sale of those locked
        if (!customers.empty()) {
            // The sales read first, then locked and changed by their keys:
            // a statement along the store's or the customers' index would
            // lock more than these sales on a server that keeps REPEATABLE
            // READ, and a chain's own database may name its indexes
            // otherwise. The customers are locked, so no sale of theirs
            // comes or goes through the program meanwhile; one another
            // holds (a till's, another program's) is passed over as his
            // guests are, and the statement checks every condition again.
            const QString where = candidateSales(scope, customers);
            std::vector<SaleOf> candidates;
            if (!readCandidateSales(where, candidates))
                readFailed();
            if (!candidates.empty()) {
                std::vector<int> codes;
                codes.reserve(candidates.size());
                for (const SaleOf &sale : candidates)
                    codes.push_back(sale.code);
                if (OpenRecordset(rs, QStringLiteral("SELECT code FROM t_sale FORCE INDEX (PRIMARY) WHERE code IN (")
                                          + codeList(codes)
                                          + QStringLiteral(") ORDER BY code FOR UPDATE SKIP LOCKED"))
                    < 0)
                    readFailed();
                for (; rs && !rs->Eof(); rs->MoveNext())
                    locked.push_back(rs->Fields(0).toInt());
                CloseRS(rs);
                // Not locked: held elsewhere (or gone, which its wait finds).
                for (const SaleOf &sale : candidates) {
                    if (std::binary_search(locked.begin(), locked.end(), sale.code))
                        takenFrom.insert(sale.customer);
                    else
                        t.sales.push_back(sale);
                }
            }
            // rpoint takes spoint before spoint becomes 0 (SET goes left to
            // right), so one statement does both and moves each account once.
            if (!locked.empty()) {
                changed = ExecSQL(QStringLiteral("UPDATE t_sale FORCE INDEX (PRIMARY) SET t_sale.rpoint = t_sale.spoint, "
                                                 "t_sale.spoint = 0")
                                  + where + QStringLiteral(" AND t_sale.code IN (") + codeList(locked)
                                  + QLatin1Char(')'));
                // Should the commit's answer be lost: kept when none of them holds points any more.
                tx->keptIf(QStringLiteral("SELECT 1 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM t_sale WHERE code IN (")
                           + codeList(locked) + QStringLiteral(") AND spoint <> 0)"));
            }
        }
        // Nothing to keep but what another holds: it all waits.
        if ((customers.empty() && !t.guests.empty()) || (locked.empty() && !t.sales.empty())) {
            tx->rollback();
            t.end = ScopeEnd::HeldElsewhere;
            return t;
        }
        if (changed == 0)
            tx->keptEitherWay(); // only stored balances, made right by any later save
        if (!UpdateCustActualPoints(customers) || !tx->commit()) {
            t.guests.clear();
            t.sales.clear();
            if (const std::optional<LostCommit> lost = tx->lostCommit()) {
                // Told with what the run kept before (a scope ends the run that way).
                outcome.error = reclaimLostText(outcome, *lost);
                outcome.unsure = *lost == LostCommit::Unknown;
            }
            toldLost();
            t.end = tx->lockConflict() ? ScopeEnd::HeldElsewhere : ScopeEnd::Failed;
            return t;
        }
        outcome.sales += changed;
        // A customer whose every sale here was passed over keeps his
        // balance as it was: he counts once one of them is taken.
        std::set<int> passedOver;
        for (const SaleOf &sale : t.sales)
            passedOver.insert(sale.customer);
        for (const int customer : customers)
            if (!passedOver.count(customer) || takenFrom.count(customer))
                refreshed.insert(customer);
        outcome.customers = int(refreshed.size());
        t.end = ScopeEnd::Kept;
        return t;
    } catch (const DbError &) {
        // The failed read has shown its box, or a lock conflict ended the
        // scope quietly; rolled back, so that the rows are free at once.
        t.guests.clear();
        t.sales.clear();
        if (tx) {
            tx->rollback();
            if (tx->lockConflict()) {
                t.storeHeld = atStore;
                t.end = ScopeEnd::HeldElsewhere;
                return t;
            }
        }
    }
    toldLost();
    t.end = ScopeEnd::Failed;
    return t;
}

// What a part of a scope waits for once the rest is done.
enum class HeldAt {
    Guests, // its customers' rows
    Sales,  // its sales' rows
    Store,  // its store's row
    Other,  // another lock that ended its try: a pause, then a try again
};

// What is left of a scope that another's lock held up: its guests held
// elsewhere, its sales held elsewhere, or all of it (its store's row, or
// another lock, ended it). Its guests, sales or other lock are waited for
// the usual wait from when its scope was first tried (retry: the parts of
// one scope share it; none before that try); its store's row, with the
// store's other scopes, for the usual wait from the hold met (StoreWait).
struct HeldUpScope {
    ReclaimScope scope;
    HeldAt held = HeldAt::Other;
    std::shared_ptr<LockRetry> retry;
};

// The wait for a store's row that another holds: from the try that met it
// held until a try or a wait of the run gets the row. A hold met after that
// is another one (a till's payment holds the row a moment, again and
// again), and the wait counts again from it.
struct StoreWait {
    std::unique_ptr<LockRetry> retry;
    bool held = false;
};

// The read that waits for a part's rows, holding nothing else; none for
// another lock.
QString heldRowsWait(const HeldUpScope &part)
{
    switch (part.held) {
    case HeldAt::Guests:
        return QStringLiteral("SELECT code FROM t_customer FORCE INDEX (PRIMARY) WHERE code IN (")
               + codeList(part.scope.customers) + QStringLiteral(") ORDER BY code FOR UPDATE");
    case HeldAt::Sales:
        return QStringLiteral("SELECT code FROM t_sale FORCE INDEX (PRIMARY) WHERE code IN (")
               + codeList(part.scope.onlySales) + QStringLiteral(") ORDER BY code FOR UPDATE");
    case HeldAt::Store:
        return QStringLiteral("SELECT code FROM office WHERE code = ") + QString::number(part.scope.office)
               + QStringLiteral(" FOR UPDATE");
    case HeldAt::Other:
        break;
    }
    return QString();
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
    } catch (const PlanReadHeld &) {
        outcome.error = LockConflictReadText();
        return outcome;
    } catch (const DbError &) {
        return outcome;
    }
    outcome.plannedScopes = int(scopes.size());
    for (const ReclaimScope &scope : scopes)
        outcome.plannedSales += scope.sales;
    if (slicing.afterPlan)
        slicing.afterPlan(outcome);

    // What another program holds waits while the rest goes on: a store's
    // scopes whose row is held, a scope that another lock ended, and the
    // guests and sales of a scope that another holds (the rest of it is
    // kept). Then each is waited for, holding nothing, as a save waits:
    // until the usual wait has passed since its scope was first tried. A
    // scope kept without what was held counts once; what of it is kept
    // later is not one more.
    std::set<int> refreshed;
    std::list<HeldUpScope> heldUp;
    std::map<int, StoreWait> storeWaits;
    const auto storeWait = [&](int office) -> LockRetry & { return *storeWaits.at(office).retry; };
    const auto waitOf = [&](const HeldUpScope &part) -> LockRetry & {
        return part.held == HeldAt::Store ? storeWait(part.scope.office) : *part.retry;
    };
    const auto storeHeld = [&](int office) {
        StoreWait &wait = storeWaits[office];
        if (!wait.retry)
            wait.retry = std::make_unique<LockRetry>();
        else if (!wait.held)
            wait.retry->restart();
        wait.held = true;
    };
    const auto storeHad = [&](int office) {
        if (const auto wait = storeWaits.find(office); wait != storeWaits.end())
            wait->second.held = false;
    };
    // Tries a part (a scope, at first) and gives what of it is left, each
    // part with the scope's retry; nothing when it failed (its box shown).
    const auto take = [&](const HeldUpScope &part) -> std::optional<std::vector<HeldUpScope>> {
        // Its wait counts from its first try, should another hold some of it.
        const std::shared_ptr<LockRetry> retry = part.retry ? part.retry : std::make_shared<LockRetry>();
        const ScopeTry t = reclaimScope(part.scope, outcome, refreshed);
        if (t.end == ScopeEnd::Failed)
            return std::nullopt;
        if (t.storeHeld)
            storeHeld(part.scope.office);
        else
            storeHad(part.scope.office);
        ReclaimScope scope = part.scope;
        if (t.end == ScopeEnd::Kept) {
            if (!scope.counted)
                ++outcome.scopes;
            scope.counted = true;
            if (slicing.afterScope)
                slicing.afterScope(outcome);
        }
        std::vector<HeldUpScope> left;
        if (t.end == ScopeEnd::HeldElsewhere && t.guests.empty() && t.sales.empty()) {
            left.push_back({scope, t.storeHeld ? HeldAt::Store : HeldAt::Other, retry});
            return left;
        }
        if (!t.guests.empty()) {
            ReclaimScope guests = scope;
            guests.customers = t.guests;
            left.push_back({std::move(guests), HeldAt::Guests, retry});
        }
        if (!t.sales.empty()) {
            ReclaimScope sales = scope;
            sales.customers.clear();
            sales.onlySales.clear();
            for (const SaleOf &sale : t.sales) {
                sales.customers.push_back(sale.customer);
                sales.onlySales.push_back(sale.code);
            }
            std::sort(sales.customers.begin(), sales.customers.end());
            sales.customers.erase(std::unique(sales.customers.begin(), sales.customers.end()), sales.customers.end());
            left.push_back({std::move(sales), HeldAt::Sales, retry});
        }
        return left;
    };
    const auto tell = [&](bool waiting) {
        if (slicing.waiting)
            slicing.waiting(waiting, outcome);
    };

    // A store whose row is held is not tried meanwhile: its later scopes
    // wait for it with the first.
    for (ReclaimScope &scope : scopes) {
        if (const auto wait = storeWaits.find(scope.office); wait != storeWaits.end() && wait->second.held) {
            heldUp.push_back({std::move(scope), HeldAt::Store, nullptr});
            continue;
        }
        const auto left = take({std::move(scope), HeldAt::Other, nullptr});
        if (!left)
            return outcome;
        heldUp.insert(heldUp.end(), left->begin(), left->end());
    }
    bool gaveUp = false;
    while (!heldUp.empty()) {
        // The first part held up is waited for; then each, in turn, is
        // tried again, so that those let go meanwhile are taken without a
        // wait of their own. One still held past its wait stays as it is,
        // and so does every scope of a store whose row was waited for past
        // it: that store is waited for once, and none of its parts tries
        // it again.
        const HeldUpScope &first = heldUp.front();
        LockRetry &wait = waitOf(first);
        // Its wait ran out while the run was busy elsewhere, not looking:
        // whether the hold it met lasted is not known, and it is waited
        // for as one met now.
        if (!wait.expired() && !wait.timeLeft())
            wait.restart();
        const QString read = heldRowsWait(first);
        tell(true);
        const bool free = read.isEmpty() ? wait.again() : wait.waitFor(read);
        tell(false);
        if (!free && !wait.expired())
            return outcome; // the wait's read failed: its box shown
        std::set<int> storesWaitedOut;
        if (first.held == HeldAt::Store) {
            if (free)
                storeHad(first.scope.office);
            else
                storesWaitedOut.insert(first.scope.office);
        }
        std::set<int> storesHeldNow; // met held in this round: their other parts wait for the next
        for (auto it = heldUp.begin(); it != heldUp.end();) {
            if (storesWaitedOut.count(it->scope.office)) {
                gaveUp = true;
                it = heldUp.erase(it);
                continue;
            }
            if (storesHeldNow.count(it->scope.office)) {
                ++it;
                continue;
            }
            const auto left = take(*it);
            if (!left)
                return outcome;
            it = heldUp.erase(it);
            for (const HeldUpScope &part : *left) {
                if (part.held == HeldAt::Store)
                    storesHeldNow.insert(part.scope.office);
                if (!waitOf(part).timeLeft()) {
                    gaveUp = true;
                    if (part.held == HeldAt::Store)
                        storesWaitedOut.insert(part.scope.office);
                    continue;
                }
                it = std::next(heldUp.insert(it, part));
            }
        }
    }
    if (gaveUp) {
        outcome.error = reclaimConflictText(outcome);
        return outcome;
    }
    outcome.done = true;
    return outcome;
}

} // namespace sales
