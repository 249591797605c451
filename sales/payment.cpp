#include "sales/payment.h"

#include "common/appstate.h"
#include "common/msgbox.h"
#include "common/values.h"
#include "database/dberror.h"
#include "database/dbtransaction.h"
#include "database/modmysqlfunc.h"
#include "sales/points.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace payment {

void ReadOrder(int iSaleCode, PaymentOrder *order)
{
    *order = PaymentOrder();
    RecordsetPtr rs;
    const int rows = OpenRecordset(
        rs, QStringLiteral("SELECT t_sale.code, t_sale.c_customer, t_sale.mcash, t_sale.upoint, t_sale.spoint, "
                           "t_sale.rpoint, t_customer.name, t_customer.hid, t_customer.mcode, "
                           "SUM(t_saledetail.mamount) AS amount FROM t_sale INNER JOIN t_customer ON "
                           "t_customer.code = t_sale.c_customer LEFT JOIN t_saledetail ON t_saledetail.c_sale = "
                           "t_sale.code WHERE t_sale.code = ")
                + QString::number(iSaleCode) + QStringLiteral(" GROUP BY t_sale.code"));
    if (rows <= 0)
        return; // none, or the failed query has shown its box
    order->found = true;
    order->saleCode = rs->Fields(QStringLiteral("code")).toInt();
    order->customerCode = rs->Fields(QStringLiteral("c_customer")).toInt();
    order->customerName = rs->Fields(QStringLiteral("name"));
    order->customerMcode = rs->Fields(QStringLiteral("mcode"));
    order->member = !rs->Fields(QStringLiteral("hid")).isEmpty();
    order->amount = rs->Fields(QStringLiteral("amount")).toDouble();
    order->mcash = rs->Fields(QStringLiteral("mcash")).toDouble();
    order->upoint = rs->Fields(QStringLiteral("upoint")).toDouble();
    order->spoint = rs->Fields(QStringLiteral("spoint")).toDouble();
    order->rpoint = rs->Fields(QStringLiteral("rpoint")).toDouble();
}

double ProposedPointsUsed(const PaymentOrder &order, bool bPoint, double dCardBalance, double *pCardUse)
{
    const double fixed = order.paid() ? order.upoint : 0;
    if (pCardUse)
        *pCardUse = fixed;
    if (order.paid() || !bPoint)
        return fixed;
    const double balance =
        GetSQLValue(QStringLiteral("SELECT actualpoint FROM t_customer WHERE code = ") + QString::number(order.customerCode))
            .toDouble();
    const double unit = GetBranchPointUnit(g_iLOfficeCode);
    const auto use = [&](double dBalance) {
        const double usable = UsablePoints(dBalance, unit);
        return order.amount > usable ? usable : order.amount;
    };
    if (pCardUse)
        *pCardUse = use(dCardBalance);
    return use(balance);
}

double PointsGranted(const PaymentOrder &order, double dCash, double dPointsUsed, double dCRate, double dNCRate)
{
    if (order.rpoint > 0)
        return 0;
    return (dCash + dPointsUsed) * (order.member ? dCRate : dNCRate);
}

PaymentFigures Compute(const PaymentOrder &order, double dPointsUsed, double dCRate, double dNCRate, double dORate)
{
    PaymentFigures f;
    f.pointsUsed = dPointsUsed;
    f.cash = order.amount - dPointsUsed;
    f.pointsGranted = PointsGranted(order, f.cash, f.pointsUsed, dCRate, dNCRate);
    f.branchShare = f.cash * dORate;
    return f;
}

QString PointsGoneText(double dBalance, double dPointsUsed)
{
    return QStringLiteral("고객의 잔여포인트(") + FieldText(dBalance) + QStringLiteral(")가 사용포인트(")
           + FieldText(dPointsUsed) + QStringLiteral(")보다 적어 결제하지 않았습니다.\r\n"
                                           "주문확인을 다시 하면 남은 포인트로 계산합니다.");
}

QString CustomerGoneText()
{
    return QStringLiteral("고객정보가 삭제되어 결제하지 않았습니다.");
}

