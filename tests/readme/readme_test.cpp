// The README's commands, as written, on a machine set up as scripts/run.sh
// sets it up: its server started by the same script (scripts/local-database.sh)
// in a home folder of the test's own, on a free port. Every command the
// README shows (its indented blocks, and the commands written inline) is
// known here: run, with what it needs before and what it must give after,
// or not run, with why. A command the README gains, or one whose start
// changes, fails the first test until it is known here; a known one is run
// from the README's own text, so a command that drifts from what works
// fails the second.
//
// What a reader fills in (HOST, PORT, USER, ADMIN, DB; H, P, U, D, F) is
// filled in as the README says for run.sh's server; the port is the test
// server's (3316 may be a real server's). A password the client asks for
// is typed at its prompt, on a terminal of its own.
#include "support/freeport.h"
#include "support/socketfolder.h"
#include "support/testdb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Time-outs only: a command or the server's set-up that has not ended by
// then hangs.
constexpr int kCommandLimitMs = 180000;
constexpr int kSetUpLimitMs = 300000;

QString readme()
{
    QFile f(TestDatabase::sourceDir() + QStringLiteral("/README.md"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct Command {
    QString text;
    int line = 0; // in the README, from 1
};

int indentOf(const QString &line)
{
    int n = 0;
    while (n < line.size() && line.at(n) == u' ')
        ++n;
    return n;
}

// The README's commands: each indented block (four blanks deeper than the
// text it follows, after a blank line), and each inline span that starts
// with a program or a variable set for one.
std::vector<Command> readmeCommands(const QString &text)
{
    static const QRegularExpression programStart(QStringLiteral(
        "^(?:[A-Z_]+=\\S*\\s|(?:bash|cmake|mariadb|mariadb-dump|mariadb-admin|cat|sed|iconv|sudo|vdz-connect|"
        "build/\\S+)\\s)"));
    static const QRegularExpression span(QStringLiteral("`([^`]+)`"));
    const QStringList lines = text.split(u'\n');
    std::vector<Command> out;
    QString prose;            // outside the blocks, one paragraph's lines
    int proseLine = 0;
    int textIndent = 0;       // of the last line of text
    bool blankBefore = true;
    auto endProse = [&] {
        for (auto it = span.globalMatch(prose); it.hasNext();) {
            const QString code = it.next().captured(1).simplified();
            if (programStart.match(code).hasMatch())
                out.push_back({code, proseLine});
        }
        prose.clear();
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QString &l = lines.at(i);
        if (l.trimmed().isEmpty()) {
            blankBefore = true;
            endProse();
            continue;
        }
        const int indent = indentOf(l);
        if (blankBefore && indent >= textIndent + 4) {
            Command block{QString(), i + 1};
            int j = i;
            for (; j < lines.size() && (lines.at(j).trimmed().isEmpty() || indentOf(lines.at(j)) >= indent); ++j)
                block.text += lines.at(j).mid(indent) + u'\n';
            block.text = block.text.trimmed() + u'\n';
            out.push_back(block);
            i = j - 1;
            continue;
        }
        if (prose.isEmpty())
            proseLine = i + 1;
        prose += l + u' ';
        textIndent = indent;
        blankBefore = false;
    }
    endProse();
    return out;
}

// ---- running a command as a reader does -------------------------------

struct Ran {
    int exitCode = -1; // -1: did not end by itself
    QString output;    // what the terminal showed, prompts and all
    int prompts = 0;   // passwords asked for (and typed)
    // The output without the password prompts and the line ends.
    std::string said() const
    {
        QString s = output;
        s.remove(QStringLiteral("Enter password: "));
        return s.remove(u'\r').trimmed().toStdString();
    }
};

// Runs script with bash -c in folder cwd on a terminal of its own (as a
// reader's shell would), with env; types typed at once, and password at
// each "Enter password: ".
Ran runOnTerminal(const QString &script, const QString &cwd, const QStringList &env, const QByteArray &password,
                  const QByteArray &typed)
{
    Ran r;
    std::vector<QByteArray> envBytes;
    for (const QString &e : env)
        envBytes.push_back(e.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &e : envBytes)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const QByteArray scriptBytes = script.toLocal8Bit();
    const QByteArray cwdBytes = QFile::encodeName(cwd);
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0)
        return r;
    if (pid == 0) {
        if (::chdir(cwdBytes.constData()) != 0)
            ::_exit(126);
        const char *argv[] = {"bash", "-c", scriptBytes.constData(), nullptr};
        ::execve("/bin/bash", const_cast<char **>(argv), envp.data());
        ::_exit(127);
    }
    if (!typed.isEmpty() && ::write(master, typed.constData(), size_t(typed.size())) != typed.size())
        ::kill(pid, SIGKILL);
    QByteArray seen;
    qsizetype answeredUpTo = 0;
    QElapsedTimer t;
    t.start();
    bool ended = false;
    while (t.elapsed() < kCommandLimitMs) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 200) > 0) {
            char buf[4096];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) { // the terminal's last writer is gone
                ended = true;
                break;
            }
            seen.append(buf, n);
            const qsizetype prompt = seen.indexOf("Enter password: ", answeredUpTo);
            if (prompt >= 0) {
                answeredUpTo = prompt + 16;
                ++r.prompts;
                const QByteArray answer = password + '\n';
                if (::write(master, answer.constData(), size_t(answer.size())) != answer.size())
                    break;
            }
        }
    }
    int status = 0;
    if (!ended)
        ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ::close(master);
    r.output = QString::fromLocal8Bit(seen);
    if (ended && WIFEXITED(status))
        r.exitCode = WEXITSTATUS(status);
    return r;
}

QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

// ---- the machine run.sh set up ---------------------------------------

// A home folder with the server of scripts/run.sh in it (as its script
// sets it up), the reader's working folder (the clone's db/ and the
// programs' build/app/bin) and the environment a reader's shell has there.
class RunShMachine {
public:
    bool setUp(QString *why)
    {
        // The server's socket stays in its data folder, where the README's
        // socket commands look: the home is reached by a short path.
        m_home = std::make_unique<SocketFolder>(
            QStringLiteral("/.local/share/vadidezu/mariadb/mysqld.sock").toUtf8().size());
        if (!m_home->isValid())
            return fail(why, QStringLiteral("no home folder"));
        const QString home = m_home->path();
        const QString work = home + QStringLiteral("/vadidezu");
        if (!QDir().mkpath(work + QStringLiteral("/build/app"))
            || !QFile::link(TestDatabase::sourceDir() + QStringLiteral("/db"), work + QStringLiteral("/db"))
            || !QFile::link(QStringLiteral(VDZ_PROGRAMS_DIR), work + QStringLiteral("/build/app/bin")))
            return fail(why, QStringLiteral("no working folder"));
        m_work = work;
        m_env = QStringList{QStringLiteral("HOME=") + home, QStringLiteral("TMPDIR=") + home,
                            QStringLiteral("PATH=") + qEnvironmentVariable("PATH")
                                + QStringLiteral(":/usr/sbin:/sbin"),
                            QStringLiteral("TERM=dumb"), QStringLiteral("LANG=C.UTF-8"),
                            QStringLiteral("LC_ALL=C.UTF-8")};
        // VDZ_TEST_RUNS: what scripts/test.sh ends when it is stopped.
        for (const char *keep :
             {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "QT_QPA_PLATFORM", "VDZ_TEST_RUNS"})
            if (qEnvironmentVariableIsSet(keep))
                m_env << QString::fromLatin1(keep) + u'=' + qEnvironmentVariable(keep);
        m_port = freeLoopbackPort();
        if (m_port == 0)
            return fail(why, QStringLiteral("no free port"));
        m_state = home + QStringLiteral("/.local/share/vadidezu");

        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env;
        for (const QString &e : std::as_const(m_env))
            env.insert(e.section(u'=', 0, 0), e.section(u'=', 1));
        p.setProcessEnvironment(env);
        // scripts/local-database.sh, with a watcher from its start: a server
        // it started (or was starting) is stopped when this process is gone
        // without stopping it.
        p.start(QStringLiteral("bash"), {TestDatabase::sourceDir() + QStringLiteral("/tests/db/local-database.sh"),
                                         m_state, QString::number(m_port)});
        const bool ended = p.waitForFinished(kSetUpLimitMs);
        const QString said = QString::fromLocal8Bit(p.readAll());
        if (!ended || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return fail(why, QStringLiteral("scripts/local-database.sh failed:\n") + said);
        static const QRegularExpression stop(QStringLiteral("^Stop the server: (.*)$"),
                                             QRegularExpression::MultilineOption);
        m_stop = stop.match(said).captured(1);
        if (m_stop.isEmpty())
            return fail(why, QStringLiteral("no stop command printed:\n") + said);
        m_password = fileText(m_state + QStringLiteral("/db-password")).toUtf8();
        if (m_password.isEmpty() || !QFile::exists(socket()))
            return fail(why, QStringLiteral("no password file or no socket:\n") + said);
        return true;
    }

    // The stop command the script printed, run as it stands; *gone whether
    // the server has ended.
    Ran stop(bool *gone)
    {
        const pid_t pid = fileText(m_state + QStringLiteral("/mariadb/mysqld.pid")).toInt();
        Ran r = run(m_stop);
        *gone = pid > 0 && QTest::qWaitFor([pid] { return ::kill(pid, 0) != 0; }, kCommandLimitMs);
        return r;
    }

    // typed: what the reader types as the command starts (a line a tool
    // reads from its standard input).
    Ran run(const QString &script, const QByteArray &password = QByteArray(), const QByteArray &typed = {}) const
    {
        return runOnTerminal(QStringLiteral("set -e -o pipefail\n") + script, m_work, m_env, password, typed);
    }

    // SQL as the server's administrator (the user who ran the script, over
    // the socket), its result rows tab-separated; empty with *ok false on
    // failure.
    QString admin(const QString &sql, const QString &database = QStringLiteral("vadidezu"), bool *ok = nullptr) const
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(QStringLiteral("mariadb"), {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socket(),
                                            QStringLiteral("-u") + userName(),
                                            QStringLiteral("--default-character-set=utf8mb4"), QStringLiteral("-N"),
                                            QStringLiteral("-B"), database});
        p.write(sql.toUtf8());
        p.closeWriteChannel();
        const bool done = p.waitForFinished(kCommandLimitMs) && p.exitStatus() == QProcess::NormalExit
                          && p.exitCode() == 0;
        if (ok)
            *ok = done;
        EXPECT_TRUE(done) << sql.toStdString() << ": " << p.readAllStandardError().toStdString();
        return done ? QString::fromUtf8(p.readAllStandardOutput()).trimmed() : QString();
    }

