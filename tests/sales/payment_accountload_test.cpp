// Loading the kept point accounts (db/pointaccount.sql) with the mariadb
// client, as the README has the administrator run it: by accounts that
// lack one right or another, with a client that stops at the first error
// and with ones that go on past errors, and cut off after each of its
// statements. As the program sees it the load is all or nothing: until a
// run completes, each payment is decided on the store's rows summed, so one
// that rule 4 allows is paid and one it refuses is refused.
#include "payment_fixture.h"
#include "pointaccount_check.h"

#include "sales/payment.h"
#include "sales/points.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <utility>

#include <pwd.h>
#include <unistd.h>

namespace {

struct ClientRun {
    bool ok = false;
    QString out;
    QString err;
};

// The mariadb client with a script on its standard input.
ClientRun runClient(const QStringList &args, const QByteArray &script)
{
    QProcess client;
    client.start(QStringLiteral("mariadb"), QStringList{QStringLiteral("--no-defaults")} + args);
    ClientRun run;
    if (!client.waitForStarted(30000)) {
        run.err = QStringLiteral("the mariadb client did not start");
        return run;
    }
    client.write(script);
    client.closeWriteChannel();
    if (!client.waitForFinished(180000)) {
        client.kill();
        client.waitForFinished(30000);
        run.err = QStringLiteral("the mariadb client did not finish");
        return run;
    }
    run.out = QString::fromUtf8(client.readAllStandardOutput());
    run.err = QString::fromUtf8(client.readAllStandardError());
    run.ok = client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
    return run;
}

// The server's administrator: the operating-system user, over the socket.
ClientRun asAdministrator(const QByteArray &sql)
{
    const passwd *me = getpwuid(getuid());
    return runClient({QStringLiteral("--socket=") + TestDatabase::adminSocket(),
                      QStringLiteral("-u") + QString::fromLocal8Bit(me->pw_name)},
                     sql);
}

QByteArray fileText(const char *name)
{
    QFile f(TestDatabase::sourceDir() + QStringLiteral("/db/") + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A script run into database dbName as account user, over TCP.
ClientRun runAs(const QByteArray &user, const QByteArray &password, const QString &dbName, const QByteArray &script,
                const QStringList &options = {})
{
    return runClient(options + QStringList{QStringLiteral("--default-character-set=utf8mb4"),
                                           QStringLiteral("-h127.0.0.1"),
                                           QStringLiteral("-P") + QString::number(TestDatabase::port()),
                                           QStringLiteral("-u") + QString::fromLatin1(user),
                                           QStringLiteral("-p") + QString::fromLatin1(password), dbName},
                     script);
}

ClientRun runAsTestAccount(const QString &dbName, const QByteArray &script)
{
    return runAs(TestDatabase::user().toLatin1(), TestDatabase::password().toLatin1(), dbName, script);
}

// A backup of tables as an administrator takes it, with the client's dump
// tool: restored, it drops each table and makes it again, unless options
// say to take the rows alone.
QByteArray dumpTables(const QString &dbName, const QStringList &tables, const QStringList &options = {})
{
    QProcess dump;
    dump.start(QStringLiteral("mariadb-dump"),
               QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--no-tablespaces"),
                           QStringLiteral("-h127.0.0.1"), QStringLiteral("-P") + QString::number(TestDatabase::port()),
                           QStringLiteral("-u") + TestDatabase::user(), QStringLiteral("-p") + TestDatabase::password()}
                   + options + QStringList{dbName} + tables);
    if (!dump.waitForFinished(60000) || dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0) {
        dump.kill();
        dump.waitForFinished(30000);
        ADD_FAILURE() << "mariadb-dump: " << dump.readAllStandardError().constData();
        return {};
    }
    return dump.readAllStandardOutput();
}

// An account of the server for one test, with the rights given ("{db}"
// stands for the database's name); dropped with the object.
class LoaderAccount {
public:
    LoaderAccount(const QString &dbName, const QList<QByteArray> &grants)
    {
        static int made = 0;
        m_name = "vdzload_" + QByteArray::number(getpid()) + "_" + QByteArray::number(++made);
        QByteArray sql = "CREATE USER '" + m_name + "'@'127.0.0.1' IDENTIFIED BY '" + password() + "';\n";
        // {exact}: the name with its "_" escaped, matching that database alone.
        const QByteArray db = dbName.toLatin1(), exact = QByteArray(db).replace("_", "\\_");
        for (QByteArray grant : grants)
            sql += "GRANT " + grant.replace("{db}", db).replace("{exact}", exact) + " TO '" + m_name
                   + "'@'127.0.0.1';\n";
        const ClientRun run = asAdministrator(sql);
        m_ok = run.ok;
        m_error = run.err;
    }
    ~LoaderAccount() { asAdministrator("DROP USER IF EXISTS '" + m_name + "'@'127.0.0.1'"); }
    LoaderAccount(const LoaderAccount &) = delete;
    LoaderAccount &operator=(const LoaderAccount &) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QByteArray name() const { return m_name; }
    static QByteArray password() { return "load-pw"; }

private:
    QByteArray m_name;
    QString m_error;
    bool m_ok = false;
};

// The ways an administrator's client may run the file: one that stops at
// the first error (a file on its input), and ones that go on past errors,
// --force and source typed into a session (which may run it twice).
struct ClientWay {
    const char *name;
    bool goesOn;
    bool sourcedTwice;
};
const ClientWay kClientWays[] = {
    {"the file on the client's input", false, false},
    {"the file on the input of mariadb --force", true, false},
    {"source, twice, in a session that goes on past errors", true, true},
};

ClientRun loadAs(const ClientWay &way, const QByteArray &user, const QString &dbName)
{
    const QString path = TestDatabase::sourceDir() + QStringLiteral("/db/pointaccount.sql");
    const QByteArray script = way.sourcedTwice ? ("source " + path + "\nsource " + path + "\n").toUtf8()
                                               : fileText("pointaccount.sql");
    return runAs(user, LoaderAccount::password(), dbName, script,
                 way.goesOn ? QStringList{QStringLiteral("--force")} : QStringList{});
}

// The file cut after each statement, as the client splits it (a statement
// ends at a line ending with the delimiter of the moment).
QList<QByteArray> statementPrefixes(const QByteArray &script)
{
    QList<QByteArray> prefixes;
    QByteArray delimiter = ";", text;
    for (const QByteArray &line : script.split('\n')) {
        text += line + '\n';
        const QByteArray trimmed = line.trimmed();
        if (trimmed.toUpper().startsWith("DELIMITER "))
            delimiter = trimmed.mid(10).trimmed();
        else if (!trimmed.startsWith("--") && trimmed.endsWith(delimiter))
            prefixes << text;
    }
    return prefixes;
}

QByteArray lastStatementLine(const QByteArray &prefix)
{
    const QList<QByteArray> lines = prefix.trimmed().split('\n');
    return lines.last();
}

class StoreAccountLoad : public PaymentDbTest {
protected:
    // A store whose account is 1000 (purchases of 1500, an old sale that
    // took 500) and a member with three unpaid orders: 10010 needs 1001 of
    // the store's points, 10000 needs 1000, 1000 needs 100.
    struct Shop {
        int store = 0, member = 0, refusedSale = 0, paidSale = 0, smallSale = 0;
    };

    static Shop seed(TestDatabase &d)
    {
        Shop s;
        auto insert = [&](const QByteArray &sql) {
            EXPECT_TRUE(d.exec(sql)) << sql.constData() << ": " << d.error().toStdString();
            return d.value("SELECT LAST_INSERT_ID()").toInt();
        };
        const int branch = insert("INSERT INTO local_office (mcode, mname, pointunit) VALUES ('000001', 'b', 1000)");
        s.store = insert("INSERT INTO office (mcode, c_loffice, mname, orate, crate, ncrate) VALUES ('010001', "
                         + QByteArray::number(branch) + ", 's', 6, 4, 2)");
        const QByteArray store = QByteArray::number(s.store);
        insert("INSERT INTO t_point (mdate, c_office, spoint) VALUES ('2009-03-01', " + store + ", 1500)");
        s.member = insert("INSERT INTO t_customer (mcode, hid, name) VALUES ('20090312000100020003', 'H1', 'kim')");
        const QByteArray member = QByteArray::number(s.member);
        insert("INSERT INTO t_sale (mdate, c_office, c_customer, mcash, spoint, vpoint) VALUES ('2009-03-01', "
               + store + ", " + member + ", 5000, 200, 300)");
        for (const auto &[sale, amount] : {std::pair{&s.refusedSale, "10010"}, std::pair{&s.paidSale, "10000"},
                                           std::pair{&s.smallSale, "1000"}}) {
            *sale = insert("INSERT INTO t_sale (mdate, mtime, c_office, c_customer) VALUES ('2009-03-12', "
                           "'10:00:00', " + store + ", " + member + ")");
            insert("INSERT INTO t_saledetail (mtime, c_sale, sprice, qnt, mamount) VALUES ('10:00:00', "
                   + QByteArray::number(*sale) + ", 1, 1, " + amount + ")");
        }
        return s;
    }

    // The program as a login opens it: from this connection on it sees
    // whatever the load left.
    void connectProgram(const TestDatabase &d)
    {
        DBClose();
        ASSERT_TRUE(DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), d.name(),
                           QStringLiteral("::ffff:127.0.0.1"), false, TestDatabase::port()))
            << boxes->lastText().toStdString();
    }

