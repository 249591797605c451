// vdz-connect: sets up where Vadidezu finds its database, for the user who
// runs it. Passwords are read from standard input or a file, never from the
// command line, where other users could see them.
#include "common/appstate.h"
#include "common/connectionsettings.h"
#include "common/loginsettings.h"
#include "platform/secretstore.h"
#include "platform/settingsstore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <optional>

namespace {

// Prints the message to standard error under the program's name and returns; the caller ends with
// 1 when reading or storing failed and with 2 when the command line was wrong.
void fail(const QString &text)
{
    std::cerr << "vdz-connect: " << text.toStdString() << std::endl;
}

// The first line of the file ("-" is standard input), without its line end.
std::optional<QString> readPassword(const QString &path)
{
    QFile file;
    // For "-" the QFile takes the already open standard input stream; otherwise the comma
    // expression names the file first and then opens it, so ok is the result of whichever open
    // ran.
    const bool ok = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                               : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!ok) {
        fail(QStringLiteral("cannot read the password from %1").arg(path));
        return std::nullopt;
    }
    // Only the first line is used and the rest of the input is ignored; an empty file gives an
    // empty password, not a failure.
    QByteArray line = file.readLine();
    // Strips every trailing line-end character, so "secret\r\n" and "secret\r\r\n" both become
    // "secret".
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    // The bytes are taken as UTF-8.
    return QString::fromUtf8(line);
}

// The password the options name: --password-stdin, --password-file or none.
std::optional<QString> passwordFrom(const QCommandLineParser &p, bool *given)
{
    *given = true;
    // When several options are given, standard input wins over a file, and a file wins over
    // --no-password.
    if (p.isSet(QStringLiteral("password-stdin")))
        return readPassword(QStringLiteral("-"));
    if (p.isSet(QStringLiteral("password-file")))
        return readPassword(p.value(QStringLiteral("password-file")));
    // An empty password with *given true, which the caller keeps apart from the empty result
    // below, where nothing was given.
    if (p.isSet(QStringLiteral("no-password")))
        return QString();
    *given = false;
    // std::nullopt comes back only when reading failed; *given is still true then, and the caller
    // tests for nullopt before it tests *given.
    return QString();
}

// True when the store reported no failure; else false, the failure told.
bool noFailure(const QString &told)
{
    // An empty text is the store's way of saying that nothing failed.
    if (told.isEmpty())
        return true;
    fail(told);
    return false;
}

// A set() the store could not write says nothing itself: false, with the
// reason told, when one of the app's since the last look failed.
bool written(const QString &app)
{
    const QString failure = platform::settings::takeWriteFailure(app);
    // An empty failure passes through unchanged and counts as success; any other text is worded by
    // notWrittenText before it is printed.
    return noFailure(failure.isEmpty() ? failure : platform::settings::notWrittenText(failure));
}

// Settings that cannot be read would show as the defaults: told instead.
bool readable(const QString &app)
{
    const QString failure = platform::settings::readFailure(app);
    // Same pattern as written(): the reason, when there is one, gets a prefix and is printed.
    return noFailure(failure.isEmpty() ? failure : QStringLiteral("the settings were not read: ") + failure);
}

// Why nothing was stored, when the key that protects it cannot be had.
QString keyProblemText()
{
    using platform::secrets::KeyProblem;
    // The kind is asked for only after storing failed, so the text explains that failure.
    const KeyProblem problem = platform::secrets::keyProblem();
    const QString key = QStringLiteral("the key that protects the password, ") + problem.path;
    switch (problem.kind) {
    case KeyProblem::CannotRead:
        return key + QStringLiteral(", cannot be read: ") + problem.reason
               + QStringLiteral(". The passwords kept under it need it: let this user read it.");
    case KeyProblem::NotAKey:
        // For this kind the reason holds the length the file has, so the text reads, for example,
        // "is 16 bytes long, not 32".
        return key + QStringLiteral(" is ") + problem.reason
               + QStringLiteral(" bytes long, not 32: it holds no key. Removing it makes a new key; "
                                "passwords kept under the old one must then be set again.");
    case KeyProblem::CannotMake:
        return key + QStringLiteral(", cannot be made: ") + problem.reason;
    case KeyProblem::None:
        break;
    }
    // Reached for None, which the switch leaves without a return, so that case gets the general
    // wording.
    return key + QStringLiteral(", could not be used");
}