    QString socket() const { return m_state + QStringLiteral("/mariadb/mysqld.sock"); }
    int port() const { return m_port; }
    QByteArray password() const { return m_password; }
    QString passwordFile() const { return m_state + QStringLiteral("/db-password"); }
    QString home() const { return m_home ? m_home->path() : QString(); }

private:
    static bool fail(QString *why, const QString &text)
    {
        *why = text;
        return false;
    }
    static QString userName() { return QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name); }

    std::unique_ptr<SocketFolder> m_home;
    QString m_work;
    QString m_state;
    QStringList m_env;
    int m_port = 0;
    QString m_stop;
    QByteArray m_password;
};

// ---- what is known of each command -----------------------------------

using Fill = std::vector<std::pair<const char *, QString>>;

struct Known {
    const char *name = nullptr;
    const char *startsWith = nullptr; // the README's command starts so
    const char *notRun = nullptr;     // why it is not run here; nullptr: it is run
    // Run: SQL statements go to the administrator's session, anything else
    // to bash on the reader's terminal.
    bool sql = false;
    std::function<Fill(RunShMachine &)> fill = {};
    QByteArray typed = {}; // typed at the terminal as the command starts
    std::function<QByteArray(RunShMachine &)> password = {};
    std::function<void(RunShMachine &)> before = {};
    // When set, the lines are run one by one, this between them.
    std::function<void(RunShMachine &)> betweenLines = {};
    std::function<void(RunShMachine &, const Ran &)> after = {};
};

QString filled(QString text, const Fill &fill)
{
    for (const auto &[word, value] : fill)
        text.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(word))), value);
    return text;
}

// A chain's administrator on run.sh's server, with exactly the rights the
// README lists for loading db/pointaccount.sql.
const QString kPointAdmin = QStringLiteral("pointadmin");
const QByteArray kPointAdminPassword = "pointadmin-Pw1";
// An account with every right on a database of one's own.
const QString kOwner = QStringLiteral("shopowner");
const QByteArray kOwnerPassword = "shopowner-Pw1";