QString OrderChangedText(double dStoredTotal, double dShownTotal)
{
    QString text = QStringLiteral("서버에 저장된 주문이 화면의 주문과 달라 결제하지 않았습니다.\r\n");
    if (!SameAmount(dStoredTotal, dShownTotal))
        text += QStringLiteral("주문 합계: 화면 ") + FieldText(dShownTotal) + QStringLiteral("원, 서버 ")
                + FieldText(dStoredTotal) + QStringLiteral("원\r\n");
    return text + QStringLiteral("저장된 주문을 다시 읽어 보여 드립니다. 확인한 후 다시 결제하십시오.");
}

bool SameAmount(double a, double b)
{
    return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(a));
}

QString FewerPointsText(double dPointsUsed, double dCash)
{
    return QStringLiteral("고객의 잔여포인트가 그사이 줄어 남은 포인트만 사용했습니다.\r\n사용포인트: ")
           + FieldText(dPointsUsed) + QStringLiteral("\r\n받을 현금: ") + FieldText(dCash) + QStringLiteral("원");
}

namespace {

const QString kNotSaved = QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다.");

// How one try of the payment ended.
struct PaymentTry : TillTry {
    PaymentSaveResult::Status status = PaymentSaveResult::NotStored;
    QString box; // why, shown once no scope holds a row
};

// One try of SaveReceipt, in scopes of its own that have ended by the time
// it returns. r gets what the try stored or read under the store's lock.
PaymentTry payOnce(int iSaleCode, int iCustCode, const PaymentFigures &figures, PaymentSaveResult &r)
{
    r = PaymentSaveResult();
    PaymentTry t;
    // The sale's store, read before the scope, whose first plain read then
    // comes after its locks (under any isolation level); the sale's lock
    // reads it again.
    const std::optional<LockedSale> owners = TillPeekSaleOwners(iSaleCode, &t.heldUp);
    if (!owners) {
        // A lost connection has told itself.
        if (!t.heldUp && !ConnectionLossTold())
            t.box = kNotSaved;
        return t;
    }
    DbTransaction tx(DbTransaction::BackOffice);
    QString own; // the locking read of the till's own row being taken
    // Ends the try, its rows let go of first: every other till of the
    // store waits on them while a box is open.
    auto end = [&](PaymentSaveResult::Status status, const QString &box) {
        tx.rollback(); // nothing after a commit
        if (tx.lockConflict()) {
            t.heldUp = true;
            t.ownRow = own;
            r.storePointsKnown = false;
            return t;
        }
        t.status = status;
        // A connection lost on the way has said, once, that nothing was kept.
        t.box = box == kNotSaved && ConnectionLossTold() ? QString() : box;
        return t;
    };
    // Refused under the locks: the stored balance, which the next proposal
    // and the customer card read, is made right first (rows entered outside
    // the program leave it behind the sums).
    auto refuse = [&](const QString &text) {
        // Only the stored balance, made right again by any later save: a
        // lost answer to this commit needs no asking.
        tx.keptEitherWay();
        const bool kept = UpdateCustActualPoint(iCustCode) && tx.commit();
        return end(PaymentSaveResult::Refused, kept ? text : QString());
    };
    try {
        // Store, customer, sale: the order every scope that moves points
        // locks in. The customer and the sale are the till's own: another
        // holding either lets the store go at once, and the next try waits
        // for it holding nothing.
        const int office = owners->office;
        if (office > 0)
            LockStoreRow(office);
        own = CustomerRowLock(iCustCode);
        bool member = false;
        if (!LockCustomerRow(iCustCode, &member, RowWait::AtOnce))
            return end(PaymentSaveResult::NotStored, CustomerGoneText());
        own = SaleRowLock(iSaleCode);
        const LockedSale sale = LockSaleRow(iSaleCode, RowWait::AtOnce, true);
        own.clear();
        if (!sale.found || sale.customer != iCustCode)
            return end(PaymentSaveResult::NotStored, kNotSaved);
        // The lines as they stand now, under the sale's lock: what they
        // come to is what is charged, or nothing is.
        if (!SameAmount(sale.amount, figures.cash + figures.pointsUsed))
            return end(PaymentSaveResult::Changed, OrderChangedText(sale.amount, figures.cash + figures.pointsUsed));
        if (sale.office != office) {
            // Moved to another store since the peek: the next try locks that one.
            tx.rollback();
            t.heldUp = true;
            return t;
        }

        PaymentFigures f = figures;
        if (sale.rpoint > 0)
            f.pointsGranted = 0; // reclaimed meanwhile: not given back

        // Only points beyond what the sale used before come off the balance.
        const double extra = f.pointsUsed - sale.upoint;
        if (extra > 0) {
            const double balance = GetCustPointBalance(iCustCode, -1);
            if (extra - balance > 1e-9 * std::max(1.0, std::fabs(extra)))
                return refuse(PointsGoneText(balance, extra));
        }

        const double account = GetStorePointAccount(office);
        r.storePointsKnown = true;
        r.storePoints = account;
        if (!StorePointsCoverSale(member, f.cash + f.pointsUsed, account, g_dCRate, g_dORate))
            return refuse(QStringLiteral("여분의 포인트가 없어 결제처리 할수 없습니다."));

        const QStringList columns{QStringLiteral("c_customer"), QStringLiteral("mcash"),  QStringLiteral("upoint"),
                                  QStringLiteral("spoint"),     QStringLiteral("vpoint"), QStringLiteral("updatechk")};
        const QStringList values{QString::number(iCustCode), SQLNumber(f.cash),         SQLNumber(f.pointsUsed),
                                 SQLNumber(f.pointsGranted), SQLNumber(f.branchShare), SQLText(GetNowStamp())};
        const int changed = ExecSQL(QStringLiteral("UPDATE t_sale SET ") + SqlAssignments(columns, values)
                                    + QStringLiteral(" WHERE code = ") + QString::number(iSaleCode));
        double balance = 0;
        if (changed <= 0 || !UpdateCustActualPoint(iCustCode, &balance))
            return end(PaymentSaveResult::NotStored, kNotSaved);
        // A sale whose store is gone has no mirror row; its payment stands.
        SaveSalePointLog(iSaleCode);
        // Should the commit's answer be lost: the sale paid as written, its stamp too.
        tx.keptIf(KeptIfRowHolds(QStringLiteral("t_sale"), iSaleCode, columns, values));
        if (!tx.commit())
            return end(PaymentSaveResult::NotStored, tx.lostCommit() ? LostCommitText(*tx.lostCommit()) : kNotSaved);
        t.status = PaymentSaveResult::Stored;
        r.written = f;
        r.balanceAfter = balance;
        r.storePoints = account - sale.storeMove() + (f.pointsUsed - f.pointsGranted - f.branchShare);
        return t;
    } catch (const DbError &) {
        // The failed read has shown its box (or was a lock conflict);
        // leaving the scope rolls back.
    }
    r.storePointsKnown = false;
    return end(PaymentSaveResult::NotStored, kNotSaved);
}

} // namespace

