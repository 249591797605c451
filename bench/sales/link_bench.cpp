// A chain's stores reach its database over a network, where every
// statement costs a round trip. The order screen's customer pick and the
// payment, through a link of 4 ms round trip (a relay on loopback that
// holds each way 2 ms), in a store of 10,000 sales:
//
//   customer pick  Enter in the customer field: a new order (the day's
//                  list reloaded, the store's account read) and the
//                  member found by name and shown on the card; goal: its
//                  7 statements, no more, and a median within their round
//                  trips of the link and the work of its own
//                  (kPickLocalWorkMs)
//   payment        SaveReceipt of the member's new order with the points
//                  the points-first button proposes, the commonest
//                  payment; goal: its 14 statements, no more (the sale's
//                  owners peeked; the isolation level and the start of the
//                  transaction; the store, the customer and the sale
//                  locked; his balance read again under the locks; the
//                  store's account read; the sale written, the server's
//                  triggers moving the account; his balance read and
//                  written; the sale's point-log row read and written; the
//                  commit), and a median within those round trips of the
//                  link (4 ms, as measured with SELECT 1 through it) and
//                  the work of its own (kPaymentLocalWorkMs)
//
// Statements are the requests the program sends (cMySQL::requestsSent),
// pings included. Server settings as bench/database (VDZ_BENCH_DB_HOST,
// _PORT, _USER, _PASSWORD); VDZ_BENCH_DB_NAME names a database this bench
// makes afresh (default vdz_linkbench) and drops at the end unless
// VDZ_BENCH_KEEP_DB is set.
#include "bench/sales/saledata.h"
#include "bench/support/benchrounds.h"
#include "common/appstate.h"
#include "database/modmysqlfunc.h"
#include "platform/clock.h"
#include "records/install.h"
#include "sales/payment.h"
#include "sales/points.h"
#include "sales/ui/fssale.h"
#include "tests/support/loopbackrelay.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace salebench;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 30;
constexpr int kStoreSales = 10000;
constexpr auto kEachWay = std::chrono::microseconds(2000);
constexpr int kPaymentStatements = 14; // the points payment, listed above
constexpr int kPickStatements = 7;
// What the payment does besides waiting for the link: the server's and
// the program's work for all 14 statements, about 3 ms (a median of
// 64.5 ms measured less 14 round trips of 4.4 ms), with room for a busy
// machine. The link's round trip is measured, as the relay's threads add
// to its 4 ms on a busy machine.
constexpr double kPaymentLocalWorkMs = 10;
// What the pick does besides waiting for the link: the day's list filled
// again and the member shown, about 20 ms (a median of 50.1 ms measured
// less 7 round trips of 4.4 ms), with room for a busy machine. An answer
// the relay held back behind an unacknowledged one (Nagle's wait for the
// peer's delayed acknowledgement) made it 91.5 ms.
constexpr double kPickLocalWorkMs = 30;

struct Figures {
    const char *name;
    std::vector<double> ms;
    std::vector<int> sent;

    double at(double fraction) const { return benchrounds::fractile(ms, fraction); }
    int most() const { return sent.empty() ? 0 : *std::max_element(sent.begin(), sent.end()); }
    int least() const { return sent.empty() ? 0 : *std::min_element(sent.begin(), sent.end()); }
};

// Times and counts one step.
template <class Step>
void measure(Figures &f, Step step)
{
    const int before = g_oMySQL[0]->requestsSent();
    const auto t0 = Clock::now();
    step();
    f.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    f.sent.push_back(g_oMySQL[0]->requestsSent() - before);
}

QString memberName(int i)
{
    return QStringLiteral("고객%1").arg(2 * i + 1);
}
int memberCode(int i)
{
    return 2 * i + 1 + 2;
}

// Orders of the members from the first-th on, picked and paid.
bool run(fSSale &w, int first, Figures &pick, Figures &pay)
{
    for (int i = first; i < first + kRuns; ++i) {
        UpdateCustActualPoint(memberCode(i)); // his stored balance, as his payments keep it
        w.htField(0)->setText(memberName(i));
        measure(pick, [&] { QTest::keyClick(w.htField(0), Qt::Key_Return); });
        if (w.chosenCustomer() != memberCode(i)) {
            std::fprintf(stderr, "customer %s not picked\n", qPrintable(memberName(i)));
            return false;
        }
        QTest::mouseClick(w.btnProd(0), Qt::LeftButton);
        const int sale = w.openSale();
        PaymentOrder order;
        payment::ReadOrder(sale, &order);
        if (sale == 0 || !order.found) {
            std::fprintf(stderr, "no order opened\n");
            return false;
        }
        const PaymentFigures figures = payment::Compute(order, payment::ProposedPointsUsed(order, true), g_dCRate,
                                                        g_dNCRate, g_dORate);
        bool stored = false;
        measure(pay, [&] { stored = payment::SaveReceipt(sale, memberCode(i), figures); });
        if (!stored || figures.pointsUsed <= 0) {
            std::fprintf(stderr, "sale %d not paid with points\n", sale);
            return false;
        }
    }
    return true;
}

