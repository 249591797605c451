// A store's till while a back-office save of that store waits for a row
// another program holds: the till, a workstation of its own, opens an order
// and pays it through the program's own payment (benchtill.h), in cash and
// with the customer's points in turn, every 0.2 s, for 8 s each run:
//
//   quiet          the row held elsewhere, no save
//   product save   ProductTable::update of the store's product whose row is held
//   purchase save  PointPurchaseTable::Update of the store's purchase whose row is held
//
// Each save waits the whole 8 s (the holder lets go at the end; the
// session's usual wait is longer). Prints each run's payments and their
// slowest; goal: meanwhile the till keeps at least three quarters of the
// quiet run's payments, every one stored, and none is slower than the quiet
// run's own slowest by more than half a second (a till held behind one of
// the save's tries, which hold the store's row a second at most, would
// be); in every run at least a third of the payments used points.
//
// Server settings as bench/database (VDZ_BENCH_DB_HOST, _PORT, _USER,
// _PASSWORD); VDZ_BENCH_DB_NAME names a database this bench makes afresh
// with the schema (default vdzt_savewaitbench) and drops at the end.
#include "bench/sales/benchtill.h"
#include "bench/support/benchdb.h"
#include "bench/support/benchrounds.h"
#include "common/appstate.h"
#include "database/modmysqlfunc.h"
#include "records/producttable.h"
#include "sales/pointpurchase.h"

#include <QCoreApplication>
#include <QDate>

#include <algorithm>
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
constexpr int kPaceMs = 200;
// The slowest payment while a save waits, over the quiet run's slowest.
constexpr double kSlowerAtMostMs = 500;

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

struct Run {
    const char *name;
    std::vector<double> ms;
    std::vector<double> withPoints; // of ms, the payments that used points
    int notStored = 0; // -1: the till failed
    bool saved = true;
};

// One run: heldRow held by another program for kRun while the till pays;
// save (if any) runs meanwhile on connection 0 and goes through once the
// holder lets go.
Run oneRun(const char *name, const QByteArray &heldRow, const std::function<bool()> &save)
{
    Run r{name, {}, {}};
    MYSQL *holder = connectToBench();
    run(holder, "START TRANSACTION");
    run(holder, heldRow);
    benchtill::Plan plan;
    plan.store = kStore;
    plan.product = 2;
    plan.price = 18000;
    plan.pauseMs = kPaceMs;
    benchtill::Till till(plan);
    if (!till.ready()) {
        r.notStored = -1;
        run(holder, "ROLLBACK");
        mysql_close(holder);
        return r;
    }
    std::thread letGo([&] {
        std::this_thread::sleep_for(kRun);
        till.stop();
        run(holder, "ROLLBACK");
    });
    if (save)
        r.saved = save();
    letGo.join();
    r.ms = till.payments(&r.notStored, &r.withPoints);
    mysql_close(holder);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    benchapp::startSignedIn();
    QCoreApplication app(argc, argv);
    const benchdb::Settings &s = settings();
    if (const int till = benchtill::RunTillIfAsked(); till >= 0)
        return till;
    g_iOfficeCode = kStore;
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

    const Run &quiet = runs.front();
    if (quiet.notStored != 0 || quiet.ms.empty()) {
        std::fprintf(stderr, "the quiet run's till failed\n");
        return 1;
    }
    const double quietSlowest = benchrounds::fractile(quiet.ms, 1);
    const double bound = quietSlowest + kSlowerAtMostMs;
    const std::size_t fewest = (quiet.ms.size() * 3 + 3) / 4;
    bool met = true;
    std::printf("\na till of the store paying every %d ms for %lld s, another program holding a row:\n", kPaceMs,
                static_cast<long long>(kRun.count()));
    for (const Run &r : runs) {
        const double slowest = benchrounds::fractile(r.ms, 1);
        const bool isQuiet = &r == &quiet;
        const bool bothWays = benchtill::paidBothWays(r.ms.size(), r.withPoints.size());
        const bool ok = r.saved && r.notStored == 0 && bothWays
                        && (isQuiet || (slowest <= bound && r.ms.size() >= fewest));
        met = met && ok;
        std::printf("  %-28s %3zu payments (%zu with points), median %7.1f ms, slowest %7.1f ms%s%s%s%s\n", r.name,
                    r.ms.size(), r.withPoints.size(), benchrounds::fractile(r.ms, 0.5), slowest,
                    r.saved ? "" : "  (the save failed)", r.notStored == 0 ? "" : "  (payments not stored)",
                    bothWays ? "" : "  (too few with points)", isQuiet ? "" : (ok ? "  met" : "  NOT MET"));
    }
    std::printf("goal: while a save waits, at least %zu payments (3/4 of the quiet run's %zu), all stored, none "
                "slower than the quiet run's slowest (%.1f ms) by more than %.0f ms; in every run a third or more "
                "with points: %s\n",
                fewest, quiet.ms.size(), quietSlowest, kSlowerAtMostMs, met ? "met" : "NOT MET");
    return met ? 0 : 2;
}