std::string count(RunShMachine &m, const QString &table, const QString &database = QStringLiteral("vadidezu"))
{
    return m.admin(QStringLiteral("SELECT COUNT(*) FROM ") + table, database).toStdString();
}

// The counts of the rows a restore brings back, from before they were
// deleted "by mistake" (deleteSome).
struct RowCounts {
    std::string purchases, sales;
};
RowCounts &countsBeforeTheMistake()
{
    static RowCounts counts;
    return counts;
}

// The demo's point purchases and two paid sales deleted, as the README's
// restores assume.
void deleteSome(RunShMachine &m)
{
    countsBeforeTheMistake() = {count(m, QStringLiteral("t_point")), count(m, QStringLiteral("t_sale"))};
    m.admin(QStringLiteral("DELETE FROM t_point; DELETE FROM t_sale WHERE mcash > 0 ORDER BY code LIMIT 2;"));
    EXPECT_NE(count(m, QStringLiteral("t_point")), countsBeforeTheMistake().purchases);
}

// The rows are back, and the stores' kept accounts moved with them.
void expectRestored(RunShMachine &m)
{
    EXPECT_EQ(count(m, QStringLiteral("t_point")), countsBeforeTheMistake().purchases);
    EXPECT_EQ(count(m, QStringLiteral("t_sale")), countsBeforeTheMistake().sales);
    const Ran check = m.run(QStringLiteral("mariadb --no-defaults --socket=\"%1\" -u\"$(id -un)\" vadidezu "
                                           "< db/pointaccount-check.sql")
                                .arg(m.socket()));
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    EXPECT_EQ(check.said(), "") << "the check found the kept accounts wrong";
}

void expectDone(const Ran &r, int prompts)
{
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_EQ(r.prompts, prompts) << r.output.toStdString();
}

// The server filled in, with an account (for the word USER or ADMIN) and a
// database.
Fill serverFill(const RunShMachine &m, const char *accountWord, const QString &account, const QString &database)
{
    return Fill{{"HOST", QStringLiteral("127.0.0.1")},
                {"PORT", QString::number(m.port())},
                {accountWord, account},
                {"DB", database}};
}