int show()
{
    using namespace connsettings;
    // Both stores must be readable, the connection one and the one named by g_sAppTitle; otherwise
    // the command ends with 1 instead of printing defaults as if they had been read.
    if (!readable(kApp) || !readable(g_sAppTitle))
        return 1;
    // Every connection key is read from the same section of the connection settings app.
    auto get = [](const QString &key) { return platform::settings::get(kApp, kSection, key); };
    QTextStream out(stdout);
    // Passwords are only reported as set or none; their text is never written out.
    out << "settings file: " << platform::settings::filePath(kApp) << '\n'
        << "mode:      " << (IsLauncherMode() ? "launcher" : "direct") << " (" << kServerType << " = "
        << get(kServerType) << ")\n"
        << "host:      " << get(kHost) << '\n'
        << "port:      " << ReadPort() << '\n'
        << "user:      " << get(kUser) << '\n'
        << "database:  " << get(kDatabase) << '\n'
        << "password:  " << (get(kPassword).isEmpty() ? "none" : "set") << '\n'
        << "launcher-mode database password: "
        << (loginsettings::get(loginsettings::kLauncherDBPwd).isEmpty() ? "none" : "set (protected)") << '\n';
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vdz-connect"));
    // Set before any settings are touched, because the launcher password and the checks on it use
    // this name as their settings app.
    g_sAppTitle = loginsettings::kProgramTitle;

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Writes where Vadidezu finds its database.\n\n"
        "  vdz-connect direct --host H [--port P] --user U --database D\n"
        "              (--password-stdin | --password-file F | --no-password) [--server-type N]\n"
        "      the connection of direct mode; the login window follows at start.\n"
        "  vdz-connect launcher-password (--password-stdin | --password-file F | --no-password)\n"
        "      the database password of launcher mode, kept protected for this user.\n"
        "  vdz-connect show\n"
        "      what is set now (no password is shown)."));
    p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("command"), QStringLiteral("direct, launcher-password or show"));
    p.addOption({QStringLiteral("host"), QStringLiteral("Database server host."), QStringLiteral("host")});
    p.addOption({QStringLiteral("port"), QStringLiteral("Database server port (default 3306)."), QStringLiteral("port")});
    p.addOption({QStringLiteral("user"), QStringLiteral("Database user."), QStringLiteral("user")});
    p.addOption({QStringLiteral("database"), QStringLiteral("Database name."), QStringLiteral("name")});
    p.addOption({QStringLiteral("server-type"),
                 QStringLiteral("Mode switch to write: 0 launcher mode, any other number direct mode (default 1)."),
                 QStringLiteral("n")});
    p.addOption({QStringLiteral("password-stdin"), QStringLiteral("Read the password from the first line of standard input.")});
    p.addOption({QStringLiteral("password-file"), QStringLiteral("Read the password from the first line of a file."),
                 QStringLiteral("file")});
    p.addOption({QStringLiteral("no-password"), QStringLiteral("An empty password.")});
    // QCommandLineParser::process prints help or an option error itself and ends the program.
    p.process(app);

    const QStringList args = p.positionalArguments();
    const QString command = args.value(0);
    // Exactly one positional word is accepted; args.value(0) gives an empty string when there is
    // none, so command is safe to build before this check.
    if (args.size() != 1) {
        fail(QStringLiteral("name one command: direct, launcher-password or show"));
        return 2;
    }
    // show is answered before any password option is examined, so it needs none.
    if (command == QLatin1String("show"))
        return show();

    bool given = false;
    const std::optional<QString> password = passwordFrom(p, &given);
    // A password that could not be read ends the program with 1 before the check for a missing
    // option.
    if (!password)
        return 1;
    if (!given) {
        fail(QStringLiteral("give the password with --password-stdin, --password-file or --no-password"));
        return 2;
    }

    if (command == QLatin1String("launcher-password")) {
        // A false result is explained through the state of the key, not through the settings
        // write.
        if (!loginsettings::SetLauncherDBPassword(*password)) {
            fail(QStringLiteral("nothing stored: ") + keyProblemText());
            return 1;
        }
        // A successful store is still checked for a write failure of the login settings.
        if (!written(g_sAppTitle))
            return 1;
        // An empty password (--no-password) reports "cleared".
        std::cout << "launcher-mode database password " << (password->isEmpty() ? "cleared" : "set") << std::endl;
        return 0;
    }
    // A word other than the known commands is only reported here, after the password options were
    // checked; without one of them, the password message comes first.
    if (command != QLatin1String("direct")) {
        fail(QStringLiteral("unknown command: ") + command);
        return 2;
    }

    connsettings::Connection c;
    c.host = p.value(QStringLiteral("host"));
    c.user = p.value(QStringLiteral("user"));
    c.database = p.value(QStringLiteral("database"));
    c.password = *password;
    // All three are required; the password may be empty.
    if (c.host.isEmpty() || c.user.isEmpty() || c.database.isEmpty()) {
        fail(QStringLiteral("direct needs --host, --user and --database"));
        return 2;
    }
    // Without --port the Connection keeps its own port; the help text gives 3306 as the default.
    if (p.isSet(QStringLiteral("port"))) {
        bool ok = false;
        c.port = p.value(QStringLiteral("port")).toInt(&ok);
        // Only 1 to 65535 is accepted, so "0", "70000" and "abc" all end with 2.
        if (!ok || c.port <= 0 || c.port > 65535) {
            fail(QStringLiteral("not a port number: ") + p.value(QStringLiteral("port")));
            return 2;
        }
    }
    // 1 writes direct mode; the help text gives 0 as launcher mode and any other number as direct.
    int serverType = 1;
    if (p.isSet(QStringLiteral("server-type"))) {
        bool ok = false;
        serverType = p.value(QStringLiteral("server-type")).toInt(&ok);
        // Any integer passes, negative ones included; only text that is not a number is refused.
        if (!ok) {
            fail(QStringLiteral("not a number: ") + p.value(QStringLiteral("server-type")));
            return 2;
        }
    }
    // A false result is reported as a password with non-ASCII characters, since the stored form is
    // base64 of ASCII text.
    if (!connsettings::WriteDirect(c, serverType)) {
        fail(QStringLiteral("the connection settings keep the password as base64 of ASCII text; "
                            "use a password of ASCII characters only"));
        return 1;
    }
    // The write may still have failed in the store after WriteDirect returned true.
    if (!written(connsettings::kApp))
        return 1;
    std::cout << "connection settings written to "
              << platform::settings::filePath(connsettings::kApp).toStdString() << std::endl;
    return 0;
}
