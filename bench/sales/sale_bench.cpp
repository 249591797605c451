// The order screen as the user works it, with 1,000,000 sales (and as many
// lines) in the database over 10 stores and 100,000 customers, on the last
// day of the data (about 270 sales of the store in the day's list). Each
// figure is the time from the user's input to the screen ready again:
//
//   payment click    fSSale's points-first confirm button: the payment
//                    window loads the order, proposes, locks the store, the
//                    customer and the sale, reads the store's account, pays,
//                    the receipt goes to a missing device (so printing costs
//                    nothing), and the screen reloads the day's list for a
//                    new order; goal < 50 ms
//   customer pick    Enter in the customer field: a new order (the day's
//                    list reloaded, the store's account read) and the
//                    customer found by name and shown on the card; goal
//                    < 30 ms
//   product click    a product button adding or raising a line of the open
//                    sale (one click in ten opens the sale); goal < 50 ms
//
// Then the same with all sales in one store (about as many a day, going
// back years) at 10,000, 100,000 and 1,000,000 sales of that store: the
// store's point account, which the payment and the pick read, must not
// grow with them. Beside each series the account's read time (the kept
// total), and the rows summed as a database without the kept accounts
// would; goal: the payment click and the customer pick as above at every
// size, and their medians at 1,000,000 within 25 % (or 5 ms) of those at
// 10,000.
//
// Server settings as bench/database (VDZ_BENCH_DB_HOST, _PORT, _USER,
// _PASSWORD); VDZ_BENCH_DB_NAME names a database this bench makes afresh
// with the schema (default vdz_salebench) and drops at the end unless
// VDZ_BENCH_KEEP_DB is set.
#include "bench/sales/saledata.h"
#include "bench/support/benchdb.h"
#include "bench/support/benchrounds.h"
#include "common/appstate.h"
#include "database/modmysqlfunc.h"
#include "platform/clock.h"
#include "records/install.h"
#include "sales/points.h"
#include "sales/ui/fssale.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace salebench;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 30;

struct Figures {
    const char *name;
    double goalMs;
    std::vector<double> ms;

    void add(Clock::time_point a, Clock::time_point b)
    {
        ms.push_back(std::chrono::duration<double, std::milli>(b - a).count());
    }
    double at(double fraction) const { return benchrounds::fractile(ms, fraction); }
    bool met() const { return !ms.empty() && at(0.5) < goalMs; }
    void print() const
    {
        std::printf("  %-15s min %6.1f  median %6.1f  max %6.1f ms  (%zu runs; goal: median < %.0f ms) %s\n", name,
                    at(0), at(0.5), at(1), ms.size(), goalMs, met() ? "met" : "NOT MET");
    }
};

// The store's account as the payment and the pick read it, and the rows
// summed as they are where the database keeps no account.
struct AccountReads {
    Figures kept{"account read", 0, {}};
    Figures summed{"rows summed", 0, {}};
};

AccountReads timeAccountReads()
{
    AccountReads r;
    for (int i = 0; i < kRuns; ++i) {
        const auto t0 = Clock::now();
        GetStorePointAccount(kStore);
        r.kept.add(t0, Clock::now());
    }
    const QString office = QString::number(kStore);
    const QString sum = QStringLiteral("SELECT (SELECT IFNULL(SUM(CAST(spoint AS DECIMAL(38,10))), 0) FROM t_point "
                                       "WHERE c_office = %1) + (SELECT IFNULL(SUM(CAST(upoint AS DECIMAL(38,10)) - "
                                       "CAST(spoint AS DECIMAL(38,10)) - CAST(vpoint AS DECIMAL(38,10))), 0) FROM "
                                       "t_sale WHERE c_office = %1)")
                            .arg(office);
    for (int i = 0; i < 5; ++i) {
        const auto t0 = Clock::now();
        GetSQLValue(sum);
        r.summed.add(t0, Clock::now());
    }
    return r;
}

struct Series {
    Figures pay{"payment click", 50, {}};
    Figures search{"customer pick", 30, {}};
    Figures product{"product click", 50, {}};
    AccountReads account;

    bool met() const { return pay.met() && search.met() && product.met(); }
    void print() const
    {
        for (const Figures *f : {&pay, &search, &product})
            f->print();
        std::printf("  %-15s min %6.2f  median %6.2f  max %6.2f ms  (%zu reads, read once by each payment click "
                    "and customer pick; the rows summed instead: median %.1f ms)\n",
                    account.kept.name, account.kept.at(0), account.kept.at(0.5), account.kept.at(1),
                    account.kept.ms.size(), account.summed.at(0.5));
    }
};

// A member with his sales of the year; every other customer is one.
QString memberName(int i)
{
    return QStringLiteral("고객%1").arg(2 * i + 1);
}
int memberCode(int i)
{
    return 2 * i + 1 + 2;
}

