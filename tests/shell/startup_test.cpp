/*
 * Drives the program's start-up entry Main() through each way it can begin: direct mode from
 * stored connection settings, a launcher hand-over, a second running copy, a settings folder it
 * cannot write in, and refused connects. Each test first makes a ShellSession, which points
 * settings at a temporary folder and counts login-window, main-window and program-end calls
 * instead of opening windows. Main's outcome is then read from those counters, the recorded boxes
 * and the globals it sets. Tests that need the database check it first with VDZ_REQUIRE_DB.
 * ShutdownOrder alone opens real windows and records the order of the close-down steps.
 */
#include "shellsession.h"

#include "platform/singleinstance.h"
#include "common/encodings.h"
#include "common/spreadpreviewref.h"
#include "common/spreadpreviewhooks.h"
#include "shell/ui/frmmain.h"
#include "support/qtext.h"
#include "support/settingsfolder.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {


// Stores text as the launcher's hand-over in the form the tests give Main: StrToHexUni, then
// Base64Encode. Empty text stores a null string instead of an encoded empty one.
void writeHandOver(const QString &text)
{
    platform::settings::set(connsettings::kLauncherApp, connsettings::kLauncherSection, connsettings::kHandOver,
                            text.isEmpty() ? QString() : *Base64Encode(StrToHexUni(text)));
}

// Whether the hand-over key still exists, which shows whether Main removed it.
bool handOverLeft()
{
    return platform::settings::contains(connsettings::kLauncherApp, connsettings::kLauncherSection,
                                        connsettings::kHandOver);
}

// Six ';'-separated fields: a leading word, host, user, database name, login id and a trailing
// word. For "GANGNAM" this gives "launch;<host>;<user>;<db>;GANGNAM;tail". The "too few fields"
// case uses four fields against these six.
QString handOverFor(const TestDatabase &db, const QString &loginID)
{
    return QStringLiteral("launch;%1;%2;%3;%4;tail").arg(TestDatabase::host(), TestDatabase::user(), db.name(), loginID);
}

} // namespace

TEST(StartUp, DirectModeOpensTheLoginWindow)
{
    TestDatabase db(TestDatabase::WithDemoData);
    VDZ_REQUIRE_DB(db);
    ShellSession session;
    ShellSession::writeDirect(db, TestDatabase::password());
    // A login id left over from earlier; the later check that g_sLoginID is empty shows that
    // direct start-up clears it.
    g_sLoginID = "LEFTOVER";

    // In direct mode Main returns true once the login window is asked for; the main window and the
    // end handler never run.
    EXPECT_TRUE(Main());
    EXPECT_EQ(session.loginShown, 1);
    EXPECT_EQ(session.mainShown, 0);
    EXPECT_EQ(session.ended, 0);
    EXPECT_EQ(g_sAppTitle, "FennaroVadidezu");
    EXPECT_EQ(g_iCodeLen, 6);
    EXPECT_TRUE(g_bUseStyleColors);
    EXPECT_EQ(g_sDBHost, TestDatabase::host());
    EXPECT_EQ(g_sDBName, db.name());
    EXPECT_EQ(g_sDBPwd, TestDatabase::password());
    EXPECT_EQ(g_iDBPort, TestDatabase::port());
    EXPECT_EQ(g_sLoginID, "");
    // Reads through the connection Main opened, showing it reached the demo database.
    EXPECT_EQ(GetSQLValue("SELECT loginid FROM local_user WHERE code = 1"), "ADMIN");
    EXPECT_TRUE(session.boxes->shown.isEmpty());
}

TEST(StartUp, FailedConnectEndsTheProgram)
{
    TestDatabase db(TestDatabase::WithDemoData);
    VDZ_REQUIRE_DB(db);
    ShellSession session;
    ShellSession::writeDirect(db, "wrong-password");

    // The wrong password makes DBInit fail. Main returns false and calls the end handler once, and
    // DBInit's own box is the only one shown.
    EXPECT_FALSE(Main());
    EXPECT_EQ(session.ended, 1);
    EXPECT_EQ(session.loginShown, 0);
    // The connection's own box says why, and nothing more is said.
    ASSERT_EQ(session.boxes->shown.size(), 1);
    EXPECT_TRUE(session.boxes->lastText().startsWith("Error 1045")) << session.boxes->lastText().toStdString();
}

