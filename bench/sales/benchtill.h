#pragma once

// A till of a store beside a bench, as another workstation: the bench's own
// program run again (kTillArg), signed in at the store, opening an order
// for a customer and paying it through the program's own payment
// (payment::SaveReceipt, as the payment window saves it: the peek, the
// store's, customer's and sale's locks, the writes, the commit) on a
// connection of its own, again and again until told to stop. The orders
// are paid in turn in cash (the cash button: no points) and with the
// points the points-first button proposes, the commonest payment, which
// reads the customer's balance again under the locks; the customer's
// stored balance is first brought to his sums, as his earlier payments
// would have kept it (the benches' sales were written without payments).
// Each payment's time is SaveReceipt's, from its first statement to its
// commit, as link_bench times it; opening the order and the proposal are
// not timed. Header only; the bench's main() hands its arguments to
// RunTillIfAsked() first.
#include "bench/support/benchdb.h"
#include "common/appstate.h"
#include "database/modmysqlfunc.h"
#include "sales/payment.h"
#include "sales/points.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace benchtill {

inline constexpr char kTillArg[] = "--till";

// What the till does: the store and branch it is signed in at, with the
// store's rates (percent, as the office row has them); the product of each
// order's one line and its price; the customer of the n-th order,
// firstCustomer + (n * customerStep) % customerSpan; the pause after each
// payment.
struct Plan {
    int store = 2;
    int branch = 1;
    double orate = 6, crate = 4, ncrate = 2;
    int product = 2;
    double price = 15000;
    int firstCustomer = 2;
    int customerStep = 0;
    int customerSpan = 1;
    int pauseMs = 200;

    QStringList args() const
    {
        QStringList out;
        for (double v : {double(store), double(branch), orate, crate, ncrate, double(product), price,
                         double(firstCustomer), double(customerStep), double(customerSpan), double(pauseMs)})
            out << QString::number(v, 'g', 12);
        return out;
    }
    static Plan from(const QStringList &a)
    {
        Plan p;
        p.store = a.value(0).toInt();
        p.branch = a.value(1).toInt();
        p.orate = a.value(2).toDouble();
        p.crate = a.value(3).toDouble();
        p.ncrate = a.value(4).toDouble();
        p.product = a.value(5).toInt();
        p.price = a.value(6).toDouble();
        p.firstCustomer = a.value(7).toInt();
        p.customerStep = a.value(8).toInt();
        p.customerSpan = std::max(1, a.value(9).toInt());
        p.pauseMs = a.value(10).toInt();
        return p;
    }
};

// The till's folder: "ready" once it pays, "stop" to stop it, "payments"
// one line a payment: its milliseconds, 1 when it was stored (else 0) and
// 1 when it used points (else 0).
inline QString readyFile(const QString &dir)
{
    return dir + QStringLiteral("/ready");
}
inline QString stopFile(const QString &dir)
{
    return dir + QStringLiteral("/stop");
}
inline QString paymentsFile(const QString &dir)
{
    return dir + QStringLiteral("/payments");
}

