// The order screen as the user works it, with 1,000,000 sales (and as many
// lines) in the database over 10 stores and 100,000 customers, on the last
// day of the data (about 270 sales of the store in the day's list). Each
// figure is the time from the user's input to the screen ready again:
//
//   payment click    fSSale's points-first confirm button: the payment
//                    window loads the order, proposes, locks the store, the
//                    customer and the sale, pays, the receipt goes to a
//                    missing device (so printing costs nothing), and the
//                    screen reloads the day's list for a new order;
//                    goal < 50 ms
//   customer pick    Enter in the customer field: a new order (the day's
//                    list reloaded) and the customer found by name and
//                    shown on the card; goal < 30 ms
//   product click    a product button adding or raising a line of the open
//                    sale (one click in ten opens the sale); goal < 50 ms
//
// Server settings as bench/database (VDZ_BENCH_DB_HOST, _PORT, _USER,
// _PASSWORD); VDZ_BENCH_DB_NAME names a database this bench makes afresh
// with the schema (default vdz_salebench) and drops at the end unless
// VDZ_BENCH_KEEP_DB is set.
#include "bench/sales/saledata.h"
#include "bench/support/benchdb.h"
#include "common/appstate.h"
#include "database/modmysqlfunc.h"
#include "platform/clock.h"
#include "platform/portmap.h"
#include "platform/settingsstore.h"
#include "platform/userpaths.h"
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
    double at(double fraction) const
    {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[std::size_t(fraction * double(v.size() - 1) + 0.5)];
    }
    bool met() const { return !ms.empty() && at(0.5) < goalMs; }
    void print() const
    {
        std::printf("  %-15s min %6.1f  median %6.1f  max %6.1f ms  (%zu runs; goal: median < %.0f ms) %s\n", name,
                    at(0), at(0.5), at(1), ms.size(), goalMs, met() ? "met" : "NOT MET");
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
    benchapp::startHeadless();
    QApplication app(argc, argv);
    // The receipt printer's mapping and the window's layout go to a folder
    // of the bench's own, not the user's settings.
    QTemporaryDir scratch;
    platform::settings::setRootFolder(scratch.filePath(QStringLiteral("settings")));
    platform::paths::setUserDataFolder(scratch.filePath(QStringLiteral("data")));
    platform::settings::set(platform::ports::kSettingsApp, platform::ports::kSettingsSection, QStringLiteral("COM1"),
                            QStringLiteral("/nonexistent/ttyVDZbench"));
    g_sAppTitle = QStringLiteral("FennaroVadidezu");
    g_sLoginID = QStringLiteral("BENCH");
    g_iLOfficeCode = 2;
    g_iOfficeCode = kStore;
    g_sLOfficeMCode = QStringLiteral("000001");
    g_sOfficeMCode = QStringLiteral("010002");
    g_dORate = 0.06;
    g_dCRate = 0.04;
    g_dNCRate = 0.02;
    std::fprintf(stderr, "preparing %d sales...\n", kSales);
    if (!prepare()) {
        std::fprintf(stderr, "cannot prepare the benchmark database\n");
        DBClose();
        return 1;
    }
    // The store bought points enough to grant on every member sale.
    ExecSQL(QStringLiteral("INSERT INTO t_point (mdate, mtime, c_office, spoint) VALUES ('2008-03-12', '09:00:00', %1, "
                           "1000000000)")
                .arg(kStore));
    records::install(); // the customer search of the order screen
    // The last day of the data, late in the evening.
    platform::clock::ScopedFixedClock evening(QDateTime(QDate(2009, 3, 11), QTime(21, 0, 0)));

    Figures pay{"payment click", 50, {}};
    Figures search{"customer pick", 30, {}};
    Figures product{"product click", 50, {}};
    bool ok = false;
    {
        fSSale w;
        w.show();
        // One round untimed, so the server's cache holds what a working
        // store's does.
        Figures warmPay{"", 0, {}}, warmSearch{"", 0, {}}, warmProduct{"", 0, {}};
        ok = run(w, 0, warmPay, warmSearch, warmProduct) && run(w, kRuns, pay, search, product);
        w.close();
    }
    if (qEnvironmentVariableIsEmpty("VDZ_BENCH_KEEP_DB"))
        ExecSQL(QStringLiteral("DROP DATABASE `") + settings().db + QLatin1Char('`'));
    DBClose();
    if (!ok)
        return 1;

    std::printf("\nthe order screen with %d sales and lines in %d stores (%d customers):\n", kSales, kStores,
                kCustomers);
    for (const Figures *f : {&pay, &search, &product})
        f->print();
    return pay.met() && search.met() && product.met() ? 0 : 2;
}