std::vector<Known> known()
{
    const auto runShServer = [](RunShMachine &m) {
        return serverFill(m, "USER", QStringLiteral("vadidezu"), QStringLiteral("vadidezu"));
    };
    const auto programPassword = [](RunShMachine &m) { return m.password(); };
    const char *const suite = "this suite itself";
    const char *const named = "an option named in the text, not a command";
    return {
        {.name = "set-up", .startsWith = "bash scripts/run.sh",
         .notRun = "the set-up itself (packages, a Release build, the desktop); its server is "
                   "scripts/local-database.sh, which set this machine up"},
        {.name = "the suite", .startsWith = "bash scripts/test.sh", .notRun = suite},
        {.name = "the suite on other ports", .startsWith = "VDZ_TEST_DB_PORT=", .notRun = suite},
        {.name = "the suite in CI", .startsWith = "bash .ci/run", .notRun = suite},
        {.name = "the packages", .startsWith = "bash scripts/install-deps.sh",
         .notRun = "installs the machine's packages, as root"},
        {.name = "the suite with the zip-code file", .startsWith = "cmake -S . -B build/sanitize",
         .notRun = "configures this suite's own build"},
        {.name = "the serial ports' group", .startsWith = "sudo adduser", .notRun = "changes the machine's groups"},
        {.name = "a client option", .startsWith = "mariadb --force", .notRun = named},
        {.name = "a dump option", .startsWith = "mariadb-dump --no-create-info", .notRun = named},
        {.name = "the settings table's connection tool", .startsWith = "build/app/bin/vdz-connect direct ...",
         .notRun = "names the command above, its values left out"},
        {.name = "the settings table's password tool", .startsWith = "build/app/bin/vdz-connect launcher-password ...",
         .notRun = "names the command above, its way of reading the password left out"},
        {.name = "Pallux's command line", .startsWith = "build/app/bin/pallux", .notRun = "opens Pallux's window"},
        {.name = "the port map", .startsWith = "[Ports]", .notRun = "a settings file's lines, not a command"},
        {.name = "the benchmarks", .startsWith = "cmake -S . -B build/bench",
         .notRun = "builds every benchmark in Release, minutes; this suite's build compiles them"},
        {.name = "the gateway stand-in's log", .startsWith = "iconv -f CP949",
         .before =
             [](RunShMachine &m) {
                 // As the stand-in writes it: CP949 text.
                 QFile log(m.home() + QStringLiteral("/x_msggate_r-%1.log").arg(::getuid()));
                 ASSERT_TRUE(log.open(QIODevice::WriteOnly));
                 log.write("bind demo \xb9\xdf\xbd\xc5\n"); // 발신
             },
         .after =
             [](RunShMachine &, const Ran &r) {
                 expectDone(r, 0);
                 EXPECT_EQ(r.said(), "bind demo 발신");
             }},
        {.name = "a database of one's own", .startsWith = "cat db/schema.sql db/pointaccount.sql | mariadb",
         .fill = [](RunShMachine &m) { return serverFill(m, "ADMIN", kOwner, QStringLiteral("myshop")); },
         .password = [](RunShMachine &) { return kOwnerPassword; },
         .before =
             [](RunShMachine &m) {
                 m.admin(QStringLiteral("CREATE DATABASE myshop DEFAULT CHARACTER SET euckr; "
                                        "CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY '%2'; "
                                        "GRANT ALL PRIVILEGES ON myshop.* TO '%1'@'127.0.0.1';")
                             .arg(kOwner, QString::fromLatin1(kOwnerPassword)));
             },
         .after =
             [](RunShMachine &m, const Ran &r) {
                 expectDone(r, 1);
                 EXPECT_EQ(m.admin(QStringLiteral("SELECT loginid FROM local_user WHERE code = 1"),
                                   QStringLiteral("myshop"))
                               .toStdString(),
                           "ADMIN");
                 EXPECT_EQ(count(m, QStringLiteral("office_point_account_state"), QStringLiteral("myshop")), "1");
             }},
        {.name = "the indexes of an older database", .startsWith = "ALTER TABLE t_sale", .sql = true,
         .before =
             [](RunShMachine &m) {
                 // As a database made before them has it.
                 m.admin(QStringLiteral("ALTER TABLE t_sale DROP INDEX idx_t_sale_c_customer_points, DROP INDEX "
                                        "idx_t_sale_office_date_points, DROP INDEX idx_t_sale_mdate_code; "
                                        "ALTER TABLE t_saledetail DROP INDEX idx_t_saledetail_sale_lines;"));
             },
         .after =
             [](RunShMachine &m, const Ran &r) {
                 expectDone(r, 0);
                 EXPECT_EQ(m.admin(QStringLiteral(
                               "SELECT COUNT(DISTINCT INDEX_NAME) FROM information_schema.STATISTICS WHERE "
                               "TABLE_SCHEMA = 'vadidezu' AND INDEX_NAME IN ('idx_t_sale_c_customer_points', "
                               "'idx_t_sale_office_date_points', 'idx_t_sale_mdate_code', "
                               "'idx_t_saledetail_sale_lines')"))
                               .toStdString(),
                           "4");
             }},
        {.name = "the kept accounts, by run.sh's administrator",
         .startsWith = "mariadb --no-defaults --socket=\"${XDG_DATA_HOME:-$HOME/.local/share}/vadidezu/mariadb/"
                       "mysqld.sock\" \\\n  -u\"$(id -un)\" --default-character-set=utf8mb4 vadidezu < "
                       "db/pointaccount.sql",
         .before = [](RunShMachine &m) { m.admin(QStringLiteral("DELETE FROM office_point_account_state")); },
         .after =
             [](RunShMachine &m, const Ran &r) {
                 expectDone(r, 0);
                 EXPECT_EQ(count(m, QStringLiteral("office_point_account_state")), "1");
             }},
        {.name = "the kept accounts, on a chain's own server",
         .startsWith = "mariadb --default-character-set=utf8mb4 -h HOST",
         .fill = [](RunShMachine &m) { return serverFill(m, "ADMIN", kPointAdmin, QStringLiteral("vadidezu")); },
         .password = [](RunShMachine &) { return kPointAdminPassword; },
         .before =
             [](RunShMachine &m) {
                 // Exactly the rights the README lists, granted directly.
                 QString grants = QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY '%2'; "
                                                 "GRANT LOCK TABLES, CREATE ON vadidezu.* TO '%1'@'127.0.0.1'; ")
                                      .arg(kPointAdmin, QString::fromLatin1(kPointAdminPassword));
                 for (const char *t : {"t_sale", "t_point"})
                     grants += QStringLiteral("GRANT TRIGGER, SELECT ON vadidezu.%1 TO '%2'@'127.0.0.1'; ")
                                   .arg(QLatin1String(t), kPointAdmin);
                 for (const char *t : {"office_point_account", "office_point_account_state"})
                     grants += QStringLiteral("GRANT TRIGGER, SELECT, INSERT, UPDATE, DELETE ON vadidezu.%1 TO "
                                              "'%2'@'127.0.0.1'; ")
                                   .arg(QLatin1String(t), kPointAdmin);
                 m.admin(grants);
                 m.admin(QStringLiteral("DELETE FROM office_point_account_state"));
             },
         .after =
             [](RunShMachine &m, const Ran &r) {
                 expectDone(r, 1);
                 EXPECT_EQ(count(m, QStringLiteral("office_point_account_state")), "1");
             }},
        {.name = "rows restored by the program's account", .startsWith = "mariadb-dump -h HOST",
         .fill = runShServer, .password = programPassword, .betweenLines = deleteSome,
         .after =
             [](RunShMachine &m, const Ran &r) {
                 expectDone(r, 2);
                 expectRestored(m);
             }},
        {.name = "rows of a dump with its locks restored", .startsWith = "sed -e '/^LOCK TABLES", .fill = runShServer,
         .password = programPassword,
         .before =
             [](RunShMachine &m) {
                 // Such a dump, by the administrator.
                 const Ran dump = m.run(QStringLiteral("mariadb-dump --no-defaults --socket=\"%1\" -u\"$(id -un)\" "
                                                       "--no-create-info --skip-triggers vadidezu t_sale t_point "
                                                       "> rows.sql")
                                            .arg(m.socket()));
                 ASSERT_EQ(dump.exitCode, 0) << dump.output.toStdString();
                 deleteSome(m);
             },
         .after =
             [](RunShMachine &m, const Ran &r) {
                 expectDone(r, 1);
                 expectRestored(m);
             }},
        {.name = "the check of the kept accounts",
         .startsWith = "mariadb --no-defaults --socket=\"${XDG_DATA_HOME:-$HOME/.local/share}/vadidezu/mariadb/"
                       "mysqld.sock\" \\\n  -u\"$(id -un)\" vadidezu < db/pointaccount-check.sql",
         .fill = runShServer, .password = programPassword,
         .after =
             [](RunShMachine &, const Ran &r) {
                 expectDone(r, 1);
                 EXPECT_EQ(r.said(), "") << "a sound database: nothing printed";
             }},
        {.name = "a member made by hand", .startsWith = "UPDATE t_customer SET hid", .sql = true,
         .after =
             [](RunShMachine &m, const Ran &r) {
                 expectDone(r, 0);
                 EXPECT_EQ(m.admin(QStringLiteral("SELECT hid FROM t_customer WHERE name = '박지훈'")).toStdString(),
                           "M-100300");
             }},
        {.name = "another database's connection", .startsWith = "build/app/bin/vdz-connect direct",
         .fill =
             [](RunShMachine &m) {
                 return Fill{{"H", QStringLiteral("127.0.0.1")},
                             {"P", QString::number(m.port())},
                             {"U", QStringLiteral("vadidezu")},
                             {"D", QStringLiteral("vadidezu")},
                             {"F", m.passwordFile()}};
             },
         .after =
             [](RunShMachine &m, const Ran &r) {
                 expectDone(r, 0);
                 const Ran show = m.run(QStringLiteral("build/app/bin/vdz-connect show"));
                 EXPECT_TRUE(show.output.contains(QStringLiteral("host:      127.0.0.1"))) << show.output.toStdString();
                 EXPECT_TRUE(show.output.contains(QStringLiteral("port:      %1").arg(m.port())))
                     << show.output.toStdString();
             }},
        {.name = "what is set", .startsWith = "build/app/bin/vdz-connect show",
         .after =
             [](RunShMachine &, const Ran &r) {
                 expectDone(r, 0);
                 EXPECT_TRUE(r.output.contains(QStringLiteral("mode:"))) << r.output.toStdString();
             }},
        {.name = "launcher mode's password",
         .startsWith = "build/app/bin/vdz-connect launcher-password --password-stdin",
         .typed = "launcher-Pw1\n",
         .after =
             [](RunShMachine &m, const Ran &r) {
                 expectDone(r, 0);
                 const Ran show = m.run(QStringLiteral("build/app/bin/vdz-connect show"));
                 EXPECT_TRUE(show.output.contains(QStringLiteral("launcher-mode database password: set (protected)")))
                     << show.output.toStdString();
             }},
    };
}