// kRuns orders of the members from the first-th on.
bool run(fSSale &w, int first, Figures &pay, Figures &search, Figures &product)
{
    for (int i = first; i < first + kRuns; ++i) {
        // The member's stored balance as the payments keep it.
        UpdateCustActualPoint(memberCode(i));

        const QString name = memberName(i);
        w.htField(0)->setText(name);
        const auto t0 = Clock::now();
        QTest::keyClick(w.htField(0), Qt::Key_Return);
        search.add(t0, Clock::now());
        if (w.chosenCustomer() != memberCode(i)) {
            std::fprintf(stderr, "customer %s not picked\n", qPrintable(name));
            return false;
        }

        // Ten product clicks: the first opens the sale.
        for (int c = 0; c < 10; ++c) {
            const auto t1 = Clock::now();
            QTest::mouseClick(w.btnProd(c % 4), Qt::LeftButton);
            product.add(t1, Clock::now());
        }
        const int sale = w.openSale();
        if (sale == 0) {
            std::fprintf(stderr, "no sale opened\n");
            return false;
        }

        const auto t2 = Clock::now();
        QTest::mouseClick(w.btnReceipt(1), Qt::LeftButton);
        pay.add(t2, Clock::now());
        const QString paid =
            GetSQLValue(QStringLiteral("SELECT mcash + upoint FROM t_sale WHERE code = %1").arg(sale));
        if (paid.toDouble() <= 0 || w.openSale() != 0) {
            std::fprintf(stderr, "sale %d not paid\n", sale);
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    benchapp::startSignedIn();
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    signInAtTheStore(scratch);
    std::fprintf(stderr, "preparing %d sales...\n", kSales);
    if (!prepare()) {
        std::fprintf(stderr, "cannot prepare the benchmark database\n");
        DBClose();
        return 1;
    }
    records::install(); // the customer search of the order screen
    // The last day of the data, late in the evening.
    platform::clock::ScopedFixedClock evening(QDateTime(QDate(2009, 3, 11), QTime(21, 0, 0)));

    // One untimed round, so the server's cache holds what a working
    // store's does, then the timed one; the store's account read beside.
    auto measure = [](Series &series) {
        // The store bought points enough to grant on every member sale.
        ExecSQL(QStringLiteral("INSERT INTO t_point (mdate, mtime, c_office, spoint) VALUES ('2008-03-12', "
                               "'09:00:00', %1, 1000000000)")
                    .arg(kStore));
        fSSale w;
        w.show();
        Series warm;
        const bool ok = run(w, 0, warm.pay, warm.search, warm.product)
                        && run(w, kRuns, series.pay, series.search, series.product);
        w.close();
        series.account = timeAccountReads();
        return ok;
    };

    Series spread;
    bool ok = measure(spread);
    DBClose(); // the one store's database replaces it

    const int sizes[] = {10000, 100000, 1000000};
    std::vector<Series> oneStore(std::size(sizes));
    if (ok) {
        std::fprintf(stderr, "preparing one store...\n");
        ok = prepareOneStore();
    }
    for (std::size_t k = 0; ok && k < std::size(sizes); ++k) {
        std::fprintf(stderr, "growing the store to %d sales...\n", sizes[k]);
        // The bench's own orders of the size before took the codes after it.
        const int last = k == 0 ? 1 : sizes[k - 1] + 1;
        for (const char *sql : {"DELETE FROM t_sale WHERE code > %1", "DELETE FROM t_saledetail WHERE c_sale > %1",
                                "DELETE FROM t_pointlog WHERE c_sale > %1"})
            ExecSQL(QString::fromLatin1(sql).arg(last));
        ok = addOneStoreSales(k == 0 ? 0 : sizes[k - 1], sizes[k]) && measure(oneStore[k]);
    }
    if (qEnvironmentVariableIsEmpty("VDZ_BENCH_KEEP_DB"))
        ExecSQL(QStringLiteral("DROP DATABASE `") + settings().db + QLatin1Char('`'));
    DBClose();
    if (!ok)
        return 1;

    std::printf("\nthe order screen with %d sales and lines in %d stores (%d customers):\n", kSales, kStores,
                kCustomers);
    spread.print();
    bool met = spread.met();
    for (std::size_t k = 0; k < std::size(sizes); ++k) {
        std::printf("\nall sales in one store, %d sales of the store (%d customers):\n", sizes[k], kCustomers);
        oneStore[k].print();
        met = met && oneStore[k].met();
    }
    // Flat: the largest store clicks as the smallest does.
    const Series &small = oneStore.front(), &large = oneStore.back();
    auto flat = [](const Figures &a, const Figures &b) {
        return b.at(0.5) <= std::max(a.at(0.5) * 1.25, a.at(0.5) + 5);
    };
    const bool flatMet = flat(small.pay, large.pay) && flat(small.search, large.search);
    std::printf("\nfrom %d to %d sales of the store: payment click median %.1f -> %.1f ms, customer pick %.1f -> "
                "%.1f ms, account read %.2f -> %.2f ms (the rows summed: %.1f -> %.1f ms) (goal: medians within 25 %% "
                "or 5 ms) %s\n",
                sizes[0], sizes[std::size(sizes) - 1], small.pay.at(0.5), large.pay.at(0.5), small.search.at(0.5),
                large.search.at(0.5), small.account.kept.at(0.5), large.account.kept.at(0.5),
                small.account.summed.at(0.5), large.account.summed.at(0.5), flatMet ? "met" : "NOT MET");
    return met && flatMet ? 0 : 2;
}