    PaymentSaveResult::Status pay(int sale, int customer)
    {
        PaymentOrder order;
        payment::ReadOrder(sale, &order);
        EXPECT_TRUE(order.found);
        PaymentSaveResult result;
        payment::SaveReceipt(sale, customer, payment::Compute(order, 0, g_dCRate, g_dNCRate, g_dORate), &result);
        return result.status;
    }

    // Rule 4 on the rows: 1001 of 1000 points is refused, 1000 paid, and
    // the account then reads 0, so 100 more are refused too.
    void expectRule4Decides(const TestDatabase &d, const Shop &s)
    {
        connectProgram(d);
        if (HasFatalFailure())
            return;
        g_iOfficeCode = s.store;
        EXPECT_EQ(GetStorePointAccount(s.store), 1000);
        EXPECT_EQ(pay(s.refusedSale, s.member), PaymentSaveResult::Refused);
        EXPECT_EQ(boxes->lastText(), QStringLiteral("여분의 포인트가 없어 결제처리 할수 없습니다."));
        EXPECT_EQ(pay(s.paidSale, s.member), PaymentSaveResult::Stored) << boxes->lastText().toStdString();
        EXPECT_EQ(GetStorePointAccount(s.store), 0);
        EXPECT_EQ(pay(s.smallSale, s.member), PaymentSaveResult::Refused);
    }

