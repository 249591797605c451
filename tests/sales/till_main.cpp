// One till of the multi-till tests: a process of its own with its own
// connection 0, as a second workstation has. It runs one step as the
// windows run it and prints, a line each, what it saw:
//
//   sales_till pay SALE [points]   the confirmation's store-points test on the
//                                  account its panel would show, then ReadOrder,
//                                  ProposedPointsUsed, Compute and SaveReceipt
//                                  ("took MS": how long SaveReceipt took)
//   sales_till pays FIRST LAST     pay, in cash, each of the store's unpaid
//                                  orders from FIRST to LAST in turn, until
//                                  the table tills_stop has a row
//   sales_till delete SALE         SaleTable::deleteSale as RecDelete calls it
//   sales_till line SALE LINE PRODUCT QNT STEP
//                                  SaleTable::changeLine as a product click
//                                  (STEP 1; LINE 0: a new line) or a double
//                                  click on a line (STEP -1) calls it
//   sales_till reclaim DAYS        ReclaimNonMemberPoints
//   sales_till hold OFFICE         lock the store's row as a payment's scope
//                                  does, say "holding LOCK" (its session's own
//                                  lock), then stop the process
//                                  (SIGSTOP) there: a workstation frozen in
//                                  the middle of a payment
//   sales_till soak SEED COUNT [CUSTOMER...]
//                                  COUNT steps drawn from SEED among the
//                                  customers given: open a sale of 1,000 with
//                                  a line, confirm one of the store's sales
//                                  (delivery address, then pay, points or
//                                  cash), delete one, or reclaim
//
// The database comes from VDZ_TILL_HOST, _PORT, _USER, _PASSWORD and _DB;
// the user's store, branch and rates from VDZ_TILL_OFFICE, _LOFFICE and
// _RATES ("orate,crate,ncrate" in percent); VDZ_TILL_LOCK_WAIT, when set,
// is the session's wait for a row (innodb_lock_wait_timeout) in seconds,
// and for a table, as the program's connection makes them alike;
// VDZ_TILL_PARENT, when set, the process the till must not outlive. Boxes
// are recorded and printed as "box <text>" (line breaks as \n).
#include "common/appstate.h"
#include "database/dberror.h"
#include "database/dbtransaction.h"
#include "database/guardeddelete.h"
#include "database/modmysqlfunc.h"
#include "platform/messagebox.h"
#include "sales/payment.h"
#include "sales/pointledger.h"
#include "sales/points.h"
#include "sales/saletable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>

#include <csignal>
#include <cstdio>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

// One line each: a text's line breaks as \n.
void say(const QString &line)
{
    std::printf("%s\n", QString(line).replace(QStringLiteral("\r\n"), QStringLiteral("\\n")).toUtf8().constData());
    std::fflush(stdout);
}

QString figures(const PaymentFigures &f)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(SQLNumber(f.pointsUsed), SQLNumber(f.cash), SQLNumber(f.pointsGranted), SQLNumber(f.branchShare));
}

int pay(int sale, bool pointsFirst)
{
    // What the order screen's panel shows and its confirmation tests.
    const double panel = GetStorePointAccount(g_iOfficeCode);
    PaymentOrder order;
    payment::ReadOrder(sale, &order);
    if (!order.found) {
        say(QStringLiteral("order missing"));
        return 1;
    }
    say(QStringLiteral("confirm %1").arg(StorePointsCoverSale(order.member, order.amount, panel, g_dCRate, g_dORate)
                                             ? QStringLiteral("passed")
                                             : QStringLiteral("refused")));
    const PaymentFigures f = payment::Compute(order, payment::ProposedPointsUsed(order, pointsFirst), g_dCRate,
                                              g_dNCRate, g_dORate);
    say(QStringLiteral("proposal ") + figures(f));
    PaymentSaveResult result;
    QElapsedTimer took;
    took.start();
    const bool saved = payment::SaveReceipt(sale, order.customerCode, f, &result);
    const qint64 ms = took.elapsed();
    static const char *const kStatus[] = {"stored", "not-stored", "refused", "changed"};
    say(QStringLiteral("saved ") + QLatin1String(kStatus[result.status]));
    say(QStringLiteral("took %1").arg(ms));
    if (saved)
        say(QStringLiteral("written ") + figures(result.written));
    // The till keeps its order: confirming again proposes from the balance now.
    if (!saved) {
        payment::ReadOrder(sale, &order);
        say(QStringLiteral("again ") + SQLNumber(payment::ProposedPointsUsed(order, pointsFirst)));
    }
    return 0;
}