double roundTripMs()
{
    Figures f{"round trip", {}, {}};
    for (int i = 0; i < kRuns; ++i)
        measure(f, [] { GetSQLValue(QStringLiteral("SELECT 1")); });
    return f.at(0.5);
}

} // namespace

int main(int argc, char **argv)
{
    benchapp::startSignedIn();
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    signInAtTheStore(scratch);
    const benchdb::Settings &s = settings("vdz_linkbench");
    std::fprintf(stderr, "preparing a store of %d sales...\n", kStoreSales);
    if (!prepareOneStore() || !addOneStoreSales(0, kStoreSales)) {
        std::fprintf(stderr, "cannot prepare the benchmark database\n");
        DBClose();
        return 1;
    }
    // The store bought points enough to grant on every member sale.
    ExecSQL(QStringLiteral("INSERT INTO t_point (mdate, mtime, c_office, spoint) VALUES ('2008-03-12', '09:00:00', "
                           "%1, 1000000000)")
                .arg(kStore));
    // Each member the bench pays for has points to pay with.
    for (int i = 0; i < 2 * kRuns; ++i)
        ExecSQL(QStringLiteral("INSERT INTO t_pointlog (c_customer, mdate, savepoint, usepoint, msection) VALUES (%1, "
                               "'2008-03-12', 100000, 0, 1)")
                    .arg(memberCode(i)));
    records::install();
    platform::clock::ScopedFixedClock evening(QDateTime(QDate(2009, 3, 11), QTime(21, 0, 0)));

    double direct = roundTripMs();
    DBClose();
    // A link with a round trip of its own, as a store's line to the
    // chain's database adds to each statement.
    LoopbackRelay::Options link;
    link.delay = kEachWay;
    LoopbackRelay relay(s.port, link);
    bool ok = relay.port() != 0 && DBInit(s.host, s.user, s.password, s.db, QString(), false, relay.port());
    Figures pick{"customer pick", {}, {}}, pay{"payment", {}, {}};
    double linked = 0;
    if (ok) {
        linked = roundTripMs();
        fSSale w;
        w.show();
        // One untimed round (the session's first questions, the server's
        // cache), then the timed one.
        Figures warmPick{"", {}, {}}, warmPay{"", {}, {}};
        ok = run(w, 0, warmPick, warmPay) && run(w, kRuns, pick, pay);
        w.close();
    }
    DBClose();
    if (qEnvironmentVariableIsEmpty("VDZ_BENCH_KEEP_DB")) {
        MYSQL *m = benchdb::connectBare(s, "utf8mb4", QString());
        benchdb::run(m, "DROP DATABASE `" + s.db.toUtf8() + "`");
        mysql_close(m);
    }
    if (!ok)
        return 1;

    std::printf("\nthrough a link of %.1f ms round trip (a statement directly: %.2f ms), a store of %d sales:\n",
                linked, direct, kStoreSales);
    bool met = true;
    auto statements = [&](const Figures &f, int goal) {
        const bool m = f.most() <= goal;
        met = met && m;
        std::printf("  %-14s %d to %d statements (goal: at most %d) %s\n", f.name, f.least(), f.most(), goal,
                    m ? "met" : "NOT MET");
    };
    // Its median within its statements' round trips and its own work.
    auto timed = [&](const Figures &f, const char *what, int goal, double localMs) {
        const double goalMs = goal * linked + localMs;
        const bool fast = f.at(0.5) < goalMs;
        met = met && fast;
        std::printf("  %-14s min %6.1f  median %6.1f  max %6.1f ms  (%zu %s; goal: median < %.1f ms, %d round "
                    "trips of %.1f ms and %.0f ms of its own) %s\n",
                    f.name, f.at(0), f.at(0.5), f.at(1), f.ms.size(), what, goalMs, goal, linked, localMs,
                    fast ? "met" : "NOT MET");
    };
    statements(pick, kPickStatements);
    timed(pick, "picks", kPickStatements, kPickLocalWorkMs);
    statements(pay, kPaymentStatements);
    timed(pay, "payments", kPaymentStatements, kPaymentLocalWorkMs);
    return met ? 0 : 2;
}