    // The load complete with every account right, the check silent, and
    // the connected program counting on the kept account of the store,
    // which holds account: a total moved past the triggers is what it
    // reads (left so).
    static void expectCountedOn(TestDatabase &d, int store, double account)
    {
        pointaccount::ExpectKept(d);
        EXPECT_EQ(runAsTestAccount(d.name(), fileText("pointaccount-check.sql")).out, QString());
        EXPECT_EQ(GetStorePointAccount(store), account);
        ASSERT_TRUE(d.exec("UPDATE office_point_account SET points = points + 1 WHERE c_office = "
                           + QByteArray::number(store)));
        EXPECT_EQ(GetStorePointAccount(store), account + 1);
    }

    static QByteArray keptObjects(TestDatabase &d)
    {
        return d.value("SELECT (SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
                       "TABLE_NAME LIKE 'office\\_point\\_account%') + (SELECT COUNT(*) FROM "
                       "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE())");
    }
};

} // namespace

// Each right the load or its triggers need, missing in turn from an
// account that has the rest: the file names it and makes nothing, also
// when the client goes on past the error, and the program goes on summing
// the rows. With every right (some granted on the tables alone) it loads.
TEST_F(StoreAccountLoad, AnAccountWithoutARightChangesNothingAndTheMessageNamesIt)
{
    const QByteArray file = fileText("pointaccount.sql");
    ASSERT_FALSE(file.isEmpty());
    const struct {
        const char *name;
        QList<QByteArray> grants;
        const char *says; // empty: loads
        QByteArray made = "0"; // tables and triggers it leaves
    } cases[] = {
        {"without TRIGGER",
         {"SELECT, INSERT, UPDATE, DELETE, CREATE, LOCK TABLES ON `{db}`.*"},
         "lacks the TRIGGER right on t_sale"},
        {"TRIGGER on one of the tables",
         {"SELECT, INSERT, UPDATE, DELETE, CREATE, LOCK TABLES ON `{db}`.*", "TRIGGER ON `{db}`.t_sale"},
         "lacks the TRIGGER right on t_point"},
        {"without LOCK TABLES",
         {"SELECT, INSERT, UPDATE, DELETE, CREATE, TRIGGER ON `{db}`.*"},
         "lacks the LOCK TABLES right"},
        {"without CREATE",
         {"SELECT, INSERT, UPDATE, DELETE, LOCK TABLES, TRIGGER ON `{db}`.*"},
         "lacks the CREATE right on office_point_account"},
        {"without SELECT",
         {"INSERT, UPDATE, DELETE, CREATE, LOCK TABLES, TRIGGER ON `{db}`.*"},
         "lacks the SELECT right on t_sale"},
        {"without INSERT",
         {"SELECT, UPDATE, DELETE, CREATE, LOCK TABLES, TRIGGER ON `{db}`.*"},
         "lacks the INSERT right on office_point_account"},
        {"UPDATE on the sales only, not on the account table",
         {"SELECT, INSERT, DELETE, CREATE, LOCK TABLES, TRIGGER ON `{db}`.*", "UPDATE ON `{db}`.t_sale",
          "UPDATE ON `{db}`.t_point"},
         "lacks the UPDATE right on office_point_account"},
        {"without DELETE",
         {"SELECT, INSERT, UPDATE, CREATE, LOCK TABLES, TRIGGER ON `{db}`.*"},
         "lacks the DELETE right on office_point_account"},
        // The server applies the first database grant that matches, the
        // exact one, so UPDATE is not the account's though information_schema
        // lists it: the load stops where it first writes the account, before
        // any trigger is made, and the tills' writes go on.
        {"UPDATE granted by a pattern that an exact grant hides",
         {"SELECT, INSERT, DELETE, CREATE, LOCK TABLES, TRIGGER ON `{exact}`.*", "UPDATE ON `{db}`.*"},
         "UPDATE command denied",
         "2"},
        {"TRIGGER on the sales' tables, not on the accounts'",
         {"SELECT, INSERT, UPDATE, DELETE, CREATE, LOCK TABLES ON `{db}`.*", "TRIGGER ON `{db}`.t_sale",
          "TRIGGER ON `{db}`.t_point"},
         "lacks the TRIGGER right on office_point_account"},
        // Its trigger forces the completion row that others write to 0.
        {"UPDATE on the account table, not on the completion table",
         {"SELECT, INSERT, DELETE, CREATE, LOCK TABLES, TRIGGER ON `{db}`.*", "UPDATE ON `{db}`.t_sale",
          "UPDATE ON `{db}`.t_point", "CREATE, UPDATE ON `{db}`.office_point_account"},
         "lacks the UPDATE right on office_point_account_state"},
        // A table not yet made takes a right of its own only with CREATE.
        {"every right, TRIGGER on the four tables alone",
         {"SELECT, INSERT, UPDATE, DELETE, CREATE, LOCK TABLES ON `{db}`.*", "TRIGGER ON `{db}`.t_sale",
          "TRIGGER ON `{db}`.t_point", "CREATE, TRIGGER ON `{db}`.office_point_account",
          "CREATE, TRIGGER ON `{db}`.office_point_account_state"},
         ""},
    };
    // A load that changes nothing leaves the database as it was, every
    // table's rows too: those all run on one, each in turn, and rule 4 is
    // decided on it once they have. One that makes something gets a
    // database of its own for each way.
    TestDatabase unchanged(TestDatabase::OlderSchema);
    VDZ_REQUIRE_DB(unchanged);
    const Shop unchangedShop = seed(unchanged);
    const QByteArray tables = unchanged.value("SELECT GROUP_CONCAT(TABLE_NAME ORDER BY TABLE_NAME) FROM "
                                              "information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()");
    ASSERT_FALSE(tables.isEmpty());
    const QList<QList<QByteArray>> rowsAtStart = unchanged.rows("CHECKSUM TABLE " + tables);
    ASSERT_FALSE(rowsAtStart.isEmpty());
    for (const auto &c : cases) {
        const bool changesNothing = *c.says && c.made == "0";
        std::unique_ptr<LoaderAccount> sharedAccount;
        if (changesNothing) {
            sharedAccount = std::make_unique<LoaderAccount>(unchanged.name(), c.grants);
            ASSERT_TRUE(sharedAccount->ok()) << sharedAccount->error().toStdString();
        }
        for (const ClientWay &way : kClientWays) {
            SCOPED_TRACE(std::string(c.name) + ", " + way.name);
            std::optional<TestDatabase> own;
            std::optional<LoaderAccount> ownAccount;
            if (!changesNothing) {
                own.emplace(TestDatabase::OlderSchema);
                VDZ_REQUIRE_DB(*own);
                ownAccount.emplace(own->name(), c.grants);
                ASSERT_TRUE(ownAccount->ok()) << ownAccount->error().toStdString();
            }
            TestDatabase &older = own ? *own : unchanged;
            const Shop shop = own ? seed(older) : unchangedShop;
            const LoaderAccount &account = ownAccount ? *ownAccount : *sharedAccount;

            const ClientRun load = loadAs(way, account.name(), older.name());
            if (*c.says) {
                if (!way.goesOn) {
                    EXPECT_FALSE(load.ok);
                }
                // Up to the end of the name: the account table's right is
                // not its completion table's, whose name goes on from it.
                EXPECT_TRUE(c.made == "0" ? load.err.contains(QLatin1String(c.says) + "; nothing was changed")
                                          : load.err.contains(QLatin1String(c.says)))
                    << load.err.toStdString();
                if (way.goesOn) {
                    EXPECT_TRUE(load.err.contains(QLatin1String("the load did not complete"))) << load.err.toStdString();
                }
                EXPECT_EQ(keptObjects(older), c.made) << "made before it stopped";
            } else {
                EXPECT_TRUE(load.ok) << load.err.toStdString();
                pointaccount::ExpectKept(older);
            }
            if (changesNothing) {
                EXPECT_EQ(older.rows("CHECKSUM TABLE " + tables), rowsAtStart) << "every table's rows as they were";
                continue;
            }
            // Decided while the account exists: the triggers run with its rights.
            expectRule4Decides(older, shop);
            if (!*c.says)
                pointaccount::ExpectKept(older);
            DBClose();
        }
    }
    SCOPED_TRACE("after every load that changed nothing");
    expectRule4Decides(unchanged, unchangedShop);
    DBClose();
}