bool SaveReceipt(int iSaleCode, int iCustCode, const PaymentFigures &figures, PaymentSaveResult *result)
{
    PaymentSaveResult local;
    PaymentSaveResult &r = result ? *result : local;
    PaymentTry last;
    const TillTryEnd end = RetryTillTry([&] {
        last = payOnce(iSaleCode, iCustCode, figures, r);
        return TillTry(last);
    });
    // One box, once nothing is held and the wait is over.
    if (end != TillTryEnd::Ended) {
        r.status = end == TillTryEnd::LockConflict ? PaymentSaveResult::Refused : PaymentSaveResult::NotStored;
        if (end == TillTryEnd::LockConflict)
            MsgInfo(LockConflictText(), kApplicationTitle);
        return false;
    }
    r.status = last.status;
    if (!last.box.isEmpty())
        MsgInfo(last.box, kApplicationTitle);
    return last.status == PaymentSaveResult::Stored;
}

QString FieldText(double dValue)
{
    QString plain = SQLNumber(dValue);
    const bool negative = plain.startsWith(QLatin1Char('-'));
    if (negative)
        plain.remove(0, 1);
    const qsizetype dot = plain.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? plain : plain.left(dot);
    const QString fraction = dot < 0 ? QString() : plain.mid(dot);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + whole + fraction;
}

double FieldNumber(const QString &sText)
{
    QString t = sText;
    t.remove(QLatin1Char(','));
    return LeadingNumber(t);
}

} // namespace payment
