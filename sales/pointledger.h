#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// One store's point account over a period as the ledger window lists it,
// and the reclaim of the points granted on old sales to non-members. The
// store code goes into SQL as a number and the dates escaped; reads that
// fail have shown their box by the time these return.
namespace sales {

// One movement of a store's account: a purchase of points (t_point) raises
// it by its spoint; a sale (t_sale, paid or not) raises it by the points
// paid with and lowers it by the points granted plus the branch's share.
struct PointLedgerRow {
    QString mdate;
    QString mtime;
    bool purchase = false;
    double added = 0;   // the points that raise the account
    double taken = 0;   // the points that lower it
    double balance = 0; // the account after this movement
};

struct PointLedger {
    double opening = 0; // the account before the period's first day
    std::vector<PointLedgerRow> rows;
};

// "적립" for a purchase, "사용" for a sale.
QString LedgerKindText(bool bPurchase);

// Everything of the store dated before sFirstDay makes the opening balance;
// the movements dated from sFirstDay to sLastDay (both included) follow by
// date and time (purchases before sales of the same moment), each with the
// balance after it. The dates are taken as given (a first day after the
// last gives no movement). Nothing when a read failed.
std::optional<PointLedger> ReadPointLedger(int iOfficeCode, const QString &sFirstDay, const QString &sLastDay);

// Running balances from the opening balance: each row's balance is the one
// before plus what it adds minus what it takes.
void RunLedgerBalances(PointLedger &ledger);

// The store the ledger's store field holds in its tag: 0 (none) for an
// empty tag or one that NzNum with the default 1 turns into 1 (the
// placeholder store no picker offers).
int ChosenStoreCode(const QString &sTag);

// The branch's reclaim days (local_office.repoint), rounded half to even
// to whole days; 0 when the branch has no row. Raises DbError when the
// read failed (its box shown).
int ReadReclaimDays(int iLOfficeCode);

// The last date whose sales keep their points: the date part of the
// server's "yyyy-mm-dd hh:mm:ss" less iDays, as "yyyy-mm-dd"; sales dated
// before it lose them. "" when the text starts with no date.
QString ReclaimCutoff(const QString &sServerNow, int iDays);

// What a reclaim did. It works in short scopes, each kept whole: done
// when every one was kept. Not done with nothing kept: nothing of it
// stayed. Not done with sales > 0: the kept scopes stayed (every balance
// and account consistent), the sales of the others are as they were, and a
// next run takes what is left. A failed statement or read has shown its
// box; any other cause is in error for the caller.
struct ReclaimOutcome {
    bool done = false;
    int sales = 0;     // sales whose points were taken back, in the kept scopes
    int customers = 0; // customers whose stored balance was refreshed
    int scopes = 0;    // scopes of the plan kept (one kept without guests or sales held elsewhere too)
    int plannedScopes = 0; // the scopes of the plan, as read before the first
    int plannedSales = 0;  // the sales they take, as counted then
    QString error;
    // The last scope's commit lost its answer and the server could not be
    // asked: it may have been kept too (error says so).
    bool unsure = false;
};

// How the reclaim cuts its work. A scope takes the sales of one store and
// of as many of its customers (by code) as keep it within `sales` sales
// to change; a customer with more gets scopes of his own over ranges of
// sale codes, each of whole blocks of `sales` codes (so within `sales` of
// his). The plan has the server count the sales by store, customer and
// block, a range of `planCodes` sale codes at a time, so that no read of
// it lasts long. duringPlan, when set, runs
// before the plan's first read and after each, with the ranges read so far
// and all of them; afterPlan once with the plan's figures before the first
// scope; afterScope after each kept scope (one held up and kept later too,
// and the held guests or sales of one kept later) with the outcome so far;
// waiting with true before the run waits for what another program holds
// and with false once that wait is over, with the outcome so far. All run
// while no scope is open.
inline constexpr int kReclaimScopeSales = 1000;
inline constexpr int kReclaimPlanCodes = 50000;
struct ReclaimSlicing {
    int sales = kReclaimScopeSales;
    int planCodes = kReclaimPlanCodes;
    std::function<void(int ranges, int of)> duringPlan;
    std::function<void(const ReclaimOutcome &)> afterPlan;
    std::function<void(const ReclaimOutcome &)> afterScope;
    std::function<void(bool waiting, const ReclaimOutcome &)> waiting;
};

// Takes back the points granted on the sales of non-members (hid empty)
// of every store dated before the cutoff ReclaimCutoff(server's NOW(),
// iDays), read once at the start: rpoint takes spoint where spoint is not
// 0, then spoint becomes 0, and in the same scope the stored balance
// (actualpoint) of every customer whose points were taken is computed
// again. A sale without its customer row is no non-member's and stays as
// it is; a customer who is a member by the time his scope locks him keeps
// his points. The scopes lock as every scope that moves points does
// (store, customers by code, their sales, then the server takes the
// store's account), and a scope waits only for its store's row, holding
// nothing yet, a back-office second at most (DbTransaction::BackOffice):
// a till of that store waits for one short scope at most. A scope passes
// over the guests and the sales that another program holds without
// waiting for them, and is kept without them; one whose store's row is
// held, or that meets any other lock held elsewhere, lets go at once, and
// the store's later scopes are not tried meanwhile. Once the rest is done,
// all of them are waited for as a save waits (LockRetry), holding nothing,
// until the usual wait has passed since their scope was first tried, and
// tried again as often as it takes: the run is done whenever every holder
// lets go within that wait. A store's row is waited for once for all its
// scopes, the usual wait from the hold met: once the run has had the row
// again, a hold met later (a till's payment, say) is waited for anew, so a
// store held now and then, each time within the wait, stops nothing. A wait
// that ran out while the run was busy elsewhere counts again from its
// turn. What is held past the wait stays as it is (its scope's rest
// kept) and the run ends not done, with the lock conflict in error, once
// the others are taken or past theirs too. Any other failed scope ends the
// run there; a scope whose commit lost its answer counts as the server
// kept it, and ends the run, with error saying so, when the server did not
// keep it or could not be asked.
// iDays <= 0 means never: nothing is done and the outcome is done with
// nothing changed.
ReclaimOutcome ReclaimNonMemberPoints(int iDays, const ReclaimSlicing &slicing = {});

} // namespace sales