// The file stopped after each of its statements, the client's session
// ending there as a killed one's would: the program sums the rows until a
// run completes, and a run after it puts the kept accounts in place.
TEST_F(StoreAccountLoad, ALoadCutOffAfterAnyStatementLeavesTheRowsSummed)
{
    const QList<QByteArray> prefixes = statementPrefixes(fileText("pointaccount.sql"));
    ASSERT_GE(prefixes.size(), 12);
    for (qsizetype i = 0; i < prefixes.size(); ++i) {
        // The marker's row is the load's last step; the UNLOCK after it
        // only lets the tills go.
        const bool complete = prefixes[i].contains("INSERT INTO office_point_account_state");
        SCOPED_TRACE("cut after statement " + std::to_string(i + 1) + ", ending: "
                     + lastStatementLine(prefixes[i]).toStdString());
        TestDatabase older(TestDatabase::OlderSchema);
        VDZ_REQUIRE_DB(older);
        const Shop shop = seed(older);
        const ClientRun cut = runAsTestAccount(older.name(), prefixes[i]);
        ASSERT_TRUE(cut.ok) << cut.err.toStdString();
        EXPECT_EQ(older.value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
                              "TABLE_NAME = 'office_point_account_state'")
                          == "1"
                      && older.value("SELECT COUNT(*) FROM office_point_account_state") == "1",
                  complete)
            << "complete once the marker is written";

        expectRule4Decides(older, shop);

        const ClientRun rest = runAsTestAccount(older.name(), fileText("pointaccount.sql"));
        ASSERT_TRUE(rest.ok) << rest.err.toStdString();
        pointaccount::ExpectKept(older);
        connectProgram(older);
        EXPECT_EQ(GetStorePointAccount(shop.store), 0);
        DBClose();
    }
}