// The entry that knows the command (the longest start that fits); nullptr
// when none does.
const Known *knownFor(const std::vector<Known> &table, const Command &c)
{
    const Known *found = nullptr;
    for (const Known &k : table)
        if (c.text.startsWith(QString::fromUtf8(k.startsWith))
            && (!found || qstrlen(k.startsWith) > qstrlen(found->startsWith)))
            found = &k;
    return found;
}

} // namespace

// Every command the README shows is known here, and everything known here
// is still in the README.
TEST(ReadmeCommands, EveryCommandIsKnown)
{
    const QString text = readme();
    ASSERT_FALSE(text.isEmpty());
    const std::vector<Command> commands = readmeCommands(text);
    const std::vector<Known> table = known();
    std::vector<int> uses(table.size(), 0);
    for (const Command &c : commands) {
        const Known *k = knownFor(table, c);
        EXPECT_TRUE(k) << "README.md:" << c.line << ": a command this test does not know; add it to known():\n"
                       << c.text.toStdString();
        if (k)
            ++uses[std::size_t(k - table.data())];
    }
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_GE(uses[i], 1) << "no longer in the README: " << table[i].name;
}

class ReadmeOnRunShMachine : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_machine = new RunShMachine;
        s_ready = s_machine->setUp(&s_why);
    }
    static void TearDownTestSuite()
    {
        if (s_ready) {
            bool gone = false;
            const Ran stopped = s_machine->stop(&gone);
            EXPECT_EQ(stopped.exitCode, 0) << "the printed stop command: " << stopped.output.toStdString();
            EXPECT_TRUE(gone) << "the server still runs after the printed stop command";
        }
        delete s_machine;
        s_machine = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_ready) << s_why.toStdString(); }

    static RunShMachine *s_machine;
    static bool s_ready;
    static QString s_why;
};
RunShMachine *ReadmeOnRunShMachine::s_machine = nullptr;
bool ReadmeOnRunShMachine::s_ready = false;
QString ReadmeOnRunShMachine::s_why;