TEST(StartUp, SecondCopyEndsWithANotice)
{
    ShellSession session;
    // Takes the single-instance lock under the program title first, so Main finds it held. The
    // lock must still be ours afterwards.
    platform::SingleInstance first(loginsettings::kProgramTitle);
    ASSERT_TRUE(first.tryAcquire());

    EXPECT_FALSE(Main());
    EXPECT_EQ(session.ended, 1);
    EXPECT_EQ(session.loginShown + session.mainShown, 0);
    ASSERT_EQ(session.boxes->shown.size(), 1);
    EXPECT_EQ(session.boxes->lastText(), q("이미 프로그램이 실행 중입니다."));
    EXPECT_EQ(session.boxes->shown.last().icon, platform::MsgIcon::Information);
    EXPECT_TRUE(first.tryAcquire()) << "the running copy keeps its lock";
}

// A settings folder the lock cannot be made in is told with the folder and
// why, not as another copy running; the program ends all the same. (A path
// through a file stops root as well; the lock's own tests have the rest.)
TEST(StartUp, ASettingsFolderItCannotWriteInIsToldNotAnotherCopy)
{
    ShellSession session;
    ScopedSettingsFolder settings;
    const QString file = settings.emptyFile(QStringLiteral("file"));
    // The root lies beneath a plain file, so the folder cannot be made ("Not a directory"). The
    // box names that path, with a warning icon and the application title.
    platform::settings::setRootFolder(file + QStringLiteral("/keltrov"));

    EXPECT_FALSE(Main());
    EXPECT_EQ(session.ended, 1);
    EXPECT_EQ(session.loginShown + session.mainShown, 0);
    ASSERT_EQ(session.boxes->shown.size(), 1);
    EXPECT_EQ(session.boxes->lastText(), QStringLiteral("설정 폴더에 쓸 수 없어 프로그램을 시작할 수 없습니다.\r\n\r\n"
                                                            "cannot make the folder ")
                                             + file + QStringLiteral("/keltrov: Not a directory"));
    EXPECT_EQ(session.boxes->shown.last().icon, platform::MsgIcon::Warning);
    EXPECT_EQ(session.boxes->shown.last().title, kApplicationTitle);
}

TEST(StartUp, LauncherHandOverLogsTheUserIn)
{
    TestDatabase db(TestDatabase::WithDemoData);
    VDZ_REQUIRE_DB(db);
    ShellSession session;
    // Launcher mode takes the database password from the launcher's setting and the port from the
    // program's own settings. The hand-over supplies host, user, database and account.
    loginsettings::SetLauncherDBPassword(TestDatabase::password());
    platform::settings::set(connsettings::kApp, connsettings::kSection, connsettings::kPort,
                            QString::number(TestDatabase::port()));
    writeHandOver(handOverFor(db, "GANGNAM"));

    EXPECT_TRUE(Main());
    EXPECT_EQ(session.mainShown, 1);
    EXPECT_EQ(session.loginShown, 0);
    // Main deletes the hand-over after reading it and logs the named account in directly, so the
    // main window opens instead of the login window.
    EXPECT_FALSE(handOverLeft());
    EXPECT_EQ(g_sLoginID, "GANGNAM");
    EXPECT_EQ(g_iUserCode, 4);
    EXPECT_EQ(g_iOfficeCode, 2);
    EXPECT_EQ(g_sDBName, db.name());
    EXPECT_EQ(g_sDBPwd, TestDatabase::password());
    EXPECT_TRUE(session.boxes->shown.isEmpty());
}

// Anything but a hand-over naming one account goes on as direct mode.
TEST(StartUp, UnusableHandOversFallBackToDirectMode)
{
    TestDatabase db(TestDatabase::WithDemoData);
    VDZ_REQUIRE_DB(db);
    // Each case runs with its own ShellSession, so settings and counters start fresh every time.
    // left records whether the key survives Main; only the empty value does.
    const struct {
        const char *name;
        QString stored; // raw setting value; null: none written
        bool left;      // the key still exists afterwards
    } cases[] = {
        {"absent", QString(), false},
        {"empty", QStringLiteral(""), true},
        {"not base64", QStringLiteral("%%%%"), false},
        {"too few fields", *Base64Encode(StrToHexUni("x;h;u;d")), false},
        {"no such account", *Base64Encode(StrToHexUni(handOverFor(db, "NOBODY"))), false},
        {"quote in the id", *Base64Encode(StrToHexUni(handOverFor(db, "X' OR '1'='1"))), false},
        {"empty id", *Base64Encode(StrToHexUni(handOverFor(db, ""))), false},
    };
    // A staff record without a login id is no account an empty id may name.
    ASSERT_TRUE(db.exec("INSERT INTO local_user (code, c_office, c_loffice, loginid, loginpwd, local_name) "
                        "VALUES (8, 2, 2, '', '', 'staff')"));
    for (const auto &c : cases) {
        ShellSession session;
        ShellSession::writeDirect(db, TestDatabase::password());
        platform::settings::set(connsettings::kApp, connsettings::kSection, connsettings::kServerType, "0");
        loginsettings::SetLauncherDBPassword(TestDatabase::password());
        if (!c.stored.isNull())
            platform::settings::set(connsettings::kLauncherApp, connsettings::kLauncherSection,
                                    connsettings::kHandOver, c.stored);

        // Every case, the quoted id included, must end at the login window with no user chosen and
        // no box shown.
        EXPECT_TRUE(Main()) << c.name;
        EXPECT_EQ(session.loginShown, 1) << c.name;
        EXPECT_EQ(session.mainShown, 0) << c.name;
        EXPECT_EQ(handOverLeft(), c.left) << c.name;
        EXPECT_EQ(g_sLoginID, "") << c.name;
        EXPECT_EQ(g_iUserCode, 0) << c.name;
        EXPECT_EQ(g_sDBPwd, TestDatabase::password()) << c.name;
        EXPECT_TRUE(session.boxes->shown.isEmpty()) << c.name << ": " << session.boxes->lastText().toStdString();
    }
}