// A reload that stops half-way while the program is connected: its next
// read no longer trusts the table, and sums the rows.
TEST_F(StoreAccountLoad, ARunningProgramStopsTrustingAReloadThatWasCutOff)
{
    TestDatabase kept(TestDatabase::SchemaOnly);
    VDZ_REQUIRE_DB(kept);
    const Shop shop = seed(kept);
    connectProgram(kept);
    g_iOfficeCode = shop.store;
    EXPECT_EQ(GetStorePointAccount(shop.store), 1000);

    // Rows moved past the triggers, then a repairing reload cut off once it
    // had taken the marker away, refilled the accounts and dropped the
    // triggers: the table no longer follows the sales.
    ASSERT_TRUE(kept.exec("TRUNCATE office_point_account"));
    const QList<QByteArray> prefixes = statementPrefixes(fileText("pointaccount.sql"));
    qsizetype emptied = 0;
    while (emptied < prefixes.size() && !prefixes[emptied].contains("DELETE FROM office_point_account;\n"))
        ++emptied;
    ASSERT_LT(emptied, prefixes.size());
    const ClientRun cut = runAsTestAccount(kept.name(), prefixes[emptied]);
    ASSERT_TRUE(cut.ok) << cut.err.toStdString();

    EXPECT_EQ(GetStorePointAccount(shop.store), 1000) << "the rows";
    EXPECT_EQ(pay(shop.refusedSale, shop.member), PaymentSaveResult::Refused);
    EXPECT_EQ(pay(shop.paidSale, shop.member), PaymentSaveResult::Stored) << boxes->lastText().toStdString();
    EXPECT_EQ(GetStorePointAccount(shop.store), 0);
    DBClose();
}