// Each command run from the README's text, in the README's order, as the
// reader types it in the clone's folder.
TEST_F(ReadmeOnRunShMachine, CommandsRunAsWritten)
{
    RunShMachine &m = *s_machine;
    const std::vector<Known> table = known();
    for (const Command &c : readmeCommands(readme())) {
        const Known *k = knownFor(table, c);
        if (!k || k->notRun)
            continue;
        SCOPED_TRACE(QStringLiteral("README.md:%1 %2").arg(c.line).arg(QString::fromUtf8(k->name)).toStdString());
        const QString text = k->fill ? filled(c.text, k->fill(m)) : c.text;
        const QByteArray password = k->password ? k->password(m) : QByteArray();
        if (k->before)
            k->before(m);
        Ran r;
        if (k->sql) {
            bool ok = false;
            m.admin(text, QStringLiteral("vadidezu"), &ok);
            r.exitCode = ok ? 0 : 1;
        } else if (k->betweenLines) {
            r.exitCode = 0;
            bool first = true;
            for (const QString &line : text.trimmed().split(u'\n')) {
                if (!first)
                    k->betweenLines(m);
                first = false;
                const Ran step = m.run(line, password);
                r.output += step.output;
                r.prompts += step.prompts;
                if (step.exitCode != 0) {
                    r.exitCode = step.exitCode;
                    break;
                }
            }
        } else {
            r = m.run(text, password, k->typed);
        }
        if (k->after)
            k->after(m, r);
    }
}