// One of the store's sales with lines, drawn at random; 0 when none.
int someSale(QRandomGenerator &random)
{
    const QString codes = GetSQLValue(QStringLiteral("SELECT GROUP_CONCAT(code) FROM t_sale WHERE c_office = ")
                                      + QString::number(g_iOfficeCode)
                                      + QStringLiteral(" AND code IN (SELECT c_sale FROM t_saledetail)"));
    const QStringList list = codes.split(QLatin1Char(','), Qt::SkipEmptyParts);
    return list.isEmpty() ? 0 : list[random.bounded(int(list.size()))].toInt();
}

int pays(int first, int last)
{
    for (;;) {
        if (GetSQLValue(QStringLiteral("SELECT COUNT(*) FROM tills_stop")).toInt() > 0)
            return 0;
        const int sale = GetSQLValue(QStringLiteral("SELECT MIN(code) FROM t_sale WHERE c_office = %1 AND code BETWEEN "
                                                    "%2 AND %3 AND mcash = 0 AND upoint = 0 AND spoint = 0")
                                         .arg(g_iOfficeCode)
                                         .arg(first)
                                         .arg(last))
                             .toInt();
        if (sale == 0)
            return 0;
        if (pay(sale, false) != 0)
            return 1;
    }
}

int line(const QStringList &args)
{
    try {
        const SaleLineChange change = SaleTable::changeLine(args.value(1).toInt(), args.value(2).toInt(),
                                                            args.value(3).toInt(), args.value(4).toDouble(),
                                                            args.value(5).toInt());
        say(QStringLiteral("line %1 %2").arg(change.stored ? QStringLiteral("stored") : QStringLiteral("not-stored"),
                                             SQLNumber(change.qnt)));
    } catch (const WriteRefused &refused) {
        say(QStringLiteral("line refused ") + refused.text());
    }
    return 0;
}

int hold(int office)
{
    DbTransaction tx(DbTransaction::BackOffice);
    if (!LockStoreRow(office)) {
        say(QStringLiteral("not held"));
        return 1;
    }
    say(QStringLiteral("holding ") + QString::fromLatin1(g_oMySQL[0]->session().lock));
    ::raise(SIGSTOP);
    return 0;
}

int soak(quint32 seed, int count, const QStringList &customers)
{
    QRandomGenerator random(seed);
    const SaleTable table(g_iOfficeCode);
    for (int i = 0; i < count; ++i) {
        const int pick = random.bounded(10);
        if (pick < 3) {
            const int customer = customers[random.bounded(int(customers.size()))].toInt();
            const int sale = table.insertHead(customer, QString());
            ExecSQL(QStringLiteral("INSERT INTO t_saledetail (mtime, c_sale, c_product, sprice, qnt, mamount) "
                                   "VALUES ('10:00:00', %1, 1, 1000, 1, 1000)")
                        .arg(sale));
            say(QStringLiteral("opened %1").arg(sale));
        } else if (pick < 8) {
            const int sale = someSale(random);
            if (sale == 0)
                continue;
            bool conflict = false;
            SaleTable::copyDeliveryAddress(sale, &conflict);
            if (conflict)
                say(QStringLiteral("address lock-conflict"));
            pay(sale, random.bounded(2) == 1);
        } else if (pick < 9) {
            const int sale = someSale(random);
            bool conflict = false;
            const int deleted = sale ? SaleTable::deleteSale(sale, &conflict) : 0;
            say(QStringLiteral("deleted %1%2").arg(deleted).arg(conflict ? QStringLiteral(" lock-conflict") : QString()));
        } else {
            const sales::ReclaimOutcome outcome = sales::ReclaimNonMemberPoints(90);
            say(QStringLiteral("reclaimed %1 %2").arg(outcome.done ? outcome.sales : -1).arg(outcome.error));
        }
    }
    return 0;
}

} // namespace

