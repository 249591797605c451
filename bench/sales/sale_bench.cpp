// The order screen and the payment with 1,000,000 sales (and as many lines)
// in the database, spread over 10 stores and 100,000 customers.
//
//   click     fSSale: a product button that adds or raises a line of the
//             open sale and refreshes its lines and totals; goal < 50 ms.
//   payment   what the payment window's save does, printing aside: read the
//             order, propose the points, write the sale row, the customer's
//             balance and the mirror row in one transaction; goal < 100 ms.
//   account   the store's point account the screen recomputes after each
//             confirmation (for information).
//
// Server settings as bench/database (VDZ_BENCH_DB_HOST, _PORT, _USER,
// _PASSWORD); VDZ_BENCH_DB_NAME names a database this bench makes afresh
// with the schema (default vdz_salebench; the suite's throwaway server
// admits vdzt_... names only) and drops at the end unless VDZ_BENCH_KEEP_DB
// is set.
#include "bench/sales/saledata.h"
#include "bench/support/benchdb.h"
#include "common/appstate.h"
#include "database/modmysqlfunc.h"
#include "records/install.h"
#include "sales/payment.h"
#include "sales/points.h"
#include "sales/ui/fssale.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <mysql.h>

namespace {

using namespace salebench;

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

struct Timing {
    double best = std::numeric_limits<double>::max();
    double worst = 0;
    void add(double s)
    {
        best = std::min(best, s);
        worst = std::max(worst, s);
    }
};

Timing g_click, g_payment, g_account;

void BM_ProductClick(benchmark::State &state)
{
    fSSale w;
    w.show();
    int click = 0;
    for (auto _ : state) {
        // A new order every ten clicks: the first click also opens the sale.
        if (click % 10 == 0) {
            state.PauseTiming();
            w.htField(0)->setText(QStringLiteral("고객%1").arg(1 + 2 * (click / 10)));
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(w.htField(0), &press);
            QApplication::sendEvent(w.htField(0), &release);
            if (w.chosenCustomer() == 0) {
                state.SkipWithError("customer not found");
                break;
            }
            state.ResumeTiming();
        }
        const auto t0 = Clock::now();
        w.btnProd(click % 4)->click();
        const auto t1 = Clock::now();
        if (w.openSale() == 0) {
            state.SkipWithError("no sale opened");
            break;
        }
        g_click.add(seconds(t0, t1));
        ++click;
    }
    w.close();
}

void BM_Payment(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh unpaid order of a member with his ten or so earlier sales.
        const int customer = 2 + 2 * (i++ % (kCustomers / 2));
        ExecSQL(QStringLiteral("INSERT INTO t_sale (mdate, mtime, c_office, c_customer) VALUES ('2009-03-12', "
                               "'12:00:00', %1, %2)")
                    .arg(kStore)
                    .arg(customer));
        const int sale = GetInsertID();
        ExecSQL(QStringLiteral("INSERT INTO t_saledetail (mtime, c_sale, c_product, sprice, qnt, mamount) VALUES "
                               "('12:00:00', %1, 2, 15000, 2, 30000)")
                    .arg(sale));
        ExecSQL(QStringLiteral("UPDATE t_customer SET actualpoint = %1 WHERE code = %2")
                    .arg(GetCustPointBalance(customer))
                    .arg(customer));
        state.ResumeTiming();

        const auto t0 = Clock::now();
        PaymentOrder order;
        payment::ReadOrder(sale, &order);
        const PaymentFigures f =
            payment::Compute(order, payment::ProposedPointsUsed(order, true), g_dCRate, g_dNCRate, g_dORate);
        const bool saved = payment::SaveReceipt(sale, order.customerCode, f);
        const auto t1 = Clock::now();
        if (!order.found || !saved) {
            state.SkipWithError("payment not saved");
            break;
        }
        g_payment.add(seconds(t0, t1));
    }
}

void BM_StoreAccount(benchmark::State &state)
{
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(GetStorePointAccount(kStore));
        g_account.add(seconds(t0, Clock::now()));
    }
}

BENCHMARK(BM_ProductClick)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_Payment)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_StoreAccount)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    benchapp::startHeadless();
    QApplication app(argc, argv);
    g_sAppTitle = QStringLiteral("FennaroVadidezu");
    g_sLoginID = QStringLiteral("BENCH");
    g_iLOfficeCode = 2;
    g_iOfficeCode = kStore;
    g_sLOfficeMCode = QStringLiteral("000001");
    g_sOfficeMCode = QStringLiteral("010002");
    g_dORate = 0.06;
    g_dCRate = 0.04;
    g_dNCRate = 0.02;
    benchmark::Initialize(&argc, argv);
    std::fprintf(stderr, "preparing %d sales...\n", kSales);
    if (!prepare()) {
        std::fprintf(stderr, "cannot prepare the benchmark database\n");
        DBClose();
        return 1;
    }
    records::install(); // the customer search of the order screen
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (qEnvironmentVariableIsEmpty("VDZ_BENCH_KEEP_DB"))
        ExecSQL(QStringLiteral("DROP DATABASE `") + settings().db + QLatin1Char('`'));
    DBClose();

    std::printf("\nwith %d sales and lines in %d stores:\n", kSales, kStores);
    std::printf("  product click  best %.1f ms, worst %.1f ms (goal < 50)\n", g_click.best * 1e3, g_click.worst * 1e3);
    std::printf("  payment        best %.1f ms, worst %.1f ms (goal < 100)\n", g_payment.best * 1e3,
                g_payment.worst * 1e3);
    std::printf("  store account  best %.1f ms, worst %.1f ms\n", g_account.best * 1e3, g_account.worst * 1e3);
    return 0;
}
