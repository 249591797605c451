#pragma once

#include <QString>

// The payment of one order, without the window: what fSReceipt reads of
// the order, the proposal of points and cash, the points granted and the
// branch's share, and the write of the payment with the customer's balance
// and the sale's point-log mirror row.

// The order as the payment reads it: its t_sale row, its customer and the
// sum of its lines.
struct PaymentOrder {
    bool found = false;
    int saleCode = 0;
    int customerCode = 0;
    QString customerName;
    QString customerMcode; // as stored; FormatSerialNo gives the shown form
    bool member = false;   // t_customer.hid is not empty
    double amount = 0;     // sum of the lines' mamount, 0 without lines
    double mcash = 0;
    double upoint = 0;
    double spoint = 0;
    double rpoint = 0;     // points the reclaim took back from this order

    // Unpaid while cash, points used and points granted are all 0.
    bool paid() const { return mcash != 0 || upoint != 0 || spoint != 0; }
};

// The figures of a payment, as the window's fields show them and the save
// writes them.
struct PaymentFigures {
    double cash = 0;          // amount - pointsUsed
    double pointsUsed = 0;
    double pointsGranted = 0; // (cash + pointsUsed) * the member or non-member rate
    double branchShare = 0;   // cash * the branch rate
};

// How a save ended.
struct PaymentSaveResult {
    enum Status {
        Stored,    // the payment is kept
        NotStored, // nothing kept: the sale gone or unchanged, or a step failed
        Refused,   // the payment not kept: the points, the store's account or
                   // a lock (another till's work) refused it; confirming again
                   // may pay
        Changed,   // the payment not kept: the order's lines, read under its
                   // lock, come to another amount than the one paid
    };
    Status status = NotStored;
    PaymentFigures written; // Stored: the figures the sale row now holds
    // Stored: the customer's balance as the payment wrote it (his
    // actualpoint), for the receipt, which needs no read after the commit.
    double balanceAfter = 0;
    // The sale's store account as read under its lock, with this payment
    // when it was stored; not known when the scope ended before reading it.
    bool storePointsKnown = false;
    double storePoints = 0;
};

namespace payment {

// The order iSaleCode with its customer (inner join) and lines (left join).
// order->found is false when there is no such order, its customer is
// missing or the query failed (its box shown).
void ReadOrder(int iSaleCode, PaymentOrder *order);

// The points the proposal uses: a paid order keeps its stored points used;
// an unpaid one uses none in cash mode and, with bPoint, the customer's
// usable points (stored actualpoint in whole units of the user's branch
// g_iLOfficeCode, see UsablePoints) up to the amount. Raises DbError when
// a read failed. With pCardUse, also what the same rule gives on
// dCardBalance, the balance the order screen's card showed the cashier.
double ProposedPointsUsed(const PaymentOrder &order, bool bPoint, double dCardBalance = 0,
                          double *pCardUse = nullptr);

// The points granted on cash + points used at the customer's rate (member
// or not, as fractions); an order whose points were reclaimed (rpoint > 0)
// is granted none, so a second confirmation does not give them back.
double PointsGranted(const PaymentOrder &order, double dCash, double dPointsUsed, double dCRate, double dNCRate);

// Everything from the points used: cash = amount - points used, the
// points granted as above, the branch share = cash * dORate.
PaymentFigures Compute(const PaymentOrder &order, double dPointsUsed, double dCRate, double dNCRate, double dORate);

// The box of a payment refused because the customer's balance, read again
// under his row's lock, does not cover the extra points it uses (another
// till spent them, rows entered outside lowered it, or more were typed).
QString PointsGoneText(double dBalance, double dPointsUsed);
// The box of a payment whose customer's row is gone.
QString CustomerGoneText();
// The box of a payment refused because the order the server holds is not
// the one the screen showed (its lines changed, or it was paid meanwhile):
// nothing is charged, the screen shows it again, the cashier confirms
// again. The totals are told when they differ.
QString OrderChangedText(double dStoredTotal, double dShownTotal);
// Whether two amounts of money are one (the binary noise of sums aside).
bool SameAmount(double a, double b);
// The box of a stored payment that used fewer points than the balance on
// the order screen's card promised (another till spent some meanwhile):
// the points used and the cash to take.
QString FewerPointsText(double dPointsUsed, double dCash);

// Writes the payment in one transaction that locks, in this order, the
// sale's store (office row), the customer and the sale, and decides on what
// it reads under those locks:
// - a customer whose row is gone gets nothing: CustomerGoneText;
// - points used beyond what the sale used before must be covered by the
//   customer's balance (sums of his rows), else the box PointsGoneText;
// - the store's account (GetStorePointAccount) must cover a member's sale
//   as the confirmation's test has it, else "여분의 포인트가 없어 결제처리
//   할수 없습니다.";
// - a sale whose points were reclaimed (rpoint > 0) is granted none, and
//   the figures written say so;
// - the sale's lines must come to the cash and points paid, else nothing
//   is written and the box OrderChangedText says so (Changed).
// Then the sale row (c_customer, mcash, upoint, spoint, vpoint, updatechk),
// the customer's actualpoint from the sums, and the sale's mirror row. True
// when all of it is kept. False, with the payment not kept, when the sale
// row did not change (gone, another customer's, or the same values again
// within the stamp's second: "수정된 내용이 없거나, 자료저장을 실패하였습니다."
// shown), when a step failed (its box shown), when a test above refused
// (the customer's actualpoint is then brought up to his sums all the same,
// so confirming again proposes what he has), or when another's lock still
// held it up once the session's usual wait for a row had passed (one box,
// LockConflictText; Refused). Meanwhile it tries again as RetryTillTry
// has it: the store's row is never held while it waits, so the store's
// other tills pay meanwhile. Every box comes after the scope has ended,
// never while it holds its rows.
bool SaveReceipt(int iSaleCode, int iCustCode, const PaymentFigures &figures, PaymentSaveResult *result = nullptr);

// A number as the payment window's fields show it: thousands separators,
// fractions as they are ("12,345.5").
QString FieldText(double dValue);
// A field's number, separators allowed.
double FieldNumber(const QString &sText);

} // namespace payment
