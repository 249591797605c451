// A store's till while a back-office save of that store waits for a row
// another program holds: the till pays every 0.2 s on a connection of its
// own (its store's row, its customer, its sale, as the payment locks them),
// for 8 s each run:
//
//   quiet          the row held elsewhere, no save
//   product save   ProductTable::update of the store's product whose row is held
//   purchase save  PointPurchaseTable::Update of the store's purchase whose row is held
//
// Each save waits the whole 8 s (the holder lets go at the end; the
// session's usual wait is longer). Prints each run's payments and their
// slowest; goal: meanwhile no payment more than 200 ms slower than the
// quiet run's median, none over 1 s.
//
// Server settings as bench/database (VDZ_BENCH_DB_HOST, _PORT, _USER,
// _PASSWORD); VDZ_BENCH_DB_NAME names a database this bench makes afresh
// with the schema (default vdzt_savewaitbench) and drops at the end.
#include "bench/support/benchdb.h"
#include "bench/support/benchrounds.h"
#include "common/appstate.h"
#include "database/modmysqlfunc.h"
#include "records/producttable.h"
#include "sales/pointpurchase.h"

#include <QCoreApplication>
#include <QDate>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using benchdb::run;

constexpr int kStore = 2;
constexpr auto kRun = std::chrono::seconds(8);
constexpr auto kPace = std::chrono::milliseconds(200);

const benchdb::Settings &settings()
{
    return benchdb::settings("vdzt_savewaitbench");
}

MYSQL *connectToBench()
{
    return benchdb::connectBare(settings(), "utf8mb4", settings().db);
}

// A store with a product, a customer with an open sale, and a purchase of
// today.
bool prepare()
{
    MYSQL *m = benchdb::freshDatabase(settings(), QStringLiteral(VDZ_SOURCE_DIR "/db/schema.sql"));
    if (!m)
        return false;
    const QByteArray today = QDate::currentDate().toString(Qt::ISODate).toLatin1();
    const bool ok =
        run(m, "INSERT INTO office (code, mcode, c_loffice, mname) VALUES (2, '010001', 1, '강남점')")
        && run(m, "INSERT INTO t_product (code, mcode, c_office, c_prodclass, mname, sprice) VALUES "
                  "(2, '000001', 2, 1, '후라이드', 18000)")
        && run(m, "INSERT INTO t_customer (code, mcode, name) VALUES (2, '200903120001', '고객')")
        && run(m, "INSERT INTO t_sale (code, mdate, mtime, c_office, c_customer) VALUES (2, '" + today
                      + "', '12:00:00', 2, 2)")
        && run(m, "INSERT INTO t_point (code, mdate, mtime, c_office, spoint, bigo) VALUES (2, '" + today
                      + "', '12:00:00', 2, 1000, '')");
    mysql_close(m);
    return ok;
}

// The till: pays the store's sale every kPace until told to stop; each
// payment's time, from its first lock to its commit.
std::vector<double> payMeanwhile(const std::atomic<bool> &stop)
{
    MYSQL *till = connectToBench();
    run(till, "SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED");
    std::vector<double> ms;
    while (!stop) {
        const auto t0 = Clock::now();
        const bool ok = run(till, "START TRANSACTION")
                        && run(till, "SELECT code FROM office WHERE code = 2 FOR UPDATE")
                        && run(till, "SELECT hid FROM t_customer WHERE code = 2 FOR UPDATE")
                        && run(till, "SELECT code FROM t_sale WHERE code = 2 FOR UPDATE")
                        && run(till, "UPDATE t_sale SET mcash = mcash + 1 WHERE code = 2");
        run(till, ok ? "COMMIT" : "ROLLBACK");
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        std::this_thread::sleep_for(kPace);
    }
    mysql_close(till);
    return ms;
}

struct Run {
    const char *name;
    std::vector<double> ms;
    bool saved = true;
};

// One run: heldRow held by another program for kRun while the till pays;
// save (if any) runs meanwhile on connection 0 and goes through once the
// holder lets go.
Run oneRun(const char *name, const QByteArray &heldRow, const std::function<bool()> &save)
{
    Run r{name, {}};
    MYSQL *holder = connectToBench();
    run(holder, "START TRANSACTION");
    run(holder, heldRow);
    std::atomic<bool> stop{false};
    std::vector<double> ms;
    std::thread till([&] { ms = payMeanwhile(stop); });
    std::thread letGo([&] {
        std::this_thread::sleep_for(kRun);
        stop = true;
        run(holder, "ROLLBACK");
    });
    if (save)
        r.saved = save();
    letGo.join();
    till.join();
    mysql_close(holder);
    r.ms = std::move(ms);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    benchapp::startSignedIn();
    QCoreApplication app(argc, argv);
    g_iOfficeCode = kStore;
    const benchdb::Settings &s = settings();
    if (!prepare() || !DBInit(s.host, s.user, s.password, s.db, QString(), false, s.port)) {
        std::fprintf(stderr, "cannot prepare the benchmark database\n");
        return 1;
    }
    const QByteArray productRow = "SELECT code FROM t_product WHERE code = 2 FOR UPDATE";
    const QByteArray purchaseRow = "SELECT code FROM t_point WHERE code = 2 FOR UPDATE";
    int edits = 0;
    const std::vector<Run> runs = {
        oneRun("quiet (row held, no save)", productRow, nullptr),
        oneRun("product save waits", productRow,
               [&] {
                   ProductRecord rec;
                   rec.code = 2;
                   rec.mcode = QStringLiteral("000001");
                   rec.officeCode = kStore;
                   rec.mname = QStringLiteral("후라이드 %1").arg(++edits);
                   rec.sprice = 18000;
                   return ProductTable::update(rec);
               }),
        oneRun("purchase save waits", purchaseRow,
               [&] {
                   PointPurchase p;
                   p.mdate = QDate::currentDate().toString(Qt::ISODate);
                   p.mtime = QStringLiteral("12:00:00");
                   p.officeCode = kStore;
                   p.spoint = 1000;
                   p.bigo = QStringLiteral("bench %1").arg(++edits);
                   bool conflict = false;
                   return PointPurchaseTable::Update(2, p, &conflict);
               }),
    };
    ExecSQL(QStringLiteral("DROP DATABASE `") + s.db + QLatin1Char('`'));
    DBClose();

    const double quietMedian = benchrounds::fractile(runs.front().ms, 0.5);
    const double bound = std::min(quietMedian + 200, 1000.0);
    bool met = true;
    std::printf("\na till of the store paying every %lld ms for %lld s, another program holding a row:\n",
                static_cast<long long>(kPace.count()), static_cast<long long>(kRun.count()));
    for (const Run &r : runs) {
        const double slowest = benchrounds::fractile(r.ms, 1);
        const bool quiet = &r == &runs.front();
        const bool ok = r.saved && (quiet || slowest <= bound);
        met = met && ok;
        std::printf("  %-28s %3zu payments, median %7.1f ms, slowest %7.1f ms%s%s\n", r.name, r.ms.size(),
                    benchrounds::fractile(r.ms, 0.5), slowest, r.saved ? "" : "  (the save failed)",
                    quiet ? "" : (ok ? "  met" : "  NOT MET"));
    }
    std::printf("goal: while a save waits, no payment more than 200 ms slower than the quiet median "
                "(%.1f ms), none over 1000 ms: %s\n",
                quietMedian, met ? "met" : "NOT MET");
    return met ? 0 : 2;
}
