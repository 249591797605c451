#include "sales/payment.h"

#include "common/appstate.h"
#include "common/msgbox.h"
#include "common/values.h"
#include "database/dberror.h"
#include "database/dbtransaction.h"
#include "database/modmysqlfunc.h"
#include "sales/points.h"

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

double ProposedPointsUsed(const PaymentOrder &order, bool bPoint)
{
    if (order.paid())
        return order.upoint;
    if (!bPoint)
        return 0;
    const double balance =
        GetSQLValue(QStringLiteral("SELECT actualpoint FROM t_customer WHERE code = ") + QString::number(order.customerCode))
            .toDouble();
    const double usable = UsablePoints(balance, GetBranchPointUnit(g_iLOfficeCode));
    return order.amount > usable ? usable : order.amount;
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

bool SaveReceipt(int iSaleCode, int iCustCode, const PaymentFigures &figures)
{
    const QString failed = QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다.");
    try {
        DbTransaction tx;
        const int changed = ExecSQL(
            QStringLiteral("UPDATE t_sale SET c_customer = ") + QString::number(iCustCode) + QStringLiteral(", mcash = ")
            + SQLNumber(figures.cash) + QStringLiteral(", upoint = ") + SQLNumber(figures.pointsUsed)
            + QStringLiteral(", spoint = ") + SQLNumber(figures.pointsGranted) + QStringLiteral(", vpoint = ")
            + SQLNumber(figures.branchShare) + QStringLiteral(", updatechk = '") + SQLEscape(GetNowStamp())
            + QStringLiteral("' WHERE code = ") + QString::number(iSaleCode));
        if (changed <= 0) {
            tx.rollback();
            MsgInfo(failed, kApplicationTitle);
            return false;
        }
        if (!UpdateCustActualPoint(iCustCode)) {
            tx.rollback();
        } else {
            // A sale whose store is gone has no mirror row; its payment stands.
            SaveSalePointLog(iSaleCode);
            if (tx.commit())
                return true;
        }
    } catch (const DbError &) {
        // The failed read has shown its box; leaving the scope rolls back.
    }
    MsgInfo(failed, kApplicationTitle);
    return false;
}

} // namespace payment
