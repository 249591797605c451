#pragma once

#include "database/lockretry.h" // LockConflictText, the box of the scopes here

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The two point accounts and the shared point procedures of the sales:
// a customer's balance (stored copy t_customer.actualpoint), a store's point
// account, the sale's point-log mirror row and the customer code's display
// form. Queries that fail have shown their box and raise DbError; the
// writes report through ExecSQL's box, so inside a DbTransaction the scope
// knows (DbTransaction::ok()). All values go into SQL as numbers we format
// or escaped text.

// The customer's balance: spoint - upoint over his t_sale rows (leaving out
// the row iExceptSale unless it is -1) plus savepoint - usepoint over his
// t_pointlog rows whose msection is below 100 (the 110 mirror rows are
// counted through t_sale already). A customer without rows has 0.
double GetCustPointBalance(int iCustCode, int iExceptSale = -1);

// Recomputes the balance and writes it into t_customer.actualpoint (no
// change stamp) as a number. Called under the customer's row lock (see
// LockCustomerRow), which every scope that changes his points holds, so the
// sums read are the ones that stay. A failed read raises (see above); false
// when the write was refused (its box shown; inside a DbTransaction the
// scope fails with it); an unchanged value is no failure.
// pWritten gets the balance written.
bool UpdateCustActualPoint(int iCustCode, double *pWritten = nullptr);

// The same balance for many customers, read in one query and written in
// one UPDATE, so a change that touches the points of a whole chain (the
// point reclaim) refreshes them without a statement per customer; under
// their row locks as above. False when the read or the write was refused
// (its box shown); an empty list writes nothing and is no failure.
bool UpdateCustActualPoints(const std::vector<int> &custCodes);

// Writes the sale's mirror row into t_pointlog (msection 110, the store's
// name + " 적립" as memo): rewrites the sale's rows when it has any, else
// inserts one. False (nothing written) when the sale or its store cannot be
// read; a refused write has shown its box.
bool SaveSalePointLog(int iSaleCode);

// The display form of a customer's management code: left-padded with "0"
// to 20 bytes (cut to 20 when longer), then regrouped as
// p[3..4] p[7..8] - p[13..16] - p[5..6] p[11..12] - p[17..20].
// "12345" gives "0000-0001-0000-2345".
QString FormatSerialNo(const QString &sCode);

// The store's point account: spoint over its t_point rows plus
// upoint - spoint - vpoint over all its t_sale rows, paid or not, each
// point taken as a decimal of ten places and added exactly. Read from the
// total the server keeps (office_point_account, one row whatever the
// store's sales) while its load is complete and the table is the one the
// load filled, with no rows put in since but the triggers', else summed
// from the rows: the same number either way.
// Tables dropped under a running program are met quietly (no box; a scope
// goes on) and the rows summed, also once a table is put back, until the
// load runs again.
double GetStorePointAccount(int iOfficeCode);

// The branch's point unit (local_office.pointunit), as stored; 0 when the
// branch has none.
double GetBranchPointUnit(int iLOfficeCode);

// The points a customer may spend from his balance in whole multiples of
// the unit: the unit rounded half to even, 1 when that is not above 0;
// nothing when the balance is not above 0; the whole balance (fractions
// too) when the unit is 1; else unit * floor(balance / unit).
// 234.5 with a unit of 100 gives 200.
double UsablePoints(double dBalance, double dUnit);

// Row locks of the scopes that move points (payment, sale delete, point
// reclaim), to be taken inside a DbTransaction::Contended in this order:
// the store's office row, then the customer's row, then the sale's row
// (the server's triggers then take the store's kept account row, last).
// Every such scope locking in the same order, two tills wait for each other
// and never deadlock. Each raises DbError when its read failed (its box
// shown, or quietly on a lock conflict: DbTransaction::lockConflict()).

// How a lock below waits for its row.
enum class RowWait {
    Usual,  // as long as the scope waits for any lock
    AtOnce, // not at all: a row held elsewhere ends the scope in a lock conflict at once
};

// Locks office iOfficeCode; false when there is no such store.
bool LockStoreRow(int iOfficeCode);
// Locks the customer's row; false when there is none. *member: hid is set.
bool LockCustomerRow(int iCustCode, bool *member = nullptr, RowWait wait = RowWait::Usual);

// A sale's row as read under its lock.
struct LockedSale {
    bool found = false;
    int office = 0;
    int customer = 0;
    double upoint = 0, spoint = 0, vpoint = 0, rpoint = 0;
    double amount = 0; // the sum of its lines' mamount, when asked for
    // What the row gives the store's account: upoint - spoint - vpoint.
    double storeMove() const { return upoint - spoint - vpoint; }
};
// Locks the sale's row and reads it; withAmount: its lines' amount too,
// read once the row is locked, in the same statement.
LockedSale LockSaleRow(int iSaleCode, RowWait wait = RowWait::Usual, bool withAmount = false);
// The sale's store and customer without a lock (neither ever changes once
// the sale is opened); both 0 when there is no such sale. What a scope
// needs to know which rows to lock first; read before the scope opens, so
// that the scope's first plain read comes after its locks and sees every
// till that held them before (under any isolation level).
LockedSale PeekSaleOwners(int iSaleCode);

// The locking reads of LockCustomerRow and LockSaleRow (waiting as the
// scope does), for a wait that holds nothing else (LockRetry::waitFor).
QString CustomerRowLock(int iCustCode);
QString SaleRowLock(int iSaleCode);

// A till's work on one of its sales (the payment, the delete, the delivery
// address) is a try run again while something holds it up. A try is one
// scope, ended by the time it returns; it reads the sale's owners first,
// before the scope (TillPeekSaleOwners). One that locks the store takes
// it in a DbTransaction::BackOffice scope and the sale's customer and the
// sale at once (RowWait::AtOnce), so that nothing another holds keeps the
// store, and with it the store's other tills, for longer than about a
// second. A try held up on the till's own customer or sale says which
// (ownRow: that row's locking read): the next try waits for it holding
// nothing, for as long as the session waits for a row; one held up by
// anything else (the store's row, a table another holds, the store's
// account under another program's writes) is tried again after a pause,
// within the same wait (LockRetry).
struct TillTry {
    bool heldUp = false; // a lock conflict ended it: nothing kept, no box
    QString ownRow;      // held up on the till's own row: its locking read
};
enum class TillTryEnd {
    Ended,        // the last try was not held up: its own outcome stands
    LockConflict, // still held up when the usual wait had passed: one box, LockConflictText
    WaitFailed,   // the wait for its own row failed: its box shown
};
TillTryEnd RetryTillTry(const std::function<TillTry()> &tryOnce);

// PeekSaleOwners as one statement on connection 0 outside any scope, its
// wait for a table another holds bounded as a BackOffice scope's waits;
// nothing when the read failed: *heldUp when a table another holds ended
// it (that wait ran out, or a deadlock was broken; no box), else its box
// has been shown.
std::optional<LockedSale> TillPeekSaleOwners(int iSaleCode, bool *heldUp);

// Whether the store's usable points dStorePoints cover what a confirmed
// sale of dAmount takes from them: for a member the member points and the
// branch share, (dORate + dCRate) * dAmount, must not exceed them. A
// non-member's sale is never refused here. Rates as fractions (0.05).
bool StorePointsCoverSale(bool bMember, double dAmount, double dStorePoints, double dCRate, double dORate);