TEST(StartUp, LauncherConnectFailureEndsAfterItsNotice)
{
    TestDatabase db(TestDatabase::WithDemoData);
    VDZ_REQUIRE_DB(db);
    ShellSession session;
    // A wrong launcher password shows two boxes in order: DBInit's error, then Main's failure
    // notice under the program title. The program then ends with connection 0 closed.
    loginsettings::SetLauncherDBPassword("not-the-password");
    platform::settings::set(connsettings::kApp, connsettings::kSection, connsettings::kPort,
                            QString::number(TestDatabase::port()));
    writeHandOver(handOverFor(db, "GANGNAM"));

    EXPECT_FALSE(Main());
    EXPECT_EQ(session.ended, 1);
    EXPECT_EQ(session.mainShown + session.loginShown, 0);
    ASSERT_EQ(session.boxes->shown.size(), 2);
    EXPECT_TRUE(session.boxes->shown.at(0).text.startsWith("Error 1045"));
    EXPECT_EQ(session.boxes->lastText(), q("프로그램 초기화에 실패하여 종료합니다."));
    EXPECT_EQ(session.boxes->shown.last().title, "FennaroVadidezu");
    EXPECT_FALSE(g_oMySQL[0]) << "DestroyApp closed the connections";
}

// The main window's end: other windows, caller ID, then the services.
TEST(StartUp, ShutdownOrder)
{
    TestDatabase db(TestDatabase::WithDemoData);
    VDZ_REQUIRE_DB(db);
    ShellSession session;
    // Real windows here, so frmMain opens and closing it runs the actual shutdown.
    session.useRealWindows();
    QStringList log;
    // Logs when the spreadsheet preview is made and released, and whether connection 0 is still
    // open at release. This places the release against the database close.
    const auto previousPreview = SpreadPreviewHooks::install(
        {[&log](const QString &name) { log << "preview made for " + name; },
         [&log] { log << QStringLiteral("preview released, database %1").arg(g_oMySQL[0] ? "open" : "closed"); }});
    frmMain::CallerIdHooks callerId;
    callerId.CloseSeeID = [&log](frmMain &) { log << "caller ID closed"; };
    frmMain::setCallerIdHooks(callerId);
    loginsettings::SetLauncherDBPassword(TestDatabase::password());
    platform::settings::set(connsettings::kApp, connsettings::kSection, connsettings::kPort,
                            QString::number(TestDatabase::port()));
    writeHandOver(handOverFor(db, "ADMIN"));

    ASSERT_TRUE(Main());
    frmMain *main = frmMain::current();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    log << "closing";
    // The first box on close is the quit question; answering yes lets the close go on.
    session.boxes->answerNext(platform::IdYes);
    main->close();
    // Deletes the deferred-deleted window, so the rest of the shutdown has run before the log is
    // read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The preview is made at start-up. After closing, the caller ID window closes, then the
    // preview is released with the database already closed.
    EXPECT_EQ(log.join(" | ").toStdString(),
              "preview made for FennaroVadidezu | closing | caller ID closed | preview released, database closed");
    EXPECT_EQ(g_oSpreadPreview, nullptr);
    EXPECT_FALSE(g_oMySQL[0]);
    ASSERT_FALSE(session.boxes->shown.isEmpty());
    EXPECT_EQ(session.boxes->shown.first().text, q("프로그램을 종료하시겠습니까?"));
    // Restores the hooks so later tests do not call lambdas that refer to this test's local log.
    frmMain::setCallerIdHooks({});
    SpreadPreviewHooks::install(previousPreview);
}