// Only the account table dropped under a running program, as a restore of
// that table from a backup begins: the program sums the rows without a
// box, a payment or a purchase written meanwhile takes the completion row
// away, and the table put back from a backup with an older total is not
// counted on, by the running program or one started afterwards, until the
// file runs again. The check names what is missing or was made again.
TEST_F(StoreAccountLoad, AnAccountTableDroppedAndPutBackIsSummedUntilTheFileRunsAgain)
{
    enum class Meanwhile { Nothing, Payment, Purchase };
    const QString madeAgain = QStringLiteral(
        "office_point_account was made again since db/pointaccount.sql filled it (restored from a backup, or rebuilt "
        "by ALTER or OPTIMIZE): the programs sum the rows until the file runs again");
    const QString notComplete = QStringLiteral("the last run of db/pointaccount.sql did not complete, or "
                                               "office_point_account went missing since");
    const struct {
        const char *name;
        Meanwhile meanwhile;
        double rows; // the store's account, from its rows, once the table is back
        QStringList listed; // by the check then, besides the store's line
    } cases[] = {
        {"nothing written while it was missing", Meanwhile::Nothing, 500, {madeAgain}},
        {"a payment while it was missing", Meanwhile::Payment, 400, {notComplete, madeAgain}},
        {"a purchase corrected by another program while it was missing", Meanwhile::Purchase, 400,
         {notComplete, madeAgain}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase kept(TestDatabase::SchemaOnly);
        VDZ_REQUIRE_DB(kept);
        const Shop shop = seed(kept);
        const QByteArray store = QByteArray::number(shop.store);
        const QByteArray backup = dumpTables(kept.name(), {QStringLiteral("office_point_account")});
        ASSERT_TRUE(backup.contains("INSERT INTO `office_point_account`")) << backup.constData();
        connectProgram(kept);
        g_iOfficeCode = shop.store;
        EXPECT_EQ(GetStorePointAccount(shop.store), 1000);
        // After the backup an old sale takes 500 of the store's points.
        ASSERT_TRUE(kept.exec("INSERT INTO t_sale (mdate, c_office, c_customer, spoint) VALUES ('2009-03-02', "
                              + store + ", " + QByteArray::number(shop.member) + ", 500)"));
        EXPECT_EQ(GetStorePointAccount(shop.store), 500);

        pointaccount::WaitPastTheAccountTablesSecond(kept);
        ASSERT_TRUE(kept.exec("DROP TABLE office_point_account")) << kept.error().toStdString();
        boxes->shown.clear();
        EXPECT_EQ(GetStorePointAccount(shop.store), 500);
        EXPECT_TRUE(runAsTestAccount(kept.name(), fileText("pointaccount-check.sql"))
                        .out.contains(QLatin1String("office_point_account is missing (the programs sum the rows "
                                                    "until db/pointaccount.sql runs again)")));
        if (c.meanwhile == Meanwhile::Payment) {
            EXPECT_EQ(pay(shop.smallSale, shop.member), PaymentSaveResult::Stored) << boxes->lastText().toStdString();
        } else if (c.meanwhile == Meanwhile::Purchase) {
            ASSERT_TRUE(kept.exec("UPDATE t_point SET spoint = 1400 WHERE c_office = " + store));
        }
        EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
        EXPECT_EQ(kept.value("SELECT COUNT(*) FROM office_point_account_state"),
                  QByteArray(c.meanwhile == Meanwhile::Nothing ? "1" : "0"))
            << "the completion row goes with the first write that meets the table missing";
        EXPECT_EQ(GetStorePointAccount(shop.store), c.rows);

        const ClientRun restore = runAsTestAccount(kept.name(), backup);
        ASSERT_TRUE(restore.ok) << restore.err.toStdString();
        ASSERT_EQ(kept.value("SELECT points FROM office_point_account WHERE c_office = " + store),
                  QByteArray("1000.0000000000"))
            << "the backup's total";
        EXPECT_EQ(GetStorePointAccount(shop.store), c.rows) << "the running program";
        EXPECT_EQ(pay(shop.paidSale, shop.member), PaymentSaveResult::Refused) << "1000 of the store's points";
        EXPECT_EQ(boxes->lastText(), QStringLiteral("여분의 포인트가 없어 결제처리 할수 없습니다."));
        const QString listed = runAsTestAccount(kept.name(), fileText("pointaccount-check.sql")).out;
        for (const QString &line : c.listed + QStringList{QString::number(shop.store) + QStringLiteral("\t1000.0000000000\t")
                                                          + QString::number(c.rows) + QStringLiteral(".0000000000")})
            EXPECT_TRUE(listed.contains(line)) << listed.toStdString();
        connectProgram(kept);
        g_iOfficeCode = shop.store;
        EXPECT_EQ(GetStorePointAccount(shop.store), c.rows) << "a program started afterwards";

        const ClientRun again = runAsTestAccount(kept.name(), fileText("pointaccount.sql"));
        ASSERT_TRUE(again.ok) << again.err.toStdString();
        expectCountedOn(kept, shop.store, c.rows);
        DBClose();
    }
}

// The rows of the account tables alone read back in from a dump taken
// before an old sale took 300 of the store's 1000 points, as an
// administrator restores them into the tables in place: after a DELETE or
// a TRUNCATE, which keep the table and so its mark, or over the rows as
// they are. The running program and one started afterwards sum the rows
// (700) and refuse a payment that needs 1000 of them; the check says why;
// the file run again counts on the kept accounts again, and they are right.
TEST_F(StoreAccountLoad, AccountRowsReadBackInFromADumpAreSummedUntilTheFileRunsAgain)
{
    const QString rowsPutIn = QStringLiteral(
        "the last run of db/pointaccount.sql did not complete, or office_point_account went missing since or had "
        "rows put in other than by the triggers (restored from a dump): the programs sum the rows until it runs again");
    const QString notItsRow = QStringLiteral(
        "office_point_account_state holds a row db/pointaccount.sql did not write (restored from a dump, or written by "
        "hand): the programs sum the rows until the file runs again");
    const QString earlierLoad = QStringLiteral(
        "office_point_account_state was written by an earlier version of db/pointaccount.sql, which let restored rows "
        "pass: the programs sum the rows until the file runs again");
    const QList<QByteArray> earlierVersion = {
        "DROP TRIGGER office_point_account_guard_insert", "DROP TRIGGER office_point_account_state_guard_insert",
        "DROP TRIGGER office_point_account_state_guard_update", "UPDATE office_point_account_state SET complete = 1"};
    const QStringList account = {QStringLiteral("office_point_account")};
    const struct {
        const char *name;
        QStringList tables;
        QStringList options; // besides the rows alone, without the triggers that stay in place
        QList<QByteArray> before; // the database as loaded
        QList<QByteArray> emptied;
        QString listed; // by the check, besides the store's line
    } cases[] = {
        {"the account table's rows, after a DELETE", account, {}, {}, {"DELETE FROM office_point_account"}, rowsPutIn},
        {"the account table's rows, after a TRUNCATE", account, {}, {}, {"TRUNCATE office_point_account"}, rowsPutIn},
        {"the account table's rows over it as it is (REPLACE)", account, {QStringLiteral("--replace")}, {}, {},
         rowsPutIn},
        {"both account tables' rows, after a TRUNCATE of each",
         {QStringLiteral("office_point_account"), QStringLiteral("office_point_account_state")},
         {},
         {},
         {"TRUNCATE office_point_account", "TRUNCATE office_point_account_state"},
         notItsRow},
        // Loaded by the file before it caught restores: summed all along.
        {"the account table's rows, after a DELETE, loaded by an earlier version of the file", account, {},
         earlierVersion, {"DELETE FROM office_point_account"}, earlierLoad},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase kept(TestDatabase::SchemaOnly);
        VDZ_REQUIRE_DB(kept);
        const Shop shop = seed(kept);
        const QByteArray store = QByteArray::number(shop.store);
        for (const QByteArray &sql : c.before)
            ASSERT_TRUE(kept.exec(sql)) << sql.constData() << ": " << kept.error().toStdString();
        const QByteArray backup = dumpTables(
            kept.name(), c.tables,
            QStringList{QStringLiteral("--no-create-info"), QStringLiteral("--skip-triggers")} + c.options);
        ASSERT_TRUE(backup.contains("INTO `office_point_account` VALUES")) << backup.constData();
        connectProgram(kept);
        if (HasFatalFailure())
            return;
        g_iOfficeCode = shop.store;
        EXPECT_EQ(GetStorePointAccount(shop.store), 1000);
        ASSERT_TRUE(kept.exec("INSERT INTO t_sale (mdate, c_office, c_customer, spoint) VALUES ('2009-03-02', "
                              + store + ", " + QByteArray::number(shop.member) + ", 300)"));
        EXPECT_EQ(GetStorePointAccount(shop.store), 700);

        for (const QByteArray &sql : c.emptied)
            ASSERT_TRUE(kept.exec(sql)) << sql.constData() << ": " << kept.error().toStdString();
        const ClientRun restore = runAsTestAccount(kept.name(), backup);
        ASSERT_TRUE(restore.ok) << restore.err.toStdString();
        ASSERT_EQ(kept.value("SELECT points FROM office_point_account WHERE c_office = " + store),
                  QByteArray("1000.0000000000"))
            << "the dump's total";
        EXPECT_EQ(kept.value("SELECT (SELECT points FROM office_point_account WHERE c_office = "
                             + pointaccount::kMarkStore + ") = " + pointaccount::kTableMade),
                  QByteArray("1"))
            << "the mark came back with the rows, and is the table's own";
        EXPECT_EQ(GetStorePointAccount(shop.store), 700) << "the running program";
        EXPECT_EQ(pay(shop.paidSale, shop.member), PaymentSaveResult::Refused) << "1000 of the store's points";
        EXPECT_EQ(boxes->lastText(), QStringLiteral("여분의 포인트가 없어 결제처리 할수 없습니다."));
        const QString listed = runAsTestAccount(kept.name(), fileText("pointaccount-check.sql")).out;
        for (const QString &line : {c.listed, QString::fromLatin1(store + "\t1000.0000000000\t700.0000000000")})
            EXPECT_TRUE(listed.contains(line)) << listed.toStdString();
        connectProgram(kept);
        g_iOfficeCode = shop.store;
        EXPECT_EQ(GetStorePointAccount(shop.store), 700) << "a program started afterwards";

        const ClientRun again = runAsTestAccount(kept.name(), fileText("pointaccount.sql"));
        ASSERT_TRUE(again.ok) << again.err.toStdString();
        pointaccount::ExpectKept(kept);
        EXPECT_EQ(pay(shop.smallSale, shop.member), PaymentSaveResult::Stored) << boxes->lastText().toStdString();
        expectCountedOn(kept, shop.store, 600);
        DBClose();
    }
}

// The README's commands that read rows of the sales and the purchases back
// in from a dump of their rows alone (rows deleted by mistake), while a
// program is connected and has read the kept accounts: a dump taken
// without its table locks read back as it is, and a default one (taken
// with them) read back with the locks taken out, the other rows still
// there. The program's own account, with data rights only, runs them but
// the default dump, which it cannot take. The rows come back, the triggers
// move the accounts with them, the check prints nothing and the programs
// go on counting on them. (Read back under the dump's LOCK TABLES the
// server refuses the triggers' writes now and then: error 1442, nothing
// read.)
TEST_F(StoreAccountLoad, TheReadmesCommandsReadSalesAndPurchasesBackInFromADumpOfTheirRows)
{
    const QString dump = QStringLiteral(
        "mariadb-dump -h HOST -P PORT -u USER -p --no-create-info --skip-triggers --single-transaction "
        "--skip-add-locks --skip-disable-keys --insert-ignore DB t_sale t_point > rows.sql");
    const QString readBack = QStringLiteral("mariadb -h HOST -P PORT -u USER -p DB < rows.sql");
    const QString readBackUnlocked = QStringLiteral(
        "sed -e '/^LOCK TABLES .* WRITE;$/d' -e '/^UNLOCK TABLES;$/d' -e '/^\\/\\*!40000 ALTER TABLE .* KEYS "
        "\\*\\/;$/d' -e 's/^INSERT INTO /INSERT IGNORE INTO /' rows.sql > rows-unlocked.sql && mariadb -h HOST -P "
        "PORT -u USER -p DB < rows-unlocked.sql");
    QFile readme(TestDatabase::sourceDir() + QStringLiteral("/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString readmeText = QString::fromUtf8(readme.readAll());
    for (const QString &command : {dump, readBack, readBackUnlocked})
        EXPECT_TRUE(readmeText.contains(QStringLiteral("\n    ") + command + QLatin1Char('\n'))) << command.toStdString();

    const struct {
        const char *name;
        QString dump;
        bool dumpedByProgram; // else by an account that may lock tables
        QString readBack;
    } cases[] = {
        {"taken without its locks, read back as it is", dump, true, readBack},
        {"a default dump, read back with its locks taken out",
         QStringLiteral(
             "mariadb-dump -h HOST -P PORT -u USER -p --no-create-info --skip-triggers DB t_sale t_point > rows.sql"),
         false, readBackUnlocked},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase kept(TestDatabase::SchemaOnly);
        VDZ_REQUIRE_DB(kept);
        const Shop shop = seed(kept);
        const QByteArray store = QByteArray::number(shop.store);
        // The program's account, as a shop has it.
        LoaderAccount program(kept.name(), {"SELECT, INSERT, UPDATE, DELETE ON `{db}`.*"});
        ASSERT_TRUE(program.ok()) << program.error().toStdString();
        // A second purchase of 700: the account is 1700.
        ASSERT_TRUE(kept.exec("INSERT INTO t_point (mdate, c_office, spoint) VALUES ('2009-03-02', " + store + ", 700)"));
        auto allRows = [&] {
            return kept.rows("SELECT * FROM t_sale ORDER BY code") + kept.rows("SELECT * FROM t_point ORDER BY code");
        };
        const QList<QList<QByteArray>> before = allRows();

        // The README's command with this server, account and database; its
        // own exit status tells whether it worked.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        auto run = [&](QString command, bool asProgram) {
            const QString user = asProgram ? QString::fromLatin1(program.name()) : TestDatabase::user();
            const QString password =
                asProgram ? QString::fromLatin1(LoaderAccount::password()) : TestDatabase::password();
            command.replace(QStringLiteral("-h HOST -P PORT -u USER -p"),
                            QStringLiteral("--no-defaults -h127.0.0.1 -P") + QString::number(TestDatabase::port())
                                + QStringLiteral(" -u") + user + QStringLiteral(" -p") + password);
            command.replace(QRegularExpression(QStringLiteral("\\bDB\\b")), kept.name());
            QProcess shell;
            shell.setWorkingDirectory(folder.path());
            shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), command});
            const bool finished = shell.waitForFinished(180000);
            EXPECT_TRUE(finished && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0)
                << command.toStdString() << ": " << shell.readAllStandardError().constData();
        };
        run(c.dump, c.dumpedByProgram);

        connectProgram(kept);
        if (HasFatalFailure())
            return;
        g_iOfficeCode = shop.store;
        EXPECT_EQ(GetStorePointAccount(shop.store), 1700);
        // Deleted by mistake: the old sale that took 500, the purchase of 700.
        ASSERT_TRUE(kept.exec("DELETE FROM t_sale WHERE mcash = 5000"));
        ASSERT_TRUE(kept.exec("DELETE FROM t_point WHERE spoint = 700"));
        EXPECT_EQ(GetStorePointAccount(shop.store), 1500);

        run(c.readBack, true);
        EXPECT_EQ(allRows(), before);
        expectCountedOn(kept, shop.store, 1700);
        EXPECT_EQ(pay(shop.paidSale, shop.member), PaymentSaveResult::Stored) << boxes->lastText().toStdString();
        EXPECT_EQ(GetStorePointAccount(shop.store), 1701 - 1000) << "paid from the kept account";
        DBClose();
    }
}