// Sanitizer builds: Qt keeps caches until exit.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}

int main(int argc, char **argv)
{
    // Killed when the test that started it (VDZ_TILL_PARENT) ends, however
    // it ends: a till frozen on purpose (hold) acts on no other signal, and
    // would stay stopped for good after a Ctrl-C on the run.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (!env("VDZ_TILL_PARENT").isEmpty() && ::getppid() != env("VDZ_TILL_PARENT").toInt())
        return 1; // gone already
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: sales_till pay SALE [points] | pays FIRST LAST | delete SALE | "
                             "line SALE LINE PRODUCT QNT STEP | reclaim DAYS | hold OFFICE | soak SEED COUNT CUSTOMER...\n");
        return 2;
    }
    platform::ScopedMessageRecorder boxes;
    g_sAppTitle = QStringLiteral("FennaroVadidezu");
    g_iOfficeCode = env("VDZ_TILL_OFFICE").toInt();
    g_iLOfficeCode = env("VDZ_TILL_LOFFICE").toInt();
    const QStringList rates = env("VDZ_TILL_RATES").split(QLatin1Char(','));
    g_dORate = rates.value(0).toDouble() / 100;
    g_dCRate = rates.value(1).toDouble() / 100;
    g_dNCRate = rates.value(2).toDouble() / 100;
    if (!DBInit(env("VDZ_TILL_HOST"), env("VDZ_TILL_USER"), env("VDZ_TILL_PASSWORD"), env("VDZ_TILL_DB"), QString(),
                false, env("VDZ_TILL_PORT").toInt())) {
        say(QStringLiteral("connect failed"));
        return 1;
    }
    if (!env("VDZ_TILL_LOCK_WAIT").isEmpty()) {
        const QString seconds = QString::number(env("VDZ_TILL_LOCK_WAIT").toInt());
        ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = ") + seconds
                + QStringLiteral(", SESSION lock_wait_timeout = ") + seconds);
    }
    if (!env("VDZ_TILL_BACKOFFICE_WAIT").isEmpty())
        SetBackOfficeLockWaitSeconds(env("VDZ_TILL_BACKOFFICE_WAIT").toInt());

    int rc = 0;
    try {
        const int arg = args[1].toInt();
        if (args[0] == QLatin1String("pay")) {
            rc = pay(arg, args.value(2) == QLatin1String("points"));
        } else if (args[0] == QLatin1String("pays") && args.size() > 2) {
            rc = pays(arg, args[2].toInt());
        } else if (args[0] == QLatin1String("delete")) {
            bool conflict = false;
            const int deleted = SaleTable::deleteSale(arg, &conflict);
            say(QStringLiteral("deleted %1%2").arg(deleted).arg(conflict ? QStringLiteral(" lock-conflict") : QString()));
        } else if (args[0] == QLatin1String("line") && args.size() > 5) {
            rc = line(args);
        } else if (args[0] == QLatin1String("hold")) {
            rc = hold(arg);
        } else if (args[0] == QLatin1String("reclaim")) {
            const sales::ReclaimOutcome outcome = sales::ReclaimNonMemberPoints(arg);
            say(QStringLiteral("reclaimed %1 %2").arg(outcome.done ? outcome.sales : -1).arg(outcome.error));
        } else if (args[0] == QLatin1String("soak") && args.size() > 3) {
            rc = soak(quint32(arg), args[2].toInt(), args.mid(3));
        } else {
            rc = 2;
        }
    } catch (const DbError &e) {
        say(QStringLiteral("raised ") + e.description());
    }
    for (const auto &b : boxes->shown)
        say(QStringLiteral("box ") + b.text);
    DBClose();
    return rc;
}