// An empty file at path; false when it cannot be made.
inline bool touch(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

// The till's own run: argv is "<program> --till DIR plan...". Its database
// is the bench's (benchdb settings, VDZ_BENCH_DB_NAME set by the bench).
inline int runTill(const QString &dir, const Plan &plan)
{
    const benchdb::Settings &s = benchdb::settings("");
    if (!DBInit(s.host, s.user, s.password, s.db, QString(), false, s.port))
        return 1;
    g_iOfficeCode = plan.store;
    g_iLOfficeCode = plan.branch;
    g_dORate = plan.orate / 100;
    g_dCRate = plan.crate / 100;
    g_dNCRate = plan.ncrate / 100;
    if (!touch(readyFile(dir)))
        return 1;
    std::FILE *out = std::fopen(QFile::encodeName(paymentsFile(dir)).constData(), "w");
    if (!out) {
        DBClose();
        return 1;
    }
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    int rc = 0;
    for (qint64 n = 0; !QFile::exists(stopFile(dir)); ++n) {
        const int customer = plan.firstCustomer + int((n * plan.customerStep) % plan.customerSpan);
        // A new order of one line, as the order screen's product click opens it.
        if (ExecSQL(QStringLiteral("INSERT INTO t_sale (mdate, mtime, c_office, c_customer) VALUES ('%1', "
                                   "'12:00:00', %2, %3)")
                        .arg(today, QString::number(plan.store), QString::number(customer)))
            != 1) {
            rc = 1;
            break;
        }
        const int sale = GetInsertID();
        ExecSQL(QStringLiteral("INSERT INTO t_saledetail (mtime, c_sale, c_product, sprice, qnt, mamount) VALUES "
                               "('12:00:00', %1, %2, %3, 1, %3)")
                    .arg(QString::number(sale), QString::number(plan.product), QString::number(plan.price, 'f', 0)));
        const bool pointsFirst = n % 2 == 1;
        if (pointsFirst)
            UpdateCustActualPoint(customer);
        PaymentOrder order;
        payment::ReadOrder(sale, &order);
        const PaymentFigures figures = payment::Compute(order, payment::ProposedPointsUsed(order, pointsFirst),
                                                        g_dCRate, g_dNCRate, g_dORate);
        QElapsedTimer t;
        t.start();
        const bool stored = payment::SaveReceipt(sale, customer, figures);
        std::fprintf(out, "%.3f %d %d\n", double(t.nsecsElapsed()) / 1e6, stored ? 1 : 0,
                     figures.pointsUsed > 0 ? 1 : 0);
        std::fflush(out);
        QThread::msleep(static_cast<unsigned long>(plan.pauseMs));
    }
    std::fclose(out);
    DBClose();
    return rc;
}

// In main(), once the QCoreApplication is made: when this run is a till,
// runs it and gives its exit code; -1 when it is the bench itself.
inline int RunTillIfAsked()
{
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) != QLatin1String(kTillArg))
        return -1;
    return runTill(args.value(2), Plan::from(args.mid(3)));
}

// Whether a till's payments measured both kinds: paid in turn, at least a
// third of them used points (a customer whose balance is below the
// branch's unit pays in cash all the same).
inline bool paidBothWays(std::size_t payments, std::size_t withPoints)
{
    return payments > 0 && withPoints * 3 >= payments;
}

// The bench's side: the till started and paying once the object is made
// (ready() false when it could not start), stopped by stop() (from any
// thread), its payments read by payments() once stopped (on the thread
// that made it).
class Till {
public:
    explicit Till(const Plan &plan)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VDZ_BENCH_DB_NAME"), benchdb::settings("").db);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QCoreApplication::applicationFilePath(),
                        QStringList{QString::fromLatin1(kTillArg), m_dir.path()} + plan.args());
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(readyFile(m_dir.path())) && m_process.state() != QProcess::NotRunning
               && t.elapsed() < 60000)
            m_process.waitForFinished(20);
        m_ready = QFile::exists(readyFile(m_dir.path()));
    }
    ~Till()
    {
        stop();
        if (!m_process.waitForFinished(60000))
            m_process.kill();
    }
    Till(const Till &) = delete;
    Till &operator=(const Till &) = delete;

    bool ready() const { return m_ready; }
    void stop() { touch(stopFile(m_dir.path())); }
    // Payments so far, read as they are written.
    int paid() const { return int(lines().size()); }

    // Once stopped: each payment's milliseconds; *failed the payments not
    // stored, or -1 when the till itself failed; *withPoints (when given)
    // the milliseconds of those that used points.
    std::vector<double> payments(int *failed, std::vector<double> *withPoints = nullptr)
    {
        const bool ended = m_process.waitForFinished(60000) && m_process.exitStatus() == QProcess::NormalExit
                           && m_process.exitCode() == 0;
        std::vector<double> ms;
        int notStored = 0;
        for (const QByteArray &line : lines()) {
            const QList<QByteArray> f = line.split(' ');
            ms.push_back(f.value(0).toDouble());
            notStored += f.value(1) != "1";
            if (withPoints && f.value(2) == "1")
                withPoints->push_back(ms.back());
        }
        *failed = ended ? notStored : -1;
        return ms;
    }

private:
    QList<QByteArray> lines() const
    {
        QFile f(paymentsFile(m_dir.path()));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> out = f.readAll().split('\n');
        out.removeAll(QByteArray());
        return out;
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    bool m_ready = false;
};

} // namespace benchtill