// Alone on the binary-logging server (see CMakeLists): with
// log_bin_trust_function_creators off, an account without SUPER is told so
// before anything is made.
class StoreAccountLoadAlone : public StoreAccountLoad {};

TEST_F(StoreAccountLoadAlone, OnABinaryLoggingServerWithoutSuperTheFileSaysSoAndChangesNothing)
{
    if (!TestDatabase::statementBinlogServer())
        GTEST_SKIP() << "for the server that writes a binary log";
    TestDatabase older(TestDatabase::OlderSchema);
    VDZ_REQUIRE_DB(older);
    const Shop shop = seed(older);
    const QByteArray was = older.value("SELECT @@GLOBAL.log_bin_trust_function_creators");
    ASSERT_FALSE(was.isEmpty());
    struct Restore {
        QByteArray value;
        ~Restore() { asAdministrator("SET GLOBAL log_bin_trust_function_creators = " + value); }
    } restore{was};
    const ClientRun off = asAdministrator("SET GLOBAL log_bin_trust_function_creators = 0");
    ASSERT_TRUE(off.ok) << off.err.toStdString();

    // The test account has every right on its databases but SUPER.
    const ClientRun load = runAsTestAccount(older.name(), fileText("pointaccount.sql"));
    EXPECT_FALSE(load.ok);
    EXPECT_TRUE(load.err.contains(QLatin1String("lacks SUPER (or turn log_bin_trust_function_creators on)")))
        << load.err.toStdString();
    EXPECT_EQ(keptObjects(older), QByteArray("0"));
    expectRule4Decides(older, shop);
    DBClose();
}
